/*
 * Checks CSurveyStatsPane::Repaint, which turns a CSurvey's sample buffers, the current readings
 * and a format pair into the display strings of SurveyStatsTexts. Samples enter through
 * SamplePlayed or SampleStatistics, built by Epoch with quality, fix type, HDOP and an optional
 * position and altitude. Figures exposes the numbers behind the latest Repaint. The pane keeps
 * warning state from one repaint to the next, which Reset clears alongside ResetStatistics.
 * ComputeAccuracy and the free formatters are tested on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "survey/MetresPerDegree.h"
#include "survey/SurveyStats.h"
#include "survey/SampleEpoch.h"

namespace tarnwell::survey {
namespace {

using test::Epoch;

TEST(SurveyStats, AnEmptySurveyShowsZeros) {
    CSurvey survey;
    CSurveyStatsPane pane;
    // Default current values and a default format pair.
    const SurveyStatsTexts t = pane.Repaint(survey, {}, {});
    EXPECT_EQ(t.precisionSamples, "0");
    EXPECT_EQ(t.fixSamples, "0");
    for (const std::string* s : {&t.hdopUpTo1, &t.hdopUpTo2, &t.hdopAbove2, &t.invalidShare, &t.valid2DShare,
                                 &t.valid3DShare, &t.dgpsShare}) {
        EXPECT_EQ(*s, "0.0%");
    }
    EXPECT_EQ(t.latitude.samples, "0");
    // Zero degrees show as two digits, and zero takes the S and W letters.
    EXPECT_EQ(t.latitude.mean, "00\xB0" "0.00000");
    EXPECT_EQ(t.latitude.stdDeviation, "0.00 m");
    EXPECT_EQ(t.latitude.delta, "0.00 m");
    EXPECT_EQ(t.altitude.max, "0.00 m");
    EXPECT_EQ(t.latitude.hemisphere, "S");
    EXPECT_EQ(t.longitude.hemisphere, "W");
    EXPECT_EQ(t.cep50, "0.00 m");
    EXPECT_EQ(t.warning, "");
    EXPECT_EQ(t.warningLook, WarningLook::Hidden);
}

TEST(SurveyStats, ClassesAndSharesCountTheirBoundsAsTheLabelsSay) {
    CSurvey survey;
    // HDOP 1.0 is "<=1", 2.0 is "1< HDOP <=2"; a fix type of 1 is invalid and gives no HDOP sample.
    const SurveySampleInput epochs[] = {Epoch(1, 3, 1.0), Epoch(2, 3, 2.0), Epoch(2, 2, 2.5), Epoch(1, 3, 0.8),
                                        Epoch(0, 1, 9.0), Epoch(1, 3, 1.5), Epoch(1, 2, 1.0), Epoch(1, 3, 1.9)};
    for (const auto& e : epochs) survey.SamplePlayed(e, false);
    CSurveyStatsPane pane;
    SurveyCurrentValues current;
    current.pdop = 1.85;
    current.hdop = 1;
    current.vdop = 12.345;
    const SurveyStatsTexts t = pane.Repaint(survey, current, {});
    EXPECT_EQ(t.precisionSamples, "7");
    EXPECT_EQ(t.pdop, "1.85");
    EXPECT_EQ(t.hdop, "1.00");
    EXPECT_EQ(t.vdop, "12.35");
    EXPECT_EQ(t.hdopUpTo1, "42.9%");  // 3 of 7
    // HDOP 2.0, 1.5 and 1.9 fall into this class, and only 2.5 lies above 2.
    EXPECT_EQ(t.hdopUpTo2, "42.9%");
    EXPECT_EQ(t.hdopAbove2, "14.3%");
    EXPECT_EQ(t.fixSamples, "8");
    // By fix type (the second Epoch argument): one of type 1, two of type 2 and five of type 3.
    EXPECT_EQ(t.invalid, "1");
    EXPECT_EQ(t.valid2D, "2");
    EXPECT_EQ(t.valid3D, "5");
    // Two epochs have quality 2.
    EXPECT_EQ(t.dgps, "2");
    EXPECT_EQ(t.invalidShare, "12.5%");
    EXPECT_EQ(t.valid2DShare, "25.0%");
    EXPECT_EQ(t.valid3DShare, "62.5%");
    EXPECT_EQ(t.dgpsShare, "25.0%");
    // The fix was lost once: a gap marker, not counted as a valid sample.
    EXPECT_EQ(t.latitude.samples, "7");
    EXPECT_EQ(t.altitude.samples, "7");
}

TEST(SurveyStats, PositionAndLengthFormats) {
    struct Row {
        double degrees;
        int format;
        bool measuredLongitude;
        const char* text;
    };
    const Row positions[] = {
        {-12.5, 1, false, "12\xB0" "30.00000"},
        {48.1172, 1, false, "48\xB0" "7.03200"},  // minutes below 10 fill the width of 6 as they are
        {-0.5, 1, false, "00\xB0" "30.00000"},
        {-12.5, 2, false, "12.500000\xB0"},
        {11.649946, 2, true, "11.649946\xB0"},
        {-7.25, 2, true, "7.250000\xB0"},
        {1e300, 1, false, "2147483647\xB0" "0.00000"},  // only a foreign file brings such a value
    };
    // Format 1 drops the sign and gives degrees with minutes, so 48.1172 gives 0.1172 * 60 = 7.032
    // minutes and -0.5 gives 00 degrees with 30 minutes. Format 2 gives degrees to six places, and
    // 1e300 clamps to the largest int.
    for (const Row& r : positions) EXPECT_EQ(FormatSurveyPosition(r.degrees, r.format, r.measuredLongitude), r.text);

    // 0.001 degree of latitude.
    const double metres = MetresPerDegree::LatitudeToMetres(0.001);
    EXPECT_EQ(FormatSurveyLength(metres, 1), "111.20 m");
    // 111.20 m / 0.3048 = 364.81 ft.
    EXPECT_EQ(FormatSurveyLength(metres, 2), "364.81 ft");
    EXPECT_EQ(FormatSurveyLength(0.5, 1, true), "0.50 m");
    EXPECT_EQ(FormatSurveyLength(0.5, 2, true), "1.64 ft");
    EXPECT_EQ(FormatSurveyLength(1234.5, 1), "1234.50 m");
}

TEST(SurveyStats, DeviationColumnsConvertToMetresOnTheMeanParallel) {
    CSurvey survey;
    const double lats[] = {-12.499, -12.5, -12.501, -12.5};
    const double lons[] = {-45.0, -45.002, -45.001, -45.001};
    // Altitudes run from 100 to 103 m.
    for (int i = 0; i < 4; ++i) survey.SamplePlayed(Epoch(1, 3, 1.0, lats[i], lons[i], 100.0 + i), false);
    CSurveyStatsPane pane;
    SurveyCurrentValues current;
    current.latitude = -12.5;
    current.longitude = -45.001;
    current.altitude = 103;
    // The pair {2, 1} gives feet for lengths and degrees with minutes for positions.
    const SurveyStatsTexts t = pane.Repaint(survey, current, {2, 1});
    EXPECT_EQ(t.latitude.measure, "12\xB0" "30.00000");
    EXPECT_EQ(t.latitude.hemisphere, "S");
    // 0.001 degree is 0.06 minutes.
    EXPECT_EQ(t.longitude.measure, "45\xB0" "0.06000");
    EXPECT_EQ(t.longitude.hemisphere, "W");
    EXPECT_EQ(t.latitude.max, "12\xB0" "29.94000");   // the absolute value of -12.499
    EXPECT_EQ(t.latitude.min, "12\xB0" "30.06000");
    // 103 m / 0.3048 = 337.93 ft.
    EXPECT_EQ(t.altitude.measure, "337.93 ft");
    EXPECT_EQ(t.altitude.mean, "333.01 ft");  // 101.5 m
    // The latitude spread: 0.002 degree, 222.39 m, in feet.
    EXPECT_EQ(t.latitude.delta, "729.63 ft");
    const SurveyFigures& f = pane.Figures();
    const MetresPerDegree onMean(f.meanLatitude);
    // The longitude spread, 0.002 degree, is converted on the parallel of the mean latitude.
    EXPECT_DOUBLE_EQ(f.deltaLongitudeMetres, onMean.LongitudeToMetres(-45.0 - -45.002));
    // Deviations of +0.001, 0, -0.001 and 0 give 2e-6 squared over 4 samples, or 5e-7: the divisor
    // is n, not n - 1.
    EXPECT_NEAR(f.sdLatitudeMetres, MetresPerDegree::LatitudeToMetres(std::sqrt(0.000001 / 2)), 1e-6);
    EXPECT_EQ(t.altitude.delta, FormatSurveyLength(3.0, 2));
}

TEST(SurveyStats, TheFullBufferWarningBlinksFromRepaintToRepaint) {
    CSurvey survey;
    CSurveyStatsPane pane;
    // One below the limit, no warning is shown.
    for (int i = 0; i < kMaxSamples - 1; ++i) survey.SampleStatistics(Epoch(1, 3, 1.0), false);
    EXPECT_EQ(pane.Repaint(survey, {}, {}).warningLook, WarningLook::Hidden);
    survey.SampleStatistics(Epoch(1, 3, 1.0), false);
    SurveyStatsTexts t = pane.Repaint(survey, {}, {});
    EXPECT_EQ(t.warning, "max number of samples has been reached");
    // The first full repaint shows red on yellow, and each further repaint alternates the look.
    EXPECT_EQ(t.warningLook, WarningLook::RedOnYellow);
    EXPECT_EQ(pane.Repaint(survey, {}, {}).warningLook, WarningLook::YellowOnBlack);
    survey.SampleStatistics(Epoch(1, 3, 1.0), false);  // sampling goes on, overwriting the oldest
    // Sampling past the limit keeps the count at kMaxSamples.
    EXPECT_EQ(survey.fixType.Count(), kMaxSamples);
    EXPECT_EQ(pane.Repaint(survey, {}, {}).warningLook, WarningLook::RedOnYellow);
    survey.ResetStatistics();
    // Both resets are needed before the warning clears.
    pane.Reset();
    t = pane.Repaint(survey, {}, {});
    EXPECT_EQ(t.warning, "");
    EXPECT_EQ(t.warningLook, WarningLook::Hidden);
}

// Rings around a centre: 52 samples at 1 m, 44 at 2 m and 4 at 10 m, spread
// evenly in angle so that the mean is the centre.
TEST(SurveyAccuracy, RingsGiveTheirRadiiAndTheRootMeanSquare) {
    const double lat0 = 48.1, lon0 = 11.6;
    const MetresPerDegree converter(lat0);
    CSurvey survey;
    for (const auto& [count, radius] : {std::pair{52, 1.0}, std::pair{44, 2.0}, std::pair{4, 10.0}}) {
        for (int k = 0; k < count; ++k) {
            // Angles are evenly spread over a full turn and shifted by 0.1 rad, so each ring's
            // offsets cancel out in the mean.
            const double angle = 2 * kPi * k / count + 0.1;
            const double lat = lat0 + MetresPerDegree::MetresToLatitude(radius * std::cos(angle));
            const double lon = lon0 + converter.MetresToLongitude(radius * std::sin(angle));
            survey.SamplePlayed(Epoch(1, 3, 1.0, lat, lon), false);
        }
    }
    // Samples without a fix (sampled all) are not part of the figures.
    survey.SamplePlayed(Epoch(0, 1, 9.0, lat0 + 1, lon0 + 1), true);
    const AccuracyFigures a = ComputeAccuracy(survey);
    // 52 + 44 + 4 samples; the one without a fix is left out.
    EXPECT_EQ(a.samples, 100);
    // 52 of the 100 samples lie within 1 m, and 96 lie within 2 m, so the 50% and 95% radii are 1
    // m and 2 m.
    EXPECT_NEAR(a.cep50, 1.0, 1e-6);
    EXPECT_NEAR(a.cep95, 2.0, 1e-6);
    // The mean squared radius is 628 / 100 = 6.28 m², and twice its root is about 5.01 m.
    EXPECT_NEAR(a.drms2, 2 * std::sqrt((52 * 1.0 + 44 * 4.0 + 4 * 100.0) / 100), 1e-6);

    CSurveyStatsPane pane;
    const SurveyStatsTexts feet = pane.Repaint(survey, {}, {2, 1});
    // 2 m / 0.3048 = 6.56 ft.
    EXPECT_EQ(feet.cep95, "6.56 ft");
}

TEST(SurveyAccuracy, AGaussianCloudMatchesItsTheory) {
    // Equal north and east deviations sigma: CEP50 = 1.1774 sigma, CEP95 = 2.4477 sigma, 2DRMS = 2.8284 sigma.
    const double sigma = 2.0;
    // A fixed seed keeps the cloud, and so the result, the same on every run.
    std::mt19937_64 rng(3);
    std::normal_distribution<double> north(0.0, sigma), east(0.0, sigma);
    const MetresPerDegree converter(-33.9);
    CSurvey survey;
    for (int i = 0; i < 100000; ++i) {
        survey.SamplePlayed(Epoch(2, 3, 1.0, -33.9 + MetresPerDegree::MetresToLatitude(north(rng)),
                                  151.2 + converter.MetresToLongitude(east(rng))),
                            false);
    }
    const AccuracyFigures a = ComputeAccuracy(survey);
    EXPECT_NEAR(a.cep50, 1.1774 * sigma, 0.02 * sigma);
    EXPECT_NEAR(a.cep95, 2.4477 * sigma, 0.03 * sigma);
    EXPECT_NEAR(a.drms2, 2.8284 * sigma, 0.02 * sigma);
}

}  // namespace
}  // namespace tarnwell::survey
