/*
 * Creates a pseudo-terminal whose slave side behaves like a raw serial port at a standard speed.
 * Both ends stay open for the object's lifetime, and the master side is made non-blocking. Unread
 * and DiscardUnread inspect and drop the bytes queued for reading on the slave side.
 */
#include "sim/SimPty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnwell {
namespace {

// Picks the table speed closest to baud. On a tie the lower speed wins, because only a strictly
// smaller difference replaces it. Example: 7200 is 2400 away from both 4800 and 9600 and gets
// B4800.
speed_t NearestSpeed(int baud) {
    struct Entry {
        int baud;
        speed_t speed;
    };
    static constexpr Entry kSpeeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},     {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    speed_t best = B4800;
    int bestDiff = -1;
    for (const Entry& e : kSpeeds) {
        const int diff = std::abs(e.baud - baud);
        if (bestDiff < 0 || diff < bestDiff) {
            bestDiff = diff;
            best = e.speed;
        }
    }
    return best;
}

// Reads errno, so it has to be called straight after the failing call.
std::string Describe(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

bool SetRawTerminal(int fd, int baud) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Sets one stop bit, no parity and no flow control of either kind. Reads block until one byte
    // arrives.
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = NearestSpeed(baud);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

CSimPty::~CSimPty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

// On failure, any descriptor already opened stays in master_ or slave_, and the destructor closes
// it.
bool CSimPty::Open(int baud, std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error = Describe("posix_openpt");
        return false;
    }
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = Describe("unlockpt");
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = Describe("ptsname");
        return false;
    }
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error = Describe(name);
        return false;
    }
    if (!SetRawTerminal(slave_, baud)) {
        error = Describe("tcsetattr");
        return false;
    }
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = Describe("fcntl");
        return false;
    }
    return true;
}

int CSimPty::Unread() const {
    int n = 0;
    // Reports 0 when the slave is not open or when the query fails.
    if (slave_ < 0 || ioctl(slave_, FIONREAD, &n) != 0) return 0;
    return n;
}

void CSimPty::DiscardUnread() const {
    if (slave_ >= 0) tcflush(slave_, TCIFLUSH);
}

}  // namespace tarnwell
