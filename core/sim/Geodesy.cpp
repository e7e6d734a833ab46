/*
 * Conversions on the WGS84 ellipsoid between latitude, longitude and height, Earth-centred
 * coordinates and local east/north/up frames. It also provides small offsets and distances in
 * metres. LookAt takes the ECEF difference through EcefToEnu to get azimuth and elevation.
 */
#include "sim/Geodesy.h"

#include <cmath>

namespace tarnwell {
namespace {

constexpr double kA = 6378137.0;                // WGS84 semi-major axis
constexpr double kE2 = 6.69437999014e-3;        // first eccentricity squared

double PrimeVerticalRadius(double sinLat) { return kA / std::sqrt(1.0 - kE2 * sinLat * sinLat); }

}  // namespace

Vec3 GeodeticToEcef(const Geodetic& g) {
    const double lat = g.latitude * kDegToRad;
    const double lon = g.longitude * kDegToRad;
    const double n = PrimeVerticalRadius(std::sin(lat));
    const double r = (n + g.altitude) * std::cos(lat);
    // The z term uses n(1 - e²) rather than n, so points lie on the flattened ellipsoid instead of
    // a sphere.
    return {r * std::cos(lon), r * std::sin(lon), (n * (1.0 - kE2) + g.altitude) * std::sin(lat)};
}

Vec3 EcefToEnu(const Geodetic& g, const Vec3& d) {
    const double lat = g.latitude * kDegToRad;
    const double lon = g.longitude * kDegToRad;
    const double sl = std::sin(lat), cl = std::cos(lat);
    const double so = std::sin(lon), co = std::cos(lon);
    return {-so * d.x + co * d.y,
            -sl * co * d.x - sl * so * d.y + cl * d.z,
            cl * co * d.x + cl * so * d.y + sl * d.z};
}

Geodetic OffsetByMetres(const Geodetic& g, double east, double north, double up) {
    const double lat = g.latitude * kDegToRad;
    const double s = std::sin(lat);
    const double n = PrimeVerticalRadius(s);
    const double m = kA * (1.0 - kE2) / std::pow(1.0 - kE2 * s * s, 1.5);  // meridian radius
    Geodetic out = g;
    out.latitude += north / (m + g.altitude) * kRadToDeg;
    const double c = std::cos(lat);
    // Within 1e-9 of the pole's cosine, the east offset has no usable longitude change and is
    // dropped.
    if (c > 1e-9) out.longitude += east / ((n + g.altitude) * c) * kRadToDeg;
    // A single wrap brings the longitude back into range, for example 179.9 plus 0.2 becomes
    // -179.9.
    if (out.longitude > 180.0) out.longitude -= 360.0;
    if (out.longitude < -180.0) out.longitude += 360.0;
    out.altitude += up;
    return out;
}

void MetresBetween(const Geodetic& from, const Geodetic& to, double& east, double& north) {
    const double lat = from.latitude * kDegToRad;
    const double s = std::sin(lat);
    const double n = PrimeVerticalRadius(s);
    const double m = kA * (1.0 - kE2) / std::pow(1.0 - kE2 * s * s, 1.5);
    double dlon = to.longitude - from.longitude;
    // Wrapping takes the short way across the antimeridian: going from 179 to -179 gives -358,
    // which is corrected to 2 degrees east.
    if (dlon > 180.0) dlon -= 360.0;
    if (dlon < -180.0) dlon += 360.0;
    north = (to.latitude - from.latitude) * kDegToRad * (m + from.altitude);
    east = dlon * kDegToRad * (n + from.altitude) * std::cos(lat);
}

LookAngles LookAt(const Geodetic& observer, const Vec3& observerEcef, const Vec3& targetEcef) {
    const Vec3 d{targetEcef.x - observerEcef.x, targetEcef.y - observerEcef.y, targetEcef.z - observerEcef.z};
    Vec3 enu = EcefToEnu(observer, d);
    const double range = std::sqrt(enu.x * enu.x + enu.y * enu.y + enu.z * enu.z);
    LookAngles a;
    // A zero-length line of sight leaves azimuth, elevation and enu at their defaults.
    if (range <= 0.0) return a;
    enu = {enu.x / range, enu.y / range, enu.z / range};
    a.enu = enu;
    a.elevation = std::asin(enu.z) * kRadToDeg;
    // atan2(east, north) measures clockwise from north. A line due east gives 90, and due west
    // gives -90, which becomes 270.
    double az = std::atan2(enu.x, enu.y) * kRadToDeg;
    if (az < 0.0) az += 360.0;
    if (az >= 360.0) az -= 360.0;
    a.azimuth = az;
    return a;
}

}  // namespace tarnwell
