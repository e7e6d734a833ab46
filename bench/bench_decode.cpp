// Decoding throughput on a realistic 1 Hz stream: GGA, GSA, three GSV and RMC
// per epoch, about 500 bytes (NmeaEpochs.h).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "NmeaEpochs.h"
#include "nmea/Receiver.h"
#include "terminal/LineAssembler.h"

namespace {

// Appends whole epochs until the size reaches `bytes`, so the result overshoots by less than one
// epoch of about 500 bytes, which the extra 1024 reserved bytes cover.
std::string MakeStream(size_t bytes) {
    std::string out;
    out.reserve(bytes + 1024);
    for (long t = 0; out.size() < bytes; ++t) tarnwell::bench::AppendEpoch(out, t);
    return out;
}

// Both statics are declared in the first call, so even a 32 MB request builds the 200 MB stream
// too. The large one is chosen only when the request exceeds the small stream's actual size: 32 <<
// 20 fits the slightly longer small stream, 200 << 20 does not.
const std::string& Stream(size_t bytes) {
    static const std::string small = MakeStream(32u << 20);
    static const std::string large = MakeStream(200u << 20);
    return bytes > small.size() ? large : small;
}

// The argument is mebibytes: 32 becomes 33554432 bytes.
void BM_FeedBytes(benchmark::State& state) {
    const std::string& s = Stream(static_cast<size_t>(state.range(0)) << 20);
    tarnwell::CReceiver rx;
    // The same receiver parses the whole stream again on every iteration, so its state carries
    // over between iterations.
    for (auto _ : state) {
        rx.parser.FeedBytes(s.data(), s.size());
        benchmark::DoNotOptimize(rx.state.sentenceCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}
BENCHMARK(BM_FeedBytes)->Arg(32)->Arg(200)->Unit(benchmark::kMillisecond);

// As live data flows: line assembly first, one FeedBytes per line.
void BM_LinesThenFeed(benchmark::State& state) {
    const std::string& s = Stream(32u << 20);
    tarnwell::CReceiver rx;
    tarnwell::CLineAssembler lines;
    for (auto _ : state) {
        // The assembler takes unsigned bytes, hence the cast.
        lines.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(),
                   [&](std::string_view line) { rx.parser.FeedBytes(line.data(), line.size()); });
        benchmark::DoNotOptimize(rx.state.sentenceCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}
BENCHMARK(BM_LinesThenFeed)->Unit(benchmark::kMillisecond);

// The ceiling: a plain scan for line feeds over the same bytes.
void BM_MemchrScan(benchmark::State& state) {
    const std::string& s = Stream(32u << 20);
    for (auto _ : state) {
        size_t count = 0;
        // Each search covers only what remains after `p`, and the `++p` steps past the found line
        // feed. The count is one per sentence, since every sentence ends in CR LF.
        for (const char* p = s.data(); (p = static_cast<const char*>(std::memchr(p, '\n', s.size() - static_cast<size_t>(p - s.data())))) != nullptr; ++p) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
