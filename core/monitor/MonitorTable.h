#pragma once
// The live monitor's figures and its two faces: a compact table for a person
// at a terminal and one JSON line a second for scripts.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "nmea/GpsState.h"
#include "nmea/NmeaParser.h"

namespace tarnwell {

// What the monitor shows beside the receiver state.
struct MonitorCounters {
    uint64_t bytesPerSecond = 0;
    uint64_t sentencesPerSecond = 0;
    uint64_t checksumErrors = 0;
    uint64_t unknownTalkers = 0;
};

// Running totals at one moment; two of them give the rates.
struct MonitorTotals {
    uint64_t bytes = 0;
    int32_t sentenceCount = 0;  // GpsState::sentenceCount, which wraps
    SentenceCounters sentences;
};

// Rates over `elapsed` (rounded to whole units a second) and the latest totals.
MonitorCounters MonitorRates(const MonitorTotals& before, const MonitorTotals& now, std::chrono::nanoseconds elapsed);

// The table never grows wider than this, in bytes of Windows-1252 (one column each).
inline constexpr size_t kMonitorTableWidth = 80;
// Fits a 24-line terminal with the cursor resting on the line below.
inline constexpr int kMonitorTableLines = 23;

// The table, one string per line, at most kMonitorTableWidth bytes each and at
// most `maxLines` lines: satellites that do not fit are summed up in a last
// line. Degree signs are the Windows-1252 byte 0xB0.
std::vector<std::string> FormatMonitorTable(const GpsState& s, const MonitorCounters& c,
                                            int maxLines = kMonitorTableLines);

// The receiver state as GpsStateToJson writes it, keys and order unchanged,
// followed by four keys more: bytesPerSecond, sentencesPerSecond,
// checksumErrors and unknownTalkers. Flat, so that a reader of the state's
// keys sees one more level nowhere.
std::string MonitorJson(const GpsState& s, const MonitorCounters& c);

}  // namespace tarnwell
