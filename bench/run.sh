#!/usr/bin/env bash
# Measures one run of hello against the floor program (bench/floor.c: the same
# file requests and no other work; hello_floor_clock: the same with one reading
# of the local time, which the program cannot do without) and prints a table:
#   - instructions per run (valgrind --tool=callgrind), hello and floor, in a
#     small fixed environment and in the caller's environment;
#   - instructions with a sparse message file of 80 x 16,777,217 bytes against
#     one of 80 bytes;
#   - the system calls of one run (strace): writes of the note, reads of the
#     message file, and the count beyond the floor's;
#   - peak memory of one run (maximum resident set, /usr/bin/time).
# Usage: bench/run.sh [build-directory]   (default: build, from the default preset)
# Needs valgrind, strace and GNU time (Debian: valgrind strace time).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
for tool in valgrind strace /usr/bin/time; do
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

# A directory holding a message file, small (one 80-byte record) or sparse, and
# the note of an earlier run (as on every run but the first); "first" leaves
# the note out.
make_dir() {  # name small|sparse [first]
  local dir=$work/$1
  mkdir -p "$dir"
  case $2 in
    small) printf '%-80s' "Have a fine day." >"$dir/message" ;;
    sparse) truncate -s $((80 * 16777217)) "$dir/message" ;;
  esac
  [[ ${3:-} == first ]] || printf 'GOOD DAY ! :\r\n%-80s\r\n \r\n' "Have a fine day." >"$dir/hello.bb"
  echo "$dir"
}

# The fixed environment: nothing but what a shell would always pass on.
fixed_env=(env -i TZ=UTC PATH=/usr/bin:/bin HOME=/nonexistent)

# Instructions of one run: callgrind's total.
instructions() {  # dir program [env prefix...]
  local dir=$1 program=$2
  shift 2
  local out
  out=$(mktemp "$work/callgrind.XXXXXX")
  (cd "$dir" && "$@" valgrind --tool=callgrind --callgrind-out-file="$out" "$program" >/dev/null 2>&1) || true
  grep -E '^(summary|totals):' "$out" | head -1 | awk '{print $2}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f %%", (a - b) * 100 / b }'; }

small=$(make_dir small small)
sparse=$(make_dir sparse sparse)

hello_fixed=$(instructions "$small" "$hello" "${fixed_env[@]}")
floor_fixed=$(instructions "$small" "$floor" "${fixed_env[@]}")
floor_clock_fixed=$(instructions "$small" "$floor_clock" "${fixed_env[@]}")
hello_caller=$(instructions "$small" "$hello" env)
floor_caller=$(instructions "$small" "$floor" env)
hello_sparse=$(instructions "$sparse" "$hello" "${fixed_env[@]}")
hello_first=$(instructions "$(make_dir first-cg small first)" "$hello" "${fixed_env[@]}")
env_bytes=$(env | wc -c)

# System calls of one run, fixed environment.
trace() {  # dir program -> file
  local out
  out=$(mktemp "$work/strace.XXXXXX")
  (cd "$1" && "${fixed_env[@]}" strace -qq -o "$out" "$2" >/dev/null 2>&1) || true
  echo "$out"
}
hello_trace=$(trace "$small" "$hello")
floor_trace=$(trace "$small" "$floor")
calls() { grep -cE '^[a-z_0-9]+\(' "$1"; }
note_writes() {  # writes to the descriptor that opened hello.bb
  awk '/^openat\(.*"hello\.bb"/ { split($0, p, "= "); fd = p[2] + 0 }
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

# Peak memory (maximum resident set, KiB).
peak() { (cd "$1" && "${fixed_env[@]}" /usr/bin/time -f '%M' "$2" 2>&1 >/dev/null | tail -1); }
hello_rss=$(peak "$small" "$hello")
floor_rss=$(peak "$small" "$floor")
hello_rss_sparse=$(peak "$sparse" "$hello")

printf '%-62s %14s %14s %10s\n' "measure" "hello" "floor" "ratio"
printf '%-62s %14s %14s %10s\n' "instructions, fixed environment" "$hello_fixed" "$floor_fixed" "$(ratio "$hello_fixed" "$floor_fixed")"
printf '%-62s %14s %14s %10s\n' "instructions, against the floor with the clock (goal <= 1.15)" "$hello_fixed" "$floor_clock_fixed" "$(ratio "$hello_fixed" "$floor_clock_fixed")"
printf '%-62s %14s %14s %10s\n' "instructions, caller's environment ($env_bytes bytes)" "$hello_caller" "$floor_caller" "$(ratio "$hello_caller" "$floor_caller")"
printf '%-62s %14s %14s %10s\n' "instructions, sparse 80 x 16,777,217 (goal <= +1 %)" "$hello_sparse" "$hello_fixed (80 B)" "$(percent "$hello_sparse" "$hello_fixed")"
printf '%-62s %14s %14s %10s\n' "instructions, first run (no hello.bb yet)" "$hello_first" "$floor_fixed" "$(ratio "$hello_first" "$floor_fixed")"
printf '%-62s %14s %14s %10s\n' "system calls of one run" "$hello_calls" "$floor_calls" "+$((hello_calls - floor_calls))"
printf '%-62s %14s %14s %10s\n' "system calls, first run (no hello.bb yet)" "$first_calls" "$floor_calls" "+$((first_calls - floor_calls))"
printf '%-62s %14s %14s\n' "writes of hello.bb" "$(note_writes "$hello_trace")" "$(note_writes "$floor_trace")"
printf '%-62s %14s %14s\n' "reads of message" "$(message_reads "$hello_trace")" "$(message_reads "$floor_trace")"
printf '%-62s %14s %14s %10s\n' "peak memory, max RSS KiB (sparse: $hello_rss_sparse)" "$hello_rss" "$floor_rss" "$(ratio "$hello_rss" "$floor_rss")"
printf 'calls beyond the floor: %s\n' "$beyond"
