// tarnwell-cli survey, and its data files checked against an independent
// reading of the survey rules: a plain second implementation here plays the
// same recordings, samples, repaints once and writes the file field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "cli/CliTestUtil.h"
#include "nmea/Receiver.h"
#include "settings/TempDir.h"
#include "survey/LiteralSeries.h"

namespace tarnwell {
namespace {

using survey::test::LiteralSeries;

// The survey as the rules read, with nothing shared with the program but the
// NMEA decoder (which has its own reference test).
struct IndependentSurvey {
    // One literal series for each series the survey keeps.
    LiteralSeries altitude, fixType, hdop, longitude, latitude, fixQuality;
    int validSampleCount = 0;
    // The view centres and spans persist across repaints, because the recentring and span rules
    // read their previous values.
    double spanLon = 0, spanLat = 0, centreLon = 0, centreLat = 0, altSpan = 0, altCentre = 0;
    CReceiver rx;

    void Sample(bool all) {
        const GpsState& s = rx.state;
        // Altitude pane, map pane, statistics pane: the player's order.
        if (altitude.writeIndex != 0 || s.fixQuality != 0 || all) altitude.Add(s.altitude);
        if (longitude.writeIndex != 0 || s.fixQuality != 0 || all) {
            // The valid count is capped at 100000.
            if (validSampleCount != 100000) validSampleCount++;
            longitude.Add(s.longitude);
            latitude.Add(s.latitude);
            fixQuality.Add(s.fixQuality);
        }
        // This reads fixType.count before the add below, so it sees the count before this second.
        // A second without a fix, not sampling all, that was still added above is counted and then
        // uncounted, for no net change.
        if (fixType.count < 100000 && s.fixQuality == 0 && validSampleCount > 0 && !all) validSampleCount--;
        // HDOP is sampled only for a fix type above 1, unless sampling all.
        if (s.fixType > 1 || all) hdop.Add(s.ggaHdop);
        // The fix type is sampled every second.
        fixType.Add(s.fixType);
    }

    // A recording played: every sentence from a '$' through the next LF, up to
    // the first NUL; a sample whenever the GGA second changed.
    void Play(std::string text, bool all) {
        // Nothing after the first NUL is played.
        if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        size_t pos = 0;
        for (;;) {
            const size_t start = text.find('$', pos);
            if (start == std::string::npos) break;
            // A sentence cut short has no LF of its own, so it is fed together with the text that
            // follows, through the next LF. Bytes between an LF and the next '$' are skipped.
            const size_t end = text.find('\n', start);
            if (end == std::string::npos) break;
            const uint8_t second = rx.state.ggaSecond;
            rx.parser.FeedBytes(text.data() + start, end + 1 - start);
            // A sample is taken only when feeding changed the GGA second.
            if (rx.state.ggaSecond != second) Sample(all);
            pos = end + 1;
        }
    }

    // The value goes up to the next multiple of 5 strictly above trunc(m + 1). For example 12.3
    // gives 13 and then 15, while 14 gives 15 and then 20.
    static double RoundUpToFive(double metres) {
        const double k = std::trunc(metres + 1);
        return k + 5 - std::fmod(k, 5);
    }

