/*
 * Anchors scaled time to a wall-clock reading and a steady instant taken together at construction;
 * only steady elapsed time, times the scale, advances it.
 */
#include "common/ScaledClock.h"

#include <cmath>

namespace tarnwell {

CScaledClock::CScaledClock(double scale)
    : scale_(scale), originEpoch_(SystemClock().Now()), originSteady_(std::chrono::steady_clock::now()) {}

int64_t CScaledClock::Now() const {
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - originSteady_;
    // Floored: at scale 60, 0.01 real seconds add 0 and 0.5 add 30.
    return originEpoch_ + static_cast<int64_t>(std::floor(real.count() * scale_));
}

std::chrono::steady_clock::duration CScaledClock::RealDuration(double seconds) const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds / scale_));
}

}  // namespace tarnwell
