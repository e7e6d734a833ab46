#pragma once
// One receiver: its decoded state and the parser that writes it. The
// application owns one for the live port; a test or a conversion makes its own.

#include "nmea/GpsState.h"
#include "nmea/NmeaParser.h"

namespace tarnwell {

struct CReceiver {
    GpsState state;
    CNmeaParser parser{state};

    CReceiver() = default;
    CReceiver(const CReceiver&) = delete;
    CReceiver& operator=(const CReceiver&) = delete;
};

}  // namespace tarnwell
