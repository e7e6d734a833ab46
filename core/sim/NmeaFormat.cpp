/*
 * Formats NMEA fields using only std::to_chars and integer arithmetic, so the process locale never
 * affects the text, and converts between Unix seconds and UTC calendar dates. Each number is
 * rounded once to whole integer units and then split by integer division. A rounding carry
 * therefore moves into the higher field instead of producing 60 minutes or 1000 milliseconds.
 * Dates go through a day count from 1970-01-01, and the same count checks parsed dates by a round
 * trip.
 */
#include "sim/NmeaFormat.h"

#include <charconv>
#include <cmath>

namespace tarnwell {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, negative before it. Years start in March so
// that the leap day comes last, and 146097 is the number of days in 400 years. Example: 1970-01-01
// gives era 4 and doe 135080, and 4*146097+135080-719468 = 0.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil. The era is floored for negative counts so that dates before 1970 come
// out right.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

constexpr char kHex[] = "0123456789ABCDEF";

// Writes whole degrees padded to degreeDigits, then minutes with four decimals, then the
// hemisphere letter. Example: 48.1173 gives 28870380 units, which is 48 degrees with 70380 left,
// hence "4807.0380,N". A longitude of 11.99999999 rounds to 7200000 units and prints as 012
// degrees and 00.0000 minutes.
void AppendCoordinate(std::string& out, double degrees, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(degrees);
    // Whole units of 1/10000 minute, so that rounding can carry into the degrees.
    const auto units = static_cast<int64_t>(std::llround(a * 600000.0));
    const int64_t deg = units / 600000;
    const int64_t rest = units % 600000;
    AppendInt(out, deg, degreeDigits);
    AppendInt(out, rest / 10000, 2);
    out += '.';
    AppendInt(out, rest % 10000, 4);
    out += ',';
    // A negative value that rounds to zero takes the positive letter, so a zero coordinate never
    // shows "S" or "W".
    out += degrees < 0.0 && units != 0 ? negative : positive;
}

// Reads exactly `digits` decimal digits starting at pos. It fails on a short string or on any
// non-digit, a sign included.
bool ReadNumber(std::string_view text, size_t pos, size_t digits, int& value) {
    if (pos + digits > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

uint8_t NmeaChecksum(std::string_view body) {
    uint8_t sum = 0;
    for (char c : body) sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(c));
    return sum;
}

void AppendSentence(std::string& out, std::string_view body) {
    const uint8_t sum = NmeaChecksum(body);
    out += '$';
    out += body;
    out += '*';
    out += kHex[sum >> 4];
    out += kHex[sum & 0x0F];
    out += "\r\n";
}

void AppendInt(std::string& out, int64_t value, int width) {
    char buf[24];
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps even the most negative int64_t representable. Width
    // counts digits only, so AppendInt(out, -5, 3) writes "-005".
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const auto len = static_cast<int>(r.ptr - buf);
    if (negative) out += '-';
    for (int i = len; i < width; ++i) out += '0';
    out.append(buf, r.ptr);
}

void AppendFixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Rounds once at the final precision, then splits the result into whole and fractional units.
    // Example: 12.3456 with two decimals gives 1235 units, written "12.35". A value of -0.004
    // gives 0 units and no minus sign.
    const auto units = std::llround(std::fabs(value) * static_cast<double>(scale));
    if (value < 0.0 && units != 0) out += '-';
    AppendInt(out, units / scale);
    if (decimals > 0) {
        out += '.';
        AppendInt(out, units % scale, decimals);
    }
}

void AppendLatitude(std::string& out, double degrees) { AppendCoordinate(out, degrees, 2, 'N', 'S'); }
void AppendLongitude(std::string& out, double degrees) { AppendCoordinate(out, degrees, 3, 'E', 'W'); }

UtcFields SplitUnixTime(double unixSeconds) {
    // Rounds to the nearest millisecond first, so 1.9996 s becomes second 2 with millisecond 0.
    // The divisions floor for negative values: -0.5 s gives millisecond 500 of 23:59:59 on
    // 1969-12-31.
    const auto ms = static_cast<int64_t>(std::floor(unixSeconds * 1000.0 + 0.5));
    int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    UtcFields t;
    t.millisecond = static_cast<int>(ms - secs * 1000);
    int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const int64_t sod = secs - days * 86400;
    t.hour = static_cast<int>(sod / 3600);
    t.minute = static_cast<int>(sod / 60 % 60);
    t.second = static_cast<int>(sod % 60);
    CivilFromDays(days, t.year, t.month, t.day);
    return t;
}

bool ParseUtc(std::string_view text, double& unixSeconds) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return false;
    if (!ReadNumber(text, 0, 4, y) || !ReadNumber(text, 5, 2, mo) || !ReadNumber(text, 8, 2, d) ||
        !ReadNumber(text, 11, 2, h) || !ReadNumber(text, 14, 2, mi) || !ReadNumber(text, 17, 2, s))
        return false;
    // Only coarse ranges are checked here; the day of the month is checked by the round trip
    // below. Second 60 is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    const int64_t days = DaysFromCivil(y, mo, d);
    int cy = 0, cm = 0, cd = 0;
    CivilFromDays(days, cy, cm, cd);
    if (cm != mo || cd != d) return false;  // 31 April and the like
    unixSeconds = static_cast<double>(days * 86400 + h * 3600 + mi * 60 + s);
    return true;
}

void AppendNmeaTime(std::string& out, const UtcFields& t) {
    AppendInt(out, t.hour, 2);
    AppendInt(out, t.minute, 2);
    AppendInt(out, t.second, 2);
    out += '.';
    AppendInt(out, t.millisecond, 3);
}

void AppendNmeaDate(std::string& out, const UtcFields& t) {
    AppendInt(out, t.day, 2);
    AppendInt(out, t.month, 2);
    AppendInt(out, t.year % 100, 2);
}

}  // namespace tarnwell
