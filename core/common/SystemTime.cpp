/*
 * Reads UTC through the shared system clock, and sets it by turning the civil fields into epoch
 * seconds with timegm, then passing them to clock_settime with the milliseconds as nanoseconds.
 */
#include "common/SystemTime.h"

#include <cerrno>
#include <ctime>

#include "common/SystemError.h"

namespace tarnwell {

CivilTime CSystemTime::UtcNow() const { return SystemClock().UtcTime(); }

bool CSystemTime::SetUtc(const CivilTime& utc, std::string& error) {
    std::tm t{};
    // struct tm counts years from 1900 and months from 0, so month 3 becomes 2.
    t.tm_year = utc.year - 1900;
    t.tm_mon = utc.month - 1;
    t.tm_mday = utc.day;
    t.tm_hour = utc.hour;
    t.tm_min = utc.minute;
    t.tm_sec = utc.second;
    const std::time_t seconds = timegm(&t);
    if (seconds == static_cast<std::time_t>(-1)) {
        error = "the time is not representable";
        return false;
    }
    timespec ts{};
    ts.tv_sec = seconds;
    ts.tv_nsec = static_cast<long>(utc.millisecond) * 1'000'000L;
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        error = SystemErrorText(errno);
        return false;
    }
    return true;
}

}  // namespace tarnwell
