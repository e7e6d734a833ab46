#pragma once
// Sentence dispatcher and the four decoders it chooses between.

#include <string_view>

#include "nmea/GpsState.h"

namespace tarnwell {

// Runs the decoder chosen by the exact, case-sensitive address, then recomputes
// the UTC time of day and counts the sentence. Returns 1.
int Dispatch(GpsState& s, const char* address, const char* data);

// Each decoder takes the data part of its sentence (up to its first NUL).
void DecodeGga(GpsState& s, std::string_view data);
void DecodeGsa(GpsState& s, std::string_view data);
void DecodeGsv(GpsState& s, std::string_view data);
void DecodeRmc(GpsState& s, std::string_view data);

}  // namespace tarnwell
