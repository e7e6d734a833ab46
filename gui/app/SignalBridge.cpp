/*
 * Turns SIGTERM and SIGINT into terminationRequested through a socket pair: the handler writes a
 * byte to one end, and a notifier on the other end reads it on the bridge's thread. Signals held
 * by HoldTerminationSignals stay blocked until the bridge is ready.
 */
#include "app/SignalBridge.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace tarnwell::gui {

namespace {
// A signal handler can reach nothing but process-wide state: the write end of
// the bridge's socket pair, set while a bridge exists.
std::atomic<int> g_signalFd{-1};

// Does only an atomic load and a non-blocking write; a byte lost to a full buffer does no harm,
// because any pending byte wakes the notifier.
void OnSignal(int) {
    const int fd = g_signalFd.load();
    if (fd < 0) return;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
}
}  // namespace

namespace {
void TerminationSignals(int how) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    ::pthread_sigmask(how, &set, nullptr);
}
}  // namespace

void CSignalBridge::HoldTerminationSignals() { TerminationSignals(SIG_BLOCK); }

CSignalBridge::CSignalBridge(QObject* parent) : QObject(parent) {
    // On failure no handler is installed, and held signals stay blocked.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    g_signalFd.store(fds_[0]);
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Drains every byte, so several signals give one emission; the non-blocking read ends the
        // loop once the socket is empty.
        while (::read(fds_[1], buffer, sizeof buffer) > 0) {
        }
        emit terminationRequested();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // Unblocked only after the handler is set, so a signal held since start-up now reaches
    // OnSignal.
    TerminationSignals(SIG_UNBLOCK);
}

CSignalBridge::~CSignalBridge() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    g_signalFd.store(-1);
    for (int fd : fds_) {
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace tarnwell::gui
