// GSA and GSV: the solution's satellites and DOPs, and the satellites in view.
#include "nmea/Dispatch.h"
#include "nmea/Fields.h"

namespace tarnwell {

void DecodeGsa(GpsState& s, const NmeaFields& f) {
    if (f.Present(1)) s.fixType = static_cast<uint8_t>(f.Get(1)[0] - '0');
    for (int i = 0; i < kUsedPrnSlots; ++i) {
        // Only the first two characters count: a PRN of 120 is stored as 12.
        s.usedPrn[i] = static_cast<uint16_t>(NmeaFields::Pair(f.Get(i + 2), 0));
    }
    s.pdop = f.Present(14) ? f.Real(14) : 0.0;
    s.hdop = f.Present(15) ? f.Real(15) : 0.0;
    s.vdop = f.Present(16) ? f.Real(16) : 0.0;
}

void DecodeGsv(GpsState& s, const NmeaFields& f) {
    if (!f.Present(0)) return;
    const int32_t messages = f.Int(0);
    if (messages < 1 || messages > 9) return;
    const bool hasNumber = f.Present(1);
    const int32_t number = hasNumber ? f.Int(1) : 0;
    if (hasNumber && (number < 0 || number > 9)) return;
    if (f.Present(2)) s.satsInView = static_cast<uint16_t>(f.Int(2));

    for (int k = 0; k < 4; ++k) {
        // A receiver that keeps losing the last message of its groups would
        // otherwise run the index off the table: it starts again at row 0.
        if (s.gsvRowIndex < 0 || s.gsvRowIndex >= kSatRows) s.gsvRowIndex = 0;
        const int p = 3 + 4 * k;
        SatInfo& row = s.sats[s.gsvRowIndex];
        row.prn = static_cast<uint16_t>(f.Int(p));
        row.elevation = static_cast<uint16_t>(f.Int(p + 1));
        row.azimuth = static_cast<uint16_t>(f.Int(p + 2));
        row.snr = static_cast<uint16_t>(f.Int(p + 3));
        row.used = IsPrnUsed(s, row.prn);
        // An empty PRN writes a row of zeros that the next present block overwrites.
        if (f.Present(p) && ++s.gsvRowIndex >= kSatRows) s.gsvRowIndex = 0;
    }
    // Without a message number the sentence cannot tell that its group ended.
    if (hasNumber && number == messages) s.gsvRowIndex = 0;
}

}  // namespace tarnwell
