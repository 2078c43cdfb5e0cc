#!/usr/bin/env bash
# The Windows suite's entry: runs the suite program (a build of this host) on
# hello.exe, break_probe.exe, the Linux program, hello-message.exe and
# file_holder.exe, given as arguments (or HELLO_EXE, BREAK_PROBE_EXE,
# HELLO_MESSAGE_EXE, FILE_HOLDER_EXE), by default build/windows/hello.exe,
# build/windows/break_probe.exe, build/windows/hello-message.exe and
# build/windows/file_holder.exe of this tree, and tests/windows/hello_wine_tests
# and hello of the host build in HELLO_HOST_BUILD_DIR (by default build, the
# default preset's).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
exe="${1:-${HELLO_EXE:-$root/build/windows/hello.exe}}"
probe="${2:-${BREAK_PROBE_EXE:-$root/build/windows/break_probe.exe}}"
host_build="${HELLO_HOST_BUILD_DIR:-$root/build}"
suite="${3:-$host_build/tests/windows/hello_wine_tests}"
host="${4:-$host_build/hello}"
tool="${5:-${HELLO_MESSAGE_EXE:-$root/build/windows/hello-message.exe}}"
holder="${6:-${FILE_HOLDER_EXE:-$root/build/windows/file_holder.exe}}"
for program in wine wineserver wineboot faketime x86_64-w64-mingw32-objdump; do
  if ! command -v "$program" >/dev/null; then
    echo "$program is missing (apt-get install -y --no-install-recommends wine wine64 g++-mingw-w64-x86-64 faketime)" >&2
    exit 2
  fi
done
exec "$suite" "$exe" "$probe" "$host" "$tool" "$holder"
