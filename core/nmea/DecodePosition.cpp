// GGA and RMC: time, position and date.
#include "nmea/Dispatch.h"
#include "nmea/Fields.h"

namespace tarnwell {
namespace {

constexpr double kMinutesToDegrees = 0.016666666666666666;

// ddmm.mmmm (degreeDigits 2) or dddmm.mmmm (3). A missing minutes part counts as 0.
double ParseCoordinate(std::string_view field, size_t degreeDigits) {
    const double degrees = CAtoi(field.substr(0, degreeDigits));
    const double minutes = field.size() > degreeDigits ? CAtof(field.substr(degreeDigits)) : 0.0;
    return degrees + minutes * kMinutesToDegrees;
}

void ReadTime(std::string_view field, uint8_t& hour, uint8_t& minute, uint8_t& second) {
    // Stored into 8-bit fields with C's unsigned wrap; the fraction is dropped.
    hour = static_cast<uint8_t>(NmeaFields::Pair(field, 0));
    minute = static_cast<uint8_t>(NmeaFields::Pair(field, 2));
    second = static_cast<uint8_t>(NmeaFields::Pair(field, 4));
}

}  // namespace

void DecodeGga(GpsState& s, const NmeaFields& f) {
    if (f.Present(0)) ReadTime(f.Get(0), s.ggaHour, s.ggaMinute, s.ggaSecond);
    if (f.Present(1)) s.latitude = ParseCoordinate(f.Get(1), 2);
    // The hemisphere applies to the value now in the record, even a kept one.
    if (f.Get(2).starts_with('S')) s.latitude = -s.latitude;
    if (f.Present(3)) s.longitude = ParseCoordinate(f.Get(3), 3);
    if (f.Get(4).starts_with('W')) s.longitude = -s.longitude;
    if (f.Present(5)) s.fixQuality = static_cast<uint8_t>(f.Get(5)[0] - '0');
    if (f.Present(7)) s.ggaHdop = f.Real(7);
    if (f.Present(8)) s.altitude = f.Real(8);
    s.ggaCount = static_cast<int32_t>(static_cast<uint32_t>(s.ggaCount) + 1u);
}

void DecodeRmc(GpsState& s, const NmeaFields& f) {
    if (f.Present(0)) ReadTime(f.Get(0), s.rmcHour, s.rmcMinute, s.rmcSecond);
    s.rmcStatus = f.Present(1) ? f.Get(1)[0] : 'V';
    if (f.Present(8)) {
        const std::string_view date = f.Get(8);
        s.utcDay = static_cast<uint8_t>(NmeaFields::Pair(date, 0));
        s.utcMonth = static_cast<uint8_t>(NmeaFields::Pair(date, 2));
        s.utcYear = static_cast<uint16_t>(NmeaFields::Pair(date, 4) + 2000);
    }
}

}  // namespace tarnwell
