#!/usr/bin/env bash
# Builds everything and runs every test: the layout of the C++ files that
# scripts/check-format.sh checks, the README's quick start in a fresh copy of
# the tree, the tests of the core on the simulated PC (built for speed and for
# size) and the end-to-end tests of the program (release build, then again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then a release build
# with clang), the freestanding check of the core, the real-mode DOS build under
# dosbox, the 64-bit Windows build under wine, the cross builds for every
# Debian architecture under qemu-user (i386 natively), and the packages, which
# must be reproducible.
#
# CTest gives each test at most 300 s, so that a test that hangs fails by name
# and the suites after it still run. Each suite prints one line with its counts
# and time; its whole output goes to build/logs/<suite>.log, and is shown as
# well when the suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
require_packages cmake ninja-build g++ clang libgtest-dev faketime dosbox python3 g++-mingw-w64-x86-64 wine wine64

logs=build/logs
mkdir -p "$logs"
status=0

# The counts a suite's log ends with: CTest's summary, GoogleTest's, or the DOS
# and package suites' own "N passed, M failed".
counts() {
  local log=$1 line
  if line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1) && [ -n "$line" ]; then
    echo "${line#*, }" | sed -E 's/^([0-9]+) tests failed out of ([0-9]+)/\2 tests, \1 failed/'
  elif line=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1) && [ -n "$line" ]; then
    echo "$(echo "$line" | grep -oE '[0-9]+') passed, $(grep -cE '^\[  FAILED  \] [A-Za-z]' "$log" || true) failed"
  elif line=$(grep -oE '[0-9]+ passed, [0-9]+ failed$' "$log" | tail -1) && [ -n "$line" ]; then
    echo "$line"
  fi
}

# suite <name> <command...>: runs the command, its output to build/logs/<name>.log.
suite() {
  local name=$1 log="$logs/$1.log" start=$SECONDS result=passed
  shift
  if ! "$@" >"$log" 2>&1; then
    result=FAILED
    status=1
  fi
  local found
  found=$(counts "$log")
  echo "$name: $result${found:+ ($found)} in $((SECONDS - start)) s, log $log"
  if [ $result = FAILED ]; then
    sed 's/^/  | /' "$log"
  fi
}

preset() {  # configure, build and test one preset
  cmake --preset "$1" && cmake --build --preset "$1" && ctest --preset "$1"
}
dos() {
  cmake --preset dos && cmake --build --preset dos && bash tests/dos/run_dos_tests.sh
}
windows() {
  cmake --preset windows && cmake --build --preset windows && bash tests/windows/run_wine_tests.sh
}

suite format bash scripts/check-format.sh
suite quickstart bash tests/quickstart/run_quickstart_test.sh
suite release preset default
suite sanitize preset sanitize
suite clang preset clang
suite dos dos
suite windows windows
. scripts/debian-architectures.sh
for architecture in "${HELLO_CROSS_ARCHITECTURES[@]}"; do
  suite "cross-$architecture" bash tests/cross/run_cross_tests.sh "$architecture"
done
suite packages bash tests/packages/run_package_tests.sh

if [ $status -ne 0 ]; then
  echo "Some tests failed." >&2
fi
exit $status