    // One repaint of the map (Auto zoom), the altitude pane and the statistics.
    void Repaint() {
        const double pi = 3.141592653589793;
        const double minLon = longitude.minimum, maxLon = longitude.maximum;
        const double minLat = latitude.minimum, maxLat = latitude.maximum;
        const double dMinLon = std::fabs(centreLon - minLon), dMaxLon = std::fabs(centreLon - maxLon);
        const double dMinLat = std::fabs(centreLat - minLat), dMaxLat = std::fabs(centreLat - maxLat);
        // q compares the current centre's distance to the minimum with its distance to the
        // maximum. The 1e-10 prevents a division by zero. The centre is moved to the midpoint only
        // when it is still 0 or q leaves [0.33, 1/0.33].
        double q = dMinLon / (dMaxLon + 1e-10);
        if (centreLon == 0 || q < 0.33 || q > 3.0303030303030303) centreLon = (minLon + maxLon) / 2;
        q = dMinLat / (dMaxLat + 1e-10);
        if (centreLat == 0 || q < 0.33 || q > 3.0303030303030303) centreLat = (minLat + maxLat) / 2;
        // cos(lat) × 6371009 is the radius of the circle of latitude at the centre.
        const double r = std::sin((90 - centreLat) * pi * (1.0 / 180)) * 6371009;
        // The larger half-extent, times 8/3, is converted from degrees of longitude to metres at
        // that radius.
        const double lonMetres = std::max(dMinLon, dMaxLon) * 2.6666666666666665 * (1 / (360 / (2 * pi * r)));
        const double latMetres = std::max(dMinLat, dMaxLat) * 2.6666666666666665 * 111195.08372419141;
        // Each span is rounded up in whole metres and then turned back into degrees.
        spanLon = RoundUpToFive(lonMetres) * (360 / (2 * pi * r));
        spanLat = RoundUpToFive(latMetres) * (360 / (2 * pi * 6371009));
        // These results are discarded. The calls only move the mean and deviation caches, whose
        // fields end up in the file.
        longitude.Mean();
        longitude.StandardDeviation();
        latitude.Mean();
        latitude.StandardDeviation();

        const double amin = altitude.minimum, amax = altitude.maximum;
        q = std::fabs(altCentre - amin) / (std::fabs(altCentre - amax) + 1e-10);
        // The altitude pane uses the same recentring rule.
        if (altCentre == 0 || q < 0.33 || q > 3.0303030303030303) altCentre = (amin + amax) / 2;
        const double e = std::max(std::fabs(altCentre - amin), std::fabs(altCentre - amax));
        // The same rounding in centimetres: k is trunc(e × 8/3 × 100 + 1), raised to the next
        // multiple of 5.
        double k = std::trunc(e * 2.6666666666666665 * 100 + 1);
        k = k + 5 - std::fmod(k, 5);
        // The span only grows, and only once three quarters of the new span exceeds the current
        // one.
        if (k * 0.01 * 0.75 > altSpan) altSpan = k * 0.01;

        // The statistics pane asks in this order, and the order decides the cache indices that are
        // written.
        latitude.Mean();
        longitude.Mean();
        altitude.Mean();
        latitude.StandardDeviation();
        longitude.StandardDeviation();
        altitude.StandardDeviation();
    }

    // Values are written as raw native bytes: four for an int, eight for a double.
    static void Int(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
    static void Double(std::string& out, double v) { out.append(reinterpret_cast<const char*>(&v), 8); }
    // A record is its slot count, the slots, and then 56 bytes more: 4 + 4 + 4 + 4 + 8 + 8 + 4 + 4
    // + 8 + 8.
    static void Record(std::string& out, const LiteralSeries& s) {
        Int(out, static_cast<int32_t>(s.values.size()));
        for (double v : s.values) Double(out, v);
        Int(out, s.capacity);
        Int(out, s.writeIndex);
        Int(out, s.count);
        Double(out, s.meanCache);
        Double(out, s.sdCache);
        Int(out, s.sdValidAt);
        Int(out, s.meanValidAt);
        Double(out, s.minimum);
        Double(out, s.maximum);
    }

    // Five records come first, then six view doubles, then the fix-quality record, then PDOP, VDOP
    // and HDOP.
    std::string File() const {
        std::string out;
        Record(out, latitude);
        Record(out, longitude);
        Record(out, hdop);
        Record(out, fixType);
        Record(out, altitude);
        for (double v : {spanLon, spanLat, centreLon, centreLat, altSpan, altCentre}) Double(out, v);
        Record(out, fixQuality);
        Double(out, rx.state.pdop);
        Double(out, rx.state.vdop);
        Double(out, rx.state.hdop);
        return out;
    }
};

class SurveyCli : public ::testing::Test {
protected:
    test::TempDir dir;

