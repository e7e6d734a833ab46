#pragma once
// The latest decoded receiver state and one row of its satellite table.

#include <cstdint>

namespace tarnwell {

// One satellite row. The same 12-byte layout is the sky view's trail point and
// its data-file record, so the field order and sizes are fixed.
struct SatInfo {
    uint16_t prn = 0;        // 0 = empty row
    uint16_t snr = 0;        // dB-Hz, 0 when not tracked
    int32_t used = 0;        // 1 if prn was in usedPrn when the row was written
    uint16_t azimuth = 0;    // degrees true
    uint16_t elevation = 0;  // degrees
};
static_assert(sizeof(SatInfo) == 12, "SatInfo is a 12-byte file record");

inline constexpr int kSatRows = 256;
inline constexpr int kUsedPrnSlots = 12;

// Latitudes and longitudes are decimal degrees, south and west negative.
// Written only by the decoders; readers poll it.
struct GpsState {
    // Derived: bitwise OR of the GGA and RMC times after every dispatched sentence.
    uint8_t utcHour = 0, utcMinute = 0, utcSecond = 0;
    int32_t sentenceCount = 0;  // every dispatched sentence; not touched by ResetGpsState

    // GGA
    uint8_t ggaHour = 0, ggaMinute = 0, ggaSecond = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    uint8_t fixQuality = 0;
    double ggaHdop = 0.0;
    double altitude = 0.0;
    int32_t ggaCount = 0;

    // GSA
    uint8_t fixType = 1;
    uint16_t usedPrn[kUsedPrnSlots] = {};
    double pdop = 0.0, hdop = 0.0, vdop = 0.0;

    // GSV
    uint16_t satsInView = 0;
    SatInfo sats[kSatRows] = {};
    int32_t gsvRowIndex = 0;  // next row to fill; not touched by ResetGpsState

    // RMC
    uint8_t rmcHour = 0, rmcMinute = 0, rmcSecond = 0;
    char rmcStatus = 'V';
    uint8_t utcDay = 1, utcMonth = 1;
    uint16_t utcYear = 2000;
};

// Every field to its reset value, except sentenceCount, gsvRowIndex and the
// derived UTC time of day, which keep theirs.
void ResetGpsState(GpsState& s);

// satsInView 0 and all 256 rows cleared.
void ClearSatellites(GpsState& s);

// 1 if prn is non-zero and one of the 12 usedPrn entries, else 0.
int IsPrnUsed(const GpsState& s, uint16_t prn);

}  // namespace tarnwell
