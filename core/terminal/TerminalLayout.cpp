/*
 * Derives the NMEA terminal's control rectangles from the client rectangle and the height of key
 * 1, picks each terminal's pane type size from its width in fixed steps, and sets the enabled and
 * checked items of both terminals' context menus. The NMEA menu is built on the output terminal's
 * menu, then adds Copy and Select all and applies the playback case.
 */
#include "terminal/TerminalLayout.h"

#include <algorithm>

namespace tarnwell {
namespace {

// Negative widths and heights are raised to 0 so a tiny window gets empty rectangles; x and y pass
// through as given.
PixelRect Rect(int x, int y, int width, int height) { return {x, y, std::max(width, 0), std::max(height, 0)}; }

}  // namespace

int NmeaPaneFontPoints(int width) {
    if (width < 500) return 8;
    if (width < 650) return 9;
    return 10;
}

int OutputPaneFontPoints(int width) {
    if (width <= 200) return 3;
    if (width <= 400) return 5;
    if (width <= 500) return 7;
    if (width <= 600) return 9;
    return 10;
}

NmeaTerminalLayout LayoutNmeaTerminal(int left, int top, int right, int bottom, int key1Height) {
    const int w = right - left;
    NmeaTerminalLayout l;
    // The pane leaves 130 pixels at the bottom for the keys and the command rows; for example, a
    // client 400 high gives a pane 270 high.
    l.pane = Rect(left, top, w, (bottom - top) - 130);
    l.paneFontPoints = NmeaPaneFontPoints(w);
    // The box's width subtracts `left` once more and its height is `bottom - 35`:
    // with the client origin at 0, which is the only case a view has, both are plain.
    l.commandBox = Rect(left, bottom - 65, w - 160 - left, bottom - 35);
    l.send = Rect(w - 150, bottom - 65, 50, 22);
    l.crLf = Rect(w - 90, bottom - 65, 90, 22);
    l.checksum = Rect(left, bottom - 36, w - 100, 22);
    l.checksumBox = Rect(w - 90, bottom - 38, 90, 22);
    // Ten columns share the width, each key 2 pixels narrower than a tenth. With w = 600 a key is
    // 58 wide, the columns step by 61, and column 9 starts at left + 550.
    const int keyWidth = w / 10 - 2;
    const int keyHeight = std::max(key1Height, 0);
    for (int k = 0; k < kKeyCount; ++k) {
        const int column = k % 10;
        // Keys 0 to 9 form the upper row; every later key goes one key height plus one pixel lower
        // and reuses the columns through k % 10.
        const int y = k < 10 ? bottom - 125 : bottom - 125 + keyHeight + 1;
        l.keys[static_cast<size_t>(k)] = Rect(left + 1 + column * (keyWidth + 3), y, keyWidth, keyHeight);
    }
    return l;
}

TerminalMenuState OutputTerminalMenu(bool logging, bool portOpen, bool hold) {
    TerminalMenuState m;
    m.startLogEnabled = !logging;
    m.stopLogEnabled = logging;
    // Connect is offered only while the port is closed, and Disconnect and Pause only while it is
    // open. Exactly one of the two log items is enabled.
    if (portOpen) {
        m.disconnectEnabled = true;
        m.pauseEnabled = true;
        m.pauseChecked = hold;
    } else {
        m.connectEnabled = true;
    }
    return m;
}

TerminalMenuState NmeaTerminalMenu(bool hasSelection, bool logging, bool portOpen, bool hold, bool playing) {
    TerminalMenuState m = OutputTerminalMenu(logging, portOpen, hold);
    m.copyEnabled = hasSelection;
    m.selectAllEnabled = true;
    // Playback closed the port, but the echo can still be held.
    if (playing) {
        m.connectEnabled = false;
        m.pauseEnabled = true;
        m.pauseChecked = hold;
    }
    return m;
}

}  // namespace tarnwell
