/*
 * Turns the survey's series into the statistics pane's figures and texts. ComputeAccuracy derives
 * CEP50, CEP95 and 2DRMS from the position samples that have a fix. ComputeSurveyFigures adds the
 * HDOP and fix-type class counts and shares, and the series' means, deviations and extremes,
 * converted to metres at the mean latitude. FormatSurveyStats turns those numbers into texts in
 * the chosen unit and position format. CSurveyStatsPane::Repaint runs the three in that order,
 * recomputes the accuracy only when the survey's position revision has moved, and alternates the
 * full-buffer warning's look on each repaint.
 */
#include "survey/SurveyStats.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

#include "survey/MetresPerDegree.h"

namespace tarnwell::survey {
namespace {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would need, so a longer result is cut to the 511
    // characters the buffer holds; a negative return gives an empty string.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

// Whole degrees as the display truncates them; values no int can hold (only a
// foreign file brings them) saturate instead of overflowing.
int WholeDegrees(double v) {
    // NaN has no integer value, so it shows as 0; the two bounds catch everything the cast below
    // could not represent.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

const char* kDegree = "\xB0";

// The display's own share format: its zero flag on the string changes nothing
// for a one-character argument, so the format is kept as it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
std::string Share(double share) { return Format("%03.1f%01s", share, "%"); }
#pragma GCC diagnostic pop

// count / total * 100, or 0 for a class without samples.
double SharePercent(double count, int total) {
    // Example: 3 of 12 samples gives 25. A zero count returns 0 at once, and a zero total never
    // reaches the division.
    if (count == 0.0 || total == 0) return 0.0;
    return count / total * 100.0;
}

// The nearest-rank index of `share` among n values.
size_t NearestRank(double share, size_t n) {
    // Example with n = 10: share 0.95 gives ceil(9.5) = 10, so index 9; share 0.5 gives 5, so
    // index 4. With n = 1 both give index 0, and the clamps keep the index inside [0, n - 1].
    auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(n)));
    if (rank < 1) rank = 1;
    if (rank > n) rank = n;
    return rank - 1;
}

}  // namespace

SurveyCurrentValues CurrentValuesFrom(const GpsState& state) {
    SurveyCurrentValues c;
    c.latitude = state.latitude;
    c.longitude = state.longitude;
    c.altitude = state.altitude;
    c.pdop = state.pdop;
    c.hdop = state.hdop;
    c.vdop = state.vdop;
    return c;
}

