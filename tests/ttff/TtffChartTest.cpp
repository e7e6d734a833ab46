// The report's chart on the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "draw/RecordingCanvas.h"
#include "ttff/TtffChart.h"

namespace tarnwell {
namespace {

using draw::OpKind;

// Only the status "Fix" makes a result valid; an empty elapsed time and status stand for the cycle
// still running.
TtffResult Cycle(int number, const char* elapsed, const char* status) {
    TtffResult r;
    r.number = number;
    r.elapsed = elapsed;
    r.status = status;
    r.valid = r.status == "Fix";
    return r;
}

// Bars, status marks and legend keys are told apart only by their fill colour.
std::vector<const draw::DrawOp*> FillsOf(const draw::CRecordingCanvas& canvas, draw::Rgb colour) {
    std::vector<const draw::DrawOp*> ops;
    for (const draw::DrawOp* op : canvas.OfKind(OpKind::FillRect)) {
        if (op->colour == colour) ops.push_back(op);
    }
    return ops;
}

TEST(TtffChart, AxisTop) {
    struct Case {
        int max, top, step;
    };
    // The top is the first multiple of the step at or above the largest value, never below 5. For
    // example, 62 gives 100 with a step of 20, while 46 gives 50 with a step of 10.
    for (const Case c : {Case{0, 5, 1}, Case{5, 5, 1}, Case{6, 10, 2}, Case{46, 50, 10}, Case{62, 100, 20},
                         Case{250, 250, 50}, Case{3600, 5000, 1000}}) {
        int step = 0;
        EXPECT_EQ(TtffChartTop(c.max, step), c.top) << c.max;
        EXPECT_EQ(step, c.step) << c.max;
    }
}

TEST(TtffChart, BarsForFixesMarksForTheRest) {
    const std::vector<TtffResult> results = {Cycle(1, "00:00:35", "Fix"), Cycle(2, "00:00:41", "Fix"),
                                             Cycle(3, "00:01:02", "Fix"), Cycle(4, "00:00:20", "IM"),
                                             Cycle(5, "00:02:00", "TO"),  Cycle(6, "00:00:09", "AU"),
                                             Cycle(7, "", "")};
    draw::CRecordingCanvas canvas({340, 160});
    DrawTtffChart(canvas, results);
    const auto bars = FillsOf(canvas, kTtffBarColour);
    // Three bars plus the legend's key.
    ASSERT_EQ(bars.size(), 4u);
    // bars[0] is the legend's key, so the three cycle bars follow from index 1 in cycle order.
    const draw::Rect b35 = bars[1]->rect, b41 = bars[2]->rect, b62 = bars[3]->rect;
    EXPECT_EQ(b35.bottom, b62.bottom);
    EXPECT_LT(b62.top, b41.top);
    EXPECT_LT(b41.top, b35.top);
    // Heights on a 0-100 s axis, truncated.
    const int plotHeight = b62.bottom - 18;
    EXPECT_EQ(b62.Height(), static_cast<int>(62.0 * plotHeight / 100));
    EXPECT_LT(b35.right, b41.left);
    // IM, TO and AU each get one mark for their cycle plus one legend key.
    for (draw::Rgb c : {kTtffImColour, kTtffToColour, kTtffAuColour}) EXPECT_EQ(FillsOf(canvas, c).size(), 2u);
    EXPECT_NE(canvas.FindText("TO"), nullptr);
    // The mean of 46 s as a dashed line; nothing drawn for the running cycle.
    const auto lines = canvas.OfKind(OpKind::Line);
    const bool mean = std::any_of(lines.begin(), lines.end(), [&](const draw::DrawOp* op) {
        return op->pen.colour == kTtffMeanColour && op->pen.style == draw::PenStyle::Dash &&
               op->points[0].y == b62.bottom - static_cast<int>(46.0 * plotHeight / 100);
    });
    EXPECT_TRUE(mean);
    // The running cycle still gets its number on the axis.
    EXPECT_NE(canvas.FindText("7"), nullptr);
}

TEST(TtffChart, EmptyAndCrowded) {
    draw::CRecordingCanvas empty({300, 140});
    DrawTtffChart(empty, {});
    EXPECT_NE(empty.FindText("No results"), nullptr);

    std::vector<TtffResult> many;
    // Every seventh cycle takes 30 s and the rest 3 s; every fiftieth is TO, giving 10 timeouts
    // and 490 fixes.
    for (int i = 1; i <= 500; ++i) many.push_back(Cycle(i, i % 7 == 0 ? "00:00:30" : "00:00:03", i % 50 ? "Fix" : "TO"));
    draw::CRecordingCanvas canvas({300, 140});
    DrawTtffChart(canvas, many);
    // Five hundred cycles on 300 pixels must still give each rectangle a width of at least 1
    // inside the canvas.
    for (const draw::DrawOp* op : canvas.OfKind(OpKind::FillRect)) {
        EXPECT_GE(op->rect.left, 0);
        EXPECT_LE(op->rect.right, 300);
        EXPECT_GT(op->rect.Width(), 0);
    }
    // 490 fix bars plus the legend's key.
    EXPECT_EQ(FillsOf(canvas, kTtffBarColour).size(), 1u + 490u);
    EXPECT_NE(canvas.FindText("500"), nullptr);
}

}  // namespace
}  // namespace tarnwell
