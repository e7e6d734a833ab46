// The sky view's repaint on the recording canvas, its trail recording and smoothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw/RecordingCanvas.h"
#include "views/SkyRow.h"
#include "views/SkyView.h"

namespace tarnwell::views {
namespace {

using draw::CRecordingCanvas;
using draw::DrawOp;
using draw::OpKind;

using test::Row;

// The discs are the ellipses drawn with a solid pen (the rings are dotted).
std::vector<const DrawOp*> Discs(const CRecordingCanvas& canvas) {
    std::vector<const DrawOp*> discs;
    // Keeps recording order, so the nth disc is the nth satellite passed in, which the zenith and
    // horizon test relies on.
    for (const DrawOp* op : canvas.OfKind(OpKind::Ellipse)) {
        if (op->pen.style == draw::PenStyle::Solid) discs.push_back(op);
    }
    return discs;
}

// Collects the strings of all text operations in recording order, so the whole label sequence can
// be checked with one comparison.
std::vector<std::string> Texts(const CRecordingCanvas& canvas) {
    std::vector<std::string> texts;
    for (const DrawOp* op : canvas.OfKind(OpKind::Text)) texts.push_back(op->text);
    return texts;
}

TEST(SkyPaintTest, GeometryFontAndPlotFrameFollowTheClientSize) {
    struct Case {
        int w, h;
        int points;
        double rx;
    } cases[] = {{200, 150, 6, 60.0}, {250, 300, 7, 100.0}, {301, 400, 7, 120.0}, {400, 400, 8, 160.0},
                 {500, 402, 9, 160.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CRecordingCanvas canvas({c.w, c.h});
        CSkyModel model;
        PaintSky(canvas, model, {}, 30, {});
        EXPECT_DOUBLE_EQ(model.geometry.rx, c.rx);
        // ry is rx negated, so a projected point moves up the screen as its y term grows.
        EXPECT_DOUBLE_EQ(model.geometry.ry, -c.rx);
        EXPECT_EQ(model.geometry.cx, c.w / 2);
        EXPECT_EQ(model.geometry.cy, c.h / 2);
        const auto texts = canvas.OfKind(OpKind::Text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front()->font, draw::Font::Points("Arial", c.points));
        // Black bitmap first.
        ASSERT_FALSE(canvas.Ops().empty());
        EXPECT_EQ(canvas.Ops().front().kind, OpKind::FillRect);
        EXPECT_EQ(canvas.Ops().front().rect, (draw::Rect{0, 0, c.w, c.h}));
        EXPECT_EQ(canvas.Ops().front().colour, draw::kBlack);
    }
}

TEST(SkyPaintTest, NoSatellitesDrawsRingsSpokesAndLabelsOnly) {
    CRecordingCanvas canvas({200, 150});
    CSkyModel model;
    // The three flags are details, trails and mask, in the order the later tests switch them on
    // one at a time.
    PaintSky(canvas, model, {}, 30, {true, true, true});
    // 100,75 centre, rx 60: the outer ring 5 pixels larger, the others at D * rx.
    const auto rings = canvas.OfKind(OpKind::Ellipse);
    ASSERT_EQ(rings.size(), 6u);
    // The outer ring uses rx 60 + 5 = 65 around 100,75, so it spans 100 - 65 = 35 to 165 and 75 -
    // 65 = 10 to 140.
    EXPECT_EQ(rings[0]->rect, (draw::Rect{35, 10, 165, 140}));
    // Coordinates are truncated: 100 - 49.8 = 50.2 gives 50 and 100 + 49.8 = 149.8 gives 149.
    EXPECT_EQ(rings[1]->rect, (draw::Rect{50, 25, 149, 124}));  // 0.83 * 60 = 49.8
    for (const DrawOp* ring : rings) {
        EXPECT_EQ(ring->pen, (draw::Pen{draw::PenStyle::Dot, 1, kSkyGrey}));
        EXPECT_EQ(ring->brush, (draw::Brush{draw::BrushStyle::Solid, draw::kBlack}));
    }
    const auto spokes = canvas.OfKind(OpKind::Line);
    // Twelve spokes, one for each of the twelve azimuth labels, so they are 30 degrees apart.
    ASSERT_EQ(spokes.size(), 12u);
    EXPECT_EQ(spokes[0]->points, (std::vector<draw::Point>{{100, 75}, {152, 75}}));  // 0.88 * 60 = 52.8
    // 75 - 52.8 = 22.2 truncates to 22; spoke 0 points east and spoke 3 north, matching the label
    // order 090, 060, 030, 360.
    EXPECT_EQ(spokes[3]->points[1], (draw::Point{100, 22}));                       // up: north
    const std::vector<std::string> expected = {
        "15\xB0", "30\xB0", "45\xB0", "60\xB0", "75\xB0", "090\xB0", "060\xB0", "030\xB0", "360\xB0", "  N ",
        "330\xB0", "300\xB0", "270\xB0", "240\xB0", "210\xB0", "180\xB0", "150\xB0", "120\xB0"};
    EXPECT_EQ(Texts(canvas), expected);
    for (const DrawOp* t : canvas.OfKind(OpKind::Text)) {
        EXPECT_EQ(t->textColour, kSkyYellow);
        EXPECT_TRUE(t->textTransparent);
    }
    // 15 degree label at cx + 0.83 * rx * cos(pi/4) - 10, cy + 0.83 * ry * sin(pi/4).
    EXPECT_EQ(canvas.FindText("15\xB0")->points[0], (draw::Point{125, 39}));
    // The 15 degree label checked above works out as 100 + 49.8 * 0.707 - 10 = 125.2 and 75 - 35.2
    // = 39.8, both truncated.
    EXPECT_EQ(canvas.FindText("  N ")->points[0], (draw::Point{90, 7}));
    // All three flags are on, but an empty model has no trails and no mask, so neither kind of
    // operation appears.
    EXPECT_TRUE(canvas.OfKind(OpKind::Pixels).empty());
    EXPECT_TRUE(canvas.OfKind(OpKind::Polyline).empty());
}

TEST(SkyPaintTest, SatellitesAtTheZenithAndOnTheHorizon) {
    CRecordingCanvas canvas({200, 150});
    CSkyModel model;
    // Elevation 90 lands on the centre whatever its azimuth, and elevation 0 lands a full rx out:
    // east for azimuth 90, south for 180.
    const SatInfo sats[] = {Row(7, 123, 90), Row(12, 90, 0), Row(3, 180, 0)};
    PaintSky(canvas, model, sats, 30, {});
    const auto discs = Discs(canvas);
    ASSERT_EQ(discs.size(), 3u);
    // Each disc is a 6 by 6 box around its point, here 100 +/- 3 and 75 +/- 3.
    EXPECT_EQ(discs[0]->rect, (draw::Rect{97, 72, 103, 78}));    // the centre
    EXPECT_EQ(discs[1]->rect, (draw::Rect{157, 72, 163, 78}));   // rx to the right of it
    EXPECT_EQ(discs[2]->rect, (draw::Rect{97, 132, 103, 138}));  // rx below it
    // "%02d" centred above the disc: the recording measures 4 pixels a character, 8 high.
    const DrawOp* label = canvas.FindText("07");
    ASSERT_NE(label, nullptr);
    // The two characters are 8 pixels wide, so x is 100 - 8 / 2 = 96.
    EXPECT_EQ(label->points[0], (draw::Point{96, 62}));
    EXPECT_EQ(label->textColour, kSkyRed);
}

TEST(SkyPaintTest, DiscColourByUseAndThreshold) {
    struct Case {
        uint16_t snr;
        int32_t used;
        draw::Rgb colour;
    } cases[] = {{30, 1, kSkyGreen}, {31, 1, kSkyBlue}, {0, 1, kSkyGreen}, {99, 0, kSkyGrey}, {31, 7, kSkyBlue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "snr " << c.snr << " used " << c.used);
        CRecordingCanvas canvas({300, 300});
        CSkyModel model;
        const SatInfo sats[] = {Row(5, 45, 45, c.snr, c.used)};
        PaintSky(canvas, model, sats, 30, {});
        const auto discs = Discs(canvas);
        ASSERT_EQ(discs.size(), 1u);
        EXPECT_EQ(discs[0]->pen, (draw::Pen{draw::PenStyle::Solid, 1, c.colour}));
        EXPECT_EQ(discs[0]->brush, (draw::Brush{draw::BrushStyle::Solid, c.colour}));
    }
}

TEST(SkyPaintTest, DetailsShowPositionAndSignal) {
    CRecordingCanvas canvas({300, 300});
    CSkyModel model;
    const SatInfo sats[] = {Row(5, 90, 0, 7)};
    PaintSky(canvas, model, sats, 30, {true, false, false});
    const DrawOp* first = canvas.FindText("05:A90,E0");
    const DrawOp* second = canvas.FindText("S 7");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->textColour, kSkyCyan);
    // px = 150 + 120; the second text at px - 10, py + 15 - 2 * (h / 2).
    EXPECT_EQ(second->points[0], (draw::Point{260, 157}));
    // With details on, the plain two-digit label is not drawn.
    EXPECT_EQ(canvas.FindText("05"), nullptr);
}

TEST(SkyPaintTest, MaskLineKeepsTheLowestPointPerAzimuth) {
    CSkyModel model;
    model.data.trails[4] = {Row(4, 10, 30, 40), Row(4, 20, 25, 40)};
    // Only SNRs above the threshold qualify, so three of the four trail points do; at azimuth 10,
    // PRN 9's elevation 20 is below PRN 4's 30.
    model.data.trails[9] = {Row(9, 10, 20, 40), Row(9, 15, 5, 30)};  // at the threshold: not qualifying
    CRecordingCanvas canvas({200, 150});
    PaintSky(canvas, model, {}, 30, {false, false, true});
    ASSERT_EQ(model.qualifying.size(), 3u);
    ASSERT_EQ(model.mask.size(), 2u);
    EXPECT_EQ(model.mask[0].azimuth, 10);
    EXPECT_EQ(model.mask[0].elevation, 20);
    EXPECT_EQ(model.mask[0].prn, 9);
    EXPECT_EQ(model.mask[1].azimuth, 20);
    EXPECT_EQ(model.mask[1].elevation, 25);
    const auto lines = canvas.OfKind(OpKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->pen, (draw::Pen{draw::PenStyle::Solid, 1, kSkyMaskGreen}));
    ASSERT_EQ(lines[0]->points.size(), 3u);
    // Two mask points plus a repeat of the first make the three points of the closed line.
    EXPECT_EQ(lines[0]->points.front(), lines[0]->points.back());  // closed back to the first point

    CRecordingCanvas hidden({200, 150});
    // The same model is painted again and the mask still has two entries, so it is rebuilt on each
    // paint rather than added to.
    PaintSky(hidden, model, {}, 30, {});
    EXPECT_TRUE(hidden.OfKind(OpKind::Polyline).empty());
    EXPECT_EQ(model.mask.size(), 2u);  // built all the same
}

TEST(SkyPaintTest, QualifyingListIsSortedStablyByAzimuth) {
    CSkyModel model;
    model.data.trails[2] = {Row(2, 50, 10), Row(2, 40, 12)};
    model.data.trails[1] = {Row(1, 50, 10), Row(1, 40, 11)};
    // Builds the qualifying list and the mask for threshold 30 without a canvas.
    model.RunDataSteps(30);
    ASSERT_EQ(model.qualifying.size(), 4u);
    // PRN order first, then oldest first, kept among equal azimuths.
    EXPECT_EQ(model.qualifying[0].prn, 1);
    EXPECT_EQ(model.qualifying[1].prn, 2);
    EXPECT_EQ(model.qualifying[2].prn, 1);
    EXPECT_EQ(model.qualifying[3].prn, 2);
    ASSERT_EQ(model.mask.size(), 2u);
    EXPECT_EQ(model.mask[0].prn, 1);  // 40/11 below 40/12
    EXPECT_EQ(model.mask[1].prn, 1);  // 50/10 tied: the first
}

TEST(SkyPaintTest, TrailsArePlottedSmoothedOnlyWhenShown) {
    CSkyModel model;
    // Trail 3 adds nothing to the smoothing output either, which is why that output holds exactly
    // trail 8's 20 points.
    model.data.trails[3] = {Row(3, 100, 40)};  // one point: nothing
    for (uint16_t i = 0; i < 20; ++i) model.data.trails[8].push_back(Row(8, static_cast<uint16_t>(200 + i), 30));
    CRecordingCanvas shown({300, 300});
    PaintSky(shown, model, {}, 30, {false, true, false});
    const auto pixels = shown.OfKind(OpKind::Pixels);
    ASSERT_EQ(pixels.size(), 1u);  // one trail of more than one point
    EXPECT_EQ(pixels[0]->points.size(), 20u);
    EXPECT_EQ(pixels[0]->colour, draw::kWhite);
    EXPECT_EQ(pixels[0]->pen, (draw::Pen{draw::PenStyle::Solid, 1, draw::kWhite}));
    // Azimuth 200 + i, elevation 30: the first smoothed point pulled along the trail (clamped window).
    const SkyPosition first = Project(model.geometry, model.data.smoothing[0].azimuth, 30);
    EXPECT_EQ(pixels[0]->points[0], (draw::Point{draw::Trunc(first.x), draw::Trunc(first.y)}));
    EXPECT_EQ(model.data.smoothing.size(), 20u);

    model.data.smoothing.clear();
    CRecordingCanvas hidden({300, 300});
    PaintSky(hidden, model, {}, 30, {});
    EXPECT_TRUE(hidden.OfKind(OpKind::Pixels).empty());
    // Clearing and repainting with trails hidden refills the smoothing output, so it is computed
    // on every paint.
    EXPECT_EQ(model.data.smoothing.size(), 20u);  // smoothed all the same
}

TEST(SkySmoothingTest, KernelWeightsScaledFirstAndSummedInWindowOrder) {
    std::vector<SatInfo> trail;
    const uint16_t az[] = {100, 101, 103, 104, 107, 108, 109, 111, 112, 113, 115};
    // Elevations cycle 20, 21, 22 and no step between neighbouring azimuths exceeds 3, so every
    // point here is smoothed.
    for (uint16_t i = 0; i < std::size(az); ++i) trail.push_back(Row(1, az[i], static_cast<uint16_t>(20 + i % 3)));
    std::vector<SmoothedPoint> out;
    SmoothTrail(trail, out);
    ASSERT_EQ(out.size(), trail.size());
    // The nine weights sum to 18, and each is divided by 18 before it multiplies a sample.
    const int w[] = {1, 1, 2, 3, 4, 3, 2, 1, 1};
    for (int i = 0; i < static_cast<int>(trail.size()); ++i) {
        volatile double a = 0.0, e = 0.0;  // no contraction, no reassociation
        for (int k = 0; k < 9; ++k) {
            const int j = std::clamp(i - 4 + k, 0, static_cast<int>(trail.size()) - 1);
            const double weight = w[k] * (1.0 / 18);
            a = a + weight * trail[static_cast<size_t>(j)].azimuth;
            e = e + weight * trail[static_cast<size_t>(j)].elevation;
        }
        // Compares bit patterns, so any change to the order or grouping of the additions fails
        // even when the values differ only in the last bit.
        EXPECT_EQ(std::memcmp(&out[static_cast<size_t>(i)].azimuth, const_cast<const double*>(&a), 8), 0) << i;
        EXPECT_EQ(std::memcmp(&out[static_cast<size_t>(i)].elevation, const_cast<const double*>(&e), 8), 0) << i;
        // The padding bytes of each output point must come out zeroed.
        EXPECT_EQ(out[static_cast<size_t>(i)].unused, (std::array<uint8_t, 8>{}));
    }
}

TEST(SkySmoothingTest, AJumpOfMoreThan15DegreesLeavesThePointAsItIs) {
    // 359 next to 0 near north: every point within four of the wrap stays put.
    std::vector<SatInfo> trail;
    for (int a : {352, 353, 354, 355, 356, 357, 358, 359, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        trail.push_back(Row(1, static_cast<uint16_t>(a), 45));
    }
    std::vector<SmoothedPoint> out;
    SmoothTrail(trail, out);
    // The 359 to 0 step sits between indices 7 and 8, and every window from index 4 to 11 reaches
    // across it.
    for (size_t i = 4; i < 12; ++i) EXPECT_EQ(out[i].azimuth, trail[i].azimuth) << i;
    // Exactly 15 apart still smooths: 15 is not more than 15.
    std::vector<SatInfo> edge = {Row(1, 100, 10), Row(1, 115, 10)};
    SmoothTrail(edge, out);
    EXPECT_NE(out[0].azimuth, 100.0);
    // A 16 degree elevation step trips the same rule, so the check covers elevation as well as
    // azimuth.
    edge[1].elevation = 26;
    SmoothTrail(edge, out);
    EXPECT_EQ(out[0].azimuth, 100.0);
    EXPECT_EQ(out[0].elevation, 10.0);
}

TEST(SkyTrailTest, PointsAreAddedOnlyWhenThePositionChanges) {
    CSkyModel model;
    // The zero row still counts as PRN 0 with the default SNR and use; PRN 300 is recorded
    // nowhere.
    const SatInfo first[] = {Row(5, 10, 20), Row(300, 10, 20), Row(0, 0, 0)};
    model.RecordTrailPoints(first);
    // Repeating the same positions adds nothing.
    model.RecordTrailPoints(first);
    SatInfo moved[] = {Row(5, 10, 20, 45, 0)};  // same place, other SNR and use: nothing
    model.RecordTrailPoints(moved);
    moved[0].azimuth = 11;
    // A change of azimuth alone is enough to add a point, and the elevation change below adds a
    // third.
    model.RecordTrailPoints(moved);
    moved[0].elevation = 21;
    model.RecordTrailPoints(moved);
    EXPECT_EQ(model.data.trails[5].size(), 3u);
    EXPECT_EQ(model.data.trails[0].size(), 1u);  // an empty row is a row of PRN 0
    size_t total = 0;
    for (const auto& t : model.data.trails) total += t.size();
    EXPECT_EQ(total, 4u);  // PRN 300 has no trail

    model.tracking = false;
    moved[0].azimuth = 12;
    // With tracking off, even a moved satellite adds no point.
    model.RecordTrailPoints(moved);
    EXPECT_EQ(model.data.trails[5].size(), 3u);
}

TEST(SkyTrailTest, ATrailPast100000PointsIsCutTo12500) {
    CSkyModel model;
    std::vector<SatInfo>& trail = model.data.trails[17];
    for (uint32_t i = 0; i < kTrailCutAbove; ++i) {
        // Azimuth, elevation and SNR vary with i, so the byte comparisons below can tell one point
        // from another.
        trail.push_back(Row(17, static_cast<uint16_t>(i % 360), static_cast<uint16_t>(i / 360 % 90),
                            static_cast<uint16_t>(i % 1000)));
    }
    const std::vector<SatInfo> before = trail;
    const SatInfo same[] = {trail.back()};
    // The same position adds nothing, so the trail stays exactly at the limit.
    model.RecordTrailPoints(same);
    EXPECT_EQ(trail.size(), kTrailCutAbove);  // 100000 is not more than 100000
    const SatInfo next[] = {Row(17, 359, 89)};
    // A new position takes the trail to one past the limit, which triggers the cut.
    model.RecordTrailPoints(next);
    ASSERT_EQ(trail.size(), kTrailKeep);
    for (size_t i = 0; i < kTrailKeep; i += 997) {
        EXPECT_EQ(std::memcmp(&trail[i], &before[kTrailKeep + i], sizeof(SatInfo)), 0) << i;
    }
    EXPECT_EQ(std::memcmp(&trail.back(), &before[2 * kTrailKeep - 1], sizeof(SatInfo)), 0);
}

TEST(SkyViewTest, ClearAllEmptiesEverythingAndStatusTextShowsTheThreshold) {
    CSkyModel model;
    model.data.trails[1] = {Row(1, 1, 1), Row(1, 2, 2)};
    model.data.spare = {Row(2, 2, 2)};
    // Threshold 0 lets the SNR 40 points qualify, so the mask has something to clear.
    model.RunDataSteps(0);
    ASSERT_FALSE(model.mask.empty());
    model.ClearAll();
    EXPECT_TRUE(model.data.trails[1].empty());
    EXPECT_TRUE(model.data.spare.empty());
    EXPECT_TRUE(model.data.smoothing.empty());
    EXPECT_TRUE(model.qualifying.empty());
    EXPECT_TRUE(model.mask.empty());
    EXPECT_EQ(SkyStatusText(30), "SNR threshold: 30 ");
    // The threshold is printed as given, negative values included, followed by a trailing space.
    EXPECT_EQ(SkyStatusText(-1), "SNR threshold: -1 ");
}

}  // namespace
}  // namespace tarnwell::views
