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

std::string_view UpToNul(std::string_view text) {
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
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

int32_t CAtoi(std::string_view text) {
    text = UpToNul(text);
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so INT32_MIN is reachable without overflow.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (saturated) continue;
        value = value * 10 + (text[i] - '0');
        if (value > kMax + 1) saturated = true;
    }
    if (saturated) return negative ? static_cast<int32_t>(kMin) : static_cast<int32_t>(kMax);
    if (negative) return static_cast<int32_t>(-value);
    return value > kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(value);
}

double CAtof(std::string_view text) {
    text = UpToNul(text);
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
    const std::string copy(text.substr(start));
    return StrtodC(copy.c_str());
}

}  // namespace tarnwell
