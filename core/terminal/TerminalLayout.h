#pragma once
// Pixel layout, type sizes and context-menu states of the two terminal windows,
// as pure functions of what the window knows, so the widgets only apply them.

#include <array>

#include "terminal/KeyPad.h"

namespace tarnwell {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Type size of the NMEA terminal's text pane for a view W pixels wide:
// 8 points below 500, 9 below 650, 10 from 650 on.
int NmeaPaneFontPoints(int width);
// Type size of the output terminal's pane: 3 points up to 200, 5 up to 400,
// 7 up to 500, 9 up to 600, 10 above.
int OutputPaneFontPoints(int width);

inline constexpr int kKeyFontPoints = 8;
inline constexpr const char* kTerminalFontFamily = "Courier New";

struct NmeaTerminalLayout {
    PixelRect pane;
    int paneFontPoints = 8;
    PixelRect commandBox;  // its height includes the drop-down list
    PixelRect send;
    PixelRect crLf;
    PixelRect checksum;
    PixelRect checksumBox;
    std::array<PixelRect, kKeyCount> keys;  // keys[0] is key 1
};

// The NMEA terminal for the client rectangle (left, top, right, bottom) and the
// current height of key 1. Widths and heights that would come out negative in
// a very small window are 0.
NmeaTerminalLayout LayoutNmeaTerminal(int left, int top, int right, int bottom, int key1Height);

// The terminals' context menus. Items a terminal lacks stay false (the output
// terminal has no Copy and no Select all).
struct TerminalMenuState {
    bool pauseEnabled = false, pauseChecked = false;
    bool connectEnabled = false, disconnectEnabled = false;
    bool startLogEnabled = false, stopLogEnabled = false;
    bool clearEnabled = true;
    bool selectAllEnabled = false, copyEnabled = false;
    bool operator==(const TerminalMenuState&) const = default;
};

TerminalMenuState NmeaTerminalMenu(bool hasSelection, bool logging, bool portOpen, bool hold, bool playing);
TerminalMenuState OutputTerminalMenu(bool logging, bool portOpen, bool hold);

}  // namespace tarnwell
