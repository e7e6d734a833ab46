// Sky view repaint with 32 trails of 5,000 points each (target: under 16 ms),
// on the recording canvas, with trails and mask line shown; and the data steps
// alone (smoothing, qualifying list, mask line), which the repaint includes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BusySky.h"
#include "draw/RecordingCanvas.h"
#include "views/SkyView.h"

namespace {

using tarnwell::SatInfo;
using tarnwell::bench::BusySky;
using tarnwell::bench::FillSats;
using tarnwell::views::CSkyModel;

void BM_SkyRepaint_RecordingCanvas(benchmark::State& state) {
    CSkyModel model = BusySky();
    SatInfo rows[12];
    FillSats(rows, 12);
    tarnwell::draw::CRecordingCanvas canvas({500, 350});
    for (auto _ : state) {
        canvas.Clear();
        tarnwell::views::PaintSky(canvas, model, rows, 30, {true, true, true});
        benchmark::DoNotOptimize(canvas.Ops().size());
    }
}

void BM_SkyDataSteps(benchmark::State& state) {
    CSkyModel model = BusySky();
    for (auto _ : state) {
        model.RunDataSteps(30);
        benchmark::DoNotOptimize(model.mask.size());
    }
}

BENCHMARK(BM_SkyRepaint_RecordingCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkyDataSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
