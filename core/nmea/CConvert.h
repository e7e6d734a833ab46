#pragma once
// Number conversions with the C library's semantics, independent of the
// process locale (the GUI toolkit switches LC_NUMERIC to the user's locale).

#include <cstdint>
#include <string_view>

namespace tarnwell {

// Like atoi: leading white space, optional sign, decimal digits; stops at the
// first other character; 0 when there are no digits. Values outside the
// 32-bit range saturate at INT32_MIN/INT32_MAX. The text ends at the first NUL.
int32_t CAtoi(std::string_view text);

// Like atof/strtod in the C locale: decimal and hexadecimal floats, "inf",
// "nan", exponents; 0.0 when nothing converts. The text ends at the first NUL.
double CAtof(std::string_view text);

}  // namespace tarnwell
