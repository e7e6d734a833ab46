/*
 * Checks the monitor table text and the rate arithmetic behind it. SouthWestFix builds a GpsState
 * by hand, and the first test compares every line of its table. The Cases table checks chosen line
 * prefixes and the exact line count for edge inputs, runs each case with zeroed and with maximal
 * counters, and holds every line to kMonitorTableWidth. MonitorRates is checked for scaling by the
 * elapsed time, for a wrapping sentence count and for a zero interval.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "monitor/MonitorTable.h"

namespace tarnwell::test {
namespace {

using Lines = std::vector<std::string>;

// Writes the next row at index satsInView and then advances the count, so rows appear in call
// order; the braces list prn, snr, used, azimuth, elevation, which is not the parameter order.
void AddSat(GpsState& s, uint16_t prn, uint16_t elevation, uint16_t azimuth, uint16_t snr, bool used) {
    s.sats[s.satsInView++] = SatInfo{prn, snr, used ? 1 : 0, azimuth, elevation};
}

// A 3D fix south and west of Greenwich, two satellites, one of them not tracked.
GpsState SouthWestFix() {
    GpsState s;
    s.utcYear = 2026;
    s.utcMonth = 6;
    s.utcDay = 1;
    s.utcHour = 12;
    s.utcMinute = 4;
    s.utcSecond = 9;
    // Shown as degrees and decimal minutes: 0.4489 * 60 = 26.934 gives 33 degrees 26.9340'S, and
    // 0.6693 * 60 = 40.158 gives 070 degrees 40.1580'W.
    s.latitude = -33.4489;
    s.longitude = -70.6693;
    // Printed with one decimal, so 520.26 becomes 520.3 m.
    s.altitude = 520.26;
    s.fixQuality = 2;
    s.fixType = 3;
    s.pdop = 1.4;
    s.hdop = 0.8;
    s.vdop = 1.15;
    s.usedPrn[0] = 17;
    AddSat(s, 17, 57, 152, 47, true);
    // An SNR of 0 appears as '-' in the expected table.
    AddSat(s, 25, 6, 41, 0, false);
    return s;
}

TEST(MonitorTable, SouthWestFixInFull) {
    // The four counters fill the right-hand column in order: bytes per second, sentences per
    // second, checksum errors, unknown talkers.
    const MonitorCounters c{4321, 7, 2, 15};
    const Lines expected = {
        "UTC        2026-06-01 12:04:09          Bytes/s               4321",
        "Fix        DGPS (2), 3D                 Sentences/s              7",
        "Position   33\xB0" "26.9340'S  070\xB0" "40.1580'W  Checksum errors          2",
        "Altitude   520.3 m                      Unknown talkers         15",
        "DOP        P 1.40  H 0.80  V 1.15",
        "Satellites 2 in view, 1 used",
        "",
        "  PRN  Elev(\xB0)  Azim(\xB0)  SNR(dB-Hz)  Used",
        "   17       57      152          47   yes",
        "   25        6       41           -    no",
    };
    EXPECT_EQ(FormatMonitorTable(SouthWestFix(), c), expected);
}

// maxLines is passed to FormatMonitorTable; each lineStarts entry is checked as a prefix only,
// while lineCount must match exactly.
struct Case {
    const char* name;
    std::function<void(GpsState&)> setUp;
    int maxLines;
    std::vector<std::pair<size_t, std::string>> lineStarts;  // line index, expected start
    size_t lineCount;
};

TEST(MonitorTable, Cases) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"no fix, nothing received",
         [](GpsState& s) { ResetGpsState(s); },
         kMonitorTableLines,
         {{0, "UTC        2000-01-01 00:00:00 "},
          {1, "Fix        invalid (0), no fix "},
          {2, "Position   00\xB0" "00.0000'N  000\xB0" "00.0000'E "},
          {5, "Satellites 0 in view, 0 used"},
          {7, "  No satellites in view"}},
         8},
        {"minutes that round up carry into the degree",
         [](GpsState& s) {
             // 0.99999999 degrees is 59.9999994 minutes, which rounds to 60.0000 at four decimals,
             // so the expected text carries to 11 degrees 00.0000; the longitude carries to 180
             // the same way.
             s.latitude = 10.99999999;
             s.longitude = -179.999999999;
         },
         kMonitorTableLines,
         {{2, "Position   11\xB0" "00.0000'N  180\xB0" "00.0000'W "}},
         8},
        {"a value that rounds to zero has no hemisphere of its own",
         [](GpsState& s) { s.latitude = s.longitude = -1e-9; },
         kMonitorTableLines,
         {{2, "Position   00\xB0" "00.0000'N  000\xB0" "00.0000'E "}},
         8},
        {"numbers out of any range show as --",
         [](GpsState& s) {
             // Each value here lies outside what the table will print, and the expected lines show
             // -- or the raw code in its place.
             s.latitude = 91;
             s.longitude = nan;
             s.altitude = 1e300;
             s.pdop = inf;
             s.hdop = -1e7;
             s.vdop = nan;
             s.fixQuality = 255;
             s.fixType = 200;
         },
         kMonitorTableLines,
         {{1, "Fix        unknown (255), type 200 "},
          {2, "Position   --  --"},
          {3, "Altitude   -- m "},
          {4, "DOP        P --  H --  V --"}},
         8},
        {"40 satellites on a 24-line terminal: 14 rows and a count of the rest",
         [](GpsState& s) {
             for (uint16_t i = 1; i <= 40; ++i) AddSat(s, i, 10, 20, 30, i % 2 == 0);
         },
         kMonitorTableLines,
         {{8, "    1       10       20          30    no"},
          {21, "   14       10       20          30   yes"},
          {22, "  ... 26 more satellites not shown"}},
         23},
        {"on a taller terminal all of them",
         [](GpsState& s) {
             // With 60 lines allowed, the 8 header lines plus 40 rows give 48 lines.
             for (uint16_t i = 1; i <= 40; ++i) AddSat(s, i, 90, 359, 99, true);
         },
         60,
         {{47, "   40       90      359          99   yes"}},
         48},
        {"a count beyond the table's rows is shown, the rows stop at the table",
         [](GpsState& s) { s.satsInView = 65535; },
         1000,
         {{5, "Satellites 65535 in view, 0 used"}, {kSatRows + 8 - 1, "    0        0        0           -    no"}},
         kSatRows + 8},
        {"fewer lines than the header: cut",
         [](GpsState& s) { AddSat(s, 1, 2, 3, 4, true); },
         3,
         {{2, "Position "}},
         3},
    };
    // The widest counters there are, on every case: still inside 80 columns.
    const MonitorCounters widest{UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX};
    for (const Case& c : cases) {
        GpsState s;
        c.setUp(s);
        // Every case runs once with zeroed counters and once with the widest, so the width check
        // covers both.
        for (const MonitorCounters& counters : {MonitorCounters{}, widest}) {
            const Lines lines = FormatMonitorTable(s, counters, c.maxLines);
            // ASSERT ends this case before lineStarts could index past the returned lines.
            ASSERT_EQ(lines.size(), c.lineCount) << c.name;
            for (const auto& [index, start] : c.lineStarts) {
                EXPECT_EQ(lines[index].substr(0, start.size()), start) << c.name << ", line " << index;
            }
            for (const std::string& line : lines) EXPECT_LE(line.size(), kMonitorTableWidth) << c.name << ": " << line;
        }
    }
}

TEST(MonitorTable, RatesOverTheMeasuredInterval) {
    struct RateCase {
        const char* name;
        MonitorTotals before, now;
        std::chrono::nanoseconds elapsed;
        MonitorCounters expected;
    };
    // The first case moves 3000 bytes and 30 sentences in 1.5 s, so the rates are 2000 and 20; the
    // error counters come from `now` as they stand, not as differences. The second case crosses
    // the int32 wrap: 4 steps up to INT32_MAX, 1 to INT32_MIN and 5 more, 10 in all.
    const RateCase cases[] = {
        {"a late tick is not a faster stream", {1000, 10, {}}, {4000, 40, {3, 4}}, std::chrono::milliseconds(1500),
         {2000, 20, 3, 4}},
        {"the sentence count wraps", {0, INT32_MAX - 4, {}}, {0, INT32_MIN + 5, {}}, std::chrono::seconds(1),
         {0, 10, 0, 0}},
        {"no time passed: the difference itself", {0, 0, {}}, {7, 3, {}}, std::chrono::nanoseconds(0), {7, 3, 0, 0}},
    };
    for (const RateCase& c : cases) {
        const MonitorCounters r = MonitorRates(c.before, c.now, c.elapsed);
        EXPECT_EQ(r.bytesPerSecond, c.expected.bytesPerSecond) << c.name;
        EXPECT_EQ(r.sentencesPerSecond, c.expected.sentencesPerSecond) << c.name;
        EXPECT_EQ(r.checksumErrors, c.expected.checksumErrors) << c.name;
        EXPECT_EQ(r.unknownTalkers, c.expected.unknownTalkers) << c.name;
    }
}

}  // namespace
}  // namespace tarnwell::test
