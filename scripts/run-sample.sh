#!/usr/bin/env bash
# The quick start's first step: builds hello and hello-message into build/
# (with their manual pages, so that `cmake --install build` works), without
# the tests, so that it needs neither GoogleTest nor libfaketime; then runs
# hello once on the shipped sample message file, in a scratch folder under
# build/, and shows the note it wrote. A step that fails shows its output.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
. scripts/quietly.sh
require_packages cmake ninja-build g++

quietly cmake --preset default -DHELLO_BUILD_TESTS=OFF
quietly cmake --build --preset default --target hello hello-message manual_pages

scratch=build/sample-run
rm -rf "$scratch"
mkdir -p "$scratch"
cp sample/message "$scratch/message"
(cd "$scratch" && ../hello)
echo "hello.bb in $scratch:"
cat -A "$scratch/hello.bb" | sed 's/\^M\$$/   (CR LF)/'
echo "Built: build/hello and build/hello-message, with their manual pages for cmake --install build."
