#pragma once
// Dilution of precision from the lines of sight of the satellites in a fix.

#include <span>

#include "sim/Geodesy.h"

namespace tarnwell {

struct Dop {
    bool valid = false;  // false when the geometry cannot be solved
    double pdop = 0.0, hdop = 0.0, vdop = 0.0;
};

// Unit east/north/up lines of sight. With `fixedHeight` the height is held
// (a two-dimensional fix): three satellites suffice and vdop stays 0.
Dop ComputeDop(std::span<const Vec3> lineOfSight, bool fixedHeight = false);

}  // namespace tarnwell
