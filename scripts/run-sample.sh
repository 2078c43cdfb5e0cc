#!/usr/bin/env bash
# Builds hello and runs it once on the shipped sample message file, in a scratch
# folder under build/, then shows the note it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
require_packages cmake ninja-build g++ libgtest-dev

cmake --preset default >/dev/null
cmake --build --preset default --target hello >/dev/null

scratch=build/sample-run
rm -rf "$scratch"
mkdir -p "$scratch"
cp sample/message "$scratch/message"
(cd "$scratch" && ../hello)
echo "hello.bb in $scratch:"
cat -A "$scratch/hello.bb" | sed 's/\^M\$$/   (CR LF)/'
