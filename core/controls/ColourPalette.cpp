/*
 * Works on plain integer items: cells 0 to 39 and the negative kAutomatic, kCustom and kNone.
 * LayoutPalette stacks the automatic area, the grid and the custom area from top to bottom and
 * places the window. The PaletteLayout it returns maps items to rectangles and points to items.
 * Navigate walks the items in the same order, wrapping from bottom to top.
 */
#include "controls/ColourPalette.h"

#include <algorithm>

namespace tarnwell::palette {
namespace {

bool IsCell(int index) { return index >= 0 && index < kColourCount; }

// A left-out area has no width or height, so it contains no point.
bool Inside(const PixelRect& r, int x, int y) {
    return r.width > 0 && r.height > 0 && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The first of the alternatives that exists: an area only when the pop-up has it.
int AutomaticElse(Areas areas, int otherwise) { return areas.automatic ? kAutomatic : otherwise; }
int CustomElse(Areas areas, int otherwise) { return areas.custom ? kCustom : otherwise; }

}  // namespace

int ChosenIndex(uint32_t colour, Areas areas) {
    // No cell can hold this value, since every palette colour fits in 24 bits; without the area it
    // falls through to kCustom or kNone.
    if (colour == kAutomaticColour && areas.automatic) return kAutomatic;
    for (int i = 0; i < kColourCount; ++i) {
        if (kColours[static_cast<size_t>(i)].rgb == colour) return i;
    }
    return areas.custom ? kCustom : kNone;
}

int NormaliseIndex(int index) { return index >= kColourCount ? kCustom : index; }

int Navigate(int from, ArrowKey key, Areas areas, int chosen) {
    // A hover on an area the pop-up lacks counts as no hover.
    if (from == kNone || (from == kAutomatic && !areas.automatic) || (from == kCustom && !areas.custom)) {
        const bool chosenExists = IsCell(chosen) || (chosen == kAutomatic && areas.automatic) ||
                                  (chosen == kCustom && areas.custom);
        // Nothing hovered yet: the first key press lands on the chosen item.
        return chosenExists ? chosen : 0;
    }
    if (from == kAutomatic) {
        switch (key) {
            case ArrowKey::Left:
            // Automatic is the top item, so moving back from it wraps to the bottom.
            case ArrowKey::Up: return CustomElse(areas, kLastCell);
            case ArrowKey::Right:
            case ArrowKey::Down: return 0;
        }
    }
    if (from == kCustom) {
        switch (key) {
            case ArrowKey::Left:
            case ArrowKey::Up: return kLastCell;
            case ArrowKey::Right:
            // More Colours is the bottom item, so moving on from it wraps to the top.
            case ArrowKey::Down: return AutomaticElse(areas, 0);
        }
    }
    if (!IsCell(from)) return 0;
    switch (key) {
        case ArrowKey::Left:
            // Column 0 continues at the end of the row above, which is just the cell before.
            return from > 0 ? from - 1 : AutomaticElse(areas, CustomElse(areas, kLastCell));
        case ArrowKey::Up:
            // From row 0, say cell 3, Up wraps to Automatic, else More Colours, else cell 39.
            return from >= kColumns ? from - kColumns : AutomaticElse(areas, CustomElse(areas, kLastCell));
        case ArrowKey::Right:
            return from < kLastCell ? from + 1 : CustomElse(areas, AutomaticElse(areas, 0));
        case ArrowKey::Down:
            // Cell 30 goes down to 38; cell 35 has no cell below it (43), so it wraps to More
            // Colours, else Automatic, else cell 0.
            return from + kColumns < kColourCount ? from + kColumns : CustomElse(areas, AutomaticElse(areas, 0));
    }
    return from;
}

PixelRect PaletteLayout::Cell(int index) const {
    if (!IsCell(index)) return {};
    const int column = index % kColumns, row = index / kColumns;
    const int top = areas.automatic ? automaticArea.height + margin : 0;
    // With margin 2, box 18 and no automatic area, cell 10 (column 2, row 1) lies at 38, 20, size
    // 18.
    return {column * box + margin, row * box + margin + top, box, box};
}

PixelRect PaletteLayout::ItemRect(int index) const {
    if (index == kAutomatic) return automaticArea;
    if (index == kCustom) return customArea;
    return Cell(index);
}

int PaletteLayout::HitTest(int x, int y) const {
    if (Inside(customArea, x, y)) return kCustom;
    if (Inside(automaticArea, x, y)) return kAutomatic;
    // The grid's top as Cell computes it, so hit testing and drawing agree.
    const int top = margin + (areas.automatic ? automaticArea.height + margin : 0);
    if (x < margin || y < top) return kNone;
    const int column = (x - margin) / box, row = (y - top) / box;
    if (column >= kColumns || row >= kRows) return kNone;
    const int index = row * kColumns + column;
    return IsCell(index) ? index : kNone;
}

PaletteLayout LayoutPalette(int originX, int originY, const PaletteMetrics& metrics, Areas areas, int screenWidth,
                            int screenHeight, int buttonHeight) {
    PaletteLayout l;
    const int m = metrics.margin;
    l.margin = m;
    l.box = std::max(18, 2 * m + 7);
    l.areas = areas;
    const int textWidth = std::max(metrics.defaultTextWidth, metrics.customTextWidth) + 2 * m;
    const int textHeight = std::max(metrics.defaultTextHeight, metrics.customTextHeight) + 4 * m + 2;

    int width = kColumns * l.box + 2 * m;
    int height = kRows * l.box + 2 * m;
    if (areas.automatic) {
        width = std::max(width, textWidth);
        l.automaticArea = {m, m, width - 2 * m, textHeight + m};
        height += l.automaticArea.height + 2 * m;
    }
    if (areas.custom) {
        width = std::max(width, textWidth);
        l.customArea = {m, height, width - 2 * m, m + textHeight};
        height += l.customArea.height + 2 * m;
    }
    // An area widened the window after the one above was laid out: both span it.
    if (areas.automatic) l.automaticArea.width = width - 2 * m;

    int x = originX, y = originY;
    // Shifted left to end at the screen's right edge, but never past its left edge.
    if (x + width > screenWidth) x -= x + width - screenWidth;
    if (x < 0) x = 0;
    // The origin is the button's lower-left corner, so moving up by the pop-up's and the button's
    // heights puts the pop-up above the button.
    if (y + height > screenHeight) y -= height + buttonHeight;
    l.window = {x, y, width, height};
    return l;
}

PickerSize SizePicker(int currentWidth, int edgeWidth, int edgeHeight, int thumbWidth, int thumbHeight) {
    // Edge 2 and thumb 17 give d = 17 and a height of 21; at width 100 the arrow lies at 81, 2,
    // size 17 × 17.
    const int arrowWidth = std::max(5 * edgeWidth, thumbWidth);
    const int arrowHeight = std::max(5 * edgeHeight, thumbHeight);
    const int d = std::max(arrowWidth, arrowHeight);
    PickerSize s;
    s.width = std::max(currentWidth, 2 * (edgeWidth + d));
    s.height = d + 2 * edgeHeight;
    s.arrow = {s.width - d - edgeWidth, edgeHeight, d, s.height - 2 * edgeHeight};
    return s;
}

}  // namespace tarnwell::palette
