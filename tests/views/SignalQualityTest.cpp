// The signal quality chart and the SNR Level dialog's rules on the recording canvas.

#include <gtest/gtest.h>

#include <vector>

#include "draw/RecordingCanvas.h"
#include "views/SignalQuality.h"
#include "views/SnrLevel.h"

namespace tarnwell::views {
namespace {

using draw::CRecordingCanvas;
using draw::DrawOp;
using draw::OpKind;
using draw::Rect;

// Only prn, snr and used are set; every other field keeps its default, and used defaults to 1, so
// a bare Sat(prn, snr) counts as a used satellite.
SatInfo Sat(uint16_t prn, uint16_t snr, int32_t used = 1) {
    SatInfo s;
    s.prn = prn;
    s.snr = snr;
    s.used = used;
    return s;
}

// Paints once on construction and keeps the canvas, the statistics and the returned status line so
// each test can assert on all three; stats is updated by the painter through its reference.
struct Chart {
    CRecordingCanvas canvas;
    Cn0Stats stats;
    std::optional<std::string> status;

    // The satellite count is the vector's size, so every row is painted as a real satellite; a
    // count of 0 gives the placeholder chart instead, as PlaceholderBarsWithoutSatellites shows.
    Chart(int width, int height, const std::vector<SatInfo>& sats, SignalScale scale = {})
        : canvas(draw::Size{width, height}) {
        status = PaintSignalQuality(canvas, sats, static_cast<int>(sats.size()), scale, stats);
    }
    // Each bar is one Rectangle op in drawing order, so index k is the k-th satellite; frames are
    // the SunkenEdge ops and are fetched separately.
    std::vector<const DrawOp*> Bars() const { return canvas.OfKind(OpKind::Rectangle); }
};

TEST(SignalQuality, AutomaticScaleTopIsFiveAboveTheStrongest) {
    Chart chart(300, 200, {Sat(3, 40), Sat(14, 45), Sat(22, 38)});
    // Frame from y = 30 to 180: H = 150 on a scale of T = 50.
    const auto bars = chart.Bars();
    ASSERT_EQ(bars.size(), 3u);
    // The bar top is the frame top plus (T - snr) * H / T: for 40 dB-Hz, 30 + 10 * 150 / 50 = 60.
    EXPECT_EQ(bars[0]->rect.top, 30 + 10 * 150 / 50);
    EXPECT_EQ(bars[1]->rect.top, 30 + 5 * 150 / 50);
    EXPECT_EQ(bars[2]->rect.top, 30 + 12 * 150 / 50);
    // Slot 100, bar 85 wide: centre 50, edges 8 .. 92; the bar inside the frame down to bottom - 21.
    EXPECT_EQ(bars[0]->rect, (Rect{9, 60, 91, 179}));
    const auto frames = chart.canvas.OfKind(OpKind::SunkenEdge);
    ASSERT_EQ(frames.size(), 3u);
    // The second slot runs 100..200 with centre 150; half the 85-pixel bar, truncated to 42, gives
    // edges 108 and 192.
    EXPECT_EQ(frames[1]->rect, (Rect{108, 30, 192, 180}));
    const DrawOp* snr = chart.canvas.FindText("45");
    ASSERT_NE(snr, nullptr);
    // The SNR label sits near the top of its bar (45 here), is drawn with a transparent
    // background, and is 10-point because the bar is wider than 25 pixels.
    EXPECT_EQ(snr->points[0], (draw::Point{145, 50}));
    EXPECT_TRUE(snr->textTransparent);
    EXPECT_EQ(snr->font, draw::Font::Points("Arial", 10));
    const DrawOp* prn = chart.canvas.FindText("3");
    ASSERT_NE(prn, nullptr);
    // The PRN label is drawn at the frame's bottom edge, y = 180, below the bar.
    EXPECT_EQ(prn->points[0], (draw::Point{48, 180}));
    // Both extremes are taken from the used satellites' SNRs; they feed the status line checked
    // next.
    EXPECT_EQ(chart.stats.max, 45u);
    EXPECT_EQ(chart.stats.min, 38u);
    // 30 is the threshold of a default SignalScale; the three fields are separated by three
    // spaces.
    EXPECT_EQ(chart.status, "SNR threshold: 30   CN0 max: 45   CN0 min: 38");
}

// In the automatic search, a reading over 100 restarts the running maximum, so for 30, 120, 20 the
// strongest left is 20 and the top is 20 + 5 = 25; the 120 bar is then clipped at the frame top,
// yet its label is still drawn and it still counts for stats.max.
TEST(SignalQuality, RunningMaximumStartsAgainAboveOneHundred) {
    SignalScale scale;
    Cn0Stats stats;
    const std::vector<SatInfo> rows = {Sat(1, 30), Sat(2, 120), Sat(3, 20)};
    EXPECT_EQ(SignalScaleTop(rows, scale, stats), 25);
    Chart chart(300, 200, rows);
    const auto bars = chart.Bars();
    EXPECT_EQ(bars[1]->rect.top, 30);  // the 120 bar reaches the top of its frame
    EXPECT_NE(chart.canvas.FindText("120"), nullptr);
    EXPECT_EQ(chart.stats.max, 120u);
}

// Fill and label colour depend on two things: unused satellites get kBarUnused, used ones above
// the threshold get kBarValid, and used ones at or below it get kBarWeak; only valid bars take
// kValidText.
TEST(SignalQuality, ColoursAndTextColoursByUseAndThreshold) {
    const struct {
        SatInfo sat;
        draw::Rgb fill, text;
    } cases[] = {
        {Sat(1, 40, 0), kBarUnused, draw::kBlack},
        {Sat(2, 31, 1), kBarValid, kValidText},
        {Sat(3, 30, 1), kBarWeak, draw::kBlack},  // at the threshold is not above it
        {Sat(4, 12, 1), kBarWeak, draw::kBlack},
    };
    for (const auto& c : cases) {
        Chart chart(300, 200, {c.sat});
        const auto bars = chart.Bars();
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->brush.colour, c.fill) << c.sat.prn;
        // Every bar, whatever its fill, is outlined with the same solid one-pixel black pen.
        EXPECT_EQ(bars[0]->pen, (draw::Pen{draw::PenStyle::Solid, 1, draw::kBlack}));
        const DrawOp* snr = chart.canvas.FindText(std::to_string(c.sat.snr));
        ASSERT_NE(snr, nullptr);
        EXPECT_EQ(snr->textColour, c.text) << c.sat.prn;
    }
}

// A used satellite with SNR 0 still gets a bar, but only a one-pixel line on the frame bottom; it
// gets no "0" label and is left out of the minimum, which comes from the 35 instead.
TEST(SignalQuality, UsedSatelliteWithoutSignalIsAnEmptyYellowBar) {
    Chart chart(300, 200, {Sat(7, 0, 1), Sat(9, 35, 1)});
    const auto bars = chart.Bars();
    EXPECT_EQ(bars[0]->brush.colour, kBarWeak);
    EXPECT_EQ(bars[0]->rect.Height(), 1);
    EXPECT_EQ(bars[0]->rect.bottom, 180);
    EXPECT_EQ(chart.canvas.FindText("0"), nullptr);
    EXPECT_EQ(chart.stats.min, 35u);
}

// An unused satellite's 44 and a used satellite's 0 both leave the statistics untouched, so the
// status shows dashes; Reset returns any earlier values to the untouched state.
TEST(SignalQuality, StatusShowsDashesUntilAUsedSatelliteHasSignal) {
    Chart unused(300, 200, {Sat(1, 44, 0), Sat(2, 0, 1)});
    EXPECT_EQ(unused.status, "SNR threshold: 30   CN0 max: --   CN0 min: --");
    Cn0Stats stats{50, 20};
    stats.Reset();
    EXPECT_TRUE(stats.Untouched());
}

// With the search off, T = maxLevel + 5 = 50 and the span S = T - minLevel = 40, so 30 dB-Hz gives
// 30 + (50 - 30) * 150 / 40 = 105; the statistics are only collected in automatic mode.
TEST(SignalQuality, FixedScaleLeavesTheStatisticsAlone) {
    SignalScale scale;
    scale.autoSearch = false;
    scale.maxLevel = 45;
    scale.minLevel = 10;
    Chart chart(300, 200, {Sat(1, 30), Sat(2, 5)}, scale);
    // T = 50, S = 40: 30 dB-Hz is 20/40 of H below the top; 5 is below the bottom: empty.
    const auto bars = chart.Bars();
    EXPECT_EQ(bars[0]->rect.top, 30 + 20 * 150 / 40);
    EXPECT_EQ(bars[1]->rect.Height(), 1);
    EXPECT_TRUE(chart.stats.Untouched());
}

// SNRs 21..50 over 300 pixels give ten-pixel slots: 85% of 10 truncates to an 8-pixel bar, and the
// frame spans the centre ± 4.
TEST(SignalQuality, ThirtySatellitesInThreeHundredPixels) {
    std::vector<SatInfo> sats;
    for (uint16_t prn = 1; prn <= 30; ++prn) sats.push_back(Sat(prn, static_cast<uint16_t>(20 + prn)));
    Chart chart(300, 200, sats);
    const auto frames = chart.canvas.OfKind(OpKind::SunkenEdge);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames[0]->rect, (Rect{1, 30, 9, 180}));   // slot 10, bar 8 wide around 5
    EXPECT_EQ(frames[29]->rect, (Rect{291, 30, 299, 180}));
    for (const DrawOp* text : chart.canvas.OfKind(OpKind::Text)) EXPECT_EQ(text->font, draw::Font::Points("Arial", 6));
}

