#include <gtest/gtest.h>

#include "survey/Survey.h"
#include "survey/SampleEpoch.h"

namespace tarnwell::survey {
namespace {

using test::Epoch;

TEST(SurveySampling, StatisticsTakeHdopOnlyWithAFixUnlessSamplingAll) {
    CSurvey s;
    s.SampleStatistics(Epoch(1, 1, 9.9), false);
    s.SampleStatistics(Epoch(1, 2, 1.0), false);
    s.SampleStatistics(Epoch(1, 3, 2.0), false);
    EXPECT_EQ(s.fixType.Count(), 3);
    EXPECT_EQ(s.hdop.Count(), 2);
    s.SampleStatistics(Epoch(0, 1, 9.9), true);
    EXPECT_EQ(s.hdop.Count(), 3);
    EXPECT_EQ(s.hdop.At(2), 9.9);
}

TEST(SurveySampling, ALostFixLeavesOneGapMarkerThatIsNotCounted) {
    // As the player drives it: every GGA second, altitude, map and statistics.
    CSurvey s;
    s.SamplePlayed(Epoch(0, 1), false);  // no fix before the first sample: nothing recorded
    EXPECT_EQ(s.longitude.Count(), 0);
    EXPECT_EQ(s.altitude.Count(), 0);
    EXPECT_EQ(s.validSampleCount, 0);
    for (int i = 0; i < 3; ++i) s.SamplePlayed(Epoch(1, 3), false);
    EXPECT_EQ(s.validSampleCount, 3);
    // The live tick samples the map once per stretch without fix.
    s.SampleMap(Epoch(0, 1), false);
    s.SampleAltitude(Epoch(0, 1), false);
    EXPECT_EQ(s.longitude.Count(), 4);
    EXPECT_EQ(s.fixQuality.At(3), 0.0);
    EXPECT_EQ(s.altitude.Count(), 4);
    EXPECT_EQ(s.validSampleCount, 3);
    s.SamplePlayed(Epoch(2, 3), false);
    EXPECT_EQ(s.validSampleCount, 4);
    EXPECT_EQ(s.longitude.Count(), 5);

    // Sampling all data counts every sample, from the first.
    CSurvey all;
    all.SamplePlayed(Epoch(0, 1), true);
    all.SamplePlayed(Epoch(0, 1), true);
    EXPECT_EQ(all.validSampleCount, 2);
    EXPECT_EQ(all.longitude.Count(), 2);
    EXPECT_EQ(all.hdop.Count(), 2);
}

TEST(SurveySampling, EachPaneResetsOnlyWhatItOwns) {
    CSurvey s;
    for (int i = 0; i < 5; ++i) s.SamplePlayed(Epoch(1, 3), false);
    s.mapView = {1, 2, 3, 4};
    s.altitudeView = {0.45, 500.15};
    s.ResetAltitude();
    EXPECT_EQ(s.altitude.Count(), 0);
    EXPECT_EQ(s.altitudeView, SurveyAltitudeView{});
    EXPECT_EQ(s.longitude.Count(), 5);
    s.ResetMap();
    EXPECT_EQ(s.longitude.Count() + s.latitude.Count() + s.fixQuality.Count() + s.validSampleCount, 0);
    EXPECT_EQ(s.mapView, SurveyMapView{});
    EXPECT_EQ(s.fixType.Count(), 5);
    s.ResetStatistics();
    EXPECT_EQ(s.fixType.Count() + s.hdop.Count(), 0);
}

}  // namespace
}  // namespace tarnwell::survey
