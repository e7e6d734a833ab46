#pragma once
// Stop signals taken from a descriptor rather than a handler: no global flag,
// and the run ends through its normal path (ports closed, terminal restored).
// Construct before any thread starts; the threads inherit the blocked mask.
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace tarnwell::cli {

class CStopSignals {
public:
    explicit CStopSignals(std::initializer_list<int> signals) {
        sigset_t set;
        sigemptyset(&set);
        for (int s : signals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
        fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    // A second Ctrl+C during the shutdown is taken here too rather than
    // killing the process once the signals are unblocked.
    ~CStopSignals() {
        if (fd_ >= 0) {
            while (Arrived()) {
            }
            close(fd_);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    bool Watching() const { return fd_ >= 0; }

    bool Arrived() const {
        signalfd_siginfo info{};
        return fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
    }

private:
    int fd_ = -1;
    sigset_t previous_{};
};

}  // namespace tarnwell::cli
