// How many bytes a second the port hands from a pseudo-terminal to its owner,
// through the monitor thread and the owner's task loop, and what the owner's
// side costs in CPU. A 921600-baud line carries at most 92160 bytes a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/TaskQueue.h"
#include "link/ComPort.h"

namespace {

class NullMessages final : public tarnwell::IMessageBox {
public:
    tarnwell::MsgAnswer Show(const std::string&, const std::string&, tarnwell::MsgIcon, tarnwell::MsgButtons) override {
        return tarnwell::MsgAnswer::Ok;
    }
};

class CountingOwner final : public tarnwell::IPortOwner {
public:
    void OnPortBytes(int, const uint8_t* bytes, size_t count) override {
        received += count;
        for (size_t i = 0; i < count; ++i) checksum ^= bytes[i];  // touch every byte, as the line assembler does
    }
    size_t received = 0;
    uint8_t checksum = 0;
};

void BM_PortDelivery(benchmark::State& state) {
    int controller = -1;
    int device = -1;
    char name[256] = {};
    if (openpty(&controller, &device, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const size_t chunk = static_cast<size_t>(state.range(0));
    const std::string block(chunk, 'x');

    tarnwell::CTaskQueue loop;
    NullMessages messages;
    tarnwell::CSevereReadError severe;
    CountingOwner owner;
    tarnwell::CComPort port(loop, messages, severe, tarnwell::CDeviceMap({{1, name}}));
    port.OpenDevice(owner, 1, {921600, 'N', 8, 1});
    port.StartReader();

    size_t expected = 0;
    for (auto _ : state) {
        // Writes of `chunk` bytes, as a receiver's sentences arrive.
        for (int i = 0; i < 64; ++i) {
            [[maybe_unused]] const ssize_t n = write(controller, block.data(), block.size());
            expected += chunk;
            loop.RunUntil([&] { return owner.received >= expected; }, std::chrono::seconds(10));
        }
    }
    port.CloseDevice();
    close(controller);
    close(device);
    state.SetBytesProcessed(static_cast<int64_t>(expected));
    state.counters["handOvers"] = benchmark::Counter(static_cast<double>(state.iterations() * 64), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PortDelivery)->Arg(80)->Arg(1024)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
