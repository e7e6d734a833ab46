/*
 * Builds circular-orbit constellations and turns each slot into Earth-fixed positions and observer
 * look angles. The factory functions spread a PRN list over evenly spaced planes through
 * MakeSlots. EcefPosition advances each slot uniformly from the J2000 epoch and then rotates it by
 * the sidereal angle. Visible passes every slot through the geodesy helpers and keeps those at or
 * above the mask.
 */
#include "sim/Constellation.h"

#include <cmath>
#include <utility>

namespace tarnwell {
namespace {

constexpr double kJ2000Unix = 946728000.0;  // 2000-01-01 12:00:00 UTC

// Slots per plane and a small phase shift between planes, so that satellites
// of neighbouring planes do not cross the equator together.
std::vector<OrbitSlot> MakeSlots(const uint16_t* prns, size_t count, int planes, double planePhaseDeg) {
    std::vector<OrbitSlot> slots;
    slots.reserve(count);
    // Leftover satellites go to the first planes. GPS has 31 satellites over 6 planes, so plane 0
    // holds 6 and planes 1 to 5 hold 5 each.
    const size_t perPlane = count / static_cast<size_t>(planes);
    const size_t extra = count % static_cast<size_t>(planes);
    size_t next = 0;
    for (int p = 0; p < planes; ++p) {
        const size_t inPlane = perPlane + (static_cast<size_t>(p) < extra ? 1 : 0);
        for (size_t s = 0; s < inPlane && next < count; ++s) {
            OrbitSlot slot;
            slot.prn = prns[next++];
            slot.raanDeg = 360.0 * p / planes;
            // Slots are spaced equally within their plane, then shifted by planePhaseDeg times the
            // plane index. For GPS, plane 2 starts at 30 degrees.
            slot.anomalyDeg = std::fmod(360.0 * static_cast<double>(s) / static_cast<double>(inPlane) + planePhaseDeg * p, 360.0);
            slots.push_back(slot);
        }
    }
    return slots;
}

}  // namespace

double GreenwichSiderealAngle(double unixSeconds) {
    const double days = (unixSeconds - kJ2000Unix) / 86400.0;
    // The angle grows linearly with days since J2000. For times before that epoch, fmod returns a
    // negative result, hence the correction below.
    double deg = std::fmod(280.46061837 + 360.98564736629 * days, 360.0);
    if (deg < 0.0) deg += 360.0;
    return deg * kDegToRad;
}

CConstellation::CConstellation(double radiusMetres, double periodSeconds, double inclinationDeg,
                               std::vector<OrbitSlot> slots)
    : radius_(radiusMetres), period_(periodSeconds), inclination_(inclinationDeg * kDegToRad), slots_(std::move(slots)) {}

CConstellation CConstellation::Gps() {
    // PRN 4 is left out, as it often is from the broadcast constellation.
    static constexpr uint16_t kPrns[] = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                         18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    return CConstellation(26560e3, 43082.0, 55.0, MakeSlots(kPrns, std::size(kPrns), 6, 15.0));
}

CConstellation CConstellation::Glonass() {
    uint16_t prns[24];
    for (uint16_t i = 0; i < 24; ++i) prns[i] = static_cast<uint16_t>(65 + i);
    return CConstellation(25510e3, 40544.0, 64.8, MakeSlots(prns, std::size(prns), 3, 15.0));
}

Vec3 CConstellation::EcefPosition(size_t i, double unixSeconds) const {
    const OrbitSlot& s = slots_[i];
    const double t = unixSeconds - kJ2000Unix;
    // Only the fraction of the current orbit is added, which keeps the angle small over long
    // spans. Before the epoch the fraction is negative, which sine and cosine handle.
    const double u = s.anomalyDeg * kDegToRad + 2.0 * kPi * std::fmod(t / period_, 1.0);
    const double raan = s.raanDeg * kDegToRad;
    const double cu = std::cos(u), su = std::sin(u);
    const double co = std::cos(raan), so = std::sin(raan);
    const double ci = std::cos(inclination_), si = std::sin(inclination_);
    // Inertial position, then turned by the Earth's rotation angle.
    const double x = radius_ * (cu * co - su * ci * so);
    const double y = radius_ * (cu * so + su * ci * co);
    const double z = radius_ * su * si;
    const double theta = GreenwichSiderealAngle(unixSeconds);
    const double ct = std::cos(theta), st = std::sin(theta);
    // Rotating the inertial vector by minus theta about the polar axis gives the Earth-fixed
    // frame, so a fixed inertial point drifts west as the Earth turns.
    return {x * ct + y * st, -x * st + y * ct, z};
}

std::vector<SkySatellite> CConstellation::Visible(const Geodetic& observer, double unixSeconds, double maskDeg) const {
    std::vector<SkySatellite> out;
    const Vec3 obs = GeodeticToEcef(observer);
    for (size_t i = 0; i < slots_.size(); ++i) {
        const LookAngles look = LookAt(observer, obs, EcefPosition(i, unixSeconds));
        // A satellite exactly at the mask elevation is kept.
        if (look.elevation < maskDeg) continue;
        out.push_back({slots_[i].prn, look.azimuth, look.elevation, look.enu});
    }
    return out;
}

}  // namespace tarnwell
