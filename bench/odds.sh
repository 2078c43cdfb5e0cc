#!/usr/bin/env bash
# Times `hello-message odds`, which evaluates the core's record choice for all
# 1,573,040 tick counts of a day, on the sample message file (36 records) and
# on a file of 400,000 records, and prints the best of three runs of each with
# the evaluations per second.
# Usage: bench/odds.sh [build-directory]   (default: build, from the default preset)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
if [[ $# -eq 0 ]]; then
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target hello-message >/dev/null)
fi
tool=$build/hello-message
[[ -x $tool ]] || { echo "not built: $tool" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/hello-odds-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/sample/message" "$work/sample"
awk 'BEGIN { for (i = 1; i <= 400000; i++) printf "%-80s", "Message " i }' >"$work/large"

best() {  # file -> seconds of the fastest of three runs
  local file=$1 fastest="" run start end
  for run in 1 2 3; do
    start=$(date +%s.%N)
    "$tool" odds "$file" >/dev/null
    end=$(date +%s.%N)
    fastest=$(awk -v a="$fastest" -v b="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
      'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$fastest"
}

printf '%-40s %10s %22s\n' "odds on" "seconds" "evaluations per second"
for file in sample large; do
  seconds=$(best "$work/$file")
  records=$(($(wc -c <"$work/$file") / 80))
  printf '%-40s %10.3f %22.0f\n' "$file ($records records)" "$seconds" "$(awk -v s="$seconds" 'BEGIN { print 1573040 / s }')"
done