AccuracyFigures ComputeAccuracy(const CSurvey& survey) {
    const auto& lat = survey.latitude.Storage();
    const auto& lon = survey.longitude.Storage();
    const auto& quality = survey.fixQuality.Storage();
    // The three position series fill together; the slot order does not matter here.
    const size_t n = static_cast<size_t>(
        std::min({survey.latitude.Count(), survey.longitude.Count(), survey.fixQuality.Count()}));
    // Both passes use the same test, so the second visits exactly the samples the mean was taken
    // over: nonzero fix quality and finite coordinates.
    auto valid = [&](size_t i) { return quality[i] != 0.0 && std::isfinite(lat[i]) && std::isfinite(lon[i]); };

    AccuracyFigures a;
    double sumLat = 0.0, sumLon = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!valid(i)) continue;
        sumLat += lat[i];
        sumLon += lon[i];
        ++count;
    }
    a.samples = static_cast<int>(count);
    // Without a valid sample every figure but the count stays zero, and no mean is divided by
    // zero.
    if (count == 0) return a;
    const double meanLat = sumLat / static_cast<double>(count);
    const double meanLon = sumLon / static_cast<double>(count);
    // A degree of longitude shrinks toward the poles, so east offsets are converted on the
    // parallel of the mean latitude.
    const MetresPerDegree converter(meanLat);

    // Squared distances: the root is taken of the two percentiles only.
    std::vector<double> squares;
    squares.reserve(count);
    double sumNorth = 0.0, sumEast = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (!valid(i)) continue;
        const double north = MetresPerDegree::LatitudeToMetres(lat[i] - meanLat);
        const double east = converter.LongitudeToMetres(lon[i] - meanLon);
        sumNorth += north * north;
        sumEast += east * east;
        const double d2 = north * north + east * east;
        // A NaN compares false with everything, which would break the ordering nth_element relies
        // on; as infinity it sorts last instead.
        squares.push_back(std::isnan(d2) ? std::numeric_limits<double>::infinity() : d2);
    }
    const double total = static_cast<double>(count);
    // Population variances, divided by the count and not by count - 1, are summed and rooted, then
    // doubled.
    a.drms2 = 2.0 * std::sqrt(sumNorth / total + sumEast / total);
    // The 95th first; the 50th then lies among the values before it.
    const auto k95 = squares.begin() + static_cast<std::ptrdiff_t>(NearestRank(0.95, count));
    // Example with 20 samples: the 95th percentile is index 18 (rank ceil(19) = 19) and the 50th
    // is index 9.
    std::nth_element(squares.begin(), k95, squares.end());
    a.cep95 = std::sqrt(*k95);
    const auto k50 = squares.begin() + static_cast<std::ptrdiff_t>(NearestRank(0.5, count));
    // After the first selection nothing before k95 is larger than it, and k50 never lies past k95
    // because the rank grows with the share. So selecting within [begin, k95] finds the same value
    // as over the whole range.
    std::nth_element(squares.begin(), k50, k95 + 1);
    a.cep50 = std::sqrt(*k50);
    return a;
}

SurveyFigures ComputeSurveyFigures(CSurvey& survey, const SurveyCurrentValues& current,
                                   const AccuracyFigures& accuracy) {
    SurveyFigures f;
    f.current = current;

    // Precision: the HDOP classes, counted afresh.
    f.hdopSamples = survey.hdop.Count();
    f.pdop = current.pdop;
    f.hdop = current.hdop;
    f.vdop = current.vdop;
    double upTo1 = 0, upTo2 = 0, above2 = 0;
    const auto& hdops = survey.hdop.Storage();
    for (size_t i = 0; i < static_cast<size_t>(f.hdopSamples); ++i) {
        const double h = hdops[i];
        // Classes are up to 1, above 1 up to 2, and above 2. A NaN fails every comparison, so it
        // lands in no class but still counts in hdopSamples, and the three shares then sum to less
        // than 100.
        if (h <= 1.0) {
            upTo1 += 1;
        } else if (h <= 2.0) {
            upTo2 += 1;
        } else if (h > 2.0) {
            above2 += 1;
        }
    }
    f.hdopUpTo1Share = SharePercent(upTo1, f.hdopSamples);
    f.hdopUpTo2Share = SharePercent(upTo2, f.hdopSamples);
    f.hdopAbove2Share = SharePercent(above2, f.hdopSamples);

    // Evaluation: fix classes of the fix-type series, differential fixes of the map's.
    f.fixSamples = survey.fixType.Count();
    const auto& types = survey.fixType.Storage();
    for (size_t i = 0; i < static_cast<size_t>(f.fixSamples); ++i) {
        const double t = types[i];
        // Types 0 and 1 (and anything lower) are invalid, and 2 and 3 must match exactly. Any
        // other value, such as 4, is counted in no class but still in fixSamples.
        if (t <= 1.0) {
            f.invalid += 1;
        } else if (t == 2.0) {
            f.valid2D += 1;
        } else if (t == 3.0) {
            f.valid3D += 1;
        }
    }
    const auto& qualities = survey.fixQuality.Storage();
    for (size_t i = 0; i < static_cast<size_t>(survey.fixQuality.Count()); ++i) {
        // DGPS is counted over the fix-quality series, yet its share below is divided by the
        // fix-type count.
        if (qualities[i] == 2.0) f.dgps += 1;
    }
    f.invalidShare = SharePercent(f.invalid, f.fixSamples);
    f.valid2DShare = SharePercent(f.valid2D, f.fixSamples);
    f.valid3DShare = SharePercent(f.valid3D, f.fixSamples);
    f.dgpsShare = SharePercent(f.dgps, f.fixSamples);

    // Deviation. Longitudes are converted on the parallel of the mean latitude,
    // taken once per repaint.
    f.validSamples = survey.validSampleCount;
    f.meanLatitude = survey.latitude.Mean();
    const MetresPerDegree converter(f.meanLatitude);
    f.meanLongitude = survey.longitude.Mean();
    f.meanAltitude = survey.altitude.Mean();
    // Latitude degrees convert at a fixed length; the altitude deviation is already in metres and
    // is taken as it is.
    f.sdLatitudeMetres = MetresPerDegree::LatitudeToMetres(survey.latitude.StandardDeviation());
    f.sdLongitudeMetres = converter.LongitudeToMetres(survey.longitude.StandardDeviation());
    f.sdAltitudeMetres = survey.altitude.StandardDeviation();
    f.maxLatitude = survey.latitude.Maximum();
    f.minLatitude = survey.latitude.Minimum();
    f.maxLongitude = survey.longitude.Maximum();
    f.minLongitude = survey.longitude.Minimum();
    f.maxAltitude = survey.altitude.Maximum();
    f.minAltitude = survey.altitude.Minimum();
    f.deltaLatitudeMetres = MetresPerDegree::LatitudeToMetres(f.maxLatitude - f.minLatitude);
    f.deltaLongitudeMetres = converter.LongitudeToMetres(f.maxLongitude - f.minLongitude);
    f.deltaAltitudeMetres = f.maxAltitude - f.minAltitude;

    f.accuracy = accuracy;
    f.bufferFull = survey.BufferFull();
    return f;
}

