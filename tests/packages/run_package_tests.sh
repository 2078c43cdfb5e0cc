#!/usr/bin/env bash
# Builds every package (scripts/package.sh) and checks them, and what
# `cmake --install` installs: the Debian package
# with lintian, its file list, and a run of the programs unpacked from it; that
# a second build elsewhere gives the same bytes; the
# DOS zip's layout and names; the Windows zip, made from a stand-in program
# when there is no Windows build.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/require-packages.sh
require_packages lintian python3
bash scripts/package.sh
# Built again from a copy elsewhere, the packages must be the same bytes.
bash tests/packages/check_reproducible.sh
# The usual build, for the check of what `cmake --install` installs.
cmake --preset default >/dev/null
cmake --build --preset default --target hello hello-message manual_pages >/dev/null
python3 tests/packages/check_packages.py
