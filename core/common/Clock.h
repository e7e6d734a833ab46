#pragma once
// Time sources go through this interface so tests can inject their own and
// never depend on (or change) the system clock.

#include <chrono>
#include <cstdint>

namespace tarnwell {

// A broken-down calendar time, as the local or UTC clock reads it.
struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday
};

class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since the epoch (UTC), for elapsed-time arithmetic.
    virtual int64_t Now() const = 0;
    virtual CivilTime LocalTime() const = 0;
    virtual CivilTime UtcTime() const = 0;
};

// The calendar time of a moment given in seconds since the epoch, in this
// machine's time zone (local) or in UTC; milliseconds are 0.
CivilTime CivilTimeAt(int64_t epochSeconds, bool local);

// The real clocks of this machine.
class SystemClock final : public IClock {
public:
    int64_t Now() const override;
    CivilTime LocalTime() const override;
    CivilTime UtcTime() const override;
};

}  // namespace tarnwell
