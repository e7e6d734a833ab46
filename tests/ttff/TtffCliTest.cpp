// tarnwell-cli ttff end to end: the tool runs a campaign against a receiver
// played by this test on a pseudo-terminal, with its clock sped up.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliTestUtil.h"

namespace tarnwell::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Builds a whole sentence: the XOR of the body bytes as two upper-case hex digits after '*', with
// '$' in front and CRLF at the end.
std::string WithChecksum(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// A scratch directory holding VELK.INI, which maps the port number to a device.
class Workdir {
public:
    // The pid in the name keeps concurrent test processes apart. The result of mkdir is not
    // checked, so an existing directory is simply reused.
    explicit Workdir(const std::string& tag) : path_(::testing::TempDir() + "ttff-" + tag + "-" + std::to_string(getpid())) {
        mkdir(path_.c_str(), 0700);
    }
    // Deletes the directory with everything the tool and simulator wrote into it.
    ~Workdir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    Workdir(const Workdir&) = delete;
    Workdir& operator=(const Workdir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Rewrites VELK.INI on each call, so only the most recently mapped port is listed; the
    // port-error test relies on this when it remaps port 7.
    void MapPort(int port, const std::string& device) const {
        std::ofstream(File("VELK.INI")) << "[Devices]\nCOM" << port << "=" << device << "\n";
    }

private:
    std::string path_;
};

// The receiver's side of a pseudo-terminal: sends an epoch of GGA, GSA and RMC
// every few milliseconds, collects what the tool sends, and reports a fix a set
// time after each restart command.
class FakeReceiver {
public:
    FakeReceiver() {
        // On any failure the constructor returns early and leaves the descriptors at -1, which
        // turns Pump into a no-op.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        device_ = ptsname(master_);
        // Keep a raw descriptor of our own open so that the line stays up
        // before the tool opens it and after it closes it.
        holder_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(holder_, &t);
        // Raw mode passes bytes unchanged, without echo or line editing, so the tool's restart
        // commands arrive exactly as written.
        cfmakeraw(&t);
        tcsetattr(holder_, TCSANOW, &t);
        // Non-blocking, so Pump's read loop ends as soon as nothing is waiting instead of stalling
        // the polling loop.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        // The tool must not inherit our ends, or unplugging would not hang its line up.
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(holder_, F_SETFD, FD_CLOEXEC);
    }
    ~FakeReceiver() {
        if (holder_ >= 0) close(holder_);
        if (master_ >= 0) close(master_);
    }
    FakeReceiver(const FakeReceiver&) = delete;
    FakeReceiver& operator=(const FakeReceiver&) = delete;

    const std::string& Device() const { return device_; }
    const std::string& Received() const { return received_; }
    int Restarts() const { return restarts_; }

    // Measured in real time from the last restart seen; the tool's sped-up clock scales it, so 300
    // ms at time scale 20 reads as 6 s.
    std::chrono::milliseconds fixDelay{-1};  // negative: never a fix

    // The receiver is unplugged: the line hangs up.
    void Unplug() {
        // After this, master_ is -1, so later Unplug and Pump calls do nothing and Restarts()
        // stays frozen.
        if (holder_ >= 0) close(holder_);
        if (master_ >= 0) close(master_);
        holder_ = master_ = -1;
    }

    void Pump() {
        if (master_ < 0) return;
        char buf[512];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0) received_.append(buf, static_cast<size_t>(n));
        int seen = 0;
        // Counts every restart command in all text received so far. A higher count means a new
        // restart, timed at this Pump, so the fix delay runs from when it was noticed, up to one
        // poll late.
        for (size_t at = received_.find("$PSRF101"); at != std::string::npos; at = received_.find("$PSRF101", at + 1)) {
            ++seen;
        }
        if (seen > restarts_) {
            restarts_ = seen;
            lastRestart_ = SteadyClock::now();
        }
        // A fix needs a non-negative delay, at least one restart, and that delay to have passed
        // since the latest one; before the first restart the receiver never reports a fix.
        const bool fix = fixDelay.count() >= 0 && restarts_ > 0 && SteadyClock::now() - lastRestart_ >= fixDelay;
        // One epoch of three sentences per Pump. The fix epoch carries UTC 12:34:56 and GSA fix
        // type 3, which the tests expect to see in the tool's cycle lines.
        const std::string epoch =
            fix ? WithChecksum("GPGGA,123456.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,") +
                      WithChecksum("GPGSA,A,3,04,05,09,12,24,25,,,,,,,2.5,1.3,2.1") +
                      WithChecksum("GPRMC,123456.00,A,4807.0380,N,01131.0000,E,0.0,0.0,121226,,,A")
                : WithChecksum("GPGGA,123456.00,,,,,0,00,99.9,,M,,M,,") +
                      WithChecksum("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9") +
                      WithChecksum("GPRMC,123456.00,V,,,,,,,121226,,,N");
        if (write(master_, epoch.data(), epoch.size()) < 0) {
            // The tool may not have opened the line yet; the next epoch follows shortly.
        }
    }

private:
    int master_ = -1;
    int holder_ = -1;
    std::string device_;
    std::string received_;
    int restarts_ = 0;
    SteadyClock::time_point lastRestart_{};
};

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

// The child enters the work directory, sends stdout and stderr to the given files and execs
// TARNWELL_CLI; exit codes 126 and 127 mark a failed chdir or execv. The parent gets the pid back.
pid_t Spawn(const Workdir& dir, const std::vector<std::string>& args, const std::string& outPath,
            const std::string& errPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.Path().c_str()) != 0) _exit(126);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // execv wants writable char pointers, so the tool path and the arguments are copied into
        // strings that live until the process image is replaced.
        std::vector<char*> argv;
        std::string tool = TARNWELL_CLI;
        argv.push_back(tool.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Runs tarnwell-cli in `dir`; `each` is called every 10 ms with the child's pid until it ends.
template <typename Each>
CliRun RunTool(const Workdir& dir, const std::vector<std::string>& args, Each each) {
    const std::string outPath = dir.File("stdout.txt");
    const std::string errPath = dir.File("stderr.txt");
    const pid_t pid = Spawn(dir, args, outPath, errPath);
    CliRun r;
    // A 120 s real-time limit; past it the child is killed and the test fails instead of hanging.
    const auto giveUp = SteadyClock::now() + std::chrono::seconds(120);
    int status = 0;
    for (;;) {
        each(pid);
        // WNOHANG keeps the loop polling while the tool runs; `each` runs before every check, so
        // the receiver is fed at least once.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (SteadyClock::now() > giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "tarnwell-cli ttff did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal gives -1, which no test accepts as the tool's 0 or 2.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadWhole(outPath);
    r.err = ReadWhole(errPath);
    return r;
}

template <typename During>
CliRun RunAgainst(FakeReceiver& rx, const Workdir& dir, const std::vector<std::string>& args, During during) {
    // The receiver is pumped before the test's own hook, so Received() and Restarts() are current
    // when the hook reads them.
    CliRun r = RunTool(dir, args, [&](pid_t pid) {
        rx.Pump();
        during(pid);
    });
    // One last Pump collects what the tool wrote just before it exited.
    rx.Pump();
    return r;
}

CliRun RunAgainst(FakeReceiver& rx, const Workdir& dir, const std::vector<std::string>& args) {
    return RunAgainst(rx, dir, args, [](pid_t) {});
}

// The station's receiver simulator on a pseudo-terminal reached through a
// link in the work directory, sped up by `scale`. Its UTC starts just after a
// full minute so that no fix within a test run falls on a zero UTC field.
class Simulator {
public:
    // Runs the same tool's sim command, which creates a link named gps in the work directory. The
    // constructor waits up to 10 s for that link and then maps port 9 to it; if the link never
    // shows up, the mapping is written anyway and the later run fails.
    Simulator(const Workdir& dir, double scale, const std::vector<std::string>& extra) : dir_(dir) {
        std::vector<std::string> args = {"sim",          "--link",  dir.File("gps"),       "--baud", "115200",
                                         "--rate",       "10",      "--time-scale",        std::to_string(scale),
                                         "--utc-start",  "2026-12-12T10:20:01", "--seed", "7", "--verbose"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = Spawn(dir, args, dir.File("sim.out"), dir.File("sim.err"));
        const auto giveUp = SteadyClock::now() + std::chrono::seconds(10);
        struct stat st{};
        while (lstat(dir.File("gps").c_str(), &st) != 0 && SteadyClock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        dir.MapPort(9, dir.File("gps"));
    }
    ~Simulator() {
        // SIGTERM and then a blocking wait, so the simulator is reaped before the work directory
        // is removed.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The simulator's verbose log, in which the tests count the restart commands it received.
    std::string Log() const { return ReadWhole(dir_.File("sim.err")); }

private:
    const Workdir& dir_;
    pid_t pid_ = -1;
};

// Parses "HH:MM:SS"; for example, "00:01:02" gives 62.
int Seconds(const std::string& hms) {
    return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(3, 2)) * 60 + std::stoi(hms.substr(6, 2));
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every malformed command line must exit with 2 and name its problem on stderr; --help exits with
// 0 and lists the options on stdout.
TEST(TtffCli, UsageErrors) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--mode warm --cycles 5", "--port is required"},
        {"--port 3 --cycles 5", "--mode is required"},
        {"--port 3 --mode warm", "--cycles is required"},
        {"--port 0 --mode warm --cycles 5", "--port must be"},
        {"--port 3 --mode lukewarm --cycles 5", "--mode must be"},
        {"--port 3 --mode warm --cycles 7", "--cycles must be"},
        {"--port 3 --mode warm --cycles 5 --timeout 61", "--timeout must be"},
        {"--port 3 --mode warm --cycles 5 --offset 30", "--offset must be"},
        {"--port 3 --mode warm --cycles 5 --offset -1", "--offset must be"},
        {"--port 3 --mode warm --cycles 5 --receiver Robin", "--receiver must be"},
        {"--port 3 --mode warm --cycles 5 --baud fast", "--baud must be"},
        {"--port 3 --mode warm --cycles 5 --time-scale 0", "--time-scale must be"},
        {"--port 3 --mode warm --cycles 5 --colour blue", "unknown option '--colour'"},
        {"--port 3 --mode warm --cycles", "--cycles needs a value"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(std::string("ttff ") + c.args, "ttff-usage");
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    const CliResult help = RunCli("ttff --help", "ttff-usage");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--cycles K"), std::string::npos);
}

TEST(TtffCli, PortAndFileErrorsEndBeforeAnyRestart) {
    Workdir dir("errors");
    // A device path that does not exist must end the run with exit code 2 and the port message.
    dir.MapPort(7, "/dev/no-such-receiver");
    FakeReceiver rx;
    const CliRun missing = RunAgainst(rx, dir, {"ttff", "--port", "7", "--mode", "hot", "--cycles", "1"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Invalid port number"), std::string::npos) << missing.err;

    dir.MapPort(7, rx.Device());
    // With a valid port, a CSV path in a missing directory also exits with 2. Restarts() staying 0
    // shows the file is checked before the first restart is sent.
    const CliRun csv = RunAgainst(rx, dir,
                               {"ttff", "--port", "7", "--mode", "hot", "--cycles", "1", "--csv", "no-dir/out.csv"});
    EXPECT_EQ(csv.exitCode, 2);
    EXPECT_NE(csv.err.find("no-dir/out.csv"), std::string::npos) << csv.err;
    EXPECT_EQ(rx.Restarts(), 0);
}

TEST(TtffCli, HotCampaignWritesCycleLinesCsvLogAndSummary) {
    Workdir dir("hot");
    FakeReceiver rx;
    dir.MapPort(9, rx.Device());
    // The checks below allow 4-10 s around the 6 s to cover polling delay and clock rounding.
    rx.fixDelay = std::chrono::milliseconds(300);  // 6 s at a time scale of 20
    const CliRun r = RunAgainst(rx, dir,
                             {"ttff", "--port", "9", "--baud", "115200", "--mode", "hot", "--cycles", "5", "--offset",
                              "2", "--receiver", "wren", "--csv", "hot.csv", "--log", "hot.nmea", "--time-scale",
                              "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The tool sent nothing but the five restart commands, each whole.
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "$PSRF101,0,0,0,0,0,0,12,0*14\r\n";
    EXPECT_EQ(rx.Received(), expected);

    // One stdout line per cycle: a three-digit number, the status, the elapsed time, the fix UTC
    // and the fix type.
    const std::regex cycle(R"((\d{3})  Fix  (\d\d:\d\d:\d\d)  12:34:56  3D\n)");
    int cycles = 0;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), cycle); it != std::sregex_iterator(); ++it) {
        ++cycles;
        // Cycle numbers must run 1 to 5 in order.
        EXPECT_EQ(std::stoi((*it)[1]), cycles);
        const int ttff = Seconds((*it)[2]);
        EXPECT_GE(ttff, 4) << r.out;
        EXPECT_LE(ttff, 10) << r.out;
    }
    EXPECT_EQ(cycles, 5) << r.out;
    EXPECT_NE(r.out.find("End Of Test - "), std::string::npos);
    EXPECT_NE(r.out.find("Type of receiver : Wren\nRestart mode : Hot Start\nNo. of recycle : 5\n"
                         "No. of valid meas : 5\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Median [s] : "), std::string::npos);
    EXPECT_NE(r.out.find("95th percentile [s] : "), std::string::npos);

    const std::string csv = ReadWhole(dir.File("hot.csv"));
    // rfind with position 0 only matches at the start, so this checks the CSV opens with the
    // header block.
    EXPECT_EQ(csv.rfind("############################################################\nGPS Tarnwell 3.1B1b\n"
                        "TTFF Test - Wren - Hot Start\n",
                        0),
              0u)
        << csv;
    // The header appears once, not once per cycle.
    EXPECT_EQ(Count(csv, "GPS Tarnwell"), 1u);
    // The last row is cycle 5 and ends the file: a date, three time fields, the fix UTC, the
    // status, the fix type and 1 for a valid measurement.
    EXPECT_TRUE(std::regex_search(csv, std::regex(R"(\n005,\d{4}/\d\d/\d\d,[\d:]{8},[\d:]{8},[\d:]{8},12:34:56,Fix, 3D ,1\n$)")))
        << csv;

    const std::string log = ReadWhole(dir.File("hot.nmea"));
    EXPECT_EQ(log.rfind("$GP", 0), 0u);
    // More fixed RMC sentences than cycles show the log records the incoming stream, not one
    // sentence per cycle.
    EXPECT_GT(Count(log, "$GPRMC,123456.00,A,"), 5u);
}

TEST(TtffCli, OneMinuteTimeoutRecordsTO) {
    Workdir dir("timeout");
    FakeReceiver rx;
    dir.MapPort(4, rx.Device());
    // fixDelay is left negative, so no fix ever comes. A timeout of 1 is one minute of tool time,
    // 3 s of real time at scale 20.
    const CliRun r = RunAgainst(rx, dir,
                             {"ttff", "--port", "4", "--mode", "cold", "--cycles", "1", "--timeout", "1", "--csv",
                              "to.csv", "--time-scale", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(001  TO   (00:01:\d\d)  12:34:56  -\n)"))) << r.out;
    // Up to 2 s past the 60 s limit is allowed as slack.
    EXPECT_LE(Seconds(m[1]), 62) << m[1];
    EXPECT_NE(ReadWhole(dir.File("to.csv")).find(",TO, - ,0\n"), std::string::npos);
    EXPECT_NE(r.out.find("No. of valid meas : 0\n"), std::string::npos);
    // Exactly one cold restart command and nothing else reached the line.
    EXPECT_EQ(rx.Received(), "$PSRF101,0,0,0,0,0,0,12,4*10\r\n");
}

TEST(TtffCli, CtrlCStopsAllAndStillWritesCsvAndSummary) {
    Workdir dir("interrupt");
    FakeReceiver rx;
    dir.MapPort(5, rx.Device());
    bool sent = false;
    // Waits for the first restart, lets that cycle run 200 ms, then sends SIGINT; the flag keeps
    // it to one signal.
    auto interruptOnceRunning = [&](pid_t pid) {
        if (!sent && rx.Restarts() == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(pid, SIGINT);
            sent = true;
        }
    };
    const CliRun r = RunAgainst(rx, dir,
                             {"ttff", "--port", "5", "--mode", "warm", "--cycles", "100", "--csv", "stop.csv",
                              "--time-scale", "20"},
                             interruptOnceRunning);
    ASSERT_TRUE(sent);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The interrupted cycle is recorded as AU, and the tool still exits with 0 after printing the
    // summary.
    EXPECT_NE(r.out.find("001  AU   "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("End Of Test - "), std::string::npos);
    EXPECT_NE(r.out.find("Status : Fix 0, IM 0, TO 0, AU 1\n"), std::string::npos) << r.out;
    const std::string csv = ReadWhole(dir.File("stop.csv"));
    EXPECT_TRUE(std::regex_search(csv, std::regex(R"(\n001,[^\n]*,AU, - ,0\n$)"))) << csv;
    // No further cycle was started after the interrupt.
    EXPECT_EQ(rx.Restarts(), 1);
}

TEST(TtffCli, UnpluggedReceiverEndsTheCampaignAsAPortErrorKeepingTheResults) {
    Workdir dir("unplug");
    FakeReceiver rx;
    dir.MapPort(6, rx.Device());
    rx.fixDelay = std::chrono::milliseconds(200);
    const CliRun r = RunAgainst(rx, dir,
                                {"ttff", "--port", "6", "--mode", "hot", "--cycles", "10", "--csv", "unplug.csv",
                                 "--time-scale", "20"},
                                [&](pid_t) {
                                    // Unplugs as soon as the second restart is seen, so cycle 1
                                    // has its fix and cycle 2 is cut off.
                                    if (rx.Restarts() == 2) rx.Unplug();
                                });
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("can no longer be read"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("001  Fix  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("002  AU   "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No. of valid meas : 1\n"), std::string::npos) << r.out;
    const std::string csv = ReadWhole(dir.File("unplug.csv"));
    EXPECT_TRUE(std::regex_search(csv, std::regex(R"(\n002,[^\n]*,AU, - ,0\n$)"))) << csv;
}

// One parsed cycle line: number, status and elapsed time in seconds.
struct Cycle {
    int number;
    std::string status;
    int ttff;
};

std::vector<Cycle> Cycles(const std::string& out) {
    // The status is any word followed by padding, so Fix, TO and AU lines all match.
    static const std::regex line(R"((\d{3})  (\S+) +(\d\d:\d\d:\d\d)  \d\d:\d\d:\d\d  \S+\n)");
    std::vector<Cycle> cycles;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        cycles.push_back({std::stoi((*it)[1]), (*it)[2], Seconds((*it)[3])});
    }
    return cycles;
}

TEST(TtffCliWithSimulator, WarmCampaignStaysInTheWarmRange) {
    Workdir dir("sim-warm");
    // No FakeReceiver here: port 9 leads to the simulator's link, and the per-tick hook does
    // nothing.
    Simulator sim(dir, 20, {});
    const CliRun r = RunTool(dir,
                             {"ttff", "--port", "9", "--baud", "115200", "--mode", "warm", "--cycles", "5",
                              "--time-scale", "20"},
                             [](pid_t) {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Cycle> cycles = Cycles(r.out);
    ASSERT_EQ(cycles.size(), 5u) << r.out;
    for (const Cycle& c : cycles) {
        EXPECT_EQ(c.status, "Fix") << r.out;
        // The simulator's 25-35 s, give or take a line interval (0.1 s real = 2 s here) and the clock's second.
        EXPECT_GE(c.ttff, 24) << r.out;
        EXPECT_LE(c.ttff, 38) << r.out;
    }
    // The simulator's log confirms it received five warm restart commands, one per cycle.
    EXPECT_EQ(Count(sim.Log(), "warm restart: $PSRF101,0,0,0,0,0,0,12,2*16\n"), 5u) << sim.Log();
}

TEST(TtffCliWithSimulator, TenHotStartsGiveCsvAndPercentiles) {
    Workdir dir("sim-hot");
    Simulator sim(dir, 10, {});
    const CliRun r = RunTool(dir,
                             {"ttff", "--port", "9", "--baud", "115200", "--mode", "hot", "--cycles", "10", "--csv",
                              "hot.csv", "--time-scale", "10"},
                             [](pid_t) {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Cycle> cycles = Cycles(r.out);
    ASSERT_EQ(cycles.size(), 10u) << r.out;
    std::vector<int> ttffs;
    for (const Cycle& c : cycles) {
        EXPECT_EQ(c.status, "Fix") << r.out;
        // 1-5 s; a fix within the settle time after the restart counts only once it is over.
        EXPECT_GE(c.ttff, 1) << r.out;
        EXPECT_LE(c.ttff, 7) << r.out;
        ttffs.push_back(c.ttff);
    }
    std::sort(ttffs.begin(), ttffs.end());
    char expected[128];
    // For ten sorted values, the expected median is the mean of the 5th and 6th, and the 95th
    // percentile is expected to be the largest.
    std::snprintf(expected, sizeof expected, "Median [s] : %.1f\n95th percentile [s] : %d\n",
                  (ttffs[4] + ttffs[5]) / 2.0, ttffs[9]);
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;

    const std::string csv = ReadWhole(dir.File("hot.csv"));
    // Without --receiver, the header names PetrelD.
    EXPECT_EQ(Count(csv, "GPS Tarnwell 3.1B1b\nTTFF Test - PetrelD - Hot Start\n"), 1u) << csv;
    EXPECT_EQ(Count(csv, ",Fix, 3D ,1\n"), 10u) << csv;
    // The file ends with cycle 10 and its valid flag of 1.
    EXPECT_TRUE(std::regex_search(csv, std::regex(R"(\n010,[^\n]*,1\n$)"))) << csv;
    EXPECT_EQ(Count(sim.Log(), "hot restart: $PSRF101,0,0,0,0,0,0,12,0*14\n"), 10u) << sim.Log();
}

TEST(TtffCliWithSimulator, OneMinuteTimeoutWithSlowColdStarts) {
    Workdir dir("sim-timeout");
    // The extra option makes the simulator's cold starts take 90-100 s, past the one-minute
    // timeout, so the single cycle must end as TO between 60 and 62 s.
    Simulator sim(dir, 20, {"--cold", "90-100"});
    const CliRun r = RunTool(dir,
                             {"ttff", "--port", "9", "--baud", "115200", "--mode", "cold", "--cycles", "1",
                              "--timeout", "1", "--time-scale", "20"},
                             [](pid_t) {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Cycle> cycles = Cycles(r.out);
    ASSERT_EQ(cycles.size(), 1u) << r.out;
    EXPECT_EQ(cycles[0].status, "TO");
    EXPECT_GE(cycles[0].ttff, 60);
    EXPECT_LE(cycles[0].ttff, 62);
}

}  // namespace
}  // namespace tarnwell::test
