#pragma once
// A navigation constellation of circular orbits, enough to make a sky that
// moves like the real one: satellites rise, culminate and set along proper
// arcs, with the Earth turning underneath.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/Geodesy.h"

namespace tarnwell {

struct OrbitSlot {
    uint16_t prn = 0;
    double raanDeg = 0.0;     // right ascension of the ascending node at the reference epoch
    double anomalyDeg = 0.0;  // argument of latitude at the reference epoch
};

struct SkySatellite {
    uint16_t prn = 0;
    double azimuth = 0.0;    // degrees true
    double elevation = 0.0;  // degrees
    Vec3 enu;                // unit line of sight, local east/north/up
};

class CConstellation {
public:
    CConstellation(double radiusMetres, double periodSeconds, double inclinationDeg, std::vector<OrbitSlot> slots);

    // 31 satellites in six planes 60 degrees apart, inclined 55 degrees,
    // 26560 km from the Earth's centre, half a sidereal day per orbit.
    static CConstellation Gps();
    // 24 satellites in three planes, inclined 64.8 degrees, numbered 65-88
    // as the other-talker sentences number them.
    static CConstellation Glonass();

    // Earth-fixed position of slot i at `unixSeconds` (UTC, seconds since 1970).
    Vec3 EcefPosition(size_t i, double unixSeconds) const;

    // Satellites at or above `maskDeg` seen from `observer`, in slot order.
    std::vector<SkySatellite> Visible(const Geodetic& observer, double unixSeconds, double maskDeg) const;

    const std::vector<OrbitSlot>& Slots() const { return slots_; }
    double PeriodSeconds() const { return period_; }

private:
    double radius_;
    double period_;
    double inclination_;  // radians
    std::vector<OrbitSlot> slots_;
};

// Greenwich mean sidereal angle in radians at `unixSeconds`.
double GreenwichSiderealAngle(double unixSeconds);

}  // namespace tarnwell
