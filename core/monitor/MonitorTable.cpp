/*
 * Turns a GpsState and its counters into the monitor's two outputs. MonitorRates turns two
 * snapshots of running totals into per-second rates. FormatMonitorTable builds fixed-column rows
 * through Row, with Fixed and DegreesMinutes turning an unusable number into "--" so that one bad
 * value cannot widen a row. MonitorJson appends the counters to the state's JSON object. The
 * helpers keep no state, so each result depends only on its arguments.
 */
#include "monitor/MonitorTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "nmea/StateJson.h"

namespace tarnwell {
namespace {

constexpr char kDegree = '\xB0';
constexpr int kLeftLabel = 11;    // "Satellites" and a space
// The value field is kLeftColumn minus kLeftLabel, 29 characters wide.
constexpr int kLeftColumn = 40;   // where the counters start
constexpr int kRightLabel = 16;   // "Unknown talkers" and a space

// Fixed-point text of `v`, or "--" when it is not finite or would take more
// than `width` characters: a damaged sentence can carry any number.
std::string Fixed(double v, int decimals, size_t width) {
    if (!std::isfinite(v)) return "--";
    char buf[32];
    // A value too long for the buffer sets res.ec; for example, an altitude of 1e300 would need
    // over 300 characters and gives "--".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc() || static_cast<size_t>(res.ptr - buf) > width) return "--";
    return std::string(buf, res.ptr);
}

// 51.5 -> 51°30.0000'N. Rounded once, in ten-thousandths of a minute, so a
// value just below a whole degree carries into it instead of showing 60'.
std::string DegreesMinutes(double v, double limit, int degreeDigits, char positive, char negative) {
    if (!std::isfinite(v) || std::fabs(v) > limit) return "--";
    constexpr long long kPerDegree = 60LL * 10000;
    // Example: 51.5 gives 30900000 units, which is 51 degrees with a remainder of 300000, that is
    // 30 minutes and 0 ten-thousandths. 51.99999999 rounds to 31200000 and prints 52°00.0000'.
    const long long units = std::llround(std::fabs(v) * static_cast<double>(kPerDegree));
    const long long minutes = units % kPerDegree;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld%c%02lld.%04lld'%c", degreeDigits, units / kPerDegree, kDegree,
                  minutes / 10000, minutes % 10000, v < 0 && units != 0 ? negative : positive);
    return buf;
}

const char* QualityName(unsigned q) {
    static constexpr const char* kNames[] = {"invalid", "GPS",    "DGPS",      "PPS",       "RTK",
                                             "float RTK", "estimated", "manual", "simulation"};
    // Qualities 0 to 8 have names; 9 and above give "unknown".
    return q < std::size(kNames) ? kNames[q] : "unknown";
}

std::string FixText(const GpsState& s) {
    std::string type;
    switch (s.fixType) {
    case 1: type = "no fix"; break;
    case 2: type = "2D"; break;
    case 3: type = "3D"; break;
    default: type = "type " + std::to_string(s.fixType); break;
    }
    // Example: quality 1 with fix type 3 gives "GPS (1), 3D".
    return std::string(QualityName(s.fixQuality)) + " (" + std::to_string(s.fixQuality) + "), " + type;
}

// "Label      value" padded to the counters' column, then the counter if any.
std::string Row(const char* label, const std::string& value, const char* counter = nullptr, uint64_t count = 0) {
    char buf[128];
    if (counter == nullptr) {
        std::snprintf(buf, sizeof buf, "%-*s%s", kLeftLabel, label, value.c_str());
    } else {
        // Counter labels start at column 40, and the widest row is 11 + 29 + 16 + 10 = 66
        // characters. A longer value is not cut: it pushes the counter to the right.
        std::snprintf(buf, sizeof buf, "%-*s%-*s%-*s%10llu", kLeftLabel, label, kLeftColumn - kLeftLabel,
                      value.c_str(), kRightLabel, counter, static_cast<unsigned long long>(count));
    }
    return buf;
}

}  // namespace

MonitorCounters MonitorRates(const MonitorTotals& before, const MonitorTotals& now, std::chrono::nanoseconds elapsed) {
    const auto perSecond = [&](uint64_t delta) -> uint64_t {
        // A zero or negative interval returns the raw difference instead of dividing by zero.
        if (elapsed.count() <= 0) return delta;
        // Example: 9600 bytes over 2000000000 ns gives 4800 per second.
        return static_cast<uint64_t>(std::llround(static_cast<double>(delta) * 1e9 / static_cast<double>(elapsed.count())));
    };
    MonitorCounters c;
    c.bytesPerSecond = perSecond(now.bytes - before.bytes);
    // Subtracting as uint32_t keeps the step small across a wrap of the int32 count: before
    // 2147483647 and now -2147483647 give 2.
    c.sentencesPerSecond =
        perSecond(static_cast<uint32_t>(now.sentenceCount) - static_cast<uint32_t>(before.sentenceCount));
    // The error counters are passed on as running totals, not as rates.
    c.checksumErrors = now.sentences.checksumErrors;
    c.unknownTalkers = now.sentences.unknownTalkers;
    return c;
}

