/*
 * Tests the colour picker's logic without a window: its 40-colour table, the index a colour
 * selects, arrow-key movement, the popup's pixel layout and hit testing, and the picker button's
 * size. Indices 0 to 39 are table cells in 5 rows of 8. kAutomatic, kCustom and kNone are extra
 * indices, and Areas says which of the automatic and custom areas exist. Every check calls the
 * functions directly with fixed metrics and a 1920 x 1080 screen.
 */
#include <gtest/gtest.h>

#include <set>

#include "controls/ColourPalette.h"

namespace tarnwell::test {
namespace {

using namespace tarnwell::palette;

// Areas takes the automatic flag first, then the custom one.
constexpr Areas kBoth{true, true};
constexpr Areas kNoAutomatic{false, true};
constexpr Areas kNoCustom{true, false};
constexpr Areas kCellsOnly{false, false};

TEST(ColourPalette, TableHasFortyDistinctColoursInRows) {
    EXPECT_STREQ(kColours[0].name, "Black");
    EXPECT_EQ(kColours[9].rgb, Rgb(255, 104, 32));  // Orange
    // The trailing space is part of the name this test expects.
    EXPECT_STREQ(kColours[35].name, "Pale green ");
    // The last cell is expected as 0x00FFFFFF, all three channels at 255 and the top byte clear.
    EXPECT_EQ(kColours[39].rgb, 0x00FFFFFFu);
    std::set<uint32_t> distinct;
    for (const NamedColour& c : kColours) distinct.insert(c.rgb);
    // The set drops duplicates, so a size of 40 shows that no colour repeats.
    EXPECT_EQ(distinct.size(), 40u);
    EXPECT_EQ(kRows, 5);
}

// The automatic colour picks the automatic area, else custom, else kNone. A table colour picks its
// cell (255,255,0 is cell 26). A colour outside the table picks custom, or kNone when there is no
// custom area.
TEST(ColourPalette, ChosenIndexOfAColour) {
    const struct {
        const char* name;
        uint32_t colour;
        Areas areas;
        int chosen;
    } cases[] = {
        {"automatic colour", kAutomaticColour, kBoth, kAutomatic},
        {"automatic without its area", kAutomaticColour, kNoAutomatic, kCustom},
        {"automatic with no areas", kAutomaticColour, kCellsOnly, kNone},
        {"table colour", Rgb(255, 255, 0), kBoth, 26},
        {"first cell", 0, kBoth, 0},
        {"not in the table", Rgb(1, 2, 3), kBoth, kCustom},
        {"not in the table, no custom area", Rgb(1, 2, 3), kNoCustom, kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(ChosenIndex(c.colour, c.areas), c.chosen) << c.name;
    // Any index past the last cell, such as 41, is read as the custom area.
    EXPECT_EQ(NormaliseIndex(41), kCustom);
    EXPECT_EQ(NormaliseIndex(39), 39);
}

// Left and Right run through one cycle: cells 0 to 39, then custom, then automatic, then cell 0
// again, skipping absent areas. Right on 39 gives kCustom, kAutomatic without custom, or 0 with
// cells only. Up and Down move 8 within the grid (13 up gives 5, 4 down gives 12). Off the grid's
// top row or from an area, Up acts like Left; off the bottom row or from an area, Down acts like
// Right.
TEST(ColourPalette, ArrowKeysFollowTheTable) {
    using K = ArrowKey;
    const struct {
        const char* name;
        int from;
        K key;
        Areas areas;
        int to;
    } cases[] = {
        {"left in a row", 10, K::Left, kBoth, 9},
        {"left from column 0 to the row above's end", 8, K::Left, kBoth, 7},
        {"left on cell 0 to automatic", 0, K::Left, kBoth, kAutomatic},
        {"left on cell 0 without automatic", 0, K::Left, kNoAutomatic, kCustom},
        {"left on cell 0 with cells only", 0, K::Left, kCellsOnly, 39},
        {"left from automatic", kAutomatic, K::Left, kBoth, kCustom},
        {"left from automatic without custom", kAutomatic, K::Left, kNoCustom, 39},
        {"left from custom", kCustom, K::Left, kBoth, 39},
        {"up a row", 13, K::Up, kBoth, 5},
        {"up from row 0", 5, K::Up, kBoth, kAutomatic},
        {"up from row 0 without automatic", 5, K::Up, kNoAutomatic, kCustom},
        {"up from row 0 with cells only", 5, K::Up, kCellsOnly, 39},
        {"up from automatic", kAutomatic, K::Up, kBoth, kCustom},
        {"up from custom", kCustom, K::Up, kBoth, 39},
        {"right in a row", 3, K::Right, kBoth, 4},
        {"right from column 7 to the next row", 7, K::Right, kBoth, 8},
        {"right on the last cell to custom", 39, K::Right, kBoth, kCustom},
        {"right on the last cell without custom", 39, K::Right, kNoCustom, kAutomatic},
        {"right on the last cell with cells only", 39, K::Right, kCellsOnly, 0},
        {"right from automatic", kAutomatic, K::Right, kBoth, 0},
        {"right from custom", kCustom, K::Right, kBoth, kAutomatic},
        {"right from custom without automatic", kCustom, K::Right, kNoAutomatic, 0},
        {"down a row", 4, K::Down, kBoth, 12},
        {"down from the last row", 34, K::Down, kBoth, kCustom},
        {"down from the last row without custom", 34, K::Down, kNoCustom, kAutomatic},
        {"down from the last row with cells only", 34, K::Down, kCellsOnly, 0},
        {"down from automatic", kAutomatic, K::Down, kBoth, 0},
        {"down from custom", kCustom, K::Down, kBoth, kAutomatic},
    };
    for (const auto& c : cases) EXPECT_EQ(Navigate(c.from, c.key, c.areas), c.to) << c.name;
    // Nothing hovered yet: the first key lands on the chosen item, or on cell 0.
    EXPECT_EQ(Navigate(kNone, ArrowKey::Down, kBoth, 17), 17);
    EXPECT_EQ(Navigate(kNone, ArrowKey::Left, kBoth), 0);
}

// The custom text's 200 px outgrows the 148 px grid, which tests that the window widens to fit it.
PaletteMetrics Metrics() {
    PaletteMetrics m;
    m.margin = 2;
    m.defaultTextWidth = 60;
    m.defaultTextHeight = 13;
    m.customTextWidth = 200;  // wider than the grid: the window widens to it
    m.customTextHeight = 13;
    return m;
}

TEST(ColourPalette, LayoutPlacesAreasCellsAndHits) {
    // Cells are 18 px square. The window is max(8*18+4, 200+4) = 204 wide, and both areas span
    // 204-4 = 200. Each area is th+2 = 25 high, so the grid starts at 2+25+2 = 29.
    const PaletteLayout l = LayoutPalette(100, 200, Metrics(), kBoth, 1920, 1080, 20);
    // Grid 8 x 18 + 4 = 148 wide; the custom text needs 200 + 4.
    EXPECT_EQ(l.window.x, 100);
    EXPECT_EQ(l.window.y, 200);
    EXPECT_EQ(l.window.width, 204);
    const int th = 13 + 4 * 2 + 2;                     // 23
    EXPECT_EQ(l.automaticArea, (PixelRect{2, 2, 200, th + 2}));
    const int gridTop = 2 + (th + 2) + 2;               // 29
    EXPECT_EQ(l.Cell(0), (PixelRect{2, gridTop, 18, 18}));
    EXPECT_EQ(l.Cell(39), (PixelRect{2 + 7 * 18, gridTop + 4 * 18, 18, 18}));
    // 5*18+4 + 25 + 4 = 123.
    const int customTop = 5 * 18 + 4 + (th + 2) + 4;    // the window's height before the custom area
    EXPECT_EQ(l.customArea, (PixelRect{2, customTop, 200, 2 + th}));
    // 123 + 25 + 4 = 152.
    EXPECT_EQ(l.window.height, customTop + 2 + th + 4);

    EXPECT_EQ(l.HitTest(5, 5), kAutomatic);
    EXPECT_EQ(l.HitTest(5, customTop + 3), kCustom);
    EXPECT_EQ(l.HitTest(2, gridTop), 0);
    // This is the last pixel of column 3, row 2, so it hits 2*8+3 = 19; an off-by-one at the
    // cell's edge would hit 20 or 27.
    EXPECT_EQ(l.HitTest(2 + 18 * 3 + 17, gridTop + 18 * 2 + 17), 19);
    EXPECT_EQ(l.HitTest(1, gridTop + 5), kNone) << "the margin left of the grid";
    // x = 149 lies inside the 204 px window but past the grid's right edge at 146, so the extra
    // width holds no cells.
    EXPECT_EQ(l.HitTest(2 + 8 * 18 + 3, gridTop + 5), kNone) << "right of the grid where the window was widened";
}

TEST(ColourPalette, LayoutWithoutAreasAndAtTheScreenEdges) {
    const PaletteLayout cells = LayoutPalette(0, 0, Metrics(), kCellsOnly, 1920, 1080, 20);
    // With cells only there are no areas: 148 wide and 5*18+4 = 94 high.
    EXPECT_EQ(cells.window, (PixelRect{0, 0, 148, 94}));
    EXPECT_EQ(cells.Cell(0), (PixelRect{2, 2, 18, 18}));
    EXPECT_EQ(cells.HitTest(3, 3), 0);

    // A popup that would run off the right edge is shifted left to end at 1920, and a negative x
    // is clamped to 0.
    const PaletteLayout right = LayoutPalette(1900, 100, Metrics(), kBoth, 1920, 1080, 20);
    EXPECT_EQ(right.window.x + right.window.width, 1920);
    const PaletteLayout left = LayoutPalette(-30, 100, Metrics(), kBoth, 1920, 1080, 20);
    EXPECT_EQ(left.window.x, 0);
    // Near the bottom it opens above the button: its bottom meets the button's top.
    const PaletteLayout low = LayoutPalette(100, 1070, Metrics(), kBoth, 1920, 1080, 20);
    // The last argument, 20, is the distance from the popup's bottom up to the button's top when
    // it opens above.
    EXPECT_EQ(low.window.y + low.window.height, 1070 - 20);
}

TEST(ColourPalette, PickerSizeKeepsRoomForTheArrow) {
    // The width grows from 10 to 2*(2+16) = 36 to hold the 16 px arrow, which is placed at 36-16-2
    // = 18.
    const PickerSize s = SizePicker(10, 2, 2, 16, 16);
    EXPECT_EQ(s.width, 2 * (2 + 16));
    EXPECT_EQ(s.height, 16 + 4);
    EXPECT_EQ(s.arrow, (PixelRect{36 - 16 - 2, 2, 16, 16}));
    const PickerSize wide = SizePicker(80, 4, 4, 16, 16);  // 5 edges beat the thumb
    EXPECT_EQ(wide.width, 80);
    EXPECT_EQ(wide.height, 28);
    // At 80 wide the width stays, and the arrow and height are expected to grow by 4 (20 px, 28
    // high).
    EXPECT_EQ(wide.arrow, (PixelRect{80 - 20 - 4, 4, 20, 20}));
}

}  // namespace
}  // namespace tarnwell::test
