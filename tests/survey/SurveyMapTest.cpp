/*
 * Exercises CSurveyMap bound to a CSurvey. Samples go in through Sample, Paint clears a recording
 * canvas and redraws, and the tests read back the view stored in survey.mapView, the recorded
 * drawing ops and the recorded text. Auto-scaling, re-centring, fixed zoom and panning, track
 * colours, point boxes, the sigma ellipse, grid labels, the mouse readout, measuring, pinpointing
 * and the layer key are covered, along with the free helpers MapLabel, FixQualityColour and
 * PlotPixel. Many tests paint twice because the first repaint after the first sample still spans
 * from the old centre at 0,0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "draw/RecordingCanvas.h"
#include "survey/MetresPerDegree.h"
#include "survey/PlotFormat.h"
#include "survey/SurveyMap.h"

namespace tarnwell::survey {
namespace {

using draw::CRecordingCanvas;
using draw::OpKind;
using draw::Point;

// Reference position in degrees. Samples are placed a given number of metres east of it, so
// expected spans can be checked in metres.
constexpr double kLon0 = 11.64994616;
constexpr double kLat0 = 48.07336567;

// Quality 0 gives fix type 1, and every other quality gives fix type 3; altitude is fixed at 500.
SurveySampleInput Fix(double lon, double lat, uint8_t quality = 1) {
    SurveySampleInput in;
    in.longitude = lon;
    in.latitude = lat;
    in.altitude = 500.0;
    in.fixQuality = quality;
    in.fixType = quality == 0 ? 1 : 3;
    return in;
}

// Converts an eastward offset in metres to degrees of longitude on the parallel of kLat0, so
// EastMetres(4) is the longitude step for 4 m there.
double EastMetres(double metres) { return MetresPerDegree(kLat0).MetresToLongitude(metres); }

// The 460x360 canvas matches the first size in the plot-square test, so after a Paint the geometry
// is side 300, xOffset 80 and yOffset 330, which the label test relies on.
struct MapFixture : ::testing::Test {
    CSurvey survey;
    CSurveyMap map{survey};
    SurveyMapOptions options;
    CRecordingCanvas canvas{{460, 360}};

    // Clearing first means each check sees only the ops of the latest repaint.
    void Paint() {
        canvas.Clear();
        map.Paint(canvas, options);
    }
};

// The usable area is the client size less 60 px. For 460x360 the side is min(400, 300) = 300,
// xOffset is 30 + (400 - 300) / 2 = 80, and yOffset is the square's bottom edge, 30 + 300 = 330.
// For 300x460 it is 30 + 80 + 240 = 350.
TEST_F(MapFixture, PlotSquareIsCentredInTheClientArea) {
    map.Prepare({460, 360}, options);  // W 400 > H 300
    EXPECT_EQ(map.PlotGeometry().side, 300);
    EXPECT_EQ(map.PlotGeometry().xOffset, 80);
    EXPECT_EQ(map.PlotGeometry().yOffset, 330);
    map.Prepare({300, 460}, options);  // W 240 < H 400
    EXPECT_EQ(map.PlotGeometry().side, 240);
    EXPECT_EQ(map.PlotGeometry().xOffset, 30);
    EXPECT_EQ(map.PlotGeometry().yOffset, 350);
    // A 20x20 client leaves no usable area; the only check is that painting still works.
    map.Prepare({20, 20}, options);  // nothing useful, but no failure
    Paint();
}

TEST_F(MapFixture, AutoScaleRoundsEightThirdsOfTheFarthestSampleUpToFiveMetres) {
    // The centre is kept (3 m west and 4 m east: ratio 0.75); 4 m * 8/3 = 10.67 m -> 15 m.
    map.Sample(Fix(kLon0 - EastMetres(3), kLat0), false);
    // The farther sample, 4 m east, is the one that sets the span.
    map.Sample(Fix(kLon0 + EastMetres(4), kLat0), false);
    // The centre is set by hand so this repaint scales around it instead of spanning from 0,0.
    survey.mapView.centreLon = kLon0;
    survey.mapView.centreLat = kLat0;
    Paint();
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, kLon0);
    EXPECT_NEAR(MetresPerDegree(kLat0).LongitudeToMetres(survey.mapView.spanLon), 15.0, 1e-9);
    // Both samples lie on kLat0, so the latitude spread is zero and the span still comes out at 5
    // m.
    EXPECT_NEAR(MetresPerDegree::LatitudeToMetres(survey.mapView.spanLat), 5.0, 1e-9);
    // Five divisions per axis: 15 m / 5 = 3 m and 5 m / 5 = 1 m.
    EXPECT_NE(canvas.FindText("Meter/Div x,y: 3.000, 1.000"), nullptr);

    // Measure 2 switches the scale to feet: 3 m / 0.3048 = 9.843 ft.
    options.measure = 2;
    Paint();
    EXPECT_NE(canvas.FindText("Feet/Div x,y: 9.843, 3.281"), nullptr);
}

TEST_F(MapFixture, CentreJumpsOnlyWhenTheTrackHasDriftedToOneSide) {
    map.Sample(Fix(kLon0, kLat0), false);
    Paint();  // the first repaint centres on the sample, spans from the old centre (0)
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, kLon0);
    // Spans more than a degree, because this span reaches from longitude 0 to kLon0.
    EXPECT_GT(survey.mapView.spanLon, 1.0);
    Paint();  // from now on 5 m each way
    EXPECT_NEAR(MetresPerDegree::LatitudeToMetres(survey.mapView.spanLat), 5.0, 1e-9);

    map.Sample(Fix(kLon0 + EastMetres(1), kLat0), false);
    Paint();  // 0 m west, 1 m east: ratio 0 < 0.33, re-centred on the middle
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, kLon0 + EastMetres(1) / 2);
    // The centre is 0.5 m east and 0.7 m lies inside the range, so the extremes stay 0.5 m to
    // either side, a ratio of 1.
    map.Sample(Fix(kLon0 + EastMetres(0.7), kLat0), false);
    Paint();  // equal distances: stays
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, kLon0 + EastMetres(1) / 2);

    options.zoomFactor = 200;  // a fixed zoom never moves the view by itself
    const SurveyMapView before = survey.mapView;
    map.Sample(Fix(kLon0 + EastMetres(30), kLat0), false);
    Paint();
    // The view is unchanged even though the new sample is 30 m east.
    EXPECT_EQ(survey.mapView, before);
}

TEST_F(MapFixture, ZoomScalesFromTheAutoSpansAndAutoCentresOnTheMeans) {
    // The means come out 1 m east of kLon0 and at kLat0 + 1e-6.
    for (double m : {-2.0, 1.0, 4.0}) map.Sample(Fix(kLon0 + EastMetres(m), kLat0 + m * 1e-6), false);
    Paint();
    Paint();
    const SurveyMapView autoView = survey.mapView;
    // SetZoom takes the zoom by reference and writes the new factor back into it.
    int zoom = kAutoZoom;
    map.SetZoom(zoom, 200);
    EXPECT_EQ(zoom, 200);
    // 200% halves the auto spans, and 400% quarters them.
    EXPECT_DOUBLE_EQ(survey.mapView.spanLon, autoView.spanLon / 2);
    EXPECT_DOUBLE_EQ(survey.mapView.spanLat, autoView.spanLat / 2);
    map.SetZoom(zoom, 400);
    EXPECT_DOUBLE_EQ(survey.mapView.spanLon, autoView.spanLon / 4);
    EXPECT_DOUBLE_EQ(survey.mapView.spanLat, autoView.spanLat / 4);
    // At this zoom, Right returns true and moves centreLon east by 0.00001 degree.
    EXPECT_TRUE(map.Pan(zoom, CSurveyMap::PanKey::Right));
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, autoView.centreLon + 0.00001);
    // Returning to Auto restores the auto spans and centres on the sample means, not on the panned
    // centre.
    map.SetZoom(zoom, kAutoZoom);
    EXPECT_EQ(zoom, kAutoZoom);
    EXPECT_DOUBLE_EQ(survey.mapView.spanLon, autoView.spanLon);
    EXPECT_DOUBLE_EQ(survey.mapView.spanLat, autoView.spanLat);
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, survey.longitude.Mean());
    EXPECT_DOUBLE_EQ(survey.mapView.centreLat, survey.latitude.Mean());
    // Arrow keys do nothing in Auto mode.
    EXPECT_FALSE(map.Pan(zoom, CSurveyMap::PanKey::Up));
    EXPECT_DOUBLE_EQ(survey.mapView.centreLat, survey.latitude.Mean());
}

TEST_F(MapFixture, FixedZoomWithoutAViewDrawsAsAutoUntilThereAreSamples) {
    options.zoomFactor = 200;
    Paint();  // empty: a 5 m square around 0,0 is drawn, nothing is stored
    EXPECT_EQ(survey.mapView, SurveyMapView{});
    // DrawnView is the view actually used for drawing, which can differ from the stored one as it
    // does here.
    EXPECT_NEAR(MetresPerDegree::LatitudeToMetres(map.DrawnView().spanLat), 5.0, 1e-9);

    map.Sample(Fix(kLon0, kLat0), false);
    map.Sample(Fix(kLon0 + EastMetres(4), kLat0), false);
    Paint();  // centred on the samples, scaled to them, at 200%
    const double mid = kLon0 + EastMetres(4) / 2;
    EXPECT_DOUBLE_EQ(survey.mapView.centreLon, mid);
    // Centred midway, the samples are 2 m each way: 2 * 8/3 = 5.33 m, which rounds up to a 10 m
    // auto span, and 200% makes that 5 m.
    EXPECT_NEAR(MetresPerDegree(kLat0).LongitudeToMetres(survey.mapView.spanLon), 10.0 / 2, 1e-6);
    // The west sample projects inside the plot square horizontally.
    const Point p = map.ToPixel(kLon0, kLat0);
    EXPECT_GT(p.x, map.PlotGeometry().xOffset);
    EXPECT_LT(p.x, map.PlotGeometry().xOffset + map.PlotGeometry().side);
}

// Expands what the canvas drew into coloured segments, polylines included;
// segments on one pixel draw nothing and are left out.
std::vector<std::tuple<Point, Point, uint32_t>> Segments(const CRecordingCanvas& c) {
    std::vector<std::tuple<Point, Point, uint32_t>> out;
    for (const auto& op : c.Ops()) {
        if (op.kind != OpKind::Line && op.kind != OpKind::Polyline) continue;
        // Grey and white pens are skipped, so only the track colours are compared.
        if (op.pen.colour == draw::Rgb{192, 192, 192} || op.pen.colour == draw::kWhite) continue;
        // The colour is packed as 0xRRGGBB so it can be compared with the hex constants below.
        const uint32_t rgb = op.pen.colour.r << 16 | op.pen.colour.g << 8 | op.pen.colour.b;
        for (size_t i = 1; i < op.points.size(); ++i) {
            if (op.points[i - 1] != op.points[i]) out.emplace_back(op.points[i - 1], op.points[i], rgb);
        }
    }
    return out;
}

TEST_F(MapFixture, TrackIsColouredByFixQualityAndBatchingDrawsTheSameSegments) {
    // Qualities 1 1 2 2 0 3 6 1: segment i takes the quality of sample i - 1 (of sample 1 for i = 1).
    const uint8_t q[] = {1, 1, 2, 2, 0, 3, 6, 1};
    // The samples are 1 m east and 2e-6 degree north apart, each on its own pixel.
    for (int i = 0; i < 8; ++i) map.Sample(Fix(kLon0 + EastMetres(i), kLat0 + i * 2e-6, q[i]), true);
    map.Sample(Fix(kLon0 + EastMetres(7), kLat0 + 14e-6, 1), true);  // on the same pixel
    Paint();
    Paint();
    canvas.Clear();
    // Prepare sets the plot geometry that the direct DrawTrack call needs.
    map.Prepare(canvas.Extent(), options);
    map.DrawTrack(canvas, TrackDrawing::PerSample);
    const auto plain = Segments(canvas);
    // Nine samples give eight pairs; the last pair is a single pixel, which leaves seven segments.
    ASSERT_EQ(plain.size(), 7u);  // the ninth sample adds nothing
    const uint32_t blue = 0x0000FF, purple = 0xC000C0, red = 0xFF0000, yellow = 0xFFFF40, green = 0x50F078;
    // By FixQualityColour, quality 1 is blue, 2 purple, 0 red, 3 yellow and 6 green.
    const uint32_t expected[] = {blue, blue, purple, purple, red, yellow, green};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(std::get<2>(plain[i]), expected[i]) << "segment " << i + 1;

    canvas.Clear();
    map.DrawTrack(canvas, TrackDrawing::Batched);
    // Batched drawing must give the same segments in the same colours and order.
    EXPECT_EQ(Segments(canvas), plain);
    // Batching joins runs into fewer line and polyline ops, under 12 in all.
    EXPECT_LT(canvas.OfKind(OpKind::Polyline).size() + canvas.OfKind(OpKind::Line).size(), 12u);
    // The newest sample's circle, then the white mean cross.
    ASSERT_EQ(canvas.OfKind(OpKind::Ellipse).size(), 1u);
    const Point newest = map.ToPixel(survey.longitude.At(8), survey.latitude.At(8));
    // The circle is the 4 px box spanning 2 px around the newest sample's pixel.
    EXPECT_EQ(canvas.OfKind(OpKind::Ellipse)[0]->rect, (draw::Rect{newest.x - 2, newest.y - 2, newest.x + 2, newest.y + 2}));
}

TEST_F(MapFixture, PointsModeDrawsABoxPerSampleAndSigmaAddsTheEllipse) {
    for (int i = 0; i < 5; ++i) map.Sample(Fix(kLon0 + EastMetres(i), kLat0), false);
    options.line = false;
    options.sigma = true;
    Paint();
    canvas.Clear();
    map.Prepare(canvas.Extent(), options);
    map.DrawTrack(canvas, TrackDrawing::PerSample);
    const size_t boxes = canvas.OfKind(OpKind::Rectangle).size();
    // In points mode these five samples give four rectangles.
    EXPECT_EQ(boxes, 4u);
    canvas.Clear();
    map.Paint(canvas, options);
    // A full Paint draws the same number of rectangles, so no other layer adds any.
    EXPECT_EQ(canvas.OfKind(OpKind::Rectangle).size(), boxes);
    // Filled sigma ellipse under the track, its outline again over it.
    ASSERT_EQ(canvas.OfKind(OpKind::Ellipse).size(), 3u);
    // The first ellipse is filled light grey, and the third has a null brush, so it draws only an
    // outline.
    EXPECT_EQ(canvas.OfKind(OpKind::Ellipse)[0]->brush.colour, (draw::Rgb{220, 220, 220}));
    EXPECT_EQ(canvas.OfKind(OpKind::Ellipse)[2]->brush.style, draw::BrushStyle::Null);
}

// Format 1 gives degrees, then minutes to five places, so 12.5 gives 12 and 30.00000, and kLon0
// gives 0.64994616 * 60 = 38.99677 minutes. Format 2 gives degrees to six places. Zero takes S.
TEST(SurveyMapLabels, HemisphereLetterThenTheAbsoluteValue) {
    EXPECT_EQ(MapLabel(-12.5, false, 1), "S12\xB0" "30.00000");
    EXPECT_EQ(MapLabel(-12.5, false, 2), "S12.500000\xB0");
    EXPECT_EQ(MapLabel(48.5, false, 1), "N48\xB0" "30.00000");
    EXPECT_EQ(MapLabel(0.0, false, 2), "S0.000000\xB0");
    EXPECT_EQ(MapLabel(kLon0, true, 1), "E11\xB0" "38.99677");
    EXPECT_EQ(MapLabel(-kLon0, true, 2), "W11.649946\xB0");
}

TEST_F(MapFixture, GridLabelsAndTheMouseReadout) {
    // The single sample lies south and west, so both labels take the negative-hemisphere letters.
    map.Sample(Fix(-kLon0, -12.5), false);
    Paint();
    options.position = 1;
    Paint();
    const SurveyMapView& v = map.DrawnView();
    // Bottom left corner: the first longitude label (rotated) and the first latitude label.
    const auto texts = canvas.OfKind(OpKind::Text);
    ASSERT_GE(texts.size(), 13u);  // 6 + 6 labels and the scale
    EXPECT_EQ(texts[0]->text, MapLabel(v.centreLon - v.spanLon / 2, true, 1));
    EXPECT_EQ(texts[0]->font.escapement, 900);
    // 300 / 32.5 = 9.23 truncates to 9.
    EXPECT_EQ(texts[0]->font.height, 9);  // side 300 / 32.5, truncated
    EXPECT_EQ(texts[6]->text, MapLabel(v.centreLat - v.spanLat / 2, false, 1));
    EXPECT_EQ(texts[6]->font.height, 10);
    // The rotated longitude label sits 10 px left of the square at its bottom edge, and the
    // latitude label sits 5 px below it.
    EXPECT_EQ(texts[0]->points[0], (Point{80 - 10, 330}));
    EXPECT_EQ(texts[6]->points[0], (Point{80, 330 + 5}));

    // No mouse readout is drawn before the mouse has moved.
    EXPECT_EQ(canvas.FindText("MousePos:   S12\xB0" "30.00000"), nullptr);
    const auto& g = map.PlotGeometry();
    // The middle of the square is the view centre, which is the single sample, so the readout
    // shows its position.
    map.MouseMove({g.xOffset + g.side / 2, g.yOffset - g.side / 2});
    Paint();
    EXPECT_NE(canvas.FindText("MousePos:   S12\xB0" "30.00000"), nullptr);
    EXPECT_NE(canvas.FindText("W11\xB0" "38.99677"), nullptr);
    map.MouseMove({5, 5});  // outside the readout margin
    Paint();
    EXPECT_EQ(canvas.FindText("W11\xB0" "38.99677"), nullptr);
}

TEST_F(MapFixture, MeasurementRunsFromTheClickToTheMouseAndKeepsItsPlaceOnZoom) {
    for (double m : {0.0, 4.0}) map.Sample(Fix(kLon0 + EastMetres(m), kLat0), false);
    Paint();
    Paint();
    const auto& g = map.PlotGeometry();
    // 50 px right of and 100 px up from the square's bottom left corner.
    const Point a{g.xOffset + 50, g.yOffset - 100};
    map.LeftButtonDown(a);
    EXPECT_TRUE(map.MeasureOn());
    map.MouseMove({a.x + 60, a.y});
    Paint();
    const auto [aLon, aLat] = map.AnchorPosition();
    // 60 px across is spanLon * 60 / side degrees, converted to metres on the centre's parallel.
    const double metres = MetresPerDegree(survey.mapView.centreLat).LongitudeToMetres(
        survey.mapView.spanLon * 60 / g.side);
    const auto* text = canvas.FindText(PlotPrintf("Distance=%.3f m", metres));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textColour, (draw::Rgb{255, 0, 0}));

    int zoom = kAutoZoom;
    // Zooming changes the pixel scale, but the anchor is kept as a geographic position, so its
    // pixel moves.
    map.SetZoom(zoom, 200);
    Paint();
    EXPECT_EQ(map.AnchorPosition(), std::make_pair(aLon, aLat));
    EXPECT_NE(map.ToPixel(aLon, aLat), a);
    map.LeftButtonDown({a.x + 5, a.y});  // the second click ends it
    EXPECT_FALSE(map.MeasureOn());
    Paint();
    EXPECT_EQ(canvas.FindText(PlotPrintf("Distance=%.3f m", metres)), nullptr);
}

// Latitude must lie within ±90 and longitude within ±180, bounds included. Empty text is rejected,
// text without digits reads as 0, and "12.5xyz" fails here only because 181 is out of range.
TEST(SurveyMapPinpoint, ValidatesTheDialogTexts) {
    struct Case {
        const char* lat;
        const char* lon;
        bool accepted;
    } cases[] = {
        {"48.07336567", "11.64994616", true}, {"91", "11", false},  {"48", "", false},
        {"", "11", false},                    {"-90", "-180", true}, {"90.0001", "0", false},
        {"abc", "x", true},  // no digits read as 0
        {"12.5xyz", "181", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSurveyMap::ParsePinpoint(c.lat, c.lon).has_value(), c.accepted) << c.lat << " " << c.lon;
    }
    // The text carries a leading space and nine decimals.
    EXPECT_EQ(CSurveyMap::PinpointText(48.07336567), " 48.073365670");
}

TEST_F(MapFixture, PinpointAnchorsTheLineAndIgnoresClicksUntilSwitchedOff) {
    for (double m : {0.0, 4.0}) map.Sample(Fix(kLon0 + EastMetres(m), kLat0), false);
    Paint();
    Paint();
    // SetPinpoint takes latitude first, anchors the line there and turns measuring on.
    map.SetPinpoint({kLat0, kLon0});
    EXPECT_TRUE(map.PinpointOn());
    EXPECT_TRUE(map.MeasureOn());
    EXPECT_EQ(map.AnchorPixel(), map.ToPixel(kLon0, kLat0));
    // While the pinpoint is on, clicks neither move the anchor nor end measuring.
    map.LeftButtonDown({100, 100});
    EXPECT_EQ(map.AnchorPixel(), map.ToPixel(kLon0, kLat0));
    EXPECT_TRUE(map.MeasureOn());
    // Switching the pinpoint off ends measuring as well.
    map.PinpointOff();
    EXPECT_FALSE(map.PinpointOn());
    EXPECT_FALSE(map.MeasureOn());

    map.SetPinpoint({kLat0, kLon0});
    // Reset clears the pinpoint, the map samples, the stored view and the anchor.
    map.Reset();
    EXPECT_FALSE(map.PinpointOn());
    EXPECT_EQ(survey.longitude.Count(), 0);
    EXPECT_EQ(survey.mapView, SurveyMapView{});
    EXPECT_EQ(map.AnchorPixel(), Point{});
}

TEST_F(MapFixture, LayerKeyChangesWithWhatTheLayersShowOnly) {
    for (double m : {0.0, 4.0}) map.Sample(Fix(kLon0 + EastMetres(m), kLat0), false);
    Paint();
    Paint();
    const auto key = map.Key();
    // A mouse move alone must leave the key unchanged, while a new sample changes it.
    map.MouseMove({200, 200});
    Paint();
    EXPECT_EQ(map.Key(), key);
    map.Sample(Fix(kLon0 + EastMetres(1), kLat0), false);
    Paint();
    EXPECT_NE(map.Key(), key);
}

TEST(SurveyMapColours, FixQualityTable) {
    // In these cases fractional qualities take the colour of the nearest integer, 0.4 as 0 and 2.6
    // as 3; quality 4 shares blue with 1.
    const std::map<double, draw::Rgb> table = {
        {0.0, {255, 0, 0}},   {0.4, {255, 0, 0}},      {1.0, {0, 0, 255}},     {2.0, {192, 0, 192}},
        {2.6, {255, 255, 64}}, {3.0, {255, 255, 64}}, {6.0, {80, 240, 120}}, {4.0, {0, 0, 255}},
    };
    for (const auto& [q, rgb] : table) EXPECT_EQ(FixQualityColour(q), rgb) << q;
    // PlotPixel clamps to ±10,000,000, sends NaN to the negative bound and truncates toward zero,
    // so -3.7 gives -3.
    EXPECT_EQ(PlotPixel(1e300), 10000000);
    EXPECT_EQ(PlotPixel(std::nan("")), -10000000);
    EXPECT_EQ(PlotPixel(-3.7), -3);
}

}  // namespace
}  // namespace tarnwell::survey
