#include "nmea/CConvert.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#if defined(_WIN32)
#include <locale.h>
#else
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#endif

namespace tarnwell {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtod under the "C" locale, whatever the process locale is.
double StrtodC(const char* text) {
#if defined(_WIN32)
    static const _locale_t c = _create_locale(LC_ALL, "C");
    return _strtod_l(text, nullptr, c);
#else
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, nullptr, c);
#endif
}

}  // namespace

// A NUL is neither white space, sign nor digit, so both conversions stop at it
// as C's would at the end of the string.
int32_t CAtoi(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Past 2^32 the result saturates anyway, so stop accumulating there.
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(text[i] - '0');
        if (digit > 9) break;
        if (value <= 0xFFFFFFFFu) value = value * 10 + digit;
    }
    constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
    if (negative) return value > kMax ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(value);
    return value > kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

double CAtof(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    const size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars would take a second sign; C does not.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
    // Plain decimal numbers, the whole of real NMEA traffic, take the fast,
    // correctly rounded path; hex floats and range errors go to strtod.
    const bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (!hex) {
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (ec == std::errc()) return negative ? -value : value;
        if (ec == std::errc::invalid_argument) return 0.0;
    }
    const std::string copy(text.substr(start));  // strtod stops at an embedded NUL
    return StrtodC(copy.c_str());
}

}  // namespace tarnwell
