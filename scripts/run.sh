#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the station and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_BUILD_TESTS=OFF -DTARNWELL_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/gui/tarnwell ]; then
  exec build/gui/tarnwell "$@"
fi
# Until the windowed station is built: decode the bundled recording.
exec build/cli/tarnwell-cli decode --lines samples/walk-90s.nmea
