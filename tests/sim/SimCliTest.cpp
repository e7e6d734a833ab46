// tarnwell-cli sim as a separate process, over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SimTestUtil.h"
#include "terminal/LineAssembler.h"

// The environment handed to posix_spawn, so the simulator sees the test's variables.
extern char** environ;

namespace tarnwell {
namespace {

using namespace simtest;
using Clock = std::chrono::steady_clock;

// A guard against hanging, not a timing requirement.
constexpr auto kPatience = std::chrono::seconds(60);

// Runs TARNWELL_CLI with the given arguments, with its stdout on a pipe the test reads and its
// stderr shared with the test. A failed pipe or spawn leaves pid_ at -1, so Started is false.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), TARNWELL_CLI);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child closes both pipe ends after the dup2, so only its stdout holds the write end.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its write end, so reads see end of file once the child has exited.
        close(out[1]);
        stdout_ = out[0];
    }
    // A child still running is killed and reaped, so a failed assertion leaves no simulator
    // behind.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) close(stdout_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads one byte at a time so nothing past the line break is taken from the pipe. On end of
    // file or error it returns what it has.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (read(stdout_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Exit code, or -1 when it did not exit normally.
    int Stop(int signal) {
        // Signal 0 sends nothing, so waitpid then waits for the child to end by itself.
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Cleared so the destructor neither kills nor waits again.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

// Reads complete lines from `fd` until `onLine` returns false or patience runs out.
bool ReadLines(int fd, const std::function<bool(std::string_view)>& onLine) {
    // Bytes go one by one into the assembler, and each time Push reports a complete line, onLine
    // sees it. The result is true only when onLine declines a line; end of file, a read error or
    // the deadline give false.
    CLineAssembler lines;
    const auto deadline = Clock::now() + kPatience;
    uint8_t buf[1024];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The 200 ms poll timeout lets the loop recheck the deadline while no data arrives.
        if (poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (lines.Push(buf[i]) && !onLine(lines.Line())) return true;
        }
    }
    return false;
}

struct Result {
    int status = -1;
    std::string out;
};

Result RunCli(const std::string& args) {
    Result r;
    // Runs through the shell with stderr discarded, so out holds only stdout. status stays -1 if
    // popen fails or the process did not exit normally.
    std::FILE* p = popen((std::string(TARNWELL_CLI) + " " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return r;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SimCli, WarmRestartOverThePseudoTerminalLosesAndRegainsTheFix) {
    // The pid keeps the link path apart from that of another test process.
    const std::string link = testing::TempDir() + "tarnwell-sim-link-" + std::to_string(getpid());
    Child sim({"sim", "--seed", "5", "--time-scale", "20", "--baud", "115200", "--link", link});
    ASSERT_TRUE(sim.Started());
    // The first output line is the pseudo-terminal's path, which the link must point to.
    const std::string path = sim.ReadLine();
    ASSERT_FALSE(path.empty());
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(path, target);

    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    CReceiver rx;
    // Phases advance only on GGA sentences. First comes a quality-1 fix seen in at least two GGA.
    // After the warm restart command comes quality 0, and then quality 1 again.
    enum { WaitingForFix, WaitingForLoss, WaitingForReturn, Done } phase = WaitingForFix;
    bool sawNoFixSentences = false;
    const bool finished = ReadLines(fd, [&](std::string_view line) {
        Feed(rx, line);
        // While waiting for the fix to return, each RMC with status V records whether fixType was
        // 1 at that moment, so the last such sentence decides.
        if (line.substr(0, 6) == "$GPRMC" && phase == WaitingForReturn && rx.state.rmcStatus == 'V') {
            sawNoFixSentences = rx.state.fixType == 1;
        }
        if (line.substr(0, 6) != "$GPGGA") return true;
        switch (phase) {
        case WaitingForFix:
            if (rx.state.fixQuality == 1 && rx.state.ggaCount >= 2) {
                // Started without --position, the simulator must report a position within 20 of
                // 48.1173, 11.516667 as measured by Distance.
                EXPECT_LT(Distance(Geodetic{48.1173, 11.516667, 0}, rx.state.latitude, rx.state.longitude), 20.0);
                // The command goes back over the same terminal, ended by CR LF.
                const std::string command = std::string(kWarmRestartCommand) + "\r\n";
                EXPECT_EQ(write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
                phase = WaitingForLoss;
            }
            break;
        case WaitingForLoss:
            if (rx.state.fixQuality == 0) phase = WaitingForReturn;
            break;
        case WaitingForReturn:
            if (rx.state.fixQuality == 1) phase = Done;
            break;
        case Done:
            break;
        }
        // Returning false once Done is reached ends ReadLines with true.
        return phase != Done;
    });
    close(fd);
    EXPECT_TRUE(finished);
    EXPECT_EQ(phase, Done);
    EXPECT_TRUE(sawNoFixSentences);

    // SIGTERM must end the simulator with exit code 0 and remove its link.
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link outlived the simulator";
}

TEST(SimCli, WritesToAnExistingDeviceAndStopsAfterItsDuration) {
    int master = -1, slave = -1;
    char name[128] = {};
    // The slave's name is passed to --device, and the test reads from the master end.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    Child sim({"sim", "--device", name, "--baud", "38400", "--rate", "2", "--duration", "2.2", "--seed", "3"});
    ASSERT_TRUE(sim.Started());
    CReceiver rx;
    ReadLines(master, [&](std::string_view line) {
        Feed(rx, line);
        // Reading stops at the third GGA, and Stop below waits for the 2.2 s duration to run out.
        return rx.state.ggaCount < 3;
    });
    EXPECT_EQ(rx.state.ggaCount, 3);
    EXPECT_EQ(rx.state.fixQuality, 1);
    EXPECT_EQ(sim.Stop(0), 0);  // signal 0: just wait for the end of the duration
    close(slave);
    close(master);
}

TEST(SimCli, UnpacedRecordingIsRepeatableAndDecodesCompletely) {
    const std::string args =
        "sim --stdout --no-pacing --duration 120 --seed 77 --utc-start 2026-06-01T23:59:00 --position -33.8568,151.2153,20";
    // Two runs with the same options and seed must give identical output.
    const Result a = RunCli(args);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, RunCli(args).out);

    CReceiver rx;
    Feed(rx, a.out);
    // The run must give 120 GGA, and every output line must decode as a sentence.
    EXPECT_EQ(rx.state.ggaCount, 120);
    EXPECT_EQ(static_cast<size_t>(rx.state.sentenceCount), Lines(a.out).size());
    // Starting at 23:59 on June 1, two minutes cross into June 2. The negative latitude comes from
    // -33.8568.
    EXPECT_EQ(rx.state.utcDay, 2);  // crossed midnight
    EXPECT_EQ(rx.state.utcMonth, 6);
    EXPECT_LT(rx.state.latitude, 0.0);
}

// --copy keeps exactly what went out, for checking what a reader recorded.
TEST(SimCli, CopyHoldsEveryByteSent) {
    const std::string copy = ::testing::TempDir() + "sim-copy-" + std::to_string(::getpid()) + ".txt";
    // The copy file must hold exactly the bytes written to stdout.
    const Result r = RunCli("sim --stdout --baud 38400 --rate 5 --duration 1.5 --seed 2 --copy " + copy);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("$GPGGA"), std::string::npos);
    std::ifstream in(copy, std::ios::binary);
    const std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(copied == r.out);
    std::remove(copy.c_str());
}

TEST(SimCli, RejectsBadOptionsWithExitCode2) {
    const std::string bad[] = {
        "sim --rate 11",        "sim --baud fast",          "sim --cold 45-32",
        "sim --no-pacing",      "sim --stdout --device /dev/null", "sim --position 91,0,0",
        "sim --track square,1,2", "sim --garbage 1.5",     "sim --utc-start 2026-02-30T00:00:00",
        "sim --bogus",          "sim --seed",               "sim --device /nonexistent/tty --duration 1",
    };
    // Each of these argument sets must be rejected with exit code 2.
    for (const std::string& args : bad) EXPECT_EQ(RunCli(args).status, 2) << args;

    const Result help = RunCli("sim --help");
    EXPECT_EQ(help.status, 0);
    // Help exits 0 and must mention every listed option.
    for (const char* option : {"--link", "--device", "--stdout", "--no-pacing", "--position", "--baud", "--rate", "--seed",
                               "--time-scale", "--cold", "--warm", "--hot", "--noise", "--track", "--checksum-errors",
                               "--other-talkers", "--truncate", "--garbage", "--verbose", "--duration", "--fix-loss"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST(SimCli, RefusesToReplaceAFileWithItsLink) {
    const std::string path = testing::TempDir() + "tarnwell-sim-notalink-" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("keep me", f);
    std::fclose(f);
    // An existing regular file at the link path is refused with exit code 2 and stays a regular
    // file.
    EXPECT_EQ(RunCli("sim --duration 1 --link " + path).status, 2);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tarnwell