// With a single bar, b = trunc(width * 0.85): bars over 25 pixels get 10 points, bars from 16 to
// 25 get 8, and narrower bars get 6; widths 31, 30, 19 and 18 give b = 26, 25, 16 and 15.
TEST(SignalQuality, FontSizeByBarWidth) {
    const struct {
        int width;
        int points;
    } cases[] = {{31, 10}, {30, 8}, {19, 8}, {18, 6}};  // one bar: b = trunc(width * 0.85)
    for (const auto& c : cases) {
        Chart chart(c.width, 200, {Sat(1, 40)});
        EXPECT_EQ(chart.canvas.FindText("1")->font, draw::Font::Points("Arial", c.points)) << c.width;
    }
}

TEST(SignalQuality, ScaleWithoutRangeDrawsEmptyBars) {
    SignalScale scale;
    scale.minLevel = 5;  // all SNRs 0: T = 5, S = 0
    Chart zero(300, 200, {Sat(1, 0), Sat(2, 0, 0)}, scale);
    scale.minLevel = 40;  // T = 35, S = -5
    Chart negative(300, 200, {Sat(1, 30), Sat(2, 12)}, scale);
    for (const Chart* chart : {&zero, &negative}) {
        const auto bars = chart->Bars();
        ASSERT_EQ(bars.size(), 2u);
        for (const DrawOp* bar : bars) EXPECT_EQ(bar->rect, (Rect{bar->rect.left, 179, bar->rect.right, 180}));
        EXPECT_EQ(chart->canvas.OfKind(OpKind::SunkenEdge).size(), 2u);
    }
    EXPECT_NE(negative.canvas.FindText("30"), nullptr);
}

