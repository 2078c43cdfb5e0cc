#!/usr/bin/env bash
# Times `hello-message make --fortune --skip -o OUT INPUT` against `strfile
# INPUT` (Debian's fortune-mod, which indexes the same sayings) on one input of
# Debian's collections of sayings fifty times over (package fortunes, about
# 129 MB), both in the same run, interleaved, N times each (default 7): the
# median wall time of each, their ratio, and the peak memory of each (GNU
# time's maximum resident set, the largest of the runs). Then list, check and
# odds of the message file made, each the median of N runs, with peak memory.
# As root the packages are installed when missing (fortune-mod, fortunes,
# time); where Debian's collections cannot be had, the input is sayings of the
# same shape made here (separated by % lines, of 1 to 6 lines each), and the
# table says which.
# Usage: bench/make.sh [-n N] [-d FOLDER] [build-directory]   (default: build, from the default preset)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=7
base=${TMPDIR:-/tmp}
while getopts "n:d:" option; do
  case $option in
    n) runs=$OPTARG ;;
    d) base=$OPTARG ;;
    *) echo "usage: bench/make.sh [-n N] [-d FOLDER] [build-directory]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-$root/build}
if [[ $# -eq 0 ]]; then
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target hello-message >/dev/null)
fi
tool=$(realpath "$build/hello-message")
[[ -x $tool ]] || { echo "not built: $tool" >&2; exit 2; }

collections=/usr/share/games/fortunes
if [[ $(id -u) -eq 0 ]] && ! { command -v strfile && [[ -d $collections ]] && [[ -x /usr/bin/time ]]; } >/dev/null; then
  (apt-get update && apt-get install -y fortune-mod fortunes time) >/dev/null 2>&1 || true
fi
[[ -x /usr/bin/time ]] || { echo "missing: GNU time (apt-get install -y time)" >&2; exit 2; }

work=$(mktemp -d "$base/hello-make-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
input=$work/sayings
if [[ -d $collections ]] && [[ -n $(find "$collections" -maxdepth 1 -type f ! -name '*.dat' -print -quit) ]]; then
  mapfile -t files < <(find "$collections" -maxdepth 1 -type f ! -name '*.dat' | sort)
  for _ in $(seq 50); do cat "${files[@]}"; done >"$input"
  kind="Debian's collections (package fortunes, ${#files[@]} files) fifty times over"
else
  # Sayings of 1 to 6 lines of 3 to 12 words each, as many bytes.
  awk 'BEGIN { srand(25); n = split("the of and to a in is it you that he was for on are with as his they be at one have this from or had by word but what some we can out other were all there when up use your how said an each she which do their time if will way about many then them write would like so these her long make thing see him two has look more day could go come did number sound no most people my over know water than call first who may down side been now find any new work part take get place made live where after back little only round man year came show every good me give our under name very through just form sentence great think say help low line differ turn cause much mean before move right boy old too same tell does set three want air well also play small end put home read hand port large spell add even land here must big high such follow act why ask men change went light kind off need house picture try us again animal point mother world near build self earth father", word, " ")
         while (bytes < 128833700) { lines = 1 + int(rand() * 6)
           for (l = 0; l < lines; l++) { words = 3 + int(rand() * 10); s = word[1 + int(rand() * n)]
             for (w = 1; w < words; w++) s = s " " word[1 + int(rand() * n)]
             print s; bytes += length(s) + 1 }
           print "%"; bytes += 2 } }' >"$input"
  kind="sayings made here of the shape of Debian's collections (fortunes not installed)"
fi

# One timed run: prints "seconds peak-KiB"; its own output is thrown away.
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $(tail -1 "$work/peak")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1e6 }'; }
largest() { sort -n | tail -1; }

declare -A seconds peaks
measure() {  # name command... (the runs of each name gathered in $work/NAME)
  local name=$1
  shift
  timed "$@" >>"$work/$name.runs"
}
for _ in $(seq "$runs"); do
  measure make "$tool" make --fortune --skip -o "$work/message" "$input"
  if command -v strfile >/dev/null; then measure strfile strfile "$input"; fi
done
for command in list check odds; do
  for _ in $(seq "$runs"); do measure "$command" "$tool" "$command" "$work/message"; done
done
for name in make strfile list check odds; do
  [[ -f $work/$name.runs ]] || continue
  seconds[$name]=$(cut -d' ' -f1 "$work/$name.runs" | median)
  peaks[$name]=$(cut -d' ' -f2 "$work/$name.runs" | largest)
done

echo "input: $kind, $(wc -c <"$input") bytes; message file made: $(wc -c <"$work/message") bytes"
echo "median of $runs runs each ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-46s %10s %14s\n' "run" "seconds" "peak KiB"
printf '%-46s %10s %14s\n' "hello-message make --fortune --skip -o OUT" "${seconds[make]}" "${peaks[make]}"
if [[ -n ${seconds[strfile]:-} ]]; then
  printf '%-46s %10s %14s\n' "strfile" "${seconds[strfile]}" "${peaks[strfile]}"
  printf '%-46s %10s\n' "make / strfile" "$(awk -v a="${seconds[make]}" -v b="${seconds[strfile]}" 'BEGIN { printf "%.2f", a / b }')"
else
  echo "strfile: not installed (apt-get install -y fortune-mod)"
fi
for command in list check odds; do
  printf '%-46s %10s %14s\n' "hello-message $command OUT" "${seconds[$command]}" "${peaks[$command]}"
done
