#pragma once
// Setting the machine's clock goes through this interface: the station sets
// it from the receiver's time on request, and tests use a stand-in so no test
// ever changes the real clock.

#include <string>

#include "common/Clock.h"

namespace tarnwell {

class ISystemTime {
public:
    virtual ~ISystemTime() = default;
    // The system time now, in UTC.
    virtual CivilTime UtcNow() const = 0;
    // Sets the system time to `utc`. False, with the system's reason in
    // `error`, when the system refuses (an unprivileged user, most often).
    virtual bool SetUtc(const CivilTime& utc, std::string& error) = 0;
};

// The real clock: read with the system clock, set with clock_settime.
class CSystemTime final : public ISystemTime {
public:
    CivilTime UtcNow() const override;
    bool SetUtc(const CivilTime& utc, std::string& error) override;
};

}  // namespace tarnwell
