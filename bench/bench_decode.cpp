// Decoding throughput on a realistic 1 Hz stream: GGA, GSA, three GSV and RMC
// per epoch, about 500 bytes, generated here so the figures need no data files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "nmea/Receiver.h"
#include "terminal/LineAssembler.h"

namespace {

void Append(std::string& out, const char* body) {
    uint8_t x = 0;
    for (const char* p = body; *p; ++p) x = static_cast<uint8_t>(x ^ static_cast<uint8_t>(*p));
    char line[160];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, x);
    out += line;
}

std::string MakeStream(size_t bytes) {
    std::string out;
    out.reserve(bytes + 1024);
    char body[140];
    for (long t = 0; out.size() < bytes; ++t) {
        const int h = static_cast<int>((t / 3600) % 24), m = static_cast<int>((t / 60) % 60), s = static_cast<int>(t % 60);
        const double latMin = 4.4019 + 0.0005 * std::sin(static_cast<double>(t) / 30.0);
        const double lonMin = 38.9968 + 0.0007 * std::cos(static_cast<double>(t) / 40.0);
        std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,48%07.4f,N,011%07.4f,E,1,08,0.9,%.1f,M,47.0,M,,", h, m, s,
                      latMin, lonMin, 520.0 + static_cast<double>(t % 7) * 0.1);
        Append(out, body);
        Append(out, "GPGSA,A,3,03,06,09,12,17,22,31,,,,,,1.8,0.9,1.5");
        Append(out, "GPGSV,3,1,10,03,62,115,44,06,41,048,40,09,15,310,32,12,77,200,47");
        Append(out, "GPGSV,3,2,10,17,33,270,38,19,08,150,25,22,54,080,43,25,20,020,");
        Append(out, "GPGSV,3,3,10,28,11,235,29,31,45,330,41");
        std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,A,48%07.4f,N,011%07.4f,E,0.8,84.4,121226,,,A", h, m, s,
                      latMin, lonMin);
        Append(out, body);
    }
    return out;
}

const std::string& Stream(size_t bytes) {
    static const std::string small = MakeStream(32u << 20);
    static const std::string large = MakeStream(200u << 20);
    return bytes > small.size() ? large : small;
}

void BM_FeedBytes(benchmark::State& state) {
    const std::string& s = Stream(static_cast<size_t>(state.range(0)) << 20);
    tarnwell::CReceiver rx;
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
        for (const char* p = s.data(); (p = static_cast<const char*>(std::memchr(p, '\n', s.size() - static_cast<size_t>(p - s.data())))) != nullptr; ++p) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
