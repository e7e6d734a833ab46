#pragma once
// A clock for tests and demos: it starts at the wall clock's time and runs a
// number of times faster, in step with a simulator whose acquisition times
// are shortened by the same factor. Scale 1 is the wall clock, read steadily.

#include <chrono>

#include "common/Clock.h"

namespace tarnwell {

class CScaledClock final : public IClock {
public:
    explicit CScaledClock(double scale);

    int64_t Now() const override;
    CivilTime LocalTime() const override { return CivilTimeAt(Now(), true); }
    CivilTime UtcTime() const override { return CivilTimeAt(Now(), false); }

    // Wall time for `seconds` of this clock.
    std::chrono::steady_clock::duration RealDuration(double seconds) const;
    double Scale() const { return scale_; }

private:
    double scale_;
    int64_t originEpoch_;
    std::chrono::steady_clock::time_point originSteady_;
};

}  // namespace tarnwell
