/*
 * Checks the pure layout and menu functions of the terminal windows: point sizes picked from the
 * window width, the pixel rectangles of the NMEA terminal's pane, command row, checksum row and
 * rows of keys, and which menu items are enabled and checked for a given set of flags. Each test
 * passes plain numbers or flags and compares the returned values, so no window is ever created.
 */
#include <gtest/gtest.h>

#include "terminal/TerminalLayout.h"

namespace tarnwell {
namespace {

TEST(TerminalLayout, FontSizesByWidth) {
    struct Case {
        int width, nmea, output;
    };
    // Widths sit on both sides of each step (200/201, 400/401, 499/500, 500/501, 600/601,
    // 649/650), so moving any threshold by one pixel fails a row.
    const Case cases[] = {
        {0, 8, 3},     {200, 8, 3},   {201, 8, 5},   {400, 8, 5},   {401, 8, 7},  {499, 8, 7},
        {500, 9, 7},   {501, 9, 9},   {600, 9, 9},   {601, 9, 10},  {649, 9, 10}, {650, 10, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NmeaPaneFontPoints(c.width), c.nmea) << c.width;
        EXPECT_EQ(OutputPaneFontPoints(c.width), c.output) << c.width;
    }
}

TEST(TerminalLayout, NmeaTerminalAt550x350) {
    // The key rectangles all come out 23 pixels high, matching the last argument.
    const NmeaTerminalLayout l = LayoutNmeaTerminal(0, 0, 550, 350, 23);
    EXPECT_EQ(l.pane, (PixelRect{0, 0, 550, 220}));
    EXPECT_EQ(l.paneFontPoints, 9);
    EXPECT_EQ(l.commandBox, (PixelRect{0, 285, 390, 315}));
    EXPECT_EQ(l.send, (PixelRect{400, 285, 50, 22}));
    EXPECT_EQ(l.crLf, (PixelRect{460, 285, 90, 22}));
    EXPECT_EQ(l.checksum, (PixelRect{0, 314, 450, 22}));
    EXPECT_EQ(l.checksumBox, (PixelRect{460, 312, 90, 22}));
    // C = 550 / 10 - 2 = 53, keys C + 3 apart from x = 1; second row one pixel below the first.
    EXPECT_EQ(l.keys[0], (PixelRect{1, 225, 53, 23}));
    // Column 9 starts at 1 + 9 * 56 = 505, since each key is 53 wide with a 3-pixel gap.
    EXPECT_EQ(l.keys[9], (PixelRect{1 + 9 * 56, 225, 53, 23}));
    EXPECT_EQ(l.keys[10], (PixelRect{1, 249, 53, 23}));
    EXPECT_EQ(l.keys[19], (PixelRect{1 + 9 * 56, 249, 53, 23}));
}

TEST(TerminalLayout, TinyWindowsGetNoNegativeSizes) {
    // A 10 x 20 window cannot fit the controls, and the sizes are expected to clamp to 0 rather
    // than go negative.
    const NmeaTerminalLayout l = LayoutNmeaTerminal(0, 0, 10, 20, 23);
    EXPECT_EQ(l.pane.height, 0);
    EXPECT_EQ(l.commandBox.width, 0);
    EXPECT_EQ(l.keys[0].width, 0);
}

TEST(TerminalMenu, States) {
    // hasSelection, logging, portOpen, hold, playing
    TerminalMenuState idle;
    idle.selectAllEnabled = true;
    idle.startLogEnabled = true;
    idle.connectEnabled = true;
    // Comparing whole structs also checks that every item other than these three stays off.
    EXPECT_EQ(NmeaTerminalMenu(false, false, false, false, false), idle);

    const TerminalMenuState live = NmeaTerminalMenu(true, true, true, true, false);
    EXPECT_TRUE(live.copyEnabled);
    EXPECT_TRUE(live.stopLogEnabled && !live.startLogEnabled);
    EXPECT_TRUE(live.disconnectEnabled && !live.connectEnabled);
    EXPECT_TRUE(live.pauseEnabled && live.pauseChecked);

    // During playback the port is closed, yet Connect is gray and Pause works.
    const TerminalMenuState playing = NmeaTerminalMenu(false, false, false, true, true);
    EXPECT_FALSE(playing.connectEnabled);
    EXPECT_FALSE(playing.disconnectEnabled);
    EXPECT_TRUE(playing.pauseEnabled && playing.pauseChecked);

    const TerminalMenuState out = OutputTerminalMenu(false, true, false);
    EXPECT_FALSE(out.copyEnabled || out.selectAllEnabled);
    EXPECT_TRUE(out.pauseEnabled && !out.pauseChecked && out.disconnectEnabled && out.clearEnabled);
    // With only the first flag set, Connect is offered again.
    EXPECT_TRUE(OutputTerminalMenu(true, false, false).connectEnabled);
}

}  // namespace
}  // namespace tarnwell
