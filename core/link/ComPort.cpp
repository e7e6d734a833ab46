#include "link/ComPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>

#include "common/SystemError.h"
#include "link/LineSetup.h"

namespace tarnwell {

std::string PortDeviceLine(int port, std::string_view devicePath, std::string_view reason) {
    std::string line = "COM" + std::to_string(port) + ": ";
    if (devicePath.empty()) return line + "no device for this port number (COM1 to COM255)";
    line += devicePath;
    if (!reason.empty()) {
        line += ": ";
        line += reason;
    }
    return line;
}

std::string PortErrorText(std::string_view operation, std::string_view systemText, int port,
                          std::string_view devicePath) {
    std::string text = "WARNING:  ";
    text += operation;
    text += " Failed with the following error: \n";
    text += systemText;
    text += "\nPort: " + std::to_string(port) + "\n";
    if (!devicePath.empty()) text += PortDeviceLine(port, devicePath, systemText) + "\n";
    return text;
}

std::string SevereReadErrorText(int port, std::string_view devicePath, std::string_view reason) {
    std::string text =
        "Severe Error: ReadFile() Failed on Port: " + std::to_string(port) + "\nApplication will be closed";
    if (!devicePath.empty()) text += "\n" + PortDeviceLine(port, devicePath, reason);
    return text;
}

std::string InvalidPortText(int port, std::string_view devicePath, int error) {
    return std::string(kInvalidPortText) + "\n" + PortDeviceLine(port, devicePath, SystemErrorText(error));
}

std::string OpenErrorText(int error, const std::string& devicePath, int port) {
    // It names its device on a line of its own, so no summary line is added.
    std::string text = PortErrorText("CreateFile()", SystemErrorText(error), port);
    text += "Device: " + devicePath + "\n";
    if (error == EACCES || error == EPERM) {
        text +=
            "To get access, add your user to the group that owns the device (usually dialout:\n"
            "sudo usermod -aG dialout $USER) and log in again.\n";
    }
    return text;
}

namespace {

// Open errors that mean there is no such device (or no hardware behind its node).
bool IsMissingDevice(int error) {
    return error == ENOENT || error == ENODEV || error == ENXIO || error == ENOTDIR || error == EIO ||
           error == ELOOP || error == ENAMETOOLONG;
}

void Wake(int fd) {
    const uint64_t one = 1;
    // Fails only when the counter is saturated, and then the thread wakes anyway.
    [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

}  // namespace

// What the monitor thread shares with the owner's thread and with the tasks it
// posts; tasks keep it alive, so one that runs after the port closed finds
// `closed` and does nothing.
struct CComPort::Session {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool suspended = false;
    std::deque<std::string> writes;

    // The one job waiting for the owner's thread.
    std::function<void()> job;
    bool jobPending = false;
    bool jobIsBytes = false;   // held back while suspended
    bool jobDeferred = false;  // its task found the reader suspended
    bool jobRunning = false;

    uint8_t buffer[kReadChunk] = {};

    // Runs on the owner's thread.
    void RunJob() {
        std::function<void()> run;
        {
            std::lock_guard lock(mutex);
            if (closed || !jobPending || jobRunning) return;
            if (jobIsBytes && suspended) {
                jobDeferred = true;
                return;
            }
            jobRunning = true;
            run = job;
        }
        run();
        {
            std::lock_guard lock(mutex);
            jobRunning = false;
            jobPending = false;
            job = nullptr;
        }
        changed.notify_all();
    }
};

// The monitor thread's loop over one session.
class CComPort::MonitorThread {
public:
    MonitorThread(std::shared_ptr<Session> session, IHandOver& handOver, IMessageBox& messages,
                  CSevereReadError& severe, IPortOwner& owner, int port, std::string devicePath, int fd, int wakeFd)
        : session_(std::move(session)),
          s_(*session_),
          handOver_(handOver),
          messages_(messages),
          severe_(severe),
          owner_(owner),
          port_(port),
          devicePath_(std::move(devicePath)),
          fd_(fd),
          wakeFd_(wakeFd) {}

    void Run() {
        bool readable = true;  // cleared for good once the device has failed
        for (;;) {
            bool suspended = false;
            bool haveWrites = false;
            {
                std::lock_guard lock(s_.mutex);
                if (s_.closed) return;
                suspended = s_.suspended;
                haveWrites = !s_.writes.empty();
            }
            pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
            const nfds_t count = readable && !suspended ? 2 : 1;
            const int r = poll(fds, count, haveWrites ? 0 : -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                if (!ShowError("WaitCommEvent()", errno)) return;
                // Do not spin on a failing wait.
                std::unique_lock lock(s_.mutex);
                s_.changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return s_.closed; });
                continue;
            }
            if (fds[0].revents != 0) DrainWake();
            if (IsClosed()) return;

            if (count == 2 && fds[1].revents != 0) {
                ssize_t n = 0;
                int error = 0;
                {
                    // The gate is checked and the read done in one step, so
                    // nothing is read once SuspendReader has returned.
                    std::lock_guard lock(s_.mutex);
                    if (s_.suspended) continue;
                    n = read(fd_, s_.buffer, kReadChunk);
                    if (n < 0) error = errno;
                }
                if (n > 0) {
                    if (!Deliver(static_cast<size_t>(n))) return;
                } else if (n == 0 || (error != EAGAIN && error != EINTR)) {
                    // Hang-up (0 bytes) or a read error: the receiver is gone.
                    // Stop watching the device so the thread does not spin on it.
                    readable = false;
                    if (!ReportSevere(n == 0 ? std::string("the device hung up") : SystemErrorText(error))) return;
                }
            }
            if (!WritePending()) return;
        }
    }

private:
    bool IsClosed() {
        std::lock_guard lock(s_.mutex);
        return s_.closed;
    }

