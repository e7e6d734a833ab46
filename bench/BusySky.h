#pragma once
// The sky the sky-view benchmarks draw: 32 satellites on slow arcs, a trail
// point per change of position, 5,000 each; and a table of twelve in view.

#include <cmath>
#include <cstdint>

#include "views/SkyView.h"

namespace tarnwell::bench {

inline views::CSkyModel BusySky() {
    views::CSkyModel model;
    for (uint16_t prn = 1; prn <= 32; ++prn) {
        auto& trail = model.data.trails[prn];
        trail.reserve(5000);
        for (int i = 0; i < 5000; ++i) {
            SatInfo p;
            p.prn = prn;
            p.snr = static_cast<uint16_t>(25 + (i + prn) % 25);
            p.used = 1;
            p.azimuth = static_cast<uint16_t>((prn * 11 + i / 14) % 360);
            p.elevation = static_cast<uint16_t>(5 + 80 * std::sin(M_PI * i / 5000.0));
            trail.push_back(p);
        }
    }
    return model;
}

// Satellites 1 to n, half of them used, spread over azimuth and elevation.
inline void FillSats(SatInfo* rows, int n) {
    for (int i = 0; i < n; ++i) {
        rows[i].prn = static_cast<uint16_t>(i + 1);
        rows[i].snr = static_cast<uint16_t>(20 + i);
        rows[i].used = i % 2;
        rows[i].azimuth = static_cast<uint16_t>(i * 30);
        rows[i].elevation = static_cast<uint16_t>(10 + i * 6);
    }
}

}  // namespace tarnwell::bench
