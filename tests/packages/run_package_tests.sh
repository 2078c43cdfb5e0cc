#!/usr/bin/env bash
# Builds every package (scripts/package.sh all) and checks them, and what
# `cmake --install` installs: the Debian package with lintian, its file list,
# its systemd user units, and a run of the programs unpacked from it; that a
# second build from a copy without the git history, elsewhere, gives the same
# bytes; the DOS zip's layout and names; the Windows zip, also made from
# stand-ins for the programs. A build that fails shows its output.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/require-packages.sh
. scripts/quietly.sh
require_packages lintian python3 systemd
bash scripts/package.sh all
# Built again from a copy as a source tarball gives it, the packages must be the same bytes.
bash tests/packages/check_reproducible.sh
# The usual build, for the check of what `cmake --install` installs.
quietly cmake --preset default
quietly cmake --build --preset default --target hello hello-message manual_pages
python3 tests/packages/check_packages.py
