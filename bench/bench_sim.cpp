// How fast the simulator makes epochs (recordings are made as fast as this
// allows), and how much of a real-time second a fast line costs it.
#include <benchmark/benchmark.h>

#include "sim/SimSession.h"

namespace {

tarnwell::SimConfig Config() {
    tarnwell::SimConfig c;
    c.startUtc = 1797163200.0;
    c.rateHz = 10;
    c.baud = 921600;
    return c;
}

void BM_SimEpoch(benchmark::State& state) {
    tarnwell::CSimEngine engine(Config());
    double t = 0.0;
    size_t bytes = 0;
    for (auto _ : state) {
        const tarnwell::SimEpoch e = engine.Epoch(t);
        bytes += e.head.size() + e.gsv.size() + e.tail.size();
        t += 0.1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimEpoch);

// One simulated second of a 921600-baud, 10 Hz line, driven like the command loop drives it.
void BM_SimSessionSecond(benchmark::State& state) {
    tarnwell::CSimSession session(Config());
    double now = 0.0;
    for (auto _ : state) {
        const double end = now + 1.0;
        while (now < end) {
            session.Advance(now);
            const std::string_view out = session.Sendable(now);
            benchmark::DoNotOptimize(out.data());
            session.Sent(out.size());
            now = session.NextWake(now);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(session.Counters().bytesSent));
}
BENCHMARK(BM_SimSessionSecond);

}  // namespace

BENCHMARK_MAIN();
