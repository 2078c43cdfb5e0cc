#!/usr/bin/env bash
# Builds every package into build/packages/: the Debian package (hello-note,
# .deb, amd64), the DOS package in the FreeDOS layout (HELLO.ZIP), and the
# Windows zip when the Windows build is there. As root it installs what it
# needs; otherwise it names the packages to install.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
require_packages cmake ninja-build g++ dpkg-dev file gzip

out=build/packages
rm -rf "$out"
mkdir -p "$out"

echo "== Debian package"
cmake -S . -B build/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DHELLO_BUILD_TESTS=OFF \
  -DHELLO_DEBIAN_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2" "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now" >/dev/null
cmake --build build/deb >/dev/null
rm -rf build/deb/cpack
(cd build/deb && cpack -G DEB -B cpack >/dev/null)
cp build/deb/cpack/*.deb "$out/"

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
