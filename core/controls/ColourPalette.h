#pragma once
// The colour button's pop-up palette without its window: the 40 named colours,
// which item a colour marks, where the cells and the two text areas go, what
// the pointer is over, and where the arrow keys lead. The widgets draw and
// take input; everything they decide is here, so tests need no display.

#include <array>
#include <cstdint>

#include "terminal/TerminalLayout.h"

namespace tarnwell {

struct NamedColour {
    const char* name;
    uint32_t rgb;  // 0x00BBGGRR
};

namespace palette {

inline constexpr int kColourCount = 40;
inline constexpr int kColumns = 8;
inline constexpr int kRows = (kColourCount + kColumns - 1) / kColumns;
inline constexpr int kLastCell = kColourCount - 1;

// Items besides the cells 0 ... 39.
inline constexpr int kNone = -1;
inline constexpr int kCustom = -2;     // "More Colours..."
inline constexpr int kAutomatic = -3;  // "Automatic"

// "Automatic": no colour of its own.
inline constexpr uint32_t kAutomaticColour = 0xFF000000u;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Row by row, eight to a row. The names are the cells' tooltips.
inline constexpr std::array<NamedColour, kColourCount> kColours = {{
    {"Black", Rgb(0, 0, 0)},
    {"Brown", Rgb(165, 42, 0)},
    {"Dark Olive Green", Rgb(0, 64, 64)},
    {"Dark Green", Rgb(0, 85, 0)},
    {"Dark Teal", Rgb(0, 0, 94)},
    {"Dark blue", Rgb(0, 0, 139)},
    {"Indigo", Rgb(75, 0, 130)},
    {"Dark grey", Rgb(40, 40, 40)},
    {"Dark red", Rgb(139, 0, 0)},
    {"Orange", Rgb(255, 104, 32)},
    {"Dark yellow", Rgb(139, 139, 0)},
    {"Green", Rgb(0, 147, 0)},
    {"Teal", Rgb(56, 142, 142)},
    {"Blue", Rgb(0, 0, 255)},
    {"Blue-grey", Rgb(123, 123, 192)},
    {"Grey - 40", Rgb(102, 102, 102)},
    {"Red", Rgb(255, 0, 0)},
    {"Light orange", Rgb(255, 173, 91)},
    {"Lime", Rgb(50, 205, 50)},
    {"Sea green", Rgb(60, 179, 113)},
    {"Aqua", Rgb(127, 255, 212)},
    {"Light blue", Rgb(125, 158, 192)},
    {"Violet", Rgb(128, 0, 128)},
    {"Grey - 50", Rgb(127, 127, 127)},
    {"Pink", Rgb(255, 192, 203)},
    {"Gold", Rgb(255, 215, 0)},
    {"Yellow", Rgb(255, 255, 0)},
    {"Bright green", Rgb(0, 255, 0)},
    {"Turquoise", Rgb(64, 224, 208)},
    {"Skyblue", Rgb(192, 255, 255)},
    {"Plum", Rgb(72, 0, 72)},
    {"Light grey", Rgb(192, 192, 192)},
    {"Rose", Rgb(255, 228, 225)},
    {"Tan", Rgb(210, 180, 140)},
    {"Light yellow", Rgb(255, 255, 224)},
    {"Pale green ", Rgb(152, 251, 152)},
    {"Pale turquoise", Rgb(175, 238, 238)},
    {"Pale blue", Rgb(104, 131, 139)},
    {"Lavender", Rgb(230, 230, 250)},
    {"White", Rgb(255, 255, 255)},
}};

// Which areas the pop-up has: an empty text leaves its area out.
struct Areas {
    bool automatic = true;
    bool custom = true;
};

// The item a colour marks as chosen when the pop-up opens: "Automatic" for the
// automatic colour (when there is that area), the first cell of that colour,
// else "More Colours..." (when there is that area), else none.
int ChosenIndex(uint32_t colour, Areas areas);

// An index as the pop-up selects it: anything past the cells counts as "More Colours...".
int NormaliseIndex(int index);

enum class ArrowKey { Left, Up, Right, Down };

// Where an arrow key moves the hovered item from `from` (a cell, kAutomatic or
// kCustom). From no item the move starts at the chosen one, or at cell 0.
int Navigate(int from, ArrowKey key, Areas areas, int chosen = kNone);

// Pixel measures the pop-up is built from: the margin m (the system's edge
// width) and the measured default and custom texts in the pop-up's font.
struct PaletteMetrics {
    int margin = 2;
    int defaultTextWidth = 0, defaultTextHeight = 0;
    int customTextWidth = 0, customTextHeight = 0;
};

// Where the pop-up goes on a screen and where its parts lie, in its own coordinates.
struct PaletteLayout {
    int margin = 2;
    int box = 18;  // a cell's side
    PixelRect window;  // screen coordinates
    PixelRect automaticArea, customArea;  // empty when left out
    Areas areas;

    PixelRect Cell(int index) const;
    // The item under a point of the pop-up; kNone outside every item.
    int HitTest(int x, int y) const;
    // An item's rectangle (cell or area).
    PixelRect ItemRect(int index) const;
};

// `origin` is the button's lower-left corner on the screen; the pop-up opens
// above the button (whose height is `buttonHeight`) when it would pass the
// screen's bottom.
PaletteLayout LayoutPalette(int originX, int originY, const PaletteMetrics& metrics, Areas areas, int screenWidth,
                            int screenHeight, int buttonHeight);

// The colour button's size: its width at least 2·(edge + d), its height d + 2·edge,
// where d is the drop arrow's side; the arrow sits at the right.
struct PickerSize {
    int width = 0, height = 0;
    PixelRect arrow;
};
PickerSize SizePicker(int currentWidth, int edgeWidth, int edgeHeight, int thumbWidth, int thumbHeight);

}  // namespace palette
}  // namespace tarnwell