    std::string Sim(const std::string& options) {
        // With no pacing and a fixed start time, a seed gives the same recording every time.
        const test::CliResult sim = test::RunCli("sim --stdout --no-pacing --utc-start 2026-03-01T10:00:00 " + options,
                                                 "survey-sim", dir.Path());
        EXPECT_EQ(sim.exitCode, 0) << sim.err;
        return sim.out;
    }

    // Plays `text` through the tool and through the independent reading, and
    // compares the two files byte for byte.
    void ExpectSameFile(const std::string& text, bool sampleAll, const std::string& name) {
        SCOPED_TRACE(name + (sampleAll ? " sampling all" : ""));
        const std::string in = dir.File(name + ".nmea");
        const std::string out = dir.File(name + ".svy");
        test::WriteFile(in, text);
        const test::CliResult r =
            test::RunCli("survey '" + in + "' --svy '" + out + "'" + (sampleAll ? " --sample-all" : ""), "survey",
                         dir.Path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        IndependentSurvey reading;
        reading.Play(text, sampleAll);
        reading.Repaint();
        const std::string expected = reading.File();
        const std::string actual = test::ReadFile(out);
        // The sizes are compared first, so the byte loop cannot run past either string and can
        // report the first differing offset.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i], expected[i]) << "first difference at byte " << i << " of " << expected.size();
        }
    }
};

TEST_F(SurveyCli, FilesAgreeWithAnIndependentReadingOnRealAndHostileRecordings) {
    const std::string walk = test::ReadFile(std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea");
    // This is a sanity check that the sample recording was found and is not empty.
    ASSERT_GT(walk.size(), 1000U);
    ExpectSameFile(walk, false, "walk");
    ExpectSameFile(walk, true, "walk");

    ExpectSameFile(Sim("--duration 900 --seed 4 --fix-loss 200"), false, "sim-still");
    const std::string hostile =
        Sim("--duration 600 --seed 9 --start-cold --fix-loss 90 --checksum-errors 0.05 --truncate 0.05 "
            "--garbage 0.05 --other-talkers --noise 8");
    ExpectSameFile(hostile, false, "sim-hostile");
    ExpectSameFile(hostile, true, "sim-hostile");

    // Random bytes between the sentences, a sentence without its end, then a NUL
    // after which nothing is played.
    std::mt19937 rng(21);
    std::string mixed;
    size_t line = 0;
    for (size_t pos = 0; pos < walk.size();) {
        const size_t end = walk.find('\n', pos);
        const size_t next = end == std::string::npos ? walk.size() : end + 1;
        if (++line % 7 == 0) {
            // The bytes fall in '0' + 0..63, which excludes both '$' and LF, so the noise never
            // starts or ends a sentence.
            for (int i = 0; i < 12; ++i) mixed += static_cast<char>('0' + rng() % 64);
        }
        // Every eleventh line keeps only its first half and loses its LF, so it runs into the next
        // line.
        mixed += walk.substr(pos, line % 11 == 0 ? (next - pos) / 2 : next - pos);
        pos = next;
    }
    const size_t cut = mixed.size() * 3 / 4;
    // Only the first three quarters are played, because play stops at this NUL.
    mixed.insert(cut, 1, '\0');
    ExpectSameFile(mixed, false, "mixed");
}

TEST_F(SurveyCli, PrintsThePaneAndTheFiguresAsJson) {
    const std::string in = dir.File("walk.nmea");
    test::WriteFile(in, test::ReadFile(std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea"));
    test::WriteFile(dir.File("VELK.INI"), "[Format]\r\nMeasure=2\r\nPosition=1\r\n");

    // With these settings the text output is expected to show feet.
    const test::CliResult text = test::RunCli("survey '" + in + "'", "survey", dir.Path());
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* expected : {"Precision", "Evaluation", "Deviation", "Accuracy", "Valid 3d [%]:", "CEP95:",
                                 "2DRMS:", " ft", "48\xC2\xB0" "4.4"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }

    const test::CliResult json = test::RunCli("survey '" + in + "' --json", "survey", dir.Path());
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Metres whatever the display unit.
    EXPECT_NE(json.out.find("\"cep50Metres\":"), std::string::npos) << json.out;
    // The JSON reports 89 evaluation samples for this recording.
    EXPECT_NE(json.out.find("\"evaluation\":{\"samples\":89,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"altitude\":{\"measure\":519.7,"), std::string::npos) << json.out;
}

TEST_F(SurveyCli, OpensFilesAndRefusesDamagedOnes) {
    const std::string in = dir.File("walk.nmea");
    test::WriteFile(in, test::ReadFile(std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea"));
    // A fixed zoom keeps the map's view as stored, so opening and saving again
    // gives the same bytes (in Auto the map re-scales at the repaint after opening).
    test::WriteFile(dir.File("VELK.INI"), "[SurveyView]\r\nZoomFactor=100\r\n");
    const std::string a = dir.File("a.svy"), b = dir.File("b.svy");
    ASSERT_EQ(test::RunCli("survey '" + in + "' --svy '" + a + "'", "survey", dir.Path()).exitCode, 0);
    const test::CliResult played = test::RunCli("survey '" + in + "' --json", "survey", dir.Path());
    const test::CliResult opened = test::RunCli("survey --open '" + a + "' --svy '" + b + "' --json", "survey", dir.Path());
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_EQ(test::ReadFile(b), test::ReadFile(a));
    // Every figure comes back, but for the valid-sample count, which opening takes
    // from the fix types (the recording's gap marker is not one of them).
    EXPECT_NE(played.out.find("\"deviation\":{\"samples\":82,"), std::string::npos);
    // Everything from the latitude block onward must match between the played and the opened
    // survey.
    EXPECT_EQ(opened.out.substr(opened.out.find("\"latitude\"")), played.out.substr(played.out.find("\"latitude\"")));

    std::string damaged = test::ReadFile(a);
    // Losing the last five bytes must be reported as ending early, with the path, on stderr and
    // with exit code 1.
    damaged.resize(damaged.size() - 5);
    const std::string bad = dir.File("bad.svy");
    test::WriteFile(bad, damaged);
    const test::CliResult refused = test::RunCli("survey --open '" + bad + "'", "survey", dir.Path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_NE(refused.err.find(bad), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("ends early"), std::string::npos) << refused.err;

    // Three GGA seconds make series of capacity 4.
    const std::string three = dir.File("three.nmea"), threeSvy = dir.File("three.svy");
    // Three GGA sentences with one-second steps give three samples.
    test::WriteFile(three,
                    "$GPGGA,120001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*66\r\n"
                    "$GPGGA,120002.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*65\r\n"
                    "$GPGGA,120003.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*64\r\n");
    ASSERT_EQ(test::RunCli("survey '" + three + "' --svy '" + threeSvy + "'", "survey", dir.Path()).exitCode, 0);
    const std::string bytes = test::ReadFile(threeSvy);
    int32_t n = 0;
    std::memcpy(&n, bytes.data(), 4);
    EXPECT_EQ(n, 4);
    // The fixed part is six records of 56 bytes. Storage is four slots each, except HDOP, which
    // keeps two because no fix type above 1 was seen. The remaining 72 bytes are six view doubles
    // and three DOPs.
    EXPECT_EQ(bytes.size(), 6 * 56 + 8 * (4 + 4 + 2 + 4 + 4 + 4) + 72U);  // no GSA: fix type 1, no HDOP samples

    // Usage errors exit with 2: no input at all, or both a recording and --open. A missing input
    // file exits with 1.
    EXPECT_EQ(test::RunCli("survey", "survey", dir.Path()).exitCode, 2);
    EXPECT_EQ(test::RunCli("survey '" + in + "' --open '" + a + "'", "survey", dir.Path()).exitCode, 2);
    EXPECT_EQ(test::RunCli("survey '" + dir.File("missing.nmea") + "'", "survey", dir.Path()).exitCode, 1);
}

}  // namespace
}  // namespace tarnwell
