#!/usr/bin/env bash
# Builds every package (scripts/package.sh) and checks them: the Debian package
# with lintian, its file list, and a run of the programs unpacked from it; the
# DOS zip's layout and names; the Windows zip, made from a stand-in program
# when there is no Windows build.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/require-packages.sh
require_packages lintian python3
bash scripts/package.sh
python3 tests/packages/check_packages.py
