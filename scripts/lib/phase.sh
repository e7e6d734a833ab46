# Sourced by the setup scripts.
#
# `quietly COMMAND...` keeps the command's output out of sight and shows it
# only when the command fails (returning its status), or always with VERBOSE=1.
quietly() {
  if [ "${VERBOSE:-0}" = 1 ]; then
    "$@"
    return
  fi
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/tarnwell-setup.XXXXXX")
  "$@" >"$log" 2>&1 && { rm -f "$log"; return 0; }
  local status=$?
  cat "$log" >&2
  rm -f "$log"
  return $status
}

# `phase TITLE COMMAND...` prints one line for the phase and runs the command
# quietly; when it fails, a last line names the phase (the script stops there).
phase() {
  local title=$1
  shift
  echo "== $title"
  local status=0
  quietly "$@" || status=$?
  [ $status -eq 0 ] || echo "== $title failed (exit $status)" >&2
  return $status
}

# ctest's result lines in at most 100 columns: the counter, the test's name
# (long names shortened in the middle), the result and the time. Everything
# else (a failing test's output, the summary) passes unchanged.
compact_ctest() {
  awk '
    /^ *Start +[0-9]+: / { next }
    match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) {
      head = substr($0, 1, RLENGTH); rest = substr($0, RLENGTH + 1)
      split(head, h, " "); counter = h[1]
      name = rest; sub(/ .*/, "", name)
      result = substr(rest, length(name) + 1)
      sub(/^[ .]+/, "", result); gsub(/ +/, " ", result)
      room = 100 - 8 - 2 - 2 - length(result)
      if (room < 20) room = 20
      if (length(name) > room) {
        keep = room - 3
        name = substr(name, 1, int(keep / 2)) "..." substr(name, length(name) - (keep - int(keep / 2)) + 1)
      }
      printf "%8s  %-*s  %s\n", counter, room, name, result
      next
    }
    { print; fflush() }
  '
}
