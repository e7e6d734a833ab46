#pragma once
// The figures of the TTFF report and the CSV export, both computed from the
// result list alone so that a window, the command-line tool and tests agree.

#include <string>
#include <vector>

#include "ttff/TtffResult.h"

namespace tarnwell {

inline constexpr const char* kTarnwellVersion = "3.1B1b";

struct TtffReport {
    bool hasResults = false;  // receiver, restart and lastNumber are set only then
    std::string receiver;     // of the last result
    std::string restart;      // of the last result
    int lastNumber = 0;       // number of the last result
    int validCount = 0;
    int maxTtff = 0;      // seconds
    int minTtff = 0;      // seconds; 0 when there is no valid result
    float average = 0.f;  // single precision, shown "%.1f"
    // Beyond the window's figures: median (mean of the middle two for an even
    // count) and 95th percentile (nearest rank) of the valid TTFFs.
    double median = 0.0;
    int percentile95 = 0;
    int fixCount = 0, imCount = 0, toCount = 0, auCount = 0;
};

// TTFF in seconds of an elapsed text "HH:MM:SS" (hours may have more digits); -1 if malformed.
int TtffSeconds(const std::string& elapsed);

TtffReport ComputeTtffReport(const std::vector<TtffResult>& results);

// The report as printed lines: the window's labels, then median, 95th percentile and status counts.
std::string FormatTtffReport(const TtffReport& report);

// The CSV file's bytes: a header block before every cycle numbered 1 (an
// empty line before all but the first), then one row per result. Fields are
// written as they are; a running cycle has empty fields.
std::string FormatTtffCsv(const std::vector<TtffResult>& results);

// Writes FormatTtffCsv to path, replacing the file. On failure returns false
// and sets error to a one-line reason.
bool WriteTtffCsv(const std::string& path, const std::vector<TtffResult>& results, std::string& error);

}  // namespace tarnwell
