#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CliTestUtil.h"

namespace tarnwell::test {
namespace {

constexpr const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// A receiver on a pseudo-terminal: sends a GGA sentence every 50 ms and keeps
// what the program writes to it, until stopped; with `hangUpOnCommand` it
// hangs the line up a few sentences after the first command came in.
class FakeReceiver {
public:
    explicit FakeReceiver(bool hangUpOnCommand = false) : hangUpOnCommand_(hangUpOnCommand) {
        char name[256] = {};
        if (openpty(&controller_, &device_, name, nullptr, nullptr) == 0) path = name;
        // The program under test must not inherit the controller, or closing
        // it here would not hang the line up.
        fcntl(controller_, F_SETFD, FD_CLOEXEC);
        fcntl(device_, F_SETFD, FD_CLOEXEC);
        // No echo of what we send before the program has set the line up.
        termios t{};
        tcgetattr(device_, &t);
        cfmakeraw(&t);
        tcsetattr(device_, TCSANOW, &t);
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeReceiver() {
        stop_ = true;
        thread_.join();
        if (controller_ >= 0) close(controller_);
        close(device_);
    }
    std::string Stop() {
        stop_ = true;
        thread_.join();
        thread_ = std::thread([] {});
        return received_;
    }
    std::string path;

private:
    void Run() {
        int left = 3;
        while (!stop_) {
            if (hangUpOnCommand_ && !received_.empty() && --left == 0) {
                close(controller_);
                controller_ = -1;
                return;
            }
            [[maybe_unused]] const ssize_t w = write(controller_, kGga, std::char_traits<char>::length(kGga));
            pollfd p{controller_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buffer[256];
                const ssize_t n = read(controller_, buffer, sizeof buffer);
                if (n > 0) received_.append(buffer, static_cast<size_t>(n));
            }
        }
    }

    int controller_ = -1;
    int device_ = -1;
    bool hangUpOnCommand_;
    std::atomic<bool> stop_{false};
    std::string received_;
    std::thread thread_;
};

// Runs the monitor in a directory of its own whose VELK.INI maps COM7 to `device`.
CliResult RunMonitor(const std::string& device, const std::string& args, const std::string& tag) {
    const std::string dir = ::testing::TempDir() + "monitor-" + tag;
    ::mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/VELK.INI") << "[Port]\r\nNmeaPort=7\r\n[devices]\r\n com7 = " << device << "\r\n";
    return RunCli("monitor --port 7 " + args, tag, dir);
}

TEST(MonitorCli, DecodesLiveDataAndSendsEachCommandOnce) {
    FakeReceiver receiver;
    const CliResult r = RunMonitor(receiver.path,
                                   "--seconds 2 --baud 9600 --send '$PSRF101,0,0,0,0,0,0,12,4*10' "
                                   "--send '$PXYZ\r\n'",
                                   "live");
    const std::string sent = receiver.Stop();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    const std::string last = r.out.substr(r.out.rfind('{'));
    EXPECT_NE(last.find("\"latitude\":48.1173,"), std::string::npos) << last;
    EXPECT_NE(last.find("\"ggaHour\":12,"), std::string::npos);
    EXPECT_EQ(sent, "$PSRF101,0,0,0,0,0,0,12,4*10\r\n$PXYZ\r\n");
}

TEST(MonitorCli, PortErrorsEndTheRunWithCode2) {
    const CliResult missing = RunMonitor("/dev/tarnwell-no-such-device", "--seconds 5", "missing");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "tarnwell-cli monitor: Application Error: Invalid port number\n"
                           "COM7: /dev/tarnwell-no-such-device: No such file or directory\n");
    EXPECT_EQ(missing.out, "");

    FakeReceiver receiver(true);
    const CliResult hungUp = RunMonitor(receiver.path, "--seconds 30 --send '$PX'", "hangup");
    EXPECT_EQ(hungUp.exitCode, 2);
    EXPECT_EQ(hungUp.err,
              "tarnwell-cli monitor: Application Error: Severe Error: ReadFile() Failed on Port: 7\n"
              "Application will be closed\nCOM7: " +
                  receiver.path + ": the device hung up\n");

    const CliResult usage = RunCli("monitor --seconds 1", "usage");
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--port is required"), std::string::npos);
}

// The number after "key": in one JSON line (the first occurrence).
double JsonNumber(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1e9 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

TEST(MonitorCli, FollowsTheSimulatorThroughAWarmRestart) {
    const std::string link = ::testing::TempDir() + "monitor-sim-" + std::to_string(getpid());
    std::FILE* sim = popen((std::string(TARNWELL_CLI) +
                            " sim --seed 7 --baud 115200 --warm 2-3 --position 51.5,-0.12,30 --duration 7 --link " +
                            link + " 2>/dev/null")
                               .c_str(),
                           "r");
    ASSERT_NE(sim, nullptr);
    char path[256] = {};
    ASSERT_NE(std::fgets(path, sizeof path, sim), nullptr) << "the simulator prints its device once it is ready";

    const CliResult r = RunMonitor(link, "--seconds 6 --baud 115200 --send '$PSRF101,0,0,0,0,0,0,12,2*16'", "sim");
    pclose(sim);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(r.out.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 6u);
    const auto lost = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return JsonNumber(l, "fixQuality") == 0; });
    ASSERT_NE(lost, lines.end()) << "the restart loses the fix";
    const std::string& last = lines.back();
    EXPECT_GE(JsonNumber(last, "fixQuality"), 1) << "and the fix comes back: " << r.out;
    EXPECT_EQ(JsonNumber(last, "fixType"), 3);
    // Within the simulated noise (metres, a few sigma) of the configured position.
    EXPECT_NEAR(JsonNumber(last, "latitude"), 51.5, 30.0 / 111000);
    EXPECT_NEAR(JsonNumber(last, "longitude"), -0.12, 30.0 / 69000);
    EXPECT_GE(JsonNumber(last, "satsInView"), 4);
    EXPECT_NE(last.find("\"used\":1"), std::string::npos) << "satellites in the fix are in the sky table";
}

}  // namespace
}  // namespace tarnwell::test
