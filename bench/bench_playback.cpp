// Playback throughput: a 200 MB generated recording played at Fast on the
// player thread, headless. "NullSink" takes nothing; "TerminalTail" hands each
// sentence over to a locked buffer that keeps the last 16 K characters, as a
// terminal window behind a queued hand-over would.
// Peak memory: /usr/bin/time -v ./bench_playback --benchmark_filter=NullSink
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

#include "NmeaEpochs.h"
#include "common/Clock.h"
#include "nmea/Receiver.h"
#include "terminal/NmeaPlayer.h"

namespace {

using Recording = tarnwell::bench::GeneratedRecording;

const Recording& TheRecording() {
    static const Recording recording("playback");
    return recording;
}

struct NullSink final : tarnwell::IPlaybackSink {};

struct TerminalTail final : tarnwell::IPlaybackSink {
    std::mutex lock;
    std::string tail;
    void OnSentencePlayed(std::string_view s) override {
        std::lock_guard<std::mutex> guard(lock);
        if (tail.size() + s.size() > 16384) tail.erase(0, 4097);
        tail.append(s);
    }
};

template <typename Sink>
void Play(benchmark::State& state, bool echo) {
    const Recording& rec = TheRecording();
    tarnwell::SystemClock clock;
    for (auto _ : state) {
        tarnwell::CReceiver rx;
        Sink sink;
        tarnwell::CNmeaPlayer player(clock);
        player.SetSpeed(tarnwell::PlaybackSpeed::Fast);
        player.SetEchoEnabled(echo);
        if (!player.Start(rec.Path(), rx, sink)) {
            state.SkipWithError("cannot open the generated recording");
            return;
        }
        player.Join();
        benchmark::DoNotOptimize(rx.state.sentenceCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rec.Size()));
}

void BM_Playback_NullSink(benchmark::State& state) { Play<NullSink>(state, true); }
void BM_Playback_TerminalTail(benchmark::State& state) { Play<TerminalTail>(state, true); }

BENCHMARK(BM_Playback_NullSink)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Playback_TerminalTail)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
