#!/usr/bin/env bash
# Cross-builds the program, hello-message and their tests for each Debian
# architecture named (all of them by default) with Debian's cross compilers, and
# runs the unit tests, the host backend's tests, the end-to-end table and
# hello-message's tests under qemu-user (i386 natively, through its own dynamic
# loader). GoogleTest is built for each target from Debian's source of it. The
# builds lie in build/cross/<architecture>, with a log of each step there.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/require-packages.sh

all=(arm64 armhf i386 ppc64el s390x riscv64)
architectures=("${@:-${all[@]}}")
declare -A triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [i386]=i686-linux-gnu
                    [ppc64el]=powerpc64le-linux-gnu [s390x]=s390x-linux-gnu [riscv64]=riscv64-linux-gnu)
packages=(cmake ninja-build googletest qemu-user)
for architecture in "${architectures[@]}"; do
  [ -n "${triplet[$architecture]:-}" ] || { echo "unknown architecture: $architecture" >&2; exit 2; }
  packages+=("g++-${triplet[$architecture]}")
done
require_packages "${packages[@]}"

toolchain=$PWD/cmake/debian-cross.cmake
status=0
for architecture in "${architectures[@]}"; do
  build=$PWD/build/cross/$architecture
  mkdir -p "$build"
  step() {  # step <name> <command...>: its output to <build>/<name>.log
    local name=$1
    shift
    "$@" >"$build/$name.log" 2>&1 || { echo "$architecture: $name failed (log: $build/$name.log)" >&2; return 1; }
  }
  start=$SECONDS
  if step googletest-configure cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
       -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DHELLO_DEBIAN_ARCH="$architecture" -DCMAKE_BUILD_TYPE=Release \
       -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/googletest-install" &&
     step googletest-build cmake --build "$build/googletest" --target install &&
     step configure cmake -S . -B "$build/hello" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
       -DHELLO_DEBIAN_ARCH="$architecture" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELLO_WERROR=ON \
       -DGTest_DIR="$build/googletest-install/lib/cmake/GTest" &&
     step build cmake --build "$build/hello" &&
     step test ctest --test-dir "$build/hello" --output-on-failure -j "$(nproc)" -LE faults; then
    echo "$architecture: $(grep -E 'tests passed|tests failed' "$build/test.log" | tail -1) ($((SECONDS - start)) s)"
  else
    status=1
  fi
done
exit $status