std::vector<std::string> FormatMonitorTable(const GpsState& s, const MonitorCounters& c, int maxLines) {
    std::vector<std::string> lines;
    char buf[128];

    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", s.utcYear, s.utcMonth, s.utcDay, s.utcHour,
                  s.utcMinute, s.utcSecond);
    lines.push_back(Row("UTC", buf, "Bytes/s", c.bytesPerSecond));
    lines.push_back(Row("Fix", FixText(s), "Sentences/s", c.sentencesPerSecond));
    // Latitude (12 characters) and longitude (13), with two spaces between them, make 27, which
    // fits the 29-character value field.
    lines.push_back(Row("Position",
                        DegreesMinutes(s.latitude, 90, 2, 'N', 'S') + "  " +
                            DegreesMinutes(s.longitude, 180, 3, 'E', 'W'),
                        "Checksum errors", c.checksumErrors));
    lines.push_back(Row("Altitude", Fixed(s.altitude, 1, 12) + " m", "Unknown talkers", c.unknownTalkers));
    // Each DOP is capped at 6 characters, so this value is at most 28.
    lines.push_back(Row("DOP", "P " + Fixed(s.pdop, 2, 6) + "  H " + Fixed(s.hdop, 2, 6) + "  V " + Fixed(s.vdop, 2, 6)));

    // The listed rows are capped at kSatRows, while the Satellites line prints the uncapped
    // satsInView.
    const int inView = std::min<int>(s.satsInView, kSatRows);
    // Used satellites are counted from the nonzero entries of usedPrn, not from each row's used
    // flag.
    const auto used = std::count_if(std::begin(s.usedPrn), std::end(s.usedPrn), [](uint16_t p) { return p != 0; });
    std::snprintf(buf, sizeof buf, "%u in view, %d used", static_cast<unsigned>(s.satsInView), static_cast<int>(used));
    lines.push_back(Row("Satellites", buf));
    lines.emplace_back();

    if (inView == 0) {
        lines.emplace_back("  No satellites in view");
    } else {
        std::snprintf(buf, sizeof buf, "  PRN  Elev(%c)  Azim(%c)  SNR(dB-Hz)  Used", kDegree, kDegree);
        lines.emplace_back(buf);
        // Rows left for satellites; when they do not all fit, the last one says how many are missing.
        const int room = maxLines - static_cast<int>(lines.size());
        // Example: the heading leaves 8 lines, so with maxLines 23 room is 15; 20 satellites show
        // 14 rows plus "6 more". A negative maxLines shows no rows and only that last line.
        const int shown = inView <= room ? inView : std::max(room - 1, 0);
        for (int i = 0; i < shown; ++i) {
            const SatInfo& r = s.sats[i];
            char snr[8] = "-";
            if (r.snr != 0) std::snprintf(snr, sizeof snr, "%u", static_cast<unsigned>(r.snr));
            std::snprintf(buf, sizeof buf, "%5u  %7u  %7u  %10s  %4s", static_cast<unsigned>(r.prn),
                          static_cast<unsigned>(r.elevation), static_cast<unsigned>(r.azimuth), snr,
                          r.used != 0 ? "yes" : "no");
            lines.emplace_back(buf);
        }
        if (shown < inView) {
            std::snprintf(buf, sizeof buf, "  ... %d more satellites not shown", inView - shown);
            lines.emplace_back(buf);
        }
    }
    // Trims when maxLines is smaller than the fixed rows: for example, 5 keeps UTC through DOP
    // only. A negative maxLines skips the limit.
    if (maxLines >= 0 && lines.size() > static_cast<size_t>(maxLines)) lines.resize(static_cast<size_t>(maxLines));
    return lines;
}

std::string MonitorJson(const GpsState& s, const MonitorCounters& c) {
    std::string out = GpsStateToJson(s);
    // The four counter keys then join the same flat object, and buf supplies the closing brace
    // again.
    out.pop_back();  // the closing brace
    char buf[160];
    // 160 bytes hold the 77 characters of fixed key text, four 20-digit maximums and the
    // terminator.
    std::snprintf(buf, sizeof buf,
                  ",\"bytesPerSecond\":%llu,\"sentencesPerSecond\":%llu,\"checksumErrors\":%llu,"
                  "\"unknownTalkers\":%llu}",
                  static_cast<unsigned long long>(c.bytesPerSecond), static_cast<unsigned long long>(c.sentencesPerSecond),
                  static_cast<unsigned long long>(c.checksumErrors), static_cast<unsigned long long>(c.unknownTalkers));
    return out + buf;
}

}  // namespace tarnwell