std::string FormatSurveyPosition(double degrees, int positionFormat, bool measuredLongitude) {
    const double a = std::fabs(degrees);
    // Format 2 is decimal degrees. The measured longitude uses "%03f", which gives the default six
    // decimals at a minimum width of three. Every other format value gives degrees and decimal
    // minutes.
    if (positionFormat == 2) {
        return measuredLongitude ? Format("%03f%1s", a, kDegree) : Format("%02.6f%1s", a, kDegree);
    }
    // Example: -48.5 becomes 48 and (0.5 * 60) = 30 minutes, shown as "48" plus the degree sign
    // and "30.00000". The sign is dropped; the hemisphere letter carries it.
    return Format("%02d\xB0%06.5f", WholeDegrees(a), (a - std::floor(a)) * 60.0);
}

std::string FormatSurveyLength(double metres, int measureUnit, bool delta) {
    // Unit 1 is metres and any other value is feet. For example, 1.5 m in feet is 1.5 *
    // kFeetPerMetre with the "ft" suffix; the delta formats only widen the minimum width.
    if (measureUnit == 1) return Format(delta ? "%04.2f %1s" : "%03.2f %1s", metres, "m");
    return Format(delta ? "%04.2f %2s" : "%03.2f %2s", metres * kFeetPerMetre, "ft");
}

