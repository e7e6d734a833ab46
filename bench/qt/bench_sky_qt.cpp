// The sky view on the Qt canvas, as the window draws it, and Fast playback with
// the sky view open through the station's own hand-over: the player thread
// reports into the playback collector, the "user-interface" thread takes the
// lot every 50 ms, records every GGA second into the sky view's trails and
// repaints it on the Qt canvas when the player asks for a redraw.
// Targets: repaint with 32 trails of 5,000 points under 16 ms; playback at
// 100 MB/s or more.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "../BusySky.h"
#include "../NmeaEpochs.h"
#include "common/QtCanvas.h"
#include "terminal/PlaybackController.h"
#include "views/SkyView.h"

namespace {

using tarnwell::SatInfo;
using tarnwell::bench::BusySky;
using tarnwell::bench::FillSats;
using tarnwell::views::CSkyModel;

void BM_SkyRepaint_QtCanvas(benchmark::State& state) {
    CSkyModel model = BusySky();
    SatInfo rows[12] = {};
    FillSats(rows, 12);
    for (auto _ : state) {
        QImage bitmap = tarnwell::gui::CQtCanvas::MakeBitmap(QSize(500, 350));
        {
            tarnwell::gui::CQtCanvas canvas(bitmap);
            tarnwell::views::PaintSky(canvas, model, rows, 30, {true, true, true});
        }
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}

void BM_FastPlayback_SkyViewOpen(benchmark::State& state) {
    static const tarnwell::bench::GeneratedRecording rec("sky");
    tarnwell::SystemClock clock;
    uint64_t epochs = 0;
    for (auto _ : state) {
        tarnwell::CReceiver rx;
        tarnwell::gui::CPlaybackCollector collector;
        collector.SetEpochsWanted(true);
        CSkyModel sky;
        tarnwell::CNmeaPlayer player(clock);
        player.SetSpeed(tarnwell::PlaybackSpeed::Fast);
        player.SetEchoEnabled(false);
        if (!player.Start(rec.Path(), rx, collector)) {
            state.SkipWithError("cannot open the generated recording");
            return;
        }
        QImage bitmap = tarnwell::gui::CQtCanvas::MakeBitmap(QSize(500, 350));
        tarnwell::GpsState shown;
        for (bool ended = false; !ended;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            tarnwell::gui::CPlaybackCollector::Batch batch = collector.Take();
            if (batch.state) shown = *batch.state;
            for (size_t i = 0; i < batch.epochs.size(); ++i) sky.RecordTrailPoints(batch.Snapshot(i).sats);
            epochs += batch.epochs.size();
            if (batch.redraw) {
                tarnwell::gui::CQtCanvas canvas(bitmap);
                tarnwell::views::PaintSky(canvas, sky, tarnwell::EpochSnapshot::Of(shown).sats, 30, {true, true, true});
            }
            ended = batch.ended.has_value();
        }
        player.Join();
    }
    state.counters["gga_seconds"] = static_cast<double>(epochs) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rec.Size()));
}

BENCHMARK(BM_SkyRepaint_QtCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastPlayback_SkyViewOpen)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
