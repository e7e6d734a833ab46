#pragma once
// One restart cycle of a TTFF test, as listed, reported and exported.

#include <string>

namespace tarnwell {

struct TtffResult {
    int number = 0;        // cycle number, from 1
    std::string receiver;  // receiver type name
    std::string restart;   // "Cold Start", "Warm Start" or "Hot Start"
    std::string date;      // local date of the restart, "%Y/%m/%d"
    std::string start;     // local time of the restart, "%H:%M:%S"
    // The rest stays empty while the cycle runs.
    std::string end;      // local time of the fix or of the end of the cycle
    std::string elapsed;  // end - start, "%H:%M:%S"
    std::string utc;      // receiver's UTC at the end, "%02d:%02d:%02d"
    std::string status;   // "Fix", "IM" (incomplete UTC), "TO" (timeout), "AU" (stopped by the user)
    std::string fixMode;  // " 2D ", " 3D " or " - ", blanks included
    bool valid = false;   // status "Fix" only
};

}  // namespace tarnwell
