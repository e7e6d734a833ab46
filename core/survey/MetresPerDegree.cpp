#include "survey/MetresPerDegree.h"

#include <cmath>

namespace tarnwell::survey {

// Each factor is evaluated in this order so that every build gets the same bits.
void MetresPerDegree::SetReferenceLatitude(double latitude) {
    latitude_ = latitude;
    const double r = std::sin((90.0 - latitude) * kPi * (1.0 / 180.0)) * kEarthRadius;
    lonToMetres_ = 1.0 / (360.0 / (2.0 * kPi * r));
    metresToLon_ = 360.0 / (2.0 * kPi * r);
}

double MetresPerDegree::MetresToLatitude(double metres) { return metres * (360.0 / (2.0 * kPi * kEarthRadius)); }

}  // namespace tarnwell::survey
