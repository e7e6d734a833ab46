#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CliTestUtil.h"

namespace tarnwell::test {
namespace {

constexpr const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// The same fix from another talker, and a sentence with a wrong checksum.
constexpr const char* kGnGgaAndBadGsa =
    "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59\r\n$GPGSA,A,3*00\r\n";

// A receiver on a pseudo-terminal: sends a GGA sentence (and `extra`) every
// 50 ms and keeps what the program writes to it, until stopped; with
// `hangUpOnCommand` it hangs the line up a few sentences after the first
// command came in.
class FakeReceiver {
public:
    explicit FakeReceiver(bool hangUpOnCommand = false, std::string extra = {})
        : hangUpOnCommand_(hangUpOnCommand), burst_(std::string(kGga) + extra) {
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
            [[maybe_unused]] const ssize_t w = write(controller_, burst_.data(), burst_.size());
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
    std::string burst_;
    std::atomic<bool> stop_{false};
    std::string received_;
    std::thread thread_;
};

// A directory of its own whose VELK.INI maps COM7 to `device`.
std::string MonitorDir(const std::string& device, const std::string& tag) {
    const std::string dir = ::testing::TempDir() + "monitor-" + tag;
    ::mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/VELK.INI") << "[Port]\r\nNmeaPort=7\r\n[devices]\r\n com7 = " << device << "\r\n";
    return dir;
}

CliResult RunMonitor(const std::string& device, const std::string& args, const std::string& tag) {
    return RunCli("monitor --port 7 " + args, tag, MonitorDir(device, tag));
}

// The number after "key": in one JSON line (the first occurrence).
double JsonNumber(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1e9 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

// The number after `label` and its padding, in the last place `label` occurs.
long long CounterAfter(const std::string& text, const std::string& label) {
    const size_t at = text.rfind(label);
    return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at + label.size(), nullptr, 10);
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
    // Not a terminal: JSON, today's keys first and in their order, the counters after them.
    EXPECT_EQ(last.rfind("{\"utcHour\":", 0), 0u) << last;
    EXPECT_NE(last.find("\"utcYear\":2000,\"bytesPerSecond\":"), std::string::npos) << last;
    EXPECT_EQ(JsonNumber(last, "checksumErrors"), 0);
    EXPECT_EQ(JsonNumber(last, "unknownTalkers"), 0);
    // A sentence every 50 ms, give or take the scheduling of a busy machine.
    EXPECT_GE(JsonNumber(last, "sentencesPerSecond"), 5) << last;
    EXPECT_GE(JsonNumber(last, "bytesPerSecond"), 5 * 72) << last;
}

TEST(MonitorCli, TableForcedOntoAPipeComesAsPlainFrames) {
    FakeReceiver receiver(false, kGnGgaAndBadGsa);
    const CliResult r = RunMonitor(receiver.path, "--seconds 2 --json --table", "table-pipe");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no terminal sequences into a pipe";
    EXPECT_EQ(r.out.find('{'), std::string::npos) << "the last of --json and --table counts";
    const size_t second = r.out.find("\n\nUTC ");
    ASSERT_NE(second, std::string::npos) << "two frames, a blank line between: " << r.out;
    EXPECT_EQ(r.out.find("\n\nUTC ", second + 1), std::string::npos);
    EXPECT_NE(r.out.find("Position   48\xC2\xB0" "07.0380'N  011\xC2\xB0" "31.0000'E"), std::string::npos)
        << "degrees as UTF-8: " << r.out;
    EXPECT_GE(CounterAfter(r.out, "Unknown talkers"), 10);
    EXPECT_GE(CounterAfter(r.out, "Checksum errors"), 10);
}

// Waits for the child's output on `fd` until `done` holds or the time is up;
// the end of the output (EOF or EIO from a pseudo-terminal) also ends it.
template <typename Done>
void ReadUntil(int fd, std::string& out, Done done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done(out) && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// On a 24x80 terminal the table comes by default, is redrawn in place, and
// whichever way the run is stopped the terminal gets its cursor and line
// wrapping back, last thing before the exit.
TEST(MonitorCli, TableOnATerminalRefreshesInPlaceAndIsRestoredOnStop) {
    struct Stop {
        const char* name;
        void (*send)(int terminal, pid_t child);
    };
    const Stop stops[] = {
        {"Ctrl+C typed", [](int terminal, pid_t) { [[maybe_unused]] const ssize_t w = write(terminal, "\x03", 1); }},
        {"SIGTERM", [](int, pid_t child) { kill(child, SIGTERM); }},
    };
    FakeReceiver receiver(false, kGnGgaAndBadGsa);
    const std::string dir = MonitorDir(receiver.path, "table-tty");
    const std::string cli = TARNWELL_CLI;
    for (const Stop& stop : stops) {
        // Everything the child needs is made before the fork: only exec-safe calls after it.
        std::vector<char*> argv;
        std::string words[] = {cli, "monitor", "--port", "7", "--stats"};
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
            _exit(127);
        }
        std::string out;
        // A frame of 8 lines (no satellites in view) redrawn: the cursor goes up 8 lines.
        ReadUntil(terminal, out, [](const std::string& o) { return o.find("\r\x1b[8A") != std::string::npos; },
                  std::chrono::seconds(20));
        stop.send(terminal, child);
        ReadUntil(terminal, out, [](const std::string&) { return false; }, std::chrono::seconds(20));
        close(terminal);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 50 && ended == 0; ++i) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0) usleep(100000);
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << stop.name << ": still running after the stop";
            continue;
        }

        SCOPED_TRACE(stop.name);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of cleanly";
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_NE(out.find("\r\x1b[8A"), std::string::npos) << "refreshed in place: " << out;
        EXPECT_NE(out.find("Position   48\xC2\xB0" "07.0380'N  011\xC2\xB0" "31.0000'E"), std::string::npos) << out;
        EXPECT_GE(CounterAfter(out, "Unknown talkers"), 10);
        EXPECT_GE(CounterAfter(out, "Checksum errors"), 10);
        // Hidden while the table was up, then shown again, and the run's
        // statistics only after that.
        const size_t hidden = out.rfind("\x1b[?25l");
        const size_t shown = out.rfind("\x1b[?25h");
        ASSERT_NE(hidden, std::string::npos);
        ASSERT_NE(shown, std::string::npos);
        EXPECT_LT(hidden, shown);
        EXPECT_LT(out.rfind("\x1b[?7l"), out.rfind("\x1b[?7h"));
        EXPECT_EQ(out.substr(shown + 6).rfind("tarnwell-cli monitor: ", 0), 0u) << out.substr(shown);
    }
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