// A satellite count of 0 draws twelve placeholder slots across 240 pixels and returns no status;
// the rows' SNRs still choose the fill colour, so row 2 with 46 is drawn in kBarValid.
TEST(SignalQuality, PlaceholderBarsWithoutSatellites) {
    std::vector<SatInfo> rows(kSatRows);
    rows[2].snr = 46;
    CRecordingCanvas canvas(draw::Size{240, 200});
    Cn0Stats stats;
    EXPECT_EQ(PaintSignalQuality(canvas, rows, 0, SignalScale{}, stats), std::nullopt);
    const auto frames = canvas.OfKind(OpKind::SunkenEdge);
    ASSERT_EQ(frames.size(), 12u);
    // slot 20, half bar 8: centre 10.
    EXPECT_EQ(frames[0]->rect, (Rect{2, 30, 18, 180}));
    const auto fills = canvas.OfKind(OpKind::FillRect);
    // The placeholder bars are FillRect lines rather than Rectangle ops, one pixel high and inset
    // one pixel from their frames.
    ASSERT_EQ(fills.size(), 13u);  // the background, then one line per bar
    EXPECT_EQ(fills[1]->rect, (Rect{3, 179, 17, 180}));
    EXPECT_EQ(fills[1]->colour, kBarWeak);
    EXPECT_EQ(fills[3]->colour, kBarValid);
    const auto texts = canvas.OfKind(OpKind::Text);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0]->text, "0");
    EXPECT_EQ(texts[0]->points[0], (draw::Point{8, 180}));
    // The placeholder labels use a pixel-sized, weight-400 font instead of the point sizes chosen
    // by bar width.
    EXPECT_EQ(texts[0]->font, draw::Font::Pixels("Arial", 12, 400));
    EXPECT_EQ(texts[0]->textColour, draw::kBlack);
    EXPECT_TRUE(stats.Untouched());
}

// The model keeps the threshold within [min, max], and the slider and the value always agree: a
// rejected edit leaves the value as it was, and a slider move sets it directly.
TEST(SnrLevelDialogRules, EditBoxStaysInsideTheScale) {
    CSnrLevelModel model(0, 70, 30);
    EXPECT_EQ(model.SliderPosition(), 30);
    EXPECT_EQ(model.Value(), 30u);
    EXPECT_EQ(model.OnEditLeft("71"), CSnrLevelModel::EditOutcome::OutOfRange);
    EXPECT_EQ(model.Value(), 30u);
    EXPECT_EQ(model.OnEditLeft("70"), CSnrLevelModel::EditOutcome::Accepted);
    EXPECT_EQ(model.SliderPosition(), 70);
    // Only a plain decimal that fits is a number; a sign, trailing characters or an overflowing
    // value are all NotANumber, not OutOfRange.
    EXPECT_EQ(model.OnEditLeft("-1"), CSnrLevelModel::EditOutcome::NotANumber);
    EXPECT_EQ(model.OnEditLeft("12x"), CSnrLevelModel::EditOutcome::NotANumber);
    EXPECT_EQ(model.OnEditLeft("99999999999"), CSnrLevelModel::EditOutcome::NotANumber);
    EXPECT_EQ(model.Value(), 70u);
    model.OnSliderMoved(12);
    EXPECT_EQ(model.Value(), 12u);
    // A threshold outside the scale starts at its nearer end, as a slider would show it.
    EXPECT_EQ(CSnrLevelModel(10, 60, 75).Value(), 60u);
}

}  // namespace
}  // namespace tarnwell::views
