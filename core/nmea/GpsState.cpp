/*
 * Resets the decoded state but keeps the sentence count, GSV row index and UTC time, clears the
 * satellite table, and checks PRNs against the solution's slots.
 */
#include "nmea/GpsState.h"

namespace tarnwell {

void ResetGpsState(GpsState& s) {
    GpsState fresh;
    fresh.sentenceCount = s.sentenceCount;
    fresh.gsvRowIndex = s.gsvRowIndex;
    fresh.utcHour = s.utcHour;
    fresh.utcMinute = s.utcMinute;
    fresh.utcSecond = s.utcSecond;
    s = fresh;
}

void ClearSatellites(GpsState& s) {
    s.satsInView = 0;
    for (SatInfo& row : s.sats) row = SatInfo{};
}

int IsPrnUsed(const GpsState& s, uint16_t prn) {
    // Unfilled usedPrn slots hold 0, so without this a zero PRN would count as used.
    if (prn == 0) return 0;
    for (uint16_t used : s.usedPrn) {
        if (used == prn) return 1;
    }
    return 0;
}

}  // namespace tarnwell
