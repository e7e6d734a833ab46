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
    // Short plain decimals (nearly every NMEA number): with at most 15 digits the
    // mantissa and the power of ten are exact doubles, so one division is
    // correctly rounded, the same value strtod gives.
    {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        uint64_t mantissa = 0;
        int digits = 0;
        int fraction = 0;
        bool point = false;
        size_t j = i;
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                ++digits;
                if (point) ++fraction;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        const bool exponentFollows = j < text.size() && (text[j] == 'e' || text[j] == 'E' || text[j] == 'x' || text[j] == 'X');
        if (digits > 0 && digits <= 15 && !exponentFollows) {
            const double value = static_cast<double>(mantissa) / kPow10[fraction];
            return negative ? -value : value;
        }
    }
    // Other decimal numbers take from_chars (also correctly rounded); hex floats
    // and range errors go to strtod.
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
