#pragma once
// Runs the built tarnwell-cli and captures what it prints.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace tarnwell::test {

struct CliResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ReadWhole(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::array<char, 65536> buf{};
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) s.append(buf.data(), n);
        std::fclose(f);
    }
    return s;
}

// `args` is appended to the tool's path as shell words; quote where needed.
// With `workDir` the tool runs in that directory.
inline CliResult RunCli(const std::string& args, const std::string& tmpTag = "cli", const std::string& workDir = {}) {
    // Tests run as parallel processes: the file name must be this process's own.
    static int serial = 0;
    const std::string errPath = ::testing::TempDir() + tmpTag + "-" + std::to_string(getpid()) + "-" +
                                std::to_string(++serial) + "-stderr.txt";
    std::string cmd = std::string(TARNWELL_CLI) + " " + args + " 2>" + errPath;
    if (!workDir.empty()) cmd = "cd '" + workDir + "' && " + cmd;
    CliResult r;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 65536> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadWhole(errPath);
    std::remove(errPath.c_str());
    return r;
}

}  // namespace tarnwell::test
