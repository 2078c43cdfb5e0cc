#!/usr/bin/env bash
# Times whole runs of hello on a real disk, where sending the note to the disk
# (and, for a new note, its folder) costs what the disk takes: the median of
# N runs (default 101) of a first run (no hello.bb yet) and of a daily run (the
# note of an earlier run there), in a folder under FOLDER (default: a new one
# in the current directory's file system; give one on tmpfs to see the runs
# without a disk). Several programs may be given (an older build beside this
# one) to compare them in the same moments.
# Usage: bench/flush.sh [-n N] [-d FOLDER] [PROGRAM...]   (default: build/hello)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=101
base=$PWD
while getopts "n:d:" option; do
  case $option in
    n) runs=$OPTARG ;;
    d) base=$OPTARG ;;
    *) echo "usage: bench/flush.sh [-n N] [-d FOLDER] [PROGRAM...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
[[ ${#programs[@]} -gt 0 ]] || programs=("$root/build/hello")

work=$(mktemp -d "$base/hello-flush-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/sample/message" "$work/message"
mapfile -t typical <"$root/bench/typical.env"

# The median, in milliseconds, of `runs` runs of one program in the folder;
# "first" removes the note before every run.
median() {  # program first|daily
  local program=$1 kind=$2 times=()
  for _ in $(seq "$runs"); do
    [[ $kind == first ]] && rm -f "$work/hello.bb"
    local start end
    start=$(date +%s%N)
    (cd "$work" && env -i "${typical[@]}" "$program")
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.1f", $1 / 1000 }'
}

printf '%-60s %12s %12s\n' "program (folder on $(stat -f -c %T "$work"))" "first, ms" "daily, ms"
for program in "${programs[@]}"; do
  first=$(median "$program" first)
  daily=$(median "$program" daily)
  printf '%-60s %12s %12s\n' "$program" "$first" "$daily"
done
