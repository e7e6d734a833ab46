#include "nmea/Dispatch.h"

#include <cstring>

namespace tarnwell {

int Dispatch(GpsState& s, const char* address, const char* data) {
    const std::string_view text(data);
    if (std::strcmp(address, "GPGGA") == 0) {
        DecodeGga(s, text);
    } else if (std::strcmp(address, "GPGSA") == 0) {
        DecodeGsa(s, text);
    } else if (std::strcmp(address, "GPGSV") == 0) {
        DecodeGsv(s, text);
    } else if (std::strcmp(address, "GPRMC") == 0) {
        DecodeRmc(s, text);
    }
    // A receiver sending only one of GGA and RMC yields that sentence's time.
    s.utcHour = static_cast<uint8_t>(s.ggaHour | s.rmcHour);
    s.utcMinute = static_cast<uint8_t>(s.ggaMinute | s.rmcMinute);
    s.utcSecond = static_cast<uint8_t>(s.ggaSecond | s.rmcSecond);
    s.sentenceCount = static_cast<int32_t>(static_cast<uint32_t>(s.sentenceCount) + 1u);
    return 1;
}

}  // namespace tarnwell
