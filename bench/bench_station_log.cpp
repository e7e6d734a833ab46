// The live path with recording on: received bytes go through the station's line
// assembly, the parser and the NMEA log, with the one-second tick every 92160
// bytes (a second of a 921600-baud line). The figure is bytes a second; a live
// line never needs more than 92160.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "NmeaEpochs.h"
#include "app/Station.h"

namespace {

struct NoPorts final : tarnwell::IStationPorts {
    bool OpenDevice(tarnwell::PortRole, int32_t, int32_t) override { return true; }
    bool StartReader(tarnwell::PortRole) override { return true; }
    void CloseDevice(tarnwell::PortRole) override {}
    bool PortExists(int32_t) override { return true; }
    bool SevereReadError() const override { return false; }
    void ClearSevereReadError() override {}
};

struct NoMessages final : tarnwell::IMessageBox {
    tarnwell::MsgAnswer Show(const std::string&, const std::string&, tarnwell::MsgIcon, tarnwell::MsgButtons) override {
        return tarnwell::MsgAnswer::Yes;
    }
};

struct OneFile final : tarnwell::IFileChooser {
    std::string path;
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override { return path; }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return path; }
};

void BM_LiveLogging(benchmark::State& state) {
    std::string stream;
    for (long t = 0; stream.size() < (size_t{1} << 20); ++t) tarnwell::bench::AppendEpoch(stream, t);
    constexpr size_t kSecondOfBytes = 92160;
    // Bytes arrive in reads of this size, as the port hands them over.
    const size_t read = static_cast<size_t>(state.range(0));

    NoPorts ports;
    NoMessages messages;
    OneFile files;
    const std::string name = "tarnwell-bench-log-" + std::to_string(::getpid()) + ".txt";
    files.path = (std::filesystem::temp_directory_path() / name).string();
    tarnwell::CReceiver receiver;
    tarnwell::CStation station(receiver, ports, messages, files);
    station.live.nmeaConnect = true;
    station.ConnectPorts();
    station.OpenNmeaLog();
    station.nmeaLogging = true;

    size_t sinceTick = 0;
    size_t total = 0;
    for (auto _ : state) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
        for (size_t at = 0; at < stream.size(); at += read) {
            const size_t n = std::min(read, stream.size() - at);
            station.OnPortBytes(station.live.nmeaPort, bytes + at, n);
            sinceTick += n;
            if (sinceTick >= kSecondOfBytes) {
                sinceTick = 0;
                station.SecondTick();
            }
        }
        total += stream.size();
    }
    station.CloseNmeaLog();
    std::filesystem::remove(files.path);
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_LiveLogging)->Arg(1)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
