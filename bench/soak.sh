#!/usr/bin/env bash
# A long run of the whole station: the simulator at 10 Hz into the station
# under Xvfb (every window open, the NMEA port recorded, the output port
# logged) and into `tarnwell-cli monitor`. Once a minute it prints the
# resident memory and CPU share of each process. It fails when a process's
# memory after the first five minutes grows by more than 2 MB, or when a line
# the simulator sent while recording is missing from the recording or the log.
#
#   bench/soak.sh [MINUTES]        (default 120; 1440 runs a day unattended)
#
# Release build in build-soak/; each run keeps its files in build-soak/soak-*/.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-120}
warmup=5
allowed_kb=2048
build=${TARNWELL_SOAK_BUILD:-build-soak}

./scripts/install-deps.sh
. scripts/lib/phase.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
phase "Configuring ($build: Release)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_BUILD_TESTS=OFF "${launcher[@]}"
phase "Building" cmake --build "$build" -j "$(nproc)" --target tarnwell-cli soak_station
cli="$PWD/$build/cli/tarnwell-cli"
station_bin="$PWD/$build/bench/soak_station"

work="$PWD/$build/soak-$(date -u +%Y%m%d-%H%M%S)"
mkdir -p "$work/station" "$work/monitor"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

sim() {  # NAME SEED RATE
  "$cli" sim --rate "$3" --baud 115200 --seed "$2" --link "$work/link-$1" --copy "$work/sent-$1.txt" \
    >/dev/null 2>"$work/sim-$1.log" &
  pids+=($!)
}
sim nmea 1 10
sim output 2 1
sim monitor 3 10
for link in nmea output monitor; do
  for _ in $(seq 100); do [ -e "$work/link-$link" ] && break; sleep 0.1; done
done

cat >"$work/station/VELK.INI" <<INI
[Devices]
COM1=$work/link-nmea
COM2=$work/link-output

[Port]
NmeaConnect=True
NmeaPort=1
NmeaBd=115200
DebugConnect=True
DebugPort=2
DebugBd=115200
INI
printf '[Devices]\nCOM3=%s\n' "$work/link-monitor" >"$work/monitor/VELK.INI"

(cd "$work/station" && exec "$station_bin" "$work/recording.nmea" "$work/output-log.txt") 2>"$work/station.log" &
station=$!
pids+=($station)
(cd "$work/monitor" && exec "$cli" monitor --port 3 --baud 115200) >/dev/null 2>"$work/monitor.log" &
monitor=$!
pids+=($monitor)
sim_pid=${pids[1]}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

declare -A base last_ticks peak
names=(station monitor sim)
declare -A pid_of=([station]=$station [monitor]=$monitor [sim]=$sim_pid)
for n in "${names[@]}"; do last_ticks[$n]=$(ticks "${pid_of[$n]}"); peak[$n]=0; done
echo "soak: $minutes min in $work (display $DISPLAY)"
printf '%6s' minute; for n in "${names[@]}"; do printf '  %12s %8s' "$n RSS MB" "CPU %"; done; echo
status=0
for minute in $(seq 1 "$minutes"); do
  sleep 60
  printf '%6d' "$minute"
  for n in "${names[@]}"; do
    pid=${pid_of[$n]}
    if ! kill -0 "$pid" 2>/dev/null; then
      printf '  %12s %8s' gone -
      status=1
      continue
    fi
    rss=$(rss_kb "$pid")
    now=$(ticks "$pid")
    cpu=$(awk -v d=$((now - last_ticks[$n])) -v hz="$hz" 'BEGIN { printf "%.1f", 100 * d / hz / 60 }')
    last_ticks[$n]=$now
    [ "$minute" -eq "$warmup" ] && base[$n]=$rss
    [ "$minute" -gt "$warmup" ] && [ "$rss" -gt "${peak[$n]}" ] && peak[$n]=$rss
    printf '  %12s %8s' "$(awk -v k="$rss" 'BEGIN { printf "%.2f", k / 1024 }')" "$cpu"
  done
  echo
done

# The station closes its files as at File > Exit.
kill -TERM "$station" "$monitor"
wait "$station" || { echo "soak: the station ended with $?"; status=1; }
wait "$monitor" 2>/dev/null || true

if [ "$minutes" -gt "$warmup" ]; then
  for n in "${names[@]}"; do
    [ -n "${base[$n]:-}" ] || continue
    growth=$(( peak[$n] - base[$n] ))
    echo "soak: $n memory after minute $warmup: $((base[$n])) kB, highest later: $((peak[$n])) kB, growth $growth kB"
    [ "$growth" -gt "$allowed_kb" ] && { echo "soak: $n grew by more than 2 MB"; status=1; }
  done
else
  echo "soak: the memory check needs more than $warmup minutes"
fi
if grep -q 'message:' "$work/station.log"; then
  echo "soak: the station showed messages:"; grep 'message:' "$work/station.log"; status=1
fi

python3 - "$work" <<'PY' || status=1
import sys
work = sys.argv[1]
ok = True
for kept, sent_name in (("recording.nmea", "sent-nmea.txt"), ("output-log.txt", "sent-output.txt")):
    kept_bytes = open(f"{work}/{kept}", "rb").read()
    sent = open(f"{work}/{sent_name}", "rb").read()
    lines = kept_bytes.count(b"\n")
    if not kept_bytes:
        print(f"soak: {kept} is empty"); ok = False; continue
    # The file is a run of whole lines of what was sent, from the start of
    # recording to its end, with nothing left out.
    first = kept_bytes[:kept_bytes.index(b"\n") + 1]
    at, best, best_at = sent.find(first), -1, -1
    while at >= 0:
        n = len(kept_bytes) if sent[at:at + len(kept_bytes)] == kept_bytes else \
            next(i for i in range(min(len(kept_bytes), len(sent) - at) + 1)
                 if i == min(len(kept_bytes), len(sent) - at) or sent[at + i] != kept_bytes[i])
        if n > best: best, best_at = n, at
        if n == len(kept_bytes): break
        at = sent.find(first, at + 1)
    if best == len(kept_bytes):
        print(f"soak: {kept}: {lines} lines, {len(kept_bytes)} bytes, every line sent meanwhile is there")
    else:
        line = kept_bytes[:max(best, 0)].count(b"\n") + 1
        print(f"soak: {kept}: differs from what was sent at line {line} (byte {best}); a line is missing")
        ok = False
sys.exit(0 if ok else 1)
PY
[ $status -eq 0 ] && echo "soak: passed" || echo "soak: FAILED"
exit $status
