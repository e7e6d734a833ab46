# Sourced by the setup scripts. `phase TITLE COMMAND...` prints one line for
# the phase and keeps the command's output out of sight: it is shown only when
# the command fails (then the script stops with its status), or always with
# VERBOSE=1.
phase() {
  local title=$1
  shift
  echo "== $title"
  if [ "${VERBOSE:-0}" = 1 ]; then
    "$@"
    return
  fi
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/tarnwell-setup.XXXXXX")
  "$@" >"$log" 2>&1 && { rm -f "$log"; return 0; }
  local status=$?
  echo "== $title failed (exit $status); its output:" >&2
  cat "$log" >&2
  rm -f "$log"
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
