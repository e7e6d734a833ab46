// One line without a line end, tens of megabytes long, into every command that
// reads outside bytes: each stays within the memory it needs for a short
// line. The same run with a line 32 MB shorter is the yardstick, so the check
// holds whatever the sanitizers add.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwell::test {
namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

std::string FreshDir() {
    std::string tmpl = ::testing::TempDir() + "longline-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return tmpl;
}

// Writes `size` bytes of one endless line to `fd`; false when the reader went away.
bool WriteLine(int fd, size_t size) {
    std::string block(65536, 'x');
    block[0] = '$';
    while (size > 0) {
        const size_t n = std::min(size, block.size());
        const ssize_t w = ::write(fd, block.data(), n);
        if (w <= 0) return false;
        size -= static_cast<size_t>(w);
        block[0] = 'x';
    }
    return true;
}

struct Outcome {
    int status = -1;
    long maxRssKb = 0;
};

// Runs tarnwell-cli with `args` in `dir` (standard input from `input`, -1 for
// none) while `feed` runs here; `feed` may end the child with a signal.
Outcome RunCommand(const std::vector<std::string>& args, const std::string& dir, int input,
            const std::function<void(pid_t)>& feed) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(120);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(input >= 0 ? input : null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(TARNWELL_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TARNWELL_CLI, argv.data());
        ::_exit(121);
    }
    feed(pid);
    Outcome o;
    rusage usage{};
    int status = 0;
    if (::wait4(pid, &status, 0, &usage) == pid) {
        o.status = status;
        o.maxRssKb = usage.ru_maxrss;
    }
    return o;
}

// A pseudo-terminal mapped to COM5 in `dir`'s VELK.INI; the test writes on the controller side.
struct Port {
    int controller = -1;
    explicit Port(const std::string& dir) {
        int device = -1;
        char name[256] = {};
        if (::openpty(&controller, &device, name, nullptr, nullptr) != 0) return;
        ::close(device);
        ::fcntl(controller, F_SETFD, FD_CLOEXEC);
        std::ofstream(dir + "/VELK.INI") << "[Devices]\nCOM5=" << name << "\n";
    }
    ~Port() {
        if (controller >= 0) ::close(controller);
    }
};

// Feeds the line into the port once the command has opened it (its settings
// are in place then), and stops the command once all of it was taken.
std::function<void(pid_t)> FeedPort(const Port& port, size_t size, int stopSignal) {
    return [&port, size, stopSignal](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(WriteLine(port.controller, size));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(pid, stopSignal);
    };
}

struct Case {
    const char* name;
    std::function<Outcome(size_t)> run;
};

TEST(LongLine, EveryCommandStaysWithinTheMemoryOfAShortLine) {
    const Case cases[] = {
        {"decode", [](size_t size) {
             int p[2];
             EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
             const Outcome o = RunCommand({"decode"}, FreshDir(), p[0], [&](pid_t) {
                 ::close(p[0]);
                 EXPECT_TRUE(WriteLine(p[1], size));
                 ::close(p[1]);
             });
             return o;
         }},
        {"decode --lines", [](size_t size) {
             int p[2];
             EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
             return RunCommand({"decode", "--lines"}, FreshDir(), p[0], [&](pid_t) {
                 ::close(p[0]);
                 EXPECT_TRUE(WriteLine(p[1], size));
                 ::close(p[1]);
             });
         }},
        {"kml", [](size_t size) {
             const std::string dir = FreshDir();
             const int fd = ::open((dir + "/in.nmea").c_str(), O_WRONLY | O_CREAT, 0644);
             EXPECT_TRUE(WriteLine(fd, size));
             ::close(fd);
             return RunCommand({"kml", "in.nmea", "out.kml"}, dir, -1, [](pid_t) {});
         }},
        {"monitor", [](size_t size) {
             const std::string dir = FreshDir();
             Port port(dir);
             return RunCommand({"monitor", "--port", "5", "--baud", "115200"}, dir, -1, FeedPort(port, size, SIGTERM));
         }},
        {"ttff", [](size_t size) {
             const std::string dir = FreshDir();
             Port port(dir);
             return RunCommand({"ttff", "--port", "5", "--baud", "115200", "--mode", "cold", "--cycles", "1"}, dir, -1,
                        FeedPort(port, size, SIGINT));
         }},
        {"sim", [](size_t size) {
             // The simulator reads commands from its own pseudo-terminal.
             const std::string dir = FreshDir();
             const std::string link = dir + "/receiver";
             return RunCommand({"sim", "--link", link, "--baud", "115200"}, dir, -1, [&](pid_t pid) {
                 int fd = -1;
                 for (int i = 0; i < 600 && fd < 0; ++i) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                     fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
                 }
                 EXPECT_GE(fd, 0);
                 termios raw{};
                 ::tcgetattr(fd, &raw);
                 ::cfmakeraw(&raw);
                 ::tcsetattr(fd, TCSANOW, &raw);
                 EXPECT_TRUE(WriteLine(fd, size));
                 std::this_thread::sleep_for(std::chrono::milliseconds(500));
                 ::kill(pid, SIGTERM);
                 ::close(fd);
             });
         }},
    };
    for (const Case& c : cases) {
        const Outcome small = c.run(4 * kMegabyte);
        const Outcome large = c.run(36 * kMegabyte);
        EXPECT_TRUE(WIFEXITED(large.status) || WIFSIGNALED(large.status)) << c.name;
        if (WIFSIGNALED(large.status)) {
            EXPECT_TRUE(WTERMSIG(large.status) == SIGTERM || WTERMSIG(large.status) == SIGINT) << c.name;
        }
        EXPECT_LT(large.maxRssKb - small.maxRssKb, 16 * 1024)
            << c.name << ": " << small.maxRssKb << " kB for 4 MB, " << large.maxRssKb << " kB for 36 MB";
    }
}

}  // namespace
}  // namespace tarnwell::test
