/*
 * Converts epoch seconds to calendar fields with the platform's reentrant localtime and gmtime
 * variants. It also reads the system clock, either as seconds or as a local or UTC calendar time
 * with milliseconds.
 */
#include "common/Clock.h"

#include <ctime>

namespace tarnwell {
namespace {

CivilTime FromTm(const std::tm& t, int ms) {
    CivilTime c;
    c.year = t.tm_year + 1900;
    c.month = t.tm_mon + 1;
    c.day = t.tm_mday;
    c.hour = t.tm_hour;
    c.minute = t.tm_min;
    c.second = t.tm_sec;
    c.millisecond = ms;
    c.dayOfWeek = t.tm_wday;
    return c;
}

}  // namespace

CivilTime CivilTimeAt(int64_t epochSeconds, bool local) {
    const std::time_t secs = static_cast<std::time_t>(epochSeconds);
    std::tm t{};
#if defined(_WIN32)
    // The Windows variants take their arguments in the opposite order.
    local ? localtime_s(&t, &secs) : gmtime_s(&t, &secs);
#else
    local ? localtime_r(&secs, &t) : gmtime_r(&secs, &t);
#endif
    return FromTm(t, 0);
}

namespace {

CivilTime Read(bool local) {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // Seconds and milliseconds come from one reading, so they agree at a second boundary. Example:
    // 1700000000123 ms gives 1700000000 s and 123 ms.
    CivilTime c = CivilTimeAt(ms / 1000, local);
    c.millisecond = static_cast<int>(ms % 1000);
    return c;
}

}  // namespace

int64_t SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CivilTime SystemClock::LocalTime() const { return Read(true); }
CivilTime SystemClock::UtcTime() const { return Read(false); }

}  // namespace tarnwell
