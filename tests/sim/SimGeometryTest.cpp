// The sky model and the number formatting under the simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sim/Constellation.h"
#include "sim/Dop.h"
#include "sim/NmeaFormat.h"

namespace tarnwell {
namespace {

// A fixed time gives the same sky on every run.
constexpr double kNoon = 1797163200.0;  // 2026-12-13 12:00:00 UTC

double Norm(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Returns a unit vector in east, north and up, with azimuth measured clockwise from north. Azimuth
// 90 at elevation 0 gives (1, 0, 0).
Vec3 FromAzEl(double azDeg, double elDeg) {
    const double az = azDeg * kDegToRad, el = elDeg * kDegToRad;
    return {std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), std::sin(el)};
}

// Each of the 31 slots is sampled every 600 s over one period. The radius must stay at 26560 km
// within 1 m, the highest z/r must equal sin 55°, and after two periods the ECEF position must be
// back within 2 km.
TEST(SimConstellation, GpsOrbitsHaveTheirRadiusInclinationAndGroundTrackRepeat) {
    const CConstellation gps = CConstellation::Gps();
    ASSERT_EQ(gps.Slots().size(), 31u);
    for (size_t i = 0; i < gps.Slots().size(); ++i) {
        double maxZ = 0.0;
        for (double t = 0; t < gps.PeriodSeconds(); t += 600.0) {
            const Vec3 p = gps.EcefPosition(i, kNoon + t);
            EXPECT_NEAR(Norm(p), 26560e3, 1.0);
            // z/r is the sine of the latitude, and its maximum over an orbit is the sine of the
            // inclination.
            maxZ = std::max(maxZ, p.z / Norm(p));
        }
        EXPECT_NEAR(maxZ, std::sin(55.0 * kDegToRad), 0.01);
        // Two orbits take one sidereal day: the satellite is back over the same place.
        const Vec3 a = gps.EcefPosition(i, kNoon);
        const Vec3 b = gps.EcefPosition(i, kNoon + 2 * gps.PeriodSeconds());
        EXPECT_LT(Norm({a.x - b.x, a.y - b.y, a.z - b.z}), 2000.0) << "slot " << i;
    }
}

// Covers five places from the equator to the far north over 12 hours in one-minute steps, with a 5
// degree mask. The count in view must stay between 5 and 16, at least 8 distinct satellites must
// rise and set, and each minute's change must stay under 1 degree of elevation and 5 degrees of
// azimuth.
TEST(SimConstellation, SkyHoldsARealisticNumberOfSatellitesOnSmoothArcs) {
    const CConstellation gps = CConstellation::Gps();
    const Geodetic places[] = {{48.1, 11.5, 500}, {-33.9, 151.2, 20}, {0.0, -78.5, 2800}, {64.8, -147.7, 130}, {78.2, 15.6, 10}};
    for (const Geodetic& where : places) {
        std::map<uint16_t, SkySatellite> previous;
        std::map<uint16_t, int> rises, sets;
        size_t fewest = 99, most = 0;
        for (double t = 0; t <= 12 * 3600; t += 60.0) {
            const std::vector<SkySatellite> sky = gps.Visible(where, kNoon + t, 5.0);
            fewest = std::min(fewest, sky.size());
            most = std::max(most, sky.size());
            std::map<uint16_t, SkySatellite> now;
            for (const SkySatellite& s : sky) {
                EXPECT_GE(s.elevation, 5.0);
                EXPECT_LE(s.elevation, 90.0);
                EXPECT_GE(s.azimuth, 0.0);
                EXPECT_LT(s.azimuth, 360.0);
                EXPECT_NEAR(Norm(s.enu), 1.0, 1e-9);
                now[s.prn] = s;
                const auto before = previous.find(s.prn);
                if (before == previous.end()) {
                    // Satellites present in the first sample are not counted as rising.
                    if (t > 0) ++rises[s.prn];
                    continue;
                }
                // A satellite crosses the sky in hours: a minute moves it well under a degree of elevation.
                EXPECT_LT(std::fabs(s.elevation - before->second.elevation), 1.0) << s.prn << " at " << t;
                // Near the zenith the azimuth swings fast, so it is compared only below 80
                // degrees.
                if (s.elevation < 80.0) {
                    double daz = std::fabs(s.azimuth - before->second.azimuth);
                    // The difference wraps around, so azimuths 359 and 1 differ by 2.
                    daz = std::min(daz, 360.0 - daz);
                    EXPECT_LT(daz, 5.0) << s.prn << " at " << t;
                }
            }
            for (const auto& [prn, s] : previous) {
                if (now.find(prn) == now.end()) ++sets[prn];
            }
            previous = std::move(now);
        }
        EXPECT_GE(fewest, 5u) << where.latitude;
        EXPECT_LE(most, 16u) << where.latitude;
        // rises.size() counts distinct PRNs that rose, not rise events.
        EXPECT_GE(rises.size(), 8u) << where.latitude;
        EXPECT_GE(sets.size(), 8u) << where.latitude;
    }
}

TEST(SimDop, KnownGeometries) {
    // One satellite overhead and three on the horizon, 120 degrees apart.
    const std::vector<Vec3> fourSats = {FromAzEl(0, 90), FromAzEl(0, 0), FromAzEl(120, 0), FromAzEl(240, 0)};
    const Dop d = ComputeDop(fourSats);
    ASSERT_TRUE(d.valid);
    // One satellite overhead and three on the horizon give hdop = vdop = sqrt(4/3) and pdop =
    // sqrt(8/3), which equals sqrt(hdop² + vdop²).
    EXPECT_NEAR(d.hdop, std::sqrt(4.0 / 3.0), 1e-9);
    EXPECT_NEAR(d.vdop, std::sqrt(4.0 / 3.0), 1e-9);
    EXPECT_NEAR(d.pdop, std::sqrt(8.0 / 3.0), 1e-9);

    // Height held: three satellites at 30 degrees suffice.
    const std::vector<Vec3> threeSats = {FromAzEl(0, 30), FromAzEl(120, 30), FromAzEl(240, 30)};
    // The second argument holds the height. Three satellites then suffice and vdop is 0, while the
    // same three without it are invalid.
    const Dop d2 = ComputeDop(threeSats, true);
    ASSERT_TRUE(d2.valid);
    EXPECT_NEAR(d2.hdop, 4.0 / 3.0, 1e-9);
    EXPECT_EQ(d2.vdop, 0.0);
    EXPECT_FALSE(ComputeDop(threeSats).valid);

    // Four satellites in one direction cannot be solved.
    const std::vector<Vec3> bunched(4, FromAzEl(45, 45));
    // Four identical directions cannot be separated, so no valid DOP exists.
    EXPECT_FALSE(ComputeDop(bunched).valid);
}

TEST(SimFormat, CoordinatesTimesAndChecksums) {
    struct Case {
        double value;
        bool latitude;
        const char* expected;
    };
    // Four decimal minutes: 48.1173° is 48° 7.038'. A value just under 10° rounds to 60.0000' and
    // prints as 10°. A tiny negative longitude prints as zero east.
    const Case cases[] = {
        {48.1173, true, "4807.0380,N"},
        {-33.5, true, "3330.0000,S"},
        {11.516666666, false, "01131.0000,E"},
        {-147.75, false, "14745.0000,W"},
        {9.99999999, true, "1000.0000,N"},  // minutes round up into the degrees
        {-0.000000001, false, "00000.0000,E"},
    };
    for (const Case& c : cases) {
        std::string s;
        c.latitude ? AppendLatitude(s, c.value) : AppendLongitude(s, c.value);
        EXPECT_EQ(s, c.expected) << c.value;
    }

    std::string fixed;
    // To one decimal, −0.04 prints without a sign, 2.25 gives 2.3 and 545.449 gives 545.4.
    AppendFixed(fixed, -0.04, 1);
    fixed += ' ';
    AppendFixed(fixed, 2.25, 1);
    fixed += ' ';
    AppendFixed(fixed, 545.449, 1);
    EXPECT_EQ(fixed, "0.0 2.3 545.4");

    double unix = 0.0;
    // A leap day parses, and the added 0.5 s shows as .500 in the time. The same day in a non-leap
    // year and hour 24 are rejected.
    ASSERT_TRUE(ParseUtc("2024-02-29T23:59:59", unix));
    const UtcFields t = SplitUnixTime(unix + 0.5);
    std::string when;
    AppendNmeaTime(when, t);
    when += ' ';
    AppendNmeaDate(when, t);
    EXPECT_EQ(when, "235959.500 290224");
    EXPECT_FALSE(ParseUtc("2023-02-29T00:00:00", unix));
    EXPECT_FALSE(ParseUtc("2023-02-28 24:00:00", unix));

    std::string sentence;
    // AppendSentence adds the '$', the checksum as two hex digits after '*', and CRLF.
    AppendSentence(sentence, "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    EXPECT_EQ(sentence, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
}

}  // namespace
}  // namespace tarnwell