    void DrainWake() {
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t n = read(wakeFd_, &wakes, sizeof wakes);
    }

    // Posts `job` to the owner's thread and waits until it ran, doing the
    // writes that arrive meanwhile; false when the port was closed (the job
    // then never runs).
    bool RunOnOwner(std::function<void()> job, bool isBytes) {
        {
            std::lock_guard lock(s_.mutex);
            if (s_.closed) return false;
            s_.job = std::move(job);
            s_.jobPending = true;
            s_.jobIsBytes = isBytes;
            s_.jobDeferred = false;
        }
        handOver_.Post([session = session_] { session->RunJob(); });
        for (;;) {
            {
                std::unique_lock lock(s_.mutex);
                s_.changed.wait(lock, [&] { return s_.closed || !s_.jobPending || !s_.writes.empty(); });
                if (s_.closed) return false;
                if (!s_.jobPending) return true;
            }
            if (!WritePending()) return false;
        }
    }

    bool Deliver(size_t size) {
        IPortOwner* owner = &owner_;
        const int port = port_;
        const uint8_t* bytes = s_.buffer;
        return RunOnOwner([owner, port, bytes, size] { owner->OnPortBytes(port, bytes, size); }, true);
    }

    bool ShowError(const char* operation, int error) {
        IMessageBox* messages = &messages_;
        std::string text = PortErrorText(operation, SystemErrorText(error), port_, devicePath_);
        return RunOnOwner(
            [messages, text] { messages->Show(text, kPortErrorCaption, MsgIcon::Error, MsgButtons::Ok); }, false);
    }

    // Reported once for all ports that share the flag; the flag is set after
    // the message, and the application shuts down when it sees it.
    bool ReportSevere(const std::string& reason) {
        CSevereReadError* severe = &severe_;
        IMessageBox* messages = &messages_;
        std::string text = SevereReadErrorText(port_, devicePath_, reason);
        return RunOnOwner(
            [severe, messages, text] {
                if (!severe->Claim()) return;
                messages->Show(text, kPortErrorCaption, MsgIcon::Error, MsgButtons::Ok);
                severe->Set();
            },
            false);
    }

    // Writes every queued text; false when the port closed meanwhile.
    bool WritePending() {
        for (;;) {
            std::string text;
            {
                std::lock_guard lock(s_.mutex);
                if (s_.closed) return false;
                if (s_.writes.empty()) return true;
                text = std::move(s_.writes.front());
                s_.writes.pop_front();
            }
            if (!WriteText(text)) return false;
        }
    }

    // Writes one text whole; a failure is shown and the text not retried.
    // False when the port closed meanwhile.
    bool WriteText(const std::string& text) {
        // Input not yet read is discarded before every write, so that what
        // follows is the device's answer.
        tcflush(fd_, TCIFLUSH);
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fd_, text.data() + done, text.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return ShowError("WriteFile()", errno);
            const int error = WaitWritable();
            if (error == kClosed) return false;
            if (error != 0) return ShowError("GetOverlappedResults() in WriteFile()", error);
        }
        return true;
    }

    static constexpr int kClosed = -1;

    // 0 when the device takes more output, kClosed when the port closes,
    // else the error (ETIMEDOUT when the device takes nothing for 2 s).
    int WaitWritable() {
        for (;;) {
            pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLOUT, 0}};
            const int r = poll(fds, 2, 2000);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return errno;
            if (r == 0) return ETIMEDOUT;
            if (fds[0].revents != 0) {
                DrainWake();
                if (IsClosed()) return kClosed;
            }
            if ((fds[1].revents & (POLLERR | POLLHUP)) != 0) return EIO;
            if ((fds[1].revents & POLLOUT) != 0) return 0;
        }
    }

    std::shared_ptr<Session> session_;
    Session& s_;
    IHandOver& handOver_;
    IMessageBox& messages_;
    CSevereReadError& severe_;
    IPortOwner& owner_;
    const int port_;
    const std::string devicePath_;
    const int fd_;
    const int wakeFd_;
};

