#!/usr/bin/env bash
# Builds packages into build/packages/ with CPack from the one CMake project.
#
#   scripts/package.sh [deb | dos | windows | all]...
#
#   deb      the Debian package (hello-note, .deb) for this machine's
#            architecture; the default
#   dos      the DOS package in the FreeDOS layout (HELLO.ZIP)
#   windows  the Windows zip (needs Debian's mingw-w64 cross compiler)
#   all      all of them, with the Debian package cross-built as well for each
#            architecture that cmake/debian-architectures.txt marks "package"
#            (needs their cross compilers)
#
# As root it installs the Debian packages a build needs; otherwise it names
# them. Each build's output is shown only when the build fails.
#
# The packages are reproducible: the same source gives the same bytes, in any
# folder, time zone or umask, from a checkout or from a tarball of it. Every
# date in them is SOURCE_DATE_EPOCH when it is set, otherwise the date of the
# changelog's newest entry (packaging/changelog.in).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
. scripts/quietly.sh
. scripts/debian-architectures.sh

usage() {
  echo "usage: scripts/package.sh [deb | dos | windows | all]..." >&2
  exit 2
}
[ $# -gt 0 ] || set -- deb
native=$(dpkg --print-architecture 2>/dev/null || echo amd64)
debs=()
dos=no
windows=no
for target in "$@"; do
  case "$target" in
    deb) debs+=("$native") ;;
    dos) dos=yes ;;
    windows) windows=yes ;;
    all)
      debs+=("$native")
      for architecture in "${HELLO_PACKAGED_ARCHITECTURES[@]}"; do
        [ "$architecture" = "$native" ] || debs+=("$architecture")
      done
      dos=yes
      windows=yes
      ;;
    *) usage ;;
  esac
done

require_packages cmake ninja-build g++ dpkg-dev file gzip

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  # The changelog's trailer line ends with the entry's date (RFC 5322), as in
  # debian/changelog.
  changelog_date=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' packaging/changelog.in | head -1)
  SOURCE_DATE_EPOCH=$(date -d "$changelog_date" +%s) || {
    echo "No date in the trailer line of packaging/changelog.in" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

out=build/packages
mkdir -p "$out"

# debian_build <build folder> [cmake options...]: the build of the Debian
# package's programs. debian_pack <build folder> [cpack options...]: the package
# made from it, into $out.
debian_build() {
  local build=$1
  shift
  quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHELLO_BUILD_TESTS=OFF \
    -DHELLO_DEBIAN_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr \
    "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2" "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now" "$@"
  quietly cmake --build "$build"
}
debian_pack() {
  local build=$1
  shift
  rm -rf "$build/cpack"
  (cd "$build" && quietly cpack -G DEB -B cpack "$@")
  cp "$build"/cpack/*.deb "$out/"
}

for architecture in "${debs[@]}"; do
  rm -f "$out"/hello-note_*_"$architecture".deb
  if [ "$architecture" = "$native" ]; then
    echo "== Debian package ($architecture)"
    debian_build build/deb
    debian_pack build/deb
    continue
  fi
  # Cross-built with Debian's cross compilers; the Depends field comes from the
  # programs' symbol versions, as dpkg-shlibdeps needs the target's own libraries.
  echo "== Debian package for $architecture"
  triplet=${HELLO_CROSS_TRIPLET[$architecture]}
  require_packages "g++-$triplet"
  build=build/deb-$architecture
  debian_build "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/debian-cross.cmake" -DHELLO_DEBIAN_ARCH="$architecture"
  depends=$(bash packaging/cross_depends.sh "$architecture" "$triplet-readelf" "$build/hello" "$build/hello-message")
  debian_pack "$build" -D "CPACK_DEBIAN_PACKAGE_DEPENDS=$depends"
done

if [ $dos = yes ]; then
  echo "== DOS package"
  rm -f "$out/HELLO.ZIP"
  quietly cmake --preset dos
  quietly cmake --build --preset dos
  rm -rf build/dos/cpack
  (cd build/dos && quietly cpack -G ZIP -B cpack)
  cp build/dos/cpack/HELLO.ZIP "$out/"
fi

if [ $windows = yes ]; then
  echo "== Windows zip"
  rm -f "$out"/hello-*-windows-x64.zip
  require_packages g++-mingw-w64-x86-64
  quietly cmake --preset windows
  quietly cmake --build --preset windows
  quietly cmake -DHELLO_EXE=build/windows/hello.exe -DHELLO_MESSAGE_EXE=build/windows/hello-message.exe \
    -DOUTPUT_DIR="$out" -P build/windows/packaging/windows_zip.cmake
fi

echo "Packages in $out:"
ls -l "$out"
