#!/bin/sh
# Builds sample/message from sample/greetings.txt: one greeting a line, each
# padded with blanks to a record of exactly 80 bytes, no line ends in between.
# Usage: sample/make-message.sh [greetings.txt [message]]
set -eu
here=$(dirname "$0")
in=${1:-$here/greetings.txt}
out=${2:-$here/message}

# Bytes, not characters: a greeting must fit 80 bytes; empty lines are skipped.
LC_ALL=C awk -v file="$in" '
  { sub(/\r$/, "") }
  length($0) == 0 { next }
  length($0) > 80 { printf "%s:%d: %d bytes, more than a record holds (80)\n", file, NR, length($0) > "/dev/stderr"; bad = 1; next }
  { printf "%-80s", $0; count++ }
  END { if (bad) exit 1; if (count == 0) { print file ": no greetings" > "/dev/stderr"; exit 1 } }
' "$in" >"$out.tmp" || { rm -f "$out.tmp"; exit 1; }
mv "$out.tmp" "$out"
echo "$out: $(($(wc -c <"$out") / 80)) records of 80 bytes"
