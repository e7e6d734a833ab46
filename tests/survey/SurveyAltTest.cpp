/*
 * Drives CSurveyAlt, the altitude pane, over a CSurvey and paints it onto a 200 by 300 recording
 * canvas, then inspects the drawing ops. Add samples an altitude through the pane and also puts
 * the fix quality into the survey's own series, because the track colours are read from it.
 * TrackLines collects the solid lines and the polylines as the track. The tests cover the span's
 * rounding and its hysteresis, the scale labels in metres or feet, the output with fewer than two
 * samples, and the coloured track with its sigma band.
 */
#include <gtest/gtest.h>

#include "draw/RecordingCanvas.h"
#include "survey/SurveyAlt.h"

namespace tarnwell::survey {
namespace {

using draw::CRecordingCanvas;
using draw::OpKind;

struct AltFixture : ::testing::Test {
    CSurvey survey;
    CSurveyAlt alt{survey};
    CRecordingCanvas canvas{{200, 300}};

    void Add(double metres, uint8_t quality = 1) {
        SurveySampleInput in;
        in.altitude = metres;
        in.fixQuality = quality;
        alt.Sample(in, false);
        // The pane's Sample does not add the fix quality itself, so it is added here.
        survey.fixQuality.Add(quality);
    }
    std::vector<const draw::DrawOp*> TrackLines() {
        std::vector<const draw::DrawOp*> out;
        for (const auto* op : canvas.OfKind(OpKind::Line)) {
            if (op->pen.style == draw::PenStyle::Solid) out.push_back(op);
        }
        for (const auto* op : canvas.OfKind(OpKind::Polyline)) out.push_back(op);
        return out;
    }
};

// With 500.00 and 500.30 the centre is 500.15 and the half-extent e is 0.15. trunc(0.15 × 8/3 ×
// 100 + 1) = 41, rounded up to the next multiple of 5, gives 45 cm.
TEST_F(AltFixture, SpanIsRoundedUpToFiveCentimetresAndOnlyGrowsByAThird) {
    Add(500.00);
    Add(500.30);
    alt.Paint(canvas, {});
    EXPECT_DOUBLE_EQ(survey.altitudeView.altCentre, 500.15);
    EXPECT_NEAR(survey.altitudeView.altSpan, 0.45, 1e-12);

    // A spread needing 0.55 m leaves the span (0.55 * 0.75 <= 0.45) ...
    Add(500.15 + 0.10);  // e 0.15 -> still 0.45
    // With e = 0.20: trunc(53.33 + 1) = 54, rounded to 55, giving 0.55 m. 0.55 × 0.75 = 0.4125
    // does not exceed 0.45, so the span stays.
    Add(500.15 - 0.20);  // e 0.20 -> 0.5333 -> 0.55
    alt.Paint(canvas, {});
    EXPECT_DOUBLE_EQ(survey.altitudeView.altCentre, 500.15);
    EXPECT_NEAR(survey.altitudeView.altSpan, 0.45, 1e-12);
    // ... one needing 0.65 m takes it.
    Add(500.15 - 0.23);  // e 0.23 -> 0.6133 -> 0.65
    alt.Paint(canvas, {});
    EXPECT_NEAR(survey.altitudeView.altSpan, 0.65, 1e-12);

    alt.Reset();
    EXPECT_EQ(survey.altitudeView, SurveyAltitudeView{});
    EXPECT_EQ(survey.altitude.Count(), 0);
}

TEST_F(AltFixture, MarksAreLabelledInMetresOrFeet) {
    Add(500.00);
    Add(500.30);
    alt.Paint(canvas, {});
    // Span 0.45: D = trunc(10000 / 0.45 * 5) = 111111, step 0.090000900009.
    const auto marks = alt.ScaleMarks();
    EXPECT_NEAR(marks.step, 0.09, 1e-6);
    // Each mark from first to last draws exactly one text label.
    EXPECT_EQ(marks.last - marks.first + 1, static_cast<long>(canvas.OfKind(OpKind::Text).size()));
    EXPECT_NE(canvas.FindText("500.13 m"), nullptr);
    const auto* text = canvas.OfKind(OpKind::Text)[0];
    EXPECT_EQ(text->points[0].x, 20);
    canvas.Clear();
    // With these options the labels switch to feet. 500.13 m is about 1640.85 ft.
    alt.Paint(canvas, {false, 2});
    EXPECT_NE(canvas.FindText("1640.85 ft"), nullptr);
}

TEST_F(AltFixture, FewerThanTwoSamplesShowTheScaleAndNoTrack) {
    // With no samples the scale is still drawn, but no track or band.
    alt.Paint(canvas, {true, 1});
    EXPECT_FALSE(canvas.OfKind(OpKind::Text).empty());
    EXPECT_TRUE(TrackLines().empty());
    EXPECT_TRUE(canvas.OfKind(OpKind::Rectangle).empty());
    Add(321.0);
    canvas.Clear();
    alt.Paint(canvas, {true, 1});
    EXPECT_DOUBLE_EQ(survey.altitudeView.altCentre, 321.0);
    EXPECT_FALSE(canvas.OfKind(OpKind::Text).empty());
    EXPECT_TRUE(TrackLines().empty());
}

TEST_F(AltFixture, TrackAndSigmaBand) {
    const uint8_t q[] = {2, 2, 0, 1};
    const double a[] = {500.0, 500.2, 500.1, 500.3};
    for (int i = 0; i < 4; ++i) Add(a[i], q[i]);
    alt.Paint(canvas, {true, 1}, TrackDrawing::PerSample);
    const auto lines = TrackLines();
    // Four samples give three segments.
    ASSERT_EQ(lines.size(), 3u);
    // Segment i takes the quality at i - 1 (at i for the first two).
    EXPECT_EQ(lines[0]->pen.colour, (draw::Rgb{192, 0, 192}));
    EXPECT_EQ(lines[1]->pen.colour, (draw::Rgb{192, 0, 192}));
    EXPECT_EQ(lines[2]->pen.colour, (draw::Rgb{192, 0, 192}));
    // The track starts at the plot's left edge, x = 5, and ends at 195, leaving a margin of 5 on
    // each side.
    EXPECT_EQ(lines[0]->points[0], (draw::Point{5, lines[0]->points[0].y}));
    EXPECT_EQ(lines[2]->points[1].x, 195);
    const auto band = canvas.OfKind(OpKind::Rectangle);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0]->brush.colour, (draw::Rgb{220, 220, 220}));
    EXPECT_EQ(band[0]->rect.left, 5);
    EXPECT_EQ(band[0]->rect.right, 4 * 190 / 3 + 5);

    canvas.Clear();
    alt.Paint(canvas, {true, 1}, TrackDrawing::Batched);
    const auto batched = TrackLines();
    // Batched mode draws one polyline through all four samples.
    ASSERT_EQ(batched.size(), 1u);
    EXPECT_EQ(batched[0]->points.size(), 4u);
}

}  // namespace
}  // namespace tarnwell::survey
