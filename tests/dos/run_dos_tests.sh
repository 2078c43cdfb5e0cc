#!/usr/bin/env bash
# The DOS suite's entry: runs run_dos_tests.py on HELLO.COM, RUNNER.COM and the
# host program, given as arguments (or HELLO_COM, RUNNER_COM), by default
# build/dos/HELLO.COM and build/dos/RUNNER.COM of this tree and the program of
# the host build in HELLO_HOST_BUILD_DIR (by default build, the default preset's).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
hello="${1:-${HELLO_COM:-$root/build/dos/HELLO.COM}}"
runner="${2:-${RUNNER_COM:-$root/build/dos/RUNNER.COM}}"
host="${3:-${HELLO_HOST_BUILD_DIR:-$root/build}/hello}"
if ! command -v dosbox >/dev/null; then
  echo "dosbox is missing (apt-get install -y --no-install-recommends dosbox)" >&2
  exit 2
fi
exec python3 "$here/run_dos_tests.py" "$hello" "$runner" "$host" ${4:+"$4"}
