#!/usr/bin/env bash
# The packages are reproducible: scripts/package.sh all, run again on a copy of
# the source as a tarball of it holds it (no git history, no build/), in
# another folder, at another time, in another time zone and with another umask,
# must give packages identical to the byte to those in build/packages (made by
# the run before this one from the checkout).
set -euo pipefail
cd "$(dirname "$0")/../.."

first=build/packages
[ -d "$first" ] || { echo "no packages in $first: run scripts/package.sh all first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hello-reproducible-XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/source
mkdir "$copy"
tar --exclude=./build --exclude=./.git -cf - . | (cd "$copy" && tar xf -)
# What a tree in use may hold beside its sources, which .gitignore names and
# the package of the sources must leave out: another build folder, Python's caches.
mkdir -p "$copy/build-clang" "$copy/tests/packages/__pycache__"
echo stray >"$copy/build-clang/CMakeCache.txt"
echo stray >"$copy/tests/packages/__pycache__/check_packages.cpython-311.pyc"
(cd "$copy" && umask 077 && TZ=Pacific/Kiritimati bash scripts/package.sh all >"$work/package.log" 2>&1) || {
  cat "$work/package.log" >&2
  echo "the second package build failed" >&2
  exit 1
}

status=0
for package in "$first"/*; do
  name=$(basename "$package")
  if ! cmp -s "$package" "$copy/build/packages/$name"; then
    echo "$name differs between a build from the checkout and one from a copy without its history" >&2
    status=1
  fi
done
if [ "$(ls "$first")" != "$(ls "$copy/build/packages")" ]; then
  echo "the two builds made different packages: $(ls "$first" | tr '\n' ' ')/ $(ls "$copy/build/packages" | tr '\n' ' ')" >&2
  status=1
fi
[ $status -eq 0 ] && echo "Packages reproducible, from the checkout and from a copy without its history: $(ls "$first" | tr '\n' ' ')"
exit $status
