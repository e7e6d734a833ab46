/*
 * Translates a LineSettings value into terminal attributes. SpeedFor maps the baud number to its
 * termios speed constant. BuildLine checks all four fields before it writes anything, so a
 * rejected setting leaves the termios exactly as the caller passed it.
 */
#include "link/LineSetup.h"

#include <utility>

namespace tarnwell {
namespace {

// Linear search over the listed rates; any other baud, such as 14400, returns false and leaves
// `speed` untouched.
bool SpeedFor(int baud, speed_t& speed) {
    static constexpr std::pair<int, speed_t> kSpeeds[] = {
        {50, B50},          {75, B75},          {110, B110},         {134, B134},         {150, B150},
        {200, B200},        {300, B300},        {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},      {4800, B4800},      {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},    {115200, B115200},  {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},  {921600, B921600},  {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& [rate, value] : kSpeeds) {
        if (rate == baud) {
            speed = value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool BuildLine(const LineSettings& line, termios& t) {
    speed_t speed = 0;
    if (!SpeedFor(line.baud, speed)) return false;
    tcflag_t size = 0;
    switch (line.dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    tcflag_t parity = 0;
    switch (line.parity) {
        case 'N': case 'n': parity = 0; break;
        case 'E': case 'e': parity = PARENB; break;
        case 'O': case 'o': parity = PARENB | PARODD; break;
        // Mark and space parity rely on CMSPAR: with PARODD the parity bit is fixed at 1, without
        // it at 0.
        case 'M': case 'm': parity = PARENB | PARODD | CMSPAR; break;
        case 'S': case 's': parity = PARENB | CMSPAR; break;
        default: return false;
    }
    if (line.stopBits != 1 && line.stopBits != 2) return false;

    // Reached only after every value has passed, which is what keeps `t` unchanged on failure.
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // CSIZE must be cleared because cfmakeraw leaves CS8 set, and CS7 ORed into CS8 would still
    // read as CS8. CSTOPB and CRTSCTS are cleared so that flags already in `t` do not carry over.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= size | parity | CLOCAL | CREAD;
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    // One byte satisfies a read; with O_NONBLOCK an empty queue gives EAGAIN,
    // so a read of 0 bytes can only mean the line hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return true;
}


}  // namespace tarnwell
