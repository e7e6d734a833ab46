#include "nmea/Dispatch.h"

#include <cstring>

namespace tarnwell {

namespace {

// Exact, case-sensitive match of an address already known to start with "GP";
// the comparison never reads past the address's NUL.
bool Is(const char* address, const char (&name)[6]) {
    return address[2] == name[2] && address[3] == name[3] && address[4] == name[4] && address[5] == '\0';
}

}  // namespace

int Dispatch(GpsState& s, const char* address, const char* data) {
    return DispatchFields(s, address, NmeaFields(data));
}

int DispatchFields(GpsState& s, const char* address, const NmeaFields& f) {
    if (address[0] == 'G' && address[1] == 'P') {
        if (Is(address, "GPGGA")) {
            DecodeGga(s, f);
        } else if (Is(address, "GPGSA")) {
            DecodeGsa(s, f);
        } else if (Is(address, "GPGSV")) {
            DecodeGsv(s, f);
        } else if (Is(address, "GPRMC")) {
            DecodeRmc(s, f);
        }
    }
    // A receiver sending only one of GGA and RMC yields that sentence's time.
    s.utcHour = static_cast<uint8_t>(s.ggaHour | s.rmcHour);
    s.utcMinute = static_cast<uint8_t>(s.ggaMinute | s.rmcMinute);
    s.utcSecond = static_cast<uint8_t>(s.ggaSecond | s.rmcSecond);
    s.sentenceCount = static_cast<int32_t>(static_cast<uint32_t>(s.sentenceCount) + 1u);
    return 1;
}

}  // namespace tarnwell
