#!/usr/bin/env bash
# Builds every package into build/packages/: the Debian package (hello-note,
# .deb, amd64, and cross-built for arm64, armhf and i386), the DOS package in
# the FreeDOS layout (HELLO.ZIP), and the Windows zip when the Windows build is
# there. As root it installs what it
# needs; otherwise it names the packages to install.
#
# The packages are reproducible: the same commit gives the same bytes, in any
# folder, time zone or umask. Every date in them is SOURCE_DATE_EPOCH when it
# is set, otherwise the date of the last commit.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
require_packages cmake ninja-build g++ dpkg-dev file gzip git

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "No SOURCE_DATE_EPOCH and no commit to take the date from" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

out=build/packages
rm -rf "$out"
mkdir -p "$out"

# debian_build <build folder> [cmake options...]: the build of the Debian
# package's programs. debian_pack <build folder> [cpack options...]: the package
# made from it, into $out. CPack tells of each step on standard output, and of
# the package's dependency list ("CPackDeb: - Generating dependency list") on
# standard error: both are shown only when it fails.
debian_build() {
  local build=$1
  shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHELLO_BUILD_TESTS=OFF \
    -DHELLO_DEBIAN_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr \
    "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2" "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now" "$@" >/dev/null
  cmake --build "$build" >/dev/null
}
debian_pack() {
  local build=$1
  shift
  rm -rf "$build/cpack"
  (cd "$build" && cpack -G DEB -B cpack "$@" >/dev/null 2>&1) || { (cd "$build" && cpack -G DEB -B cpack "$@"); exit 1; }
  cp "$build"/cpack/*.deb "$out/"
}

echo "== Debian package"
debian_build build/deb
debian_pack build/deb

# Cross-built with Debian's cross compilers; the Depends field comes from the
# programs' symbol versions, as dpkg-shlibdeps needs the target's own libraries.
. scripts/debian-architectures.sh
for architecture in arm64 armhf i386; do
  echo "== Debian package for $architecture"
  triplet=${HELLO_CROSS_TRIPLET[$architecture]}
  require_packages "g++-$triplet"
  build=build/deb-$architecture
  debian_build "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/debian-cross.cmake" -DHELLO_DEBIAN_ARCH="$architecture"
  depends=$(bash packaging/cross_depends.sh "$architecture" "$triplet-readelf" "$build/hello" "$build/hello-message")
  debian_pack "$build" -D "CPACK_DEBIAN_PACKAGE_DEPENDS=$depends"
done

echo "== DOS package"
cmake --preset dos >/dev/null
cmake --build --preset dos >/dev/null
rm -rf build/dos/cpack
(cd build/dos && cpack -G ZIP -B cpack >/dev/null)
cp build/dos/cpack/HELLO.ZIP "$out/"

echo "== Windows zip"
if grep -q '"name": *"windows"' CMakePresets.json; then
  require_packages g++-mingw-w64-x86-64
  cmake --preset windows >/dev/null
  cmake --build --preset windows >/dev/null
fi
if [ -f build/windows/hello.exe ] && [ -f build/windows/hello-message.exe ]; then
  cmake -DHELLO_EXE=build/windows/hello.exe -DHELLO_MESSAGE_EXE=build/windows/hello-message.exe -DOUTPUT_DIR="$out" \
    -P build/deb/packaging/windows_zip.cmake >/dev/null
else
  echo "Windows zip skipped: there is no Windows build (preset windows, build/windows/hello.exe and hello-message.exe) yet"
fi

echo "Packages in $out:"
ls -l "$out"
