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

CivilTime Read(bool local) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm t{};
#if defined(_WIN32)
    local ? localtime_s(&t, &secs) : gmtime_s(&t, &secs);
#else
    local ? localtime_r(&secs, &t) : gmtime_r(&secs, &t);
#endif
    return FromTm(t, ms);
}

}  // namespace

CivilTime CivilTimeAt(int64_t epochSeconds, bool local) {
    const std::time_t secs = static_cast<std::time_t>(epochSeconds);
    std::tm t{};
#if defined(_WIN32)
    local ? localtime_s(&t, &secs) : gmtime_s(&t, &secs);
#else
    local ? localtime_r(&secs, &t) : gmtime_r(&secs, &t);
#endif
    return FromTm(t, 0);
}

int64_t SystemClock::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CivilTime SystemClock::LocalTime() const { return Read(true); }
CivilTime SystemClock::UtcTime() const { return Read(false); }

}  // namespace tarnwell
