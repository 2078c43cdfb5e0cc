#!/usr/bin/env bash
# Measures runs of hello against the floor program (bench/floor.c: the same
# file requests and no other work; hello_floor_clock: the same with one reading
# of the local time, which the program cannot do without) and prints a table:
#   - instructions per run (valgrind --tool=callgrind, whole process), hello
#     and floor, on a first run (no hello.bb yet) and on a daily run (the note
#     of an earlier run in place), in the typical login environment of
#     bench/typical.env and in an empty one;
#   - the instructions of the settings lookup in an empty, the typical and a
#     large environment (the typical one and 100 more variables of 100 bytes);
#   - instructions with a sparse message file of 80 x 16,777,217 bytes against
#     one of 80 bytes;
#   - the system calls of a first and a daily run (strace): writes of the note,
#     reads of the message file, and the count beyond the floor's;
#   - the page faults of a first and a daily run, hello and floor (minor
#     faults, /usr/bin/time, the fewest of five runs), with the addresses laid
#     out the same in every run (setarch -R), so that the count does not move
#     with where the stack and the libraries happen to lie;
#   - peak memory of one run (maximum resident set, /usr/bin/time).
# Usage: bench/run.sh [build-directory]   (default: build, from the default preset)
# Needs valgrind, strace, GNU time and setarch (Debian: valgrind strace time
# util-linux).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
# The runs below change folder, so a relative build folder is taken from here.
[[ $build == /* ]] || build=$PWD/$build
for tool in valgrind callgrind_annotate strace /usr/bin/time setarch; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install -y valgrind strace time)" >&2; exit 2; }
done

if [[ $# -eq 0 ]]; then
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target hello hello_floor hello_floor_clock >/dev/null)
fi
hello=$build/hello
floor=$build/bench/hello_floor
floor_clock=$build/bench/hello_floor_clock
[[ -x $hello && -x $floor && -x $floor_clock ]] || { echo "not built: $hello, $floor, $floor_clock" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/hello-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The environments, as prefixes that run a command in them: the typical login
# environment (one NAME=value a line), an empty one, and a large one.
mapfile -t typical_entries <"$root/bench/typical.env"
typical_env=(env -i "${typical_entries[@]}")
empty_env=(env -i)
large_entries=("${typical_entries[@]}")
for index in $(seq 1 100); do large_entries+=("BENCH_FILLER_$index=$(printf '%0100d' 0)"); done
large_env=(env -i "${large_entries[@]}")
environment_bytes() { printf '%s\n' "$@" | wc -c; }

# A directory holding a message file, small (one 80-byte record) or sparse, and
# the note of an earlier run (as on every run but the first); "first" leaves
# the note out.
make_dir() {  # name small|sparse [first]
  local dir
  dir=$(mktemp -d "$work/$1-XXXXXX")  # names of one length: a path's length shows in the counts
  case $2 in
    small) printf '%-80s' "Have a fine day." >"$dir/message" ;;
    sparse) truncate -s $((80 * 16777217)) "$dir/message" ;;
  esac
  [[ ${3:-} == first ]] || printf 'GOOD DAY ! :\r\n%-80s\r\n \r\n' "Have a fine day." >"$dir/hello.bb"
  echo "$dir"
}

# One run under callgrind in a directory of its own; prints the profile's name.
profile() {  # small|sparse first|daily program env-prefix...
  local kind=$1 run=$2 program=$3
  shift 3
  local dir out
  dir=$(make_dir cg "$kind" "$([[ $run == first ]] && echo first)")
  out=$(mktemp "$work/callgrind.XXXXXX")
  (cd "$dir" && "$@" valgrind --tool=callgrind --callgrind-out-file="$out" "$program" >/dev/null 2>&1) || true
  echo "$out"
}
total() { grep -E '^(summary|totals):' "$1" | head -1 | awk '{print $2}'; }
instructions() { total "$(profile "$@")"; }
# The inclusive instructions of the settings lookup (both names) in a profile.
lookup() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk '/LookUpSetting/ && !seen { gsub(",", "", $1); print $1; seen = 1 } END { if (!seen) print "inlined" }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f %%", (a - b) * 100 / b }'; }

hello_first=$(instructions small first "$hello" "${typical_env[@]}")
floor_clock_first=$(instructions small first "$floor_clock" "${typical_env[@]}")
hello_daily_profile=$(profile small daily "$hello" "${typical_env[@]}")
hello_daily=$(total "$hello_daily_profile")
floor_clock_daily=$(instructions small daily "$floor_clock" "${typical_env[@]}")
floor_daily=$(instructions small daily "$floor" "${typical_env[@]}")
hello_first_empty=$(instructions small first "$hello" "${empty_env[@]}")
hello_daily_empty_profile=$(profile small daily "$hello" "${empty_env[@]}")
hello_daily_empty=$(total "$hello_daily_empty_profile")
floor_clock_empty=$(instructions small first "$floor_clock" "${empty_env[@]}")
hello_large_profile=$(profile small daily "$hello" "${large_env[@]}")
hello_sparse=$(instructions sparse daily "$hello" "${typical_env[@]}")
lookup_empty=$(lookup "$hello_daily_empty_profile")
lookup_typical=$(lookup "$hello_daily_profile")
lookup_large=$(lookup "$hello_large_profile")
typical_bytes=$(environment_bytes "${typical_entries[@]}")
large_bytes=$(environment_bytes "${large_entries[@]}")

# System calls of one run, typical environment.
trace() {  # dir program -> file
  local out
  out=$(mktemp "$work/strace.XXXXXX")
  (cd "$1" && "${typical_env[@]}" strace -qq -o "$out" "$2" >/dev/null 2>&1) || true
  echo "$out"
}
hello_trace=$(trace "$(make_dir daily-st small)" "$hello")
floor_trace=$(trace "$(make_dir floor-st small)" "$floor_clock")
calls() { grep -cE '^[a-z_0-9]+\(' "$1"; }
note_writes() {  # writes to the descriptor that last opened hello.bb, or the temporary file beside it
  awk '/^openat\(.*"[^"]*hello\.bb[^"]*"/ { split($0, p, "= "); fd = p[2] + 0 }
       fd != "" && $0 ~ "^write\\(" fd "," { n++ } END { print n + 0 }' "$1"
}
message_reads() {  # "count x bytes" of the reads of the descriptor that opened message
  awk '/^openat\(.*"message"/ { split($0, p, "= "); fd = p[2] + 0 }
       fd != "" && $0 ~ "^read\\(" fd "," { n++; split($0, p, "= "); bytes = bytes (bytes == "" ? "" : "+") (p[2] + 0) }
       END { printf "%d (%s bytes)\n", n, bytes }' "$1"
}
hello_calls=$(calls "$hello_trace")
floor_calls=$(calls "$floor_trace")
first_calls=$(calls "$(trace "$(make_dir first-st small first)" "$hello")")
# Calls in the hello trace past the floor's, by name, counted.
beyond=$(awk 'FNR == 1 { side++ } match($0, /^[a-z_0-9]+\(/) { name = substr($0, 1, RLENGTH - 1); count[name] += side == 1 ? -1 : 1 }
             END { for (n in count) if (count[n] != 0) printf "%s %+d, ", n, count[n] }' "$floor_trace" "$hello_trace" | sed 's/, $//')

# Page faults of a run (minor; a run reads no page from the disk), without
# address randomisation: the fewest of five runs, each in a folder of its own,
# since the kernel's own bookkeeping moves the count by one or two now and then.
faults() {  # first|daily program
  local fewest="" count
  for _ in 1 2 3 4 5; do
    count=$(cd "$(make_dir pf small "$([[ $1 == first ]] && echo first)")" &&
      "${typical_env[@]}" setarch "$(uname -m)" -R /usr/bin/time -f '%R' "$2" 2>&1 >/dev/null | tail -1)
    [[ -z $fewest || $count -lt $fewest ]] && fewest=$count
  done
  echo "$fewest"
}
hello_faults_first=$(faults first "$hello")
hello_faults_daily=$(faults daily "$hello")
floor_faults_first=$(faults first "$floor_clock")
floor_faults_daily=$(faults daily "$floor_clock")

# Peak memory (maximum resident set, KiB).
peak() { (cd "$1" && "${typical_env[@]}" /usr/bin/time -f '%M' "$2" 2>&1 >/dev/null | tail -1); }
hello_rss=$(peak "$(make_dir rss small)" "$hello")
floor_rss=$(peak "$(make_dir rss-floor small)" "$floor_clock")
hello_rss_sparse=$(peak "$(make_dir rss-sparse sparse)" "$hello")

row() { printf '%-66s %14s %14s %10s\n' "$@"; }
row "measure (typical environment, $typical_bytes bytes, unless named)" "hello" "floor" "ratio"
row "instructions, first run (goal <= 1.05)" "$hello_first" "$floor_clock_first" "$(ratio "$hello_first" "$floor_clock_first")"
row "instructions, daily run (goal <= 1.05)" "$hello_daily" "$floor_clock_daily" "$(ratio "$hello_daily" "$floor_clock_daily")"
row "instructions, daily run, against the file-only floor" "$hello_daily" "$floor_daily" "$(ratio "$hello_daily" "$floor_daily")"
row "instructions, first run, empty environment" "$hello_first_empty" "$floor_clock_empty" "$(ratio "$hello_first_empty" "$floor_clock_empty")"
row "instructions, daily run, empty environment" "$hello_daily_empty" "$floor_clock_empty" "$(ratio "$hello_daily_empty" "$floor_clock_empty")"
row "settings lookup: empty / typical / large ($large_bytes bytes)" "$lookup_empty / $lookup_typical / $lookup_large" "" ""
row "instructions, sparse 80 x 16,777,217 (goal <= +1 %)" "$hello_sparse" "$hello_daily (80 B)" "$(percent "$hello_sparse" "$hello_daily")"
row "system calls, first run (no hello.bb yet)" "$first_calls" "$floor_calls" "+$((first_calls - floor_calls))"
row "system calls, daily run" "$hello_calls" "$floor_calls" "+$((hello_calls - floor_calls))"
row "writes of hello.bb" "$(note_writes "$hello_trace")" "$(note_writes "$floor_trace")" ""
row "reads of message" "$(message_reads "$hello_trace")" "$(message_reads "$floor_trace")" ""
row "page faults, first run (goal <= floor + 4)" "$hello_faults_first" "$floor_faults_first" "+$((hello_faults_first - floor_faults_first))"
row "page faults, daily run (goal <= floor + 4)" "$hello_faults_daily" "$floor_faults_daily" "+$((hello_faults_daily - floor_faults_daily))"
row "peak memory, max RSS KiB (sparse: $hello_rss_sparse)" "$hello_rss" "$floor_rss" "$(ratio "$hello_rss" "$floor_rss")"
printf 'calls beyond the floor on a daily run: %s\n' "$beyond"
