#!/usr/bin/env bash
# The packages are reproducible: scripts/package.sh run again on a copy of the
# checkout in another folder, at another time, in another time zone and with
# another umask must give packages identical to the byte to those in
# build/packages (made by the run before this one).
set -euo pipefail
cd "$(dirname "$0")/../.."

first=build/packages
[ -d "$first" ] || { echo "no packages in $first: run scripts/package.sh first" >&2; exit 1; }
copy=$(mktemp -d "${TMPDIR:-/tmp}/hello-reproducible-XXXXXX")
trap 'rm -rf "$copy"' EXIT
tar --exclude=./build -cf - . | (cd "$copy" && tar xf -)
(cd "$copy" && umask 077 && TZ=Pacific/Kiritimati bash scripts/package.sh >"$copy/package.log" 2>&1) || {
  cat "$copy/package.log" >&2
  echo "the second package build failed" >&2
  exit 1
}

status=0
for package in "$first"/*; do
  name=$(basename "$package")
  if ! cmp -s "$package" "$copy/build/packages/$name"; then
    echo "$name differs between two builds of the same commit" >&2
    status=1
  fi
done
if [ "$(ls "$first")" != "$(ls "$copy/build/packages")" ]; then
  echo "the two builds made different packages: $(ls "$first" | tr '\n' ' ')/ $(ls "$copy/build/packages" | tr '\n' ' ')" >&2
  status=1
fi
[ $status -eq 0 ] && echo "Packages reproducible: $(ls "$first" | tr '\n' ' ')"
exit $status
