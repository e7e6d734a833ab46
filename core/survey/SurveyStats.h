#pragma once
// The survey's statistics pane as plain logic: the figures of its groups
// "Precision", "Evaluation", "Deviation" and "Accuracy", their texts, and the
// full-buffer warning. The window shows the texts; the command-line tool prints
// them or the figures.

#include <cstdint>
#include <string>

#include "survey/Survey.h"

namespace tarnwell::survey {

// The two display settings: measure 1 metres, 2 feet; position 1 degrees and
// decimal minutes, 2 decimal degrees (any other value reads as the first).
struct SurveyFormat {
    int measureUnit = 1;
    int positionFormat = 1;
};

// The receiver values the pane shows beside the series: the "Measure:" row and
// the current dilutions of precision.
struct SurveyCurrentValues {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double pdop = 0.0;
    double hdop = 0.0;
    double vdop = 0.0;
};
SurveyCurrentValues CurrentValuesFrom(const GpsState& state);

// Horizontal accuracy of the position samples taken with a fix, in metres:
// CEP50 and CEP95 are the radii around their mean position that hold 50 % and
// 95 % of them (nearest rank: the smallest sample distance with at least that
// share of the samples at or inside it); 2DRMS is twice the root of the summed
// north and east variances (population variances).
struct AccuracyFigures {
    int samples = 0;
    double cep50 = 0.0;
    double cep95 = 0.0;
    double drms2 = 0.0;
};
AccuracyFigures ComputeAccuracy(const CSurvey& survey);

// Every figure of one repaint, as numbers (distances in metres, positions in
// degrees, shares in percent).
struct SurveyFigures {
    // Precision
    int hdopSamples = 0;
    double pdop = 0.0, hdop = 0.0, vdop = 0.0;
    double hdopUpTo1Share = 0.0, hdopUpTo2Share = 0.0, hdopAbove2Share = 0.0;
    // Evaluation
    int fixSamples = 0;
    double invalid = 0.0, valid2D = 0.0, valid3D = 0.0, dgps = 0.0;
    double invalidShare = 0.0, valid2DShare = 0.0, valid3DShare = 0.0, dgpsShare = 0.0;
    // Deviation
    int validSamples = 0;
    SurveyCurrentValues current;
    double meanLatitude = 0.0, meanLongitude = 0.0, meanAltitude = 0.0;
    double sdLatitudeMetres = 0.0, sdLongitudeMetres = 0.0, sdAltitudeMetres = 0.0;
    double maxLatitude = 0.0, minLatitude = 0.0, maxLongitude = 0.0, minLongitude = 0.0;
    double maxAltitude = 0.0, minAltitude = 0.0;
    double deltaLatitudeMetres = 0.0, deltaLongitudeMetres = 0.0, deltaAltitudeMetres = 0.0;
    // Accuracy
    AccuracyFigures accuracy;
    // The fix-type series is full.
    bool bufferFull = false;
};

// The figures a repaint shows. Asks the series for their means and deviations,
// which updates their caches as the pane's repaint does.
SurveyFigures ComputeSurveyFigures(CSurvey& survey, const SurveyCurrentValues& current,
                                   const AccuracyFigures& accuracy);

// The full-buffer warning label: empty on the button face until the buffer is
// full, then blinking from one repaint to the next.
enum class WarningLook { Hidden, RedOnYellow, YellowOnBlack };

inline constexpr const char* kFullBufferWarning = "max number of samples has been reached";

struct SurveyStatsTexts {
    // Precision
    std::string precisionSamples, pdop, hdop, vdop, hdopUpTo1, hdopUpTo2, hdopAbove2;
    // Evaluation
    std::string fixSamples, invalid, valid2D, valid3D, dgps;
    std::string invalidShare, valid2DShare, valid3DShare, dgpsShare;
    // Deviation, one column each for latitude, longitude and altitude. The
    // hemisphere letter of the "Measure:" row is empty for the altitude.
    struct Column {
        std::string samples, measure, hemisphere, mean, stdDeviation, max, min, delta;
    };
    Column latitude, longitude, altitude;
    // Accuracy
    std::string cep50, cep95, drms2;
    // The warning label above the Deviation columns.
    std::string warning;
    WarningLook warningLook = WarningLook::Hidden;
};

// The texts of the figures (Windows-1252; the degree sign is 0xB0). The warning
// label is left hidden: the pane's blinking sets it.
SurveyStatsTexts FormatSurveyStats(const SurveyFigures& figures, const SurveyFormat& format);

// Position figures: decimal degrees, or degrees and minutes, of the absolute value.
std::string FormatSurveyPosition(double degrees, int positionFormat, bool measuredLongitude = false);
// Lengths in metres shown in metres or feet; `delta` picks the wider format of
// the latitude and longitude "Delta:" rows.
std::string FormatSurveyLength(double metres, int measureUnit, bool delta = false);

// The statistics pane between repaints: the warning's blink phase and the
// accuracy figures of the last position data they were computed for.
class CSurveyStatsPane {
public:
    // One repaint: the figures, their texts and the warning label's look.
    SurveyStatsTexts Repaint(CSurvey& survey, const SurveyCurrentValues& current, const SurveyFormat& format);
    // The figures of the last repaint.
    const SurveyFigures& Figures() const { return figures_; }
    // "Reset measured values" and creation: the label empty on the button face.
    // (The survey's series and the receiver's DOPs are reset by their owners.)
    void Reset();

private:
    bool blinkDark_ = false;
    bool accuracyKnown_ = false;
    uint64_t accuracyRevision_ = 0;
    AccuracyFigures accuracy_;
    SurveyFigures figures_;
};

}  // namespace tarnwell::survey
