# Sourced by the build scripts: quietly <command...> runs one step of a build
# with its output held back, and shows that output on standard error only when
# the step fails (ninja writes the compiler's errors on standard output, so a
# step sent to /dev/null would fail without a word), with the step's command
# and exit status after it; it returns the step's status.
quietly() {
  local output status=0
  output=$("$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" >&2
    echo "This step failed with exit status $status: $*" >&2
  fi
  return "$status"
}