CComPort::CComPort(IHandOver& handOver, IMessageBox& messages, CSevereReadError& severeReadError,
                   CDeviceMap devices)
    : handOver_(handOver), messages_(messages), severe_(severeReadError), devices_(std::move(devices)) {}

CComPort::~CComPort() { CloseDevice(); }

void CComPort::ShowPortError(std::string_view operation, int error) const {
    messages_.Show(PortErrorText(operation, SystemErrorText(error), port_, devices_.PathFor(port_)), kPortErrorCaption,
                   MsgIcon::Error,
                   MsgButtons::Ok);
}

bool CComPort::Configure(const LineSettings& line) const {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
        ShowPortError("GetCommState()", errno);
        return false;
    }
    if (!BuildLine(line, t)) {
        ShowPortError("BuildCommDCB()", EINVAL);
        return false;
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        ShowPortError("SetCommState()", errno);
        return false;
    }
    // RTS on. Pseudo-terminals have no modem lines; that is no error here.
    int rts = TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &rts);
    return true;
}

bool CComPort::OpenDevice(IPortOwner& owner, int port, const LineSettings& line) {
    CloseDevice();
    port_ = port;
    owner_ = &owner;

    const std::string path = devices_.PathFor(port);
    auto invalid = [this, port, &path](int error) {
        messages_.Show(InvalidPortText(port, path, error), kPortErrorCaption, MsgIcon::Error, MsgButtons::Ok);
        return false;
    };
    if (path.empty()) return invalid(ENODEV);

    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (IsMissingDevice(error)) return invalid(error);
        messages_.Show(OpenErrorText(error, path, port), kPortErrorCaption, MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // Not shared: other opens of the terminal fail, and programs that lock
    // serial devices the usual way see it taken (the lock also holds against root).
    ioctl(fd, TIOCEXCL);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        messages_.Show(OpenErrorText(EBUSY, path, port), kPortErrorCaption, MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        const int error = errno;
        close(fd);
        messages_.Show(OpenErrorText(error, path, port), kPortErrorCaption, MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    fd_ = fd;
    wakeFd_ = wakeFd;
    session_ = std::make_shared<Session>();

    Configure(line);
    tcflush(fd_, TCIOFLUSH);
    return true;
}

bool CComPort::StartReader() {
    if (fd_ < 0) return false;
    if (thread_.joinable()) return true;
    // Purged here rather than on the new thread, so that bytes arriving after
    // this call are never thrown away.
    tcflush(fd_, TCIOFLUSH);
    try {
        thread_ = std::thread([t = MonitorThread(session_, handOver_, messages_, severe_, *owner_, port_,
                                                 devices_.PathFor(port_), fd_, wakeFd_)]() mutable { t.Run(); });
    } catch (const std::system_error&) {
        return false;  // no thread to be had; the port stays open without a reader
    }
    return true;
}

bool CComPort::SuspendReader() {
    if (!session_) return true;
    {
        std::lock_guard lock(session_->mutex);
        session_->suspended = true;
    }
    // Let the thread wait again without the device.
    Wake(wakeFd_);
    return true;
}

bool CComPort::ResumeReader() {
    if (!session_) return true;
    bool repost = false;
    {
        std::lock_guard lock(session_->mutex);
        session_->suspended = false;
        repost = session_->jobDeferred;
        session_->jobDeferred = false;
    }
    if (repost) handOver_.Post([s = session_] { s->RunJob(); });
    Wake(wakeFd_);
    return true;
}

bool CComPort::CloseDevice() {
    if (fd_ < 0) return true;
    {
        std::lock_guard lock(session_->mutex);
        session_->closed = true;
        session_->writes.clear();
    }
    session_->changed.notify_all();
    Wake(wakeFd_);
    if (thread_.joinable()) thread_.join();
    tcflush(fd_, TCIOFLUSH);
    close(fd_);
    close(wakeFd_);
    fd_ = -1;
    wakeFd_ = -1;
    session_.reset();
    return true;
}

void CComPort::SendText(std::string_view text) {
    if (fd_ < 0 || text.empty()) return;
    {
        std::lock_guard lock(session_->mutex);
        session_->writes.emplace_back(text);
    }
    session_->changed.notify_all();
    Wake(wakeFd_);
}

bool CComPort::PortExists(const CDeviceMap& devices, int port) {
    const std::string path = devices.PathFor(port);
    if (path.empty()) return false;
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    // Present but in use or not ours to open.
    return errno == EACCES || errno == EPERM || errno == EBUSY;
}

}  // namespace tarnwell
