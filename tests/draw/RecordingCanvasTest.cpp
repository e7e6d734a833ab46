// The recording canvas keeps every call with the drawing state in force.

#include <gtest/gtest.h>

#include "draw/RecordingCanvas.h"

namespace tarnwell::draw {
namespace {

// Each op keeps a copy of the pen, brush, font and text settings in force when it was drawn. The
// polygon carries the Null brush set just before it, while the earlier ellipse keeps the solid
// one.
TEST(RecordingCanvasTest, OpsCarryThePenBrushFontAndTextStateInForce) {
    CRecordingCanvas canvas(Size{200, 150});
    EXPECT_EQ(canvas.Extent(), (Size{200, 150}));
    const Pen dotted{PenStyle::Dot, 1, Rgb{128, 128, 128}};
    canvas.SetPen(dotted);
    canvas.SetBrush(Brush{BrushStyle::Solid, kBlack});
    canvas.Ellipse(Rect{10, 10, 50, 50});
    canvas.SetFont(Font::Points("Arial", 6));
    canvas.SetTextColour(Rgb{255, 255, 0});
    canvas.SetTextBackground(true, kWhite);
    canvas.Text(Point{3, 4}, "15\xB0");
    const Point hand[] = {{0, 0}, {5, 5}, {0, 0}};
    canvas.SetBrush(Brush{BrushStyle::Null, kBlack});
    canvas.Polygon(hand);

    // The Set calls record no op; only the ellipse, the text and the polygon count.
    ASSERT_EQ(canvas.Ops().size(), 3u);
    const DrawOp& ring = canvas.Ops()[0];
    EXPECT_EQ(ring.kind, OpKind::Ellipse);
    EXPECT_EQ(ring.pen, dotted);
    EXPECT_EQ(ring.brush.colour, kBlack);
    const DrawOp* label = canvas.FindText("15\xB0");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->points[0], (Point{3, 4}));
    EXPECT_EQ(label->font.face, "Arial");
    EXPECT_EQ(label->textColour, (Rgb{255, 255, 0}));
    EXPECT_TRUE(label->textTransparent);
    EXPECT_EQ(canvas.OfKind(OpKind::Polygon).size(), 1u);
    EXPECT_EQ(canvas.Ops()[2].brush.style, BrushStyle::Null);
}

TEST(RecordingCanvasTest, FontHeightsInPointsConvertAt96Dpi) {
    const struct {
        Font font;
        int pixels;
    } cases[] = {
        {Font::Points("Arial", 6), 8}, {Font::Points("Arial", 8), 11}, {Font::Points("Arial", 10), 13},
        {Font::Pixels("Arial", 12), 12}, {Font::Pixels("Arial", 1), 1},
    };
    // Points convert as pt*96/72, rounded to nearest: 6 gives 8, 8 gives 10.67 and so 11, 10 gives
    // 13.33 and so 13. Pixel heights pass through unchanged.
    for (const auto& c : cases) EXPECT_EQ(c.font.PixelHeight(), c.pixels) << c.font.height;
    // The expected width is 6 px per character at a 12 px height: four characters give 24.
    EXPECT_EQ(CRecordingCanvas::MeasureText(Font::Pixels("Arial", 12), "abcd"), (Size{24, 12}));
}

}  // namespace
}  // namespace tarnwell::draw
