#pragma once
// Earth geometry for the simulator: WGS84 geodetic and Earth-fixed
// coordinates, local east/north/up frames and look angles.

namespace tarnwell {

struct Geodetic {
    double latitude = 0.0;   // degrees, south negative
    double longitude = 0.0;  // degrees, west negative
    double altitude = 0.0;   // metres above the ellipsoid (the simulator treats it as above sea level)
};

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegToRad = kPi / 180.0;
inline constexpr double kRadToDeg = 180.0 / kPi;

Vec3 GeodeticToEcef(const Geodetic& g);

// The Earth-fixed vector d expressed in the east/north/up frame at g.
Vec3 EcefToEnu(const Geodetic& g, const Vec3& d);

// The point east/north/up metres away from g (exact enough for the few
// kilometres a simulated track covers from its start).
Geodetic OffsetByMetres(const Geodetic& g, double east, double north, double up);

// East and north metres from `from` to `to` (the inverse of OffsetByMetres for small distances).
void MetresBetween(const Geodetic& from, const Geodetic& to, double& east, double& north);

struct LookAngles {
    double azimuth = 0.0;    // degrees true, 0 <= az < 360
    double elevation = 0.0;  // degrees
    Vec3 enu;                // unit line of sight in the local frame
};

LookAngles LookAt(const Geodetic& observer, const Vec3& observerEcef, const Vec3& targetEcef);

}  // namespace tarnwell
