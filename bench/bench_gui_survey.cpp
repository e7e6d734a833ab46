// The survey window's drawing at 100000 samples, on the offscreen Qt platform:
// - MapFullRedraw: the whole map drawn (every layer), plain (a pen and a line
//   per sample) and batched (runs of one colour, nothing for segments on one
//   pixel), with the painter's lines and with lines set pixel by pixel;
// - MapMouseMove: the repaint a mouse move causes (cached layers, readout and
//   measurement);
// - MapNewSample: the repaint after one more sample (layers redrawn);
// - AltitudeRedraw: the altitude pane;
// - FastPlaybackSurveyOpen: a 200 MB recording played at Fast with the survey
//   open: the player thread hands every GGA second to the collector, this thread
//   takes them every 50 ms as the station does, samples them into the survey and
//   repaints the three panes when the player asks for it.
// The static receiver wanders a few metres with white noise on top, so samples
// rarely share a pixel.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "NmeaEpochs.h"
#include "common/Clock.h"
#include "common/QtCanvas.h"
#include "nmea/Receiver.h"
#include "survey/MapLayers.h"
#include "survey/PixelCanvas.h"
#include "survey/SurveyAlt.h"
#include "survey/SurveyMap.h"
#include "survey/SurveyStats.h"
#include "terminal/NmeaPlayer.h"
#include "terminal/PlaybackController.h"

namespace {

using namespace tarnwell;

constexpr int kSamples = 100000;
const QSize kMapSize(700, 520);
const QSize kAltSize(200, 520);

void FillStatic(survey::CSurvey& s, int n) {
    std::mt19937 rng(7);
    std::normal_distribution<double> white(0.0, 0.8);
    double wanderE = 0, wanderN = 0, wanderU = 0;
    for (int i = 0; i < n; ++i) {
        wanderE = wanderE * 0.995 + white(rng) * 0.2;
        wanderN = wanderN * 0.995 + white(rng) * 0.2;
        wanderU = wanderU * 0.995 + white(rng) * 0.3;
        survey::SurveySampleInput in;
        in.latitude = 48.1173 + (wanderN + white(rng)) / 111195.0;
        in.longitude = 11.516667 + (wanderE + white(rng)) / 74300.0;
        in.altitude = 545.4 + wanderU + white(rng) * 1.5;
        in.ggaHdop = 0.9;
        in.fixQuality = static_cast<uint8_t>(i % 997 == 0 ? 0 : (i / 5000) % 4 == 1 ? 2 : 1);
        in.fixType = 3;
        s.SamplePlayed(in, false);
    }
}

struct MapRig {
    survey::CSurvey data;
    survey::CSurveyMap map{data};
    survey::SurveyMapOptions options;
    MapRig() {
        FillStatic(data, kSamples);
        QImage scratch = gui::CQtCanvas::MakeBitmap(kMapSize);
        gui::CQtCanvas canvas(scratch);
        map.Paint(canvas, options);
        map.Paint(canvas, options);  // the view settles
    }
};

void BM_MapFullRedraw(benchmark::State& state) {
    MapRig rig;
    const auto drawing = state.range(0) == 0 ? survey::TrackDrawing::PerSample : survey::TrackDrawing::Batched;
    QImage image = gui::CQtCanvas::MakeBitmap(kMapSize);
    rig.map.MouseMove({350, 260});
    const bool qtLines = state.range(1) == 0;
    for (auto _ : state) {
        if (qtLines) {
            gui::CQtCanvas canvas(image);
            rig.map.Paint(canvas, rig.options, drawing);
        } else {
            gui::CPixelCanvas canvas(image);
            rig.map.Paint(canvas, rig.options, drawing);
        }
    }
    state.SetLabel(std::string(drawing == survey::TrackDrawing::PerSample ? "plain" : "batched") +
                   (qtLines ? ", painter lines" : ", pixel lines"));
}

void BM_MapMouseMove(benchmark::State& state) {
    MapRig rig;
    gui::CMapLayers layers;
    rig.map.LeftButtonDown({200, 200});
    layers.Render(rig.map, kMapSize, rig.options);
    int x = 0;
    for (auto _ : state) {
        rig.map.MouseMove({100 + (x++ % 400), 300});
        benchmark::DoNotOptimize(layers.Render(rig.map, kMapSize, rig.options).constBits());
    }
}

void BM_MapNewSample(benchmark::State& state) {
    MapRig rig;
    gui::CMapLayers layers;
    layers.Render(rig.map, kMapSize, rig.options);
    survey::SurveySampleInput in;
    in.latitude = 48.1173;
    in.longitude = 11.516667;
    in.fixQuality = 1;
    for (auto _ : state) {
        rig.map.Sample(in, false);
        benchmark::DoNotOptimize(layers.Render(rig.map, kMapSize, rig.options).constBits());
    }
}

void BM_AltitudeRedraw(benchmark::State& state) {
    survey::CSurvey data;
    FillStatic(data, kSamples);
    survey::CSurveyAlt alt(data);
    QImage image = gui::CQtCanvas::MakeBitmap(kAltSize);
    for (auto _ : state) {
        gui::CPixelCanvas canvas(image);
        alt.Paint(canvas, {true, 1});
    }
}

void BM_FastPlaybackSurveyOpen(benchmark::State& state) {
    static const bench::GeneratedRecording rec("survey");
    SystemClock clock;
    size_t repaints = 0, samples = 0;
    for (auto _ : state) {
        survey::CSurvey data;
        survey::CSurveyMap map(data);
        survey::CSurveyAlt alt(data);
        survey::CSurveyStatsPane stats;
        gui::CMapLayers layers;
        QImage altImage = gui::CQtCanvas::MakeBitmap(kAltSize);
        CReceiver rx;
        gui::CPlaybackCollector collector;
        collector.Open();
        collector.SetEpochsWanted(true);
        CNmeaPlayer player(clock);
        player.SetSpeed(PlaybackSpeed::Fast);
        player.SetEchoEnabled(false);
        if (!player.Start(rec.Path(), rx, collector)) {
            state.SkipWithError("cannot open the generated recording");
            return;
        }
        bool ended = false;
        while (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gui::CPlaybackCollector::Batch batch = collector.Take();
            for (size_t i = 0; i < batch.epochs.size(); ++i) {
                data.SamplePlayed(survey::SampleInputFrom(batch.Snapshot(i)), false);
            }
            samples += batch.epochs.size();
            if (batch.redraw || batch.ended) {
                layers.Render(map, kMapSize, {});
                gui::CPixelCanvas canvas(altImage);
                alt.Paint(canvas, {});
                GpsState now = batch.state ? *batch.state : GpsState{};
                benchmark::DoNotOptimize(stats.Repaint(data, survey::CurrentValuesFrom(now), {}));
                ++repaints;
            }
            ended = batch.ended.has_value();
        }
        player.Join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rec.Size()));
    state.counters["samples"] = static_cast<double>(samples) / static_cast<double>(state.iterations());
    state.counters["repaints"] = static_cast<double>(repaints) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_MapFullRedraw)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapMouseMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapNewSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltitudeRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastPlaybackSurveyOpen)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