SurveyStatsTexts FormatSurveyStats(const SurveyFigures& f, const SurveyFormat& format) {
    SurveyStatsTexts t;
    const int unit = format.measureUnit;
    const int pos = format.positionFormat;

    t.precisionSamples = Format("%d", f.hdopSamples);
    t.pdop = Format("%03.2f", f.pdop);
    t.hdop = Format("%03.2f", f.hdop);
    t.vdop = Format("%03.2f", f.vdop);
    t.hdopUpTo1 = Share(f.hdopUpTo1Share);
    t.hdopUpTo2 = Share(f.hdopUpTo2Share);
    t.hdopAbove2 = Share(f.hdopAbove2Share);

    t.fixSamples = Format("%d", f.fixSamples);
    t.invalid = Format("%.0f", f.invalid);
    t.valid2D = Format("%.0f", f.valid2D);
    t.valid3D = Format("%.0f", f.valid3D);
    t.dgps = Format("%.0f", f.dgps);
    t.invalidShare = Share(f.invalidShare);
    t.valid2DShare = Share(f.valid2DShare);
    t.valid3DShare = Share(f.valid3DShare);
    t.dgpsShare = Share(f.dgpsShare);

    const std::string samples = Format("%d", f.validSamples);
    t.latitude.samples = t.longitude.samples = t.altitude.samples = samples;

    t.latitude.measure = FormatSurveyPosition(f.current.latitude, pos);
    // Only a positive value gives "N", so exactly 0 shows "S"; the longitude row below does the
    // same with "E" and "W".
    t.latitude.hemisphere = Format("%1s", f.current.latitude > 0 ? "N" : "S");
    t.latitude.mean = FormatSurveyPosition(f.meanLatitude, pos);
    t.latitude.stdDeviation = FormatSurveyLength(f.sdLatitudeMetres, unit);
    t.latitude.max = FormatSurveyPosition(f.maxLatitude, pos);
    t.latitude.min = FormatSurveyPosition(f.minLatitude, pos);
    t.latitude.delta = FormatSurveyLength(f.deltaLatitudeMetres, unit, true);

    t.longitude.measure = FormatSurveyPosition(f.current.longitude, pos, true);
    t.longitude.hemisphere = Format("%1s", f.current.longitude > 0 ? "E" : "W");
    t.longitude.mean = FormatSurveyPosition(f.meanLongitude, pos);
    t.longitude.stdDeviation = FormatSurveyLength(f.sdLongitudeMetres, unit);
    t.longitude.max = FormatSurveyPosition(f.maxLongitude, pos);
    t.longitude.min = FormatSurveyPosition(f.minLongitude, pos);
    t.longitude.delta = FormatSurveyLength(f.deltaLongitudeMetres, unit, true);

    t.altitude.measure = FormatSurveyLength(f.current.altitude, unit);
    t.altitude.mean = FormatSurveyLength(f.meanAltitude, unit);
    t.altitude.stdDeviation = FormatSurveyLength(f.sdAltitudeMetres, unit);
    t.altitude.max = FormatSurveyLength(f.maxAltitude, unit);
    t.altitude.min = FormatSurveyLength(f.minAltitude, unit);
    t.altitude.delta = FormatSurveyLength(f.deltaAltitudeMetres, unit);

    t.cep50 = FormatSurveyLength(f.accuracy.cep50, unit);
    t.cep95 = FormatSurveyLength(f.accuracy.cep95, unit);
    t.drms2 = FormatSurveyLength(f.accuracy.drms2, unit);
    return t;
}

SurveyStatsTexts CSurveyStatsPane::Repaint(CSurvey& survey, const SurveyCurrentValues& current,
                                           const SurveyFormat& format) {
    // Sorting the distances of 100000 samples is worth doing once per change of
    // the position data, not once per repaint.
    if (!accuracyKnown_ || accuracyRevision_ != survey.positionRevision) {
        accuracy_ = ComputeAccuracy(survey);
        accuracyRevision_ = survey.positionRevision;
        accuracyKnown_ = true;
    }
    figures_ = ComputeSurveyFigures(survey, current, accuracy_);
    SurveyStatsTexts t = FormatSurveyStats(figures_, format);
    // blinkDark_ starts false, so the first full repaint shows red on yellow, and the look then
    // alternates with each repaint while the buffer stays full.
    if (figures_.bufferFull) {
        t.warning = kFullBufferWarning;
        t.warningLook = blinkDark_ ? WarningLook::YellowOnBlack : WarningLook::RedOnYellow;
        blinkDark_ = !blinkDark_;
    }
    return t;
}

void CSurveyStatsPane::Reset() {
    blinkDark_ = false;
    // Clearing accuracyKnown_ forces ComputeAccuracy on the next repaint, whatever
    // positionRevision then holds.
    accuracyKnown_ = false;
}

}  // namespace tarnwell::survey
