#!/usr/bin/env bash
# Builds everything and runs every test: the tests of the core on the simulated
# PC and the end-to-end tests of the program (release build, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer), the freestanding check of
# the core, the real-mode DOS build under dosbox, the 64-bit Windows build
# under wine, and the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
require_packages cmake ninja-build g++ libgtest-dev faketime dosbox python3 g++-mingw-w64-x86-64 wine wine64

status=0
run() {
  echo "== $*"
  "$@" || status=1
}

run cmake --preset default
run cmake --build --preset default
run ctest --preset default

run cmake --preset sanitize
run cmake --build --preset sanitize
run ctest --preset sanitize

run cmake --preset dos
run cmake --build --preset dos
run bash tests/dos/run_dos_tests.sh

run cmake --preset windows
run cmake --build --preset windows
run bash tests/windows/run_wine_tests.sh
run bash tests/packages/run_package_tests.sh

if [ $status -ne 0 ]; then
  echo "Some tests failed." >&2
fi
exit $status
