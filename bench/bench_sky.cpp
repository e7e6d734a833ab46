// Sky view repaint with 32 trails of 5,000 points each (target: under 16 ms),
// on the recording canvas, with trails and mask line shown; and the data steps
// alone (smoothing, qualifying list, mask line), which the repaint includes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "draw/RecordingCanvas.h"
#include "views/SkyView.h"

namespace {

using tarnwell::SatInfo;
using tarnwell::views::CSkyModel;

// 32 satellites on slow arcs across the sky, a point per change of position.
CSkyModel BusySky() {
    CSkyModel model;
    for (uint16_t prn = 1; prn <= 32; ++prn) {
        auto& trail = model.data.trails[prn];
        trail.reserve(5000);
        for (int i = 0; i < 5000; ++i) {
            SatInfo p;
            p.prn = prn;
            p.snr = static_cast<uint16_t>(25 + (i + prn) % 25);
            p.used = 1;
            p.azimuth = static_cast<uint16_t>((prn * 11 + i / 14) % 360);
            p.elevation = static_cast<uint16_t>(5 + 80 * std::sin(M_PI * i / 5000.0));
            trail.push_back(p);
        }
    }
    return model;
}

SatInfo Sats(int n, SatInfo* rows) {
    for (int i = 0; i < n; ++i) {
        rows[i].prn = static_cast<uint16_t>(i + 1);
        rows[i].snr = static_cast<uint16_t>(20 + i);
        rows[i].used = i % 2;
        rows[i].azimuth = static_cast<uint16_t>(i * 30);
        rows[i].elevation = static_cast<uint16_t>(10 + i * 6);
    }
    return rows[0];
}

void BM_SkyRepaint_RecordingCanvas(benchmark::State& state) {
    CSkyModel model = BusySky();
    SatInfo rows[12];
    Sats(12, rows);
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
