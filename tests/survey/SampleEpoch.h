#pragma once
// One GGA second as the survey takes it: fix quality and type, HDOP, and a
// position near the default place unless a test moves it.

#include <cstdint>

#include "survey/Survey.h"

namespace tarnwell::survey::test {

inline SurveySampleInput Epoch(uint8_t fixQuality, uint8_t fixType, double hdop = 1.2, double lat = 48.1,
                               double lon = 11.6, double alt = 520.0) {
    SurveySampleInput in;
    in.latitude = lat;
    in.longitude = lon;
    in.altitude = alt;
    in.ggaHdop = hdop;
    in.fixQuality = fixQuality;
    in.fixType = fixType;
    return in;
}

}  // namespace tarnwell::survey::test
