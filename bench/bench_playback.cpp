// Playback throughput: a 200 MB generated recording played at Fast on the
// player thread, headless. "NullSink" takes nothing; "TerminalTail" hands each
// sentence over to a locked buffer that keeps the last 16 K characters, as a
// terminal window behind a queued hand-over would.
// Peak memory: /usr/bin/time -v ./bench_playback --benchmark_filter=NullSink
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "NmeaEpochs.h"
#include "common/Clock.h"
#include "nmea/Receiver.h"
#include "terminal/NmeaPlayer.h"

namespace {

// Written once per run, in pieces, so the generator holds no copy of it.
class Recording {
public:
    static constexpr size_t kBytes = size_t{200} << 20;

    Recording() {
        path_ = (std::filesystem::temp_directory_path() / ("tarnwell-bench-playback-" + std::to_string(::getpid()) + ".nmea"))
                    .string();
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) return;
        std::string chunk;
        size_t written = 0;
        for (long t = 0; written < kBytes; ++t) {
            tarnwell::bench::AppendEpoch(chunk, t);
            if (chunk.size() >= (1u << 20) || written + chunk.size() >= kBytes) {
                std::fwrite(chunk.data(), 1, chunk.size(), f);
                written += chunk.size();
                chunk.clear();
            }
        }
        std::fclose(f);
        size_ = written;
    }
    ~Recording() { std::filesystem::remove(path_); }

    const std::string& Path() const { return path_; }
    size_t Size() const { return size_; }

private:
    std::string path_;
    size_t size_ = 0;
};

const Recording& TheRecording() {
    static const Recording recording;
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
