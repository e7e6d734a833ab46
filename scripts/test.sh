#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything with AddressSanitizer,
# UndefinedBehaviorSanitizer and warnings as errors, and runs every test.
# One line per phase; the build's output only when it fails (VERBOSE=1 shows
# everything).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/phase.sh

./scripts/install-deps.sh

build=${TARNWELL_TEST_BUILD:-build-test}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
phase "Configuring ($build: Debug, sanitizers, warnings as errors)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWELL_WERROR=ON -DTARNWELL_SANITIZE=ON "${launcher[@]}"
phase "Building" cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "== Running the tests"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 | compact_ctest

# Every fuzz target for a short while on its corpus: a crash fails the run and
# names the input (kept under fuzz/crashes/).
echo "== Fuzzing each target for ${TARNWELL_FUZZ_SECONDS:-20} s"
./scripts/fuzz.sh all "${TARNWELL_FUZZ_SECONDS:-20}"
