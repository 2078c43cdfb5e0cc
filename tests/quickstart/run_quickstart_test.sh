#!/usr/bin/env bash
# The README's quick start as a newcomer follows it: a fresh copy of the tree
# (the files git keeps or would keep; outside a checkout every file but build/)
# in a folder of its own, and there the shell blocks of the README's "Quick
# start" section, taken from README.md and run in order as they stand, with a
# fresh home folder; then what they must have left: the note, the message
# file, what `cmake --install` installed, and no build of the tests. Run as
# root it follows them as root and again as the unprivileged user nobody, each
# in a copy of its own. Last, a build that fails must show the compiler's
# message. Prints "N passed, M failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/require-packages.sh"
require_packages cmake ninja-build g++ python3

passed=0
failed=0
check() {  # check <description> <command...>
  local description=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok   $description"
  else
    failed=$((failed + 1))
    echo "FAIL $description"
  fi
}

# The unprivileged user must reach the copies: under root they lie in /tmp,
# since TMPDIR may be a folder of mode 0700.
if [ "$(id -u)" -eq 0 ]; then base=/tmp; else base=${TMPDIR:-/tmp}; fi
work=$(mktemp -d "$base/hello-quickstart-XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

# The quick start's commands: every ```sh block between "## Quick start" and
# the next heading of that level.
awk '/^## / { within = ($0 == "## Quick start") } within && /^```/ { block = !block && $0 == "```sh"; next }
     within && block' "$root/README.md" >"$work/quickstart.sh"
check "the README's quick start has its commands in sh blocks" \
  grep -q '^bash scripts/run-sample.sh$' "$work/quickstart.sh"

# copy_tree <folder>: the tree as a tarball of it would hold it.
copy_tree() {
  mkdir -p "$1"
  if command -v git >/dev/null && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      (cd "$root" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -C "$1" -xf -
  else
    (cd "$root" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$1" -xf -
  fi
}

# as <user> <command...>: the command as that user ("self": whoever runs this).
as() {
  local user=$1
  shift
  if [ "$user" = self ]; then "$@"; else runuser -u "$user" -- "$@"; fi
}

follow() {  # follow <user>: the quick start in a copy of that user's
  local user=$1 place=$work/$1
  copy_tree "$place/source"
  mkdir -p "$place/home"
  [ "$user" = self ] || chown -R "$user" "$place"
  local source=$place/source home=$place/home log=$place/quickstart.log status=0
  as "$user" env HOME="$home" PATH="$PATH" bash -c 'cd "$1" && bash -e -o pipefail "$2"' quickstart \
    "$source" "$work/quickstart.sh" >"$log" 2>&1 || status=$?
  echo "-- the quick start as $user (exit status $status):"
  sed 's/^/  | /' "$log"

  check "[$user] every command of the quick start succeeds" [ "$status" -eq 0 ]
  check "[$user] it warns of nothing and asks for no test framework" \
    bash -c '! grep -qiE "warning|gtest|googletest|faketime" "$1"' warnings "$log"
  check "[$user] run-sample builds neither the tests nor the benchmarks" \
    bash -c '[ -x "$1/build/hello" ] && [ ! -e "$1/build/tests" ] && [ ! -e "$1/build/bench/hello_floor" ]' built "$source"
  local notes=$home/notes
  local expected_message
  expected_message=$(awk '{ printf "%-80s", $0 }' "$source/sample/greetings.txt"; printf '%-80s' "Time for a cup of tea.")
  check "[$user] the message file holds the greetings and the one added, as records" \
    [ "$(cat "$notes/message" 2>/dev/null)" = "$expected_message" ]
  check "[$user] the note in ~/notes has three CR LF lines, a record of the message file in the middle" \
    python3 - "$notes/hello.bb" "$notes/message" <<'EOF'
import sys
note = open(sys.argv[1], "rb").read()
records = open(sys.argv[2], "rb").read()
lines = note.split(b"\r\n")
assert len(note) in (99, 101, 103) and len(lines) == 4 and lines[3] == b"" and lines[2] == b" ", note
assert lines[1] in [records[i:i + 80] for i in range(0, len(records), 80)], lines[1]
EOF
  check "[$user] cmake --install put both programs into ~/.local/bin and their pages into section 1" \
    bash -c '[ -x "$1/.local/bin/hello" ] && [ -x "$1/.local/bin/hello-message" ] &&
             [ -f "$1/.local/share/man/man1/hello.1" ] && [ -f "$1/.local/share/man/man1/hello-message.1" ]' \
    installed "$home"
  check "[$user] the installed hello-message runs" \
    bash -c '"$1/.local/bin/hello-message" --version | grep -q "^hello-message "' installed "$home"
}

follow self
[ "$(id -u)" -ne 0 ] || follow nobody

# A build that fails shows why: the compiler's message, which ninja writes on
# standard output.
source=$work/self/source
echo '#error broken on purpose' >>"$source/greeting/main_sequence.cpp"
status=0
bash "$source/scripts/run-sample.sh" >"$work/broken.log" 2>&1 || status=$?
check "run-sample stops when the build fails" [ "$status" -ne 0 ]
check "and shows the compiler's message" grep -q 'error: #error broken on purpose' "$work/broken.log"

echo "quickstart: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
