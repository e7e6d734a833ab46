#pragma once
// The receiver state as one line of JSON, for scripts and for comparing decoders.

#include <string>

#include "nmea/GpsState.h"

namespace tarnwell {

// Keys in a fixed order. Doubles print in their shortest form that reads back
// to the same value (infinities as +-1e999, NaN as null); string bytes above
// 127 and control characters are escaped as \u00XX.
std::string GpsStateToJson(const GpsState& s);

}  // namespace tarnwell
