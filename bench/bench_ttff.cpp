// The TTFF report recomputes its figures and redraws its chart at every paint,
// and the list can hold 500 cycles: what one paint's work and one export cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "draw/RecordingCanvas.h"
#include "ttff/TtffChart.h"
#include "ttff/TtffReport.h"

namespace {

// Builds cycles numbered from 1. The elapsed time walks through 25 to 35 seconds by i % 11, so i =
// 3 gives "00:00:28". Every 40th cycle is a timeout with valid false and fix mode " - ", so a
// 500-cycle campaign holds 12 timeouts (cycles 40 to 480).
std::vector<tarnwell::TtffResult> Campaign(int cycles) {
    std::vector<tarnwell::TtffResult> results;
    for (int i = 1; i <= cycles; ++i) {
        tarnwell::TtffResult r;
        r.number = i;
        r.receiver = "PetrelD";
        r.restart = "Warm Start";
        r.date = "2026/12/12";
        r.start = "12:00:00";
        r.end = "12:00:31";
        char elapsed[16];
        std::snprintf(elapsed, sizeof elapsed, "00:00:%02d", 25 + i % 11);
        r.elapsed = elapsed;
        r.utc = "11:00:31";
        r.status = i % 40 == 0 ? "TO" : "Fix";
        r.valid = r.status == "Fix";
        r.fixMode = r.valid ? " 3D " : " - ";
        results.push_back(r);
    }
    return results;
}

void BM_ReportFigures(benchmark::State& state) {
    // The campaign is built once, outside the timed loop, so only ComputeTtffReport is measured;
    // the 10 and 500 arguments show how the cost grows with the list.
    const auto results = Campaign(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tarnwell::ComputeTtffReport(results));
}
BENCHMARK(BM_ReportFigures)->Arg(10)->Arg(500);

void BM_ReportChart(benchmark::State& state) {
    const auto results = Campaign(static_cast<int>(state.range(0)));
    // One canvas serves every iteration, so the timed work is the drawing and not the canvas
    // setup.
    tarnwell::draw::CRecordingCanvas canvas({340, 160});
    for (auto _ : state) {
        // Clearing first makes each iteration record one chart's operations instead of piling them
        // onto the previous ones.
        canvas.Clear();
        tarnwell::DrawTtffChart(canvas, results);
        // Touching the recorded operations keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(canvas.Ops().data());
    }
}
BENCHMARK(BM_ReportChart)->Arg(10)->Arg(500);

void BM_CsvText(benchmark::State& state) {
    const auto results = Campaign(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tarnwell::FormatTtffCsv(results));
}
// Only the 500-cycle size is run, which matches the largest list the report can hold.
BENCHMARK(BM_CsvText)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
