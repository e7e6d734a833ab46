/*
 * Copies a receiver state or a played epoch into one sample input, then adds it to the six series
 * under each pane's fix rule. Each reset empties a pane's series and view. Map and altitude
 * sampling start only on a fix or with sampleAllData. After that, samples without fix are stored
 * too, for as long as the series' write index is nonzero.
 */
#include "survey/Survey.h"

namespace tarnwell::survey {

SurveySampleInput SampleInputFrom(const GpsState& state) {
    SurveySampleInput in;
    in.latitude = state.latitude;
    in.longitude = state.longitude;
    in.altitude = state.altitude;
    in.ggaHdop = state.ggaHdop;
    in.fixQuality = state.fixQuality;
    in.fixType = state.fixType;
    return in;
}

SurveySampleInput SampleInputFrom(const EpochSnapshot& epoch) {
    SurveySampleInput in;
    in.latitude = epoch.latitude;
    in.longitude = epoch.longitude;
    in.altitude = epoch.altitude;
    in.ggaHdop = epoch.ggaHdop;
    in.fixQuality = epoch.fixQuality;
    in.fixType = epoch.fixType;
    return in;
}

void CSurvey::SampleStatistics(const SurveySampleInput& in, bool sampleAllData) {
    if (in.fixType > 1 || sampleAllData) hdop.Add(in.ggaHdop);
    fixType.Add(in.fixType);
}

void CSurvey::SampleMap(const SurveySampleInput& in, bool sampleAllData) {
    // A nonzero write index means a track is under way, so a no-fix sample is stored as the gap
    // marker.
    if (longitude.WriteIndex() != 0 || in.fixQuality != 0 || sampleAllData) {
        if (validSampleCount < kMaxSamples) ++validSampleCount;
        longitude.Add(in.longitude);
        latitude.Add(in.latitude);
        fixQuality.Add(in.fixQuality);
        ++positionRevision;
    }
    // The gap marker at the start of a stretch without fix is not a valid sample.
    if (fixType.Count() < kMaxSamples && in.fixQuality == 0 && validSampleCount > 0 && !sampleAllData) {
        --validSampleCount;
    }
}

void CSurvey::SampleAltitude(const SurveySampleInput& in, bool sampleAllData) {
    if (altitude.WriteIndex() != 0 || in.fixQuality != 0 || sampleAllData) altitude.Add(in.altitude);
}

void CSurvey::SamplePlayed(const SurveySampleInput& in, bool sampleAllData) {
    SampleAltitude(in, sampleAllData);
    SampleMap(in, sampleAllData);
    // Statistics go last, so SampleMap's check of the fix-type count sees the count before this
    // sample is added.
    SampleStatistics(in, sampleAllData);
}

void CSurvey::ResetMap() {
    longitude.Reset();
    latitude.Reset();
    fixQuality.Reset();
    validSampleCount = 0;
    mapView = SurveyMapView{};
    ++positionRevision;
}

void CSurvey::ResetAltitude() {
    altitude.Reset();
    altitudeView = SurveyAltitudeView{};
}

void CSurvey::ResetStatistics() {
    hdop.Reset();
    fixType.Reset();
}

}  // namespace tarnwell::survey
