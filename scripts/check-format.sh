#!/usr/bin/env bash
# Checks that the C++ files of the folders below follow .clang-format, and shows
# how clang-format would change each one that does not (clang-format -i FILE
# makes the change).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/require-packages.sh
require_packages clang-format

folders=(bench channels frame greeting message_tool platform tests/channels tests/clock tests/dos tests/e2e tests/faults
         tests/frame tests/greeting tests/message_tool tests/platform tests/support tests/windows)

checked=0
differing=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  if ! clang-format --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
    differing=$((differing + 1))
  fi
done < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
echo "$((checked - differing)) passed, $differing failed"
[ "$differing" -eq 0 ]
