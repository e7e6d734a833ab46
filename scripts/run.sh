#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the station and runs it.
#
# With no receiver configured it starts the receiver simulator on a
# pseudo-terminal and the station in a demo directory whose VELK.INI maps port 1
# to it, so live data shows at once. To use a real receiver instead, point
# TARNWELL_WORKDIR at the directory holding your VELK.INI.
# Without a display it says so and shows the simulator's data as text.
# One line per phase; the build's output only when it fails (VERBOSE=1 shows
# everything).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/install-deps.sh
. scripts/lib/phase.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
phase "Configuring (build: Release)" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARNWELL_BUILD_TESTS=OFF -DTARNWELL_BUILD_BENCH=OFF "${launcher[@]}"
phase "Building" cmake --build build -j "$(nproc)"

gui="$root/build/gui/tarnwell"
cli="$root/build/cli/tarnwell-cli"
have_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

if [ -n "${TARNWELL_WORKDIR:-}" ]; then
  cd "$TARNWELL_WORKDIR"
  have_display || { echo "No display (DISPLAY is not set): cannot show the station window." >&2; exit 1; }
  exec "$gui" "$@"
fi

demo=${TARNWELL_DEMO_DIR:-$root/build/demo}
port=1
baud=9600
mkdir -p "$demo"
link="$demo/simulated-receiver"

# Sets key=value in [section] of an INI file, keeping everything else.
ini_set() {
  local file=$1 section=$2 key=$3 value=$4 tmp
  tmp=$(mktemp "$file.XXXXXX")
  awk -v s="$section" -v k="$key" -v v="$value" '
    function flush() { if (insec && !done) { print k "=" v; done = 1 } }
    /^[ \t]*\[/ {
      flush()
      name = $0; gsub(/^[ \t]*\[|\][ \t\r]*$/, "", name)
      insec = (tolower(name) == tolower(s))
      print; next
    }
    insec && !done {
      key = $0; sub(/=.*/, "", key); gsub(/^[ \t]+|[ \t]+$/, "", key)
      if (tolower(key) == tolower(k) && index($0, "=") > 0) { print k "=" v; done = 1; next }
    }
    { print }
    END { flush(); if (!done) { print "[" s "]"; print k "=" v } }
  ' "$file" > "$tmp"
  mv "$tmp" "$file"
}

ini="$demo/VELK.INI"
touch "$ini"
ini_set "$ini" Port NmeaConnect True
ini_set "$ini" Port NmeaPort "$port"
ini_set "$ini" Port NmeaBd "$baud"
ini_set "$ini" Devices "COM$port" "$link"

rm -f "$link"
"$cli" sim --link "$link" --baud "$baud" >"$demo/sim.log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "$link" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "The receiver simulator did not start:" >&2; cat "$demo/sim.log" >&2; exit 1; }
  sleep 0.1
done

cd "$demo"
echo "== Running the station on the simulated receiver: COM$port ($link), directory $demo"
if ! have_display; then
  echo "No display (DISPLAY is not set): showing the simulator's data with tarnwell-cli monitor instead." >&2
  "$cli" monitor --port "$port" --baud "$baud" "$@"
  exit $?
fi
set +e
"$gui" "$@"
status=$?
exit $status
