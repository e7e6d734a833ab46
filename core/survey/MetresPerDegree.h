#pragma once
// Angular differences to metres and back on a sphere of radius 6371009 m.

namespace tarnwell::survey {

inline constexpr double kEarthRadius = 6371009.0;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kFeetPerMetre = 3.280839895013123;
// 2 * pi * 6371009 / 360.
inline constexpr double kMetresPerDegreeLatitude = 111195.08372419141;

class MetresPerDegree {
public:
    explicit MetresPerDegree(double referenceLatitude = 0.0) { SetReferenceLatitude(referenceLatitude); }

    // The parallel at `latitude` (degrees) is what longitudes are measured on.
    void SetReferenceLatitude(double latitude);
    double ReferenceLatitude() const { return latitude_; }

    static double LatitudeToMetres(double degrees) { return degrees * kMetresPerDegreeLatitude; }
    static double MetresToLatitude(double metres);
    double LongitudeToMetres(double degrees) const { return degrees * lonToMetres_; }
    double MetresToLongitude(double metres) const { return metres * metresToLon_; }

private:
    double latitude_ = 0.0;
    double lonToMetres_ = 0.0;
    double metresToLon_ = 0.0;
};

}  // namespace tarnwell::survey
