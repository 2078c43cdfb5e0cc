#!/usr/bin/env bash
# Cross-builds the program, hello-message and their tests for each Debian
# architecture named (all of them by default, as cmake/debian-architectures.txt
# lists them) with Debian's cross compilers, and runs the unit tests, the host
# backend's tests, the end-to-end table, hello-message's tests and the fault
# sweeps under qemu-user (i386 natively, through its own dynamic loader). Under
# an emulator the sweeps are reduced to one errno per function and two signals
# (tests/faults/sweep_run.h), which keeps them to a minute or so an
# architecture on CI's two cores. GoogleTest is built
# for each target from Debian's source of it; the program is configured, built
# and tested by the presets named cross, with HELLO_DEBIAN_ARCH naming the
# architecture. The builds lie in build/cross/<architecture>, with a log of each
# step there.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/require-packages.sh
. scripts/debian-architectures.sh

architectures=("${@:-${HELLO_CROSS_ARCHITECTURES[@]}}")
packages=(cmake ninja-build googletest qemu-user)
for architecture in "${architectures[@]}"; do
  [ -n "${HELLO_CROSS_TRIPLET[$architecture]:-}" ] || { echo "unknown architecture: $architecture" >&2; exit 2; }
  packages+=("g++-${HELLO_CROSS_TRIPLET[$architecture]}")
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
    "$@" >"$build/$name.log" 2>&1 && return 0
    echo "$architecture: $name failed (log: $build/$name.log):" >&2
    cat "$build/$name.log" >&2
    return 1
  }
  start=$SECONDS
  if step googletest-configure cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
       -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DHELLO_DEBIAN_ARCH="$architecture" -DCMAKE_BUILD_TYPE=Release \
       -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/googletest-install" &&
     step googletest-build cmake --build "$build/googletest" --target install &&
     step configure env HELLO_DEBIAN_ARCH="$architecture" cmake --preset cross &&
     step build env HELLO_DEBIAN_ARCH="$architecture" cmake --build --preset cross &&
     step test env HELLO_DEBIAN_ARCH="$architecture" ctest --preset cross -j "$(nproc)"; then
    echo "$architecture: in $((SECONDS - start)) s"
    grep -E '^[0-9]+% tests passed' "$build/test.log" | tail -1
  else
    status=1
  fi
done
exit $status
