#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one target or all of them for SECONDS
# each, on the seed corpus in fuzz/corpus/TARGET plus what earlier runs found.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]      (default: all, 60)
#
# Inputs that crash a target are kept in fuzz/crashes/TARGET/ (ignored by git);
# the script names them and exits non-zero. Reproduce one with
#   build-fuzz/fuzz/fuzz_TARGET fuzz/crashes/TARGET/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
seconds=${2:-60}
build=${TARNWELL_FUZZ_BUILD:-build-fuzz}
targets=(framer lines settings kml player sky survey)
declare -A dicts=([framer]=nmea [lines]=nmea [kml]=nmea [player]=nmea [settings]=settings [sky]=none [survey]=none)

if [ "$which" != all ] && [[ ! " ${targets[*]} " =~ " $which " ]]; then
  echo "usage: scripts/fuzz.sh [TARGET|all] [SECONDS]; targets: ${targets[*]}" >&2
  exit 2
fi
[ "$which" = all ] && run=("${targets[@]}") || run=("$which")

./scripts/install-deps.sh clang libclang-rt-dev libexpat1-dev
. scripts/lib/phase.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
phase "Configuring the fuzz targets ($build)" \
  env CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_FUZZ=ON \
  -DTARNWELL_BUILD_GUI=OFF -DTARNWELL_BUILD_TESTS=OFF -DTARNWELL_BUILD_BENCH=OFF "${launcher[@]}"
phase "Building the fuzz targets" cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${run[@]}")

status=0
for t in "${run[@]}"; do
  work="$build/fuzz-corpus/$t"      # what the runs find, kept between runs of this build
  crashes="fuzz/crashes/$t"
  mkdir -p "$work" "$crashes"
  log="$build/fuzz-$t.log"
  before=$(ls "$crashes" | wc -l)
  dict=()
  [ "${dicts[$t]}" != none ] && dict=(-dict="fuzz/${dicts[$t]}.dict")
  set +e
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "${dict[@]}" \
      "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  echo "fuzz $t: ${seconds} s, ${runs:-?} runs, coverage ${cov:-?} edges, exit $rc"
  if [ $rc -ne 0 ]; then
    status=1
    ls -t "$crashes" | head -n $(( $(ls "$crashes" | wc -l) - before > 0 ? $(ls "$crashes" | wc -l) - before : 1 )) |
      sed "s|^|fuzz $t: crashing input: $crashes/|"
    grep -m1 -E 'ERROR|check failed|runtime error' "$log" | sed "s|^|fuzz $t: |" || true
    echo "fuzz $t: the whole output is in $log"
  fi
done
exit $status
