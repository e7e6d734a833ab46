#pragma once
// One satellite as the sky view's table and trails hold it.

#include <cstdint>

#include "nmea/GpsState.h"

namespace tarnwell::test {

inline SatInfo Row(uint16_t prn, uint16_t azimuth, uint16_t elevation, uint16_t snr = 40, int32_t used = 1) {
    SatInfo r;
    r.prn = prn;
    r.snr = snr;
    r.used = used;
    r.azimuth = azimuth;
    r.elevation = elevation;
    return r;
}

}  // namespace tarnwell::test
