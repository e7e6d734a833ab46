/*
 * Sets thin solid lines, rectangles and single pixels directly in the image's 32-bit rows, and
 * hands everything else to the wrapped Qt canvas. Lines are stepped along their longer axis with
 * integer rounding and clipped by step range. Runs of vertical lines in one column are merged
 * through the column cache, and any drawing that might overwrite those pixels drops the cache.
 */
#include "survey/PixelCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwell::gui {

namespace {

// Alpha is forced to 0xFF and the colour packed as 0xAARRGGBB, the pixel layout of the 32-bit
// formats; for example, (10, 20, 30) becomes 0xFF0A141E.
uint32_t Opaque(draw::Rgb c) {
    return 0xFF000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// The bits are taken before the painter starts, so the image is not detached under it.
CPixelCanvas::CPixelCanvas(QImage& target)
    : bits_(target.bits()),
      stride_(target.bytesPerLine()),
      width_(target.width()),
      height_(target.height()),
      qt_(target) {}

// The packed colour is computed once per pen rather than once per pixel; the Qt canvas gets the
// pen as well, for the shapes it draws.
void CPixelCanvas::SetPen(const draw::Pen& pen) {
    pen_ = pen;
    penColour_ = Opaque(pen.colour);
    qt_.SetPen(pen);
}

void CPixelCanvas::SetBrush(const draw::Brush& brush) {
    brush_ = brush;
    brushColour_ = Opaque(brush.colour);
    qt_.SetBrush(brush);
}

// No bounds check here: VerticalLine clips the rows and column first.
void CPixelCanvas::FillColumn(int x, int top, int bottom, uint32_t colour) {
    for (int y = top; y < bottom; ++y) row(y)[x] = colour;
}

void CPixelCanvas::VerticalLine(int x, int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    if (x < 0 || x >= width_ || top >= bottom) return;
    Column& c = column_;
    // The merge also covers runs that only touch: with rows 10..19 cached (bottom 20) and a new
    // run of 20..29, top 20 <= bottom 20, so only rows 20..29 are written and the cache becomes
    // 10..29.
    if (c.valid && c.x == x && c.colour == penColour_ && top <= c.bottom && bottom >= c.top) {
        // Overlapping or touching what is painted: only the new rows.
        if (top < c.top) FillColumn(x, top, c.top, penColour_);
        if (bottom > c.bottom) FillColumn(x, c.bottom, bottom, penColour_);
        c.top = std::min(c.top, top);
        c.bottom = std::max(c.bottom, bottom);
        return;
    }
    FillColumn(x, top, bottom, penColour_);
    // A different column or colour replaces the cache rather than extending it.
    c = {true, x, top, bottom, penColour_};
}

void CPixelCanvas::RasterLine(draw::Point a, draw::Point b) {
    // A pen change since the cached run means those rows no longer match the current colour.
    if (column_.valid && column_.colour != penColour_) column_.valid = false;
    if (a.x == b.x) {
        // Without the end pixel: from a.y towards b.y.
        if (b.y > a.y) VerticalLine(a.x, a.y, b.y);
        else if (b.y < a.y) VerticalLine(a.x, b.y + 1, a.y + 1);
        return;
    }
    const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
    // A tie, as on a 45-degree line, is stepped along x.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (n == 0) return;
    const int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
    const int64_t majorLimit = xMajor ? width_ : height_;
    // Steps k = 0 .. n - 1 whose major coordinate lies inside the image.
    int64_t kFrom = 0, kTo = n - 1;
    if (majorStep > 0) {
        kFrom = std::max<int64_t>(kFrom, -major0);
        kTo = std::min<int64_t>(kTo, majorLimit - 1 - major0);
    } else {
        kFrom = std::max<int64_t>(kFrom, major0 - (majorLimit - 1));
        kTo = std::min<int64_t>(kTo, major0);
    }
    for (int64_t k = kFrom; k <= kTo; ++k) {
        // The nearest pixel to the exact line, halves rounded up.
        const int64_t minor = minor0 + FloorDiv(2 * k * minorDelta + n, 2 * n);
        const int64_t major = major0 + k * majorStep;
        if (xMajor) {
            // Clamping to -1 .. height keeps the int cast in range; those edge values still fall
            // outside the image and Put skips them.
            Put(static_cast<int>(major), static_cast<int>(std::clamp<int64_t>(minor, -1, height_)), penColour_);
        } else {
            Put(static_cast<int>(std::clamp<int64_t>(minor, -1, width_)), static_cast<int>(major), penColour_);
        }
    }
}

void CPixelCanvas::Line(draw::Point from, draw::Point to) {
    // Qt may paint over the cached column, so the cache is dropped before any Qt drawing.
    if (!ThinSolid()) {
        column_.valid = false;
        qt_.Line(from, to);
        return;
    }
    RasterLine(from, to);
}

void CPixelCanvas::Polyline(std::span<const draw::Point> points) {
    if (!ThinSolid()) {
        column_.valid = false;
        qt_.Polyline(points);
        return;
    }
    // Each segment leaves out its end pixel, so shared vertices are set once and the last point is
    // not drawn.
    for (size_t i = 1; i < points.size(); ++i) RasterLine(points[i - 1], points[i]);
}

// The span is half-open, left .. right - 1, and is clipped to the image.
void CPixelCanvas::FillSpan(int left, int right, int y, uint32_t colour) {
    if (y < 0 || y >= height_) return;
    left = std::max(left, 0);
    right = std::min(right, width_);
    if (left >= right) return;
    std::fill(row(y) + left, row(y) + right, colour);
}

void CPixelCanvas::Rectangle(const draw::Rect& r) {
    column_.valid = false;
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // With no pen, only a solid brush fills the whole rectangle; any other brush draws nothing
    // here.
    if (pen_.style == draw::PenStyle::Null) {
        if (brush_.style == draw::BrushStyle::Solid) {
            for (int y = r.top; y < r.bottom; ++y) FillSpan(r.left, r.right, y, brushColour_);
        }
        return;
    }
    if (!ThinSolid()) {
        qt_.Rectangle(r);
        return;
    }
    // The outline on the outermost pixels, the inside with the brush.
    FillSpan(r.left, r.right, r.top, penColour_);
    FillSpan(r.left, r.right, r.bottom - 1, penColour_);
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        Put(r.left, y, penColour_);
        Put(r.right - 1, y, penColour_);
        if (brush_.style == draw::BrushStyle::Solid) FillSpan(r.left + 1, r.right - 1, y, brushColour_);
    }
}

// The pixel is written opaque whatever the pen and brush are.
void CPixelCanvas::SetPixel(draw::Point p, draw::Rgb colour) {
    column_.valid = false;
    Put(p.x, p.y, Opaque(colour));
}

}  // namespace tarnwell::gui
