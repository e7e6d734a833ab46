#pragma once
// Sentence dispatcher and the four decoders it chooses between.

#include "nmea/Fields.h"
#include "nmea/GpsState.h"

namespace tarnwell {

// Runs the decoder chosen by the exact, case-sensitive address, then recomputes
// the UTC time of day and counts the sentence. Returns 1.
int Dispatch(GpsState& s, const char* address, const char* data);

// The same, with the data's fields already located.
int DispatchFields(GpsState& s, const char* address, const NmeaFields& fields);

// Each decoder takes the fields of its sentence's data part (up to its first NUL).
void DecodeGga(GpsState& s, const NmeaFields& f);
void DecodeGsa(GpsState& s, const NmeaFields& f);
void DecodeGsv(GpsState& s, const NmeaFields& f);
void DecodeRmc(GpsState& s, const NmeaFields& f);

}  // namespace tarnwell
