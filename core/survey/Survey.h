#pragma once
// The survey's data: six sample series, the count of valid position samples,
// and the view of the map and the altitude pane as the data file keeps them.
// The application owns one for the whole run; the survey window's panes work on
// it, and it outlives them (a reopened window resets what its panes own).
//
// Nothing here locks: every call belongs to the thread that owns the survey (the
// user-interface thread; played samples are handed over to it).

#include <cstdint>

#include "app/StationViews.h"
#include "nmea/GpsState.h"
#include "survey/SampleSeries.h"

namespace tarnwell::survey {

// The receiver values one sampling step reads.
struct SurveySampleInput {
    double latitude = 0.0;   // degrees, south negative
    double longitude = 0.0;  // degrees, west negative
    double altitude = 0.0;   // metres
    double ggaHdop = 0.0;
    uint8_t fixQuality = 0;  // GGA: 0 no fix, 2 differential, ...
    uint8_t fixType = 1;     // GSA: 1 none, 2 = 2D, 3 = 3D
};

SurveySampleInput SampleInputFrom(const GpsState& state);
SurveySampleInput SampleInputFrom(const EpochSnapshot& epoch);

// The map pane's view as the data file stores it: degrees across the plot
// square and its centre. All 0 after a reset.
struct SurveyMapView {
    double spanLon = 0.0;
    double spanLat = 0.0;
    double centreLon = 0.0;
    double centreLat = 0.0;
    bool operator==(const SurveyMapView&) const = default;
};

// The altitude pane's view: the range shown over the pane's height and the
// altitude at its middle, metres. Both 0 after a reset.
struct SurveyAltitudeView {
    double altSpan = 0.0;
    double altCentre = 0.0;
    bool operator==(const SurveyAltitudeView&) const = default;
};

class CSurvey {
public:
    SampleSeries altitude;
    SampleSeries fixType;
    SampleSeries hdop;
    SampleSeries longitude;
    SampleSeries latitude;
    SampleSeries fixQuality;
    // Position samples taken with a fix (all of them while sampling all data), 0..100000.
    int validSampleCount = 0;
    SurveyMapView mapView;
    SurveyAltitudeView altitudeView;
    // Changes whenever the position series change (samples, reset, a file read),
    // so figures computed on demand know when to compute again. Whoever changes
    // the series by hand bumps it.
    uint64_t positionRevision = 0;

    // The statistics pane's sample: HDOP when there is a 2D/3D fix (or all data
    // is sampled), the fix type always.
    void SampleStatistics(const SurveySampleInput& in, bool sampleAllData);
    // The map pane's sample: a position while there is a fix, plus one at the start
    // of each stretch without (never as the first of a track), which
    // validSampleCount does not count.
    void SampleMap(const SurveySampleInput& in, bool sampleAllData);
    // The altitude pane's sample, on the map's rule.
    void SampleAltitude(const SurveySampleInput& in, bool sampleAllData);
    // A played GGA second: altitude, map and statistics, in that order.
    void SamplePlayed(const SurveySampleInput& in, bool sampleAllData);

    // What creating (or resetting) each pane empties. The map's reset also
    // resets the receiver state, which is the caller's to do.
    void ResetMap();
    void ResetAltitude();
    void ResetStatistics();

    // The fix-type series is full: the statistics pane warns, sampling goes on.
    bool BufferFull() const { return fixType.Count() >= kMaxSamples; }
};

}  // namespace tarnwell::survey
