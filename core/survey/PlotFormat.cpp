/*
 * Formats the survey's drawn texts with printf under the C locale, which is switched in only for
 * the calling thread and only around the call. It also builds map axis labels from a signed degree
 * value.
 */
#include "survey/PlotFormat.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace tarnwell::survey {

std::string PlotPrintf(const char* format, ...) {
    // Created on first use and kept for the rest of the process; uselocale changes only this
    // thread's locale, so other threads keep their numeric settings.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(c);
    char buf[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    uselocale(previous);
    // vsnprintf returns the length it would have written, so output longer than the buffer is cut
    // to 255 bytes.
    if (n < 0) return {};
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

std::string MapLabel(double value, bool isLongitude, int positionFormat) {
    // Zero counts as south or west, since only positive values take N or E.
    const char* hemisphere = isLongitude ? (value > 0 ? "E" : "W") : (value > 0 ? "N" : "S");
    const double a = std::fabs(value);
    if (positionFormat == 1) {
        // Whole degrees as an int; a value beyond its range (a wild view) shows as 0.
        const double whole = std::floor(a);
        const int degrees = whole < 2147483647.0 ? static_cast<int>(whole) : 0;
        return PlotPrintf("%s%02d\xB0%06.5f", hemisphere, degrees, (a - whole) * 60.0);
    }
    return PlotPrintf("%s%06.6f\xB0", hemisphere, a);
}

}  // namespace tarnwell::survey
