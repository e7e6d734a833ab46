// Survey sampling and statistics at the sample limit: one played GGA second
// (altitude, map and statistics samples) with every series full, the same for
// a track that drifts so that each sample overwrites an extreme, the literal
// rescanning series for comparison, a statistics repaint, and the data file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "../tests/survey/LiteralSeries.h"
#include "survey/SurveyFile.h"
#include "survey/SurveyStats.h"

namespace {

using namespace tarnwell::survey;

SurveySampleInput Epoch(std::mt19937_64& rng, long t, bool drift) {
    std::normal_distribution<double> noise(0.0, 0.00002);
    SurveySampleInput in;
    const double d = drift ? static_cast<double>(t) * 1e-7 : 0.0;
    in.latitude = 48.1 + d + noise(rng);
    in.longitude = 11.6 + d + noise(rng);
    in.altitude = 520 + d * 1e5 + noise(rng) * 1e5;
    in.ggaHdop = 0.8 + static_cast<double>(rng() % 20) * 0.1;
    in.fixQuality = t % 50 == 0 ? 2 : 1;
    in.fixType = 3;
    return in;
}

CSurvey& FullSurvey(bool drift) {
    static CSurvey still, drifting;
    CSurvey& s = drift ? drifting : still;
    if (s.fixType.Count() < kMaxSamples) {
        std::mt19937_64 rng(1);
        for (long t = 0; t < kMaxSamples + 10; ++t) s.SamplePlayed(Epoch(rng, t, drift), false);
    }
    return s;
}

void SampleFull(benchmark::State& state, bool drift) {
    CSurvey& s = FullSurvey(drift);
    std::mt19937_64 rng(2);
    long t = kMaxSamples + 10;
    for (auto _ : state) s.SamplePlayed(Epoch(rng, t++, drift), false);
    state.SetItemsProcessed(state.iterations());
}

void BM_SampleFullStill(benchmark::State& state) { SampleFull(state, false); }
void BM_SampleFullDrifting(benchmark::State& state) { SampleFull(state, true); }
BENCHMARK(BM_SampleFullStill);
BENCHMARK(BM_SampleFullDrifting);

// The rules followed literally: every sample that overwrites an extreme rescans
// all 100000 slots. One series only.
void BM_LiteralSeriesDrifting(benchmark::State& state) {
    // Filled by the fast series (filling literally would rescan at every sample).
    SampleSeries filled;
    for (long t = 0; t < kMaxSamples; ++t) filled.Add(48.1 + static_cast<double>(t) * 1e-7);
    tarnwell::survey::test::LiteralSeries s;
    const auto& f = filled.RecordFields();
    s.values = filled.Storage();
    s.capacity = f.capacity;
    s.writeIndex = f.writeIndex;
    s.count = f.count;
    s.minimum = f.minimum;
    s.maximum = f.maximum;
    long t = kMaxSamples;
    for (auto _ : state) {
        s.Add(48.1 + static_cast<double>(t++) * 1e-7);
        benchmark::DoNotOptimize(s.minimum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiteralSeriesDrifting);

void BM_SeriesDrifting(benchmark::State& state) {
    SampleSeries s;
    for (long t = 0; t < kMaxSamples; ++t) s.Add(48.1 + static_cast<double>(t) * 1e-7);
    long t = kMaxSamples;
    for (auto _ : state) {
        s.Add(48.1 + static_cast<double>(t++) * 1e-7);
        benchmark::DoNotOptimize(s.Minimum());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeriesDrifting);

// A repaint once a second: one new sample, then all figures (CEP included).
void BM_StatsRepaintAfterSample(benchmark::State& state) {
    CSurvey& s = FullSurvey(false);
    CSurveyStatsPane pane;
    std::mt19937_64 rng(3);
    long t = 0;
    for (auto _ : state) {
        s.SamplePlayed(Epoch(rng, t++, false), false);
        benchmark::DoNotOptimize(pane.Repaint(s, {}, {}));
    }
}
BENCHMARK(BM_StatsRepaintAfterSample)->Unit(benchmark::kMillisecond);

// A repaint without new samples (window events): the accuracy figures are kept.
void BM_StatsRepaintUnchanged(benchmark::State& state) {
    CSurvey& s = FullSurvey(false);
    CSurveyStatsPane pane;
    pane.Repaint(s, {}, {});
    for (auto _ : state) benchmark::DoNotOptimize(pane.Repaint(s, {}, {}));
}
BENCHMARK(BM_StatsRepaintUnchanged)->Unit(benchmark::kMillisecond);

void BM_EncodeAndDecodeFile(benchmark::State& state) {
    CSurvey& s = FullSurvey(false);
    for (auto _ : state) {
        const std::string bytes = EncodeSurveyFile(s, {});
        std::string problem;
        benchmark::DoNotOptimize(DecodeSurveyFile(bytes, problem));
    }
}
BENCHMARK(BM_EncodeAndDecodeFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
