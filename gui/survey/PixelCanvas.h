#pragma once
// A canvas for pictures with very many thin lines (the survey's tracks): solid
// one-pixel lines and rectangles are set pixel by pixel straight into the
// 32-bit image, everything else is drawn by the Qt canvas. A line covers the
// pixels nearest to the exact line, one per step along its longer axis, from
// its start up to but without its end pixel; clipped to the image without
// walking the part outside it. A hundred thousand short lines cost a few
// milliseconds instead of a hundred.

#include <QImage>

#include <cstdint>

#include "common/QtCanvas.h"

namespace tarnwell::gui {

class CPixelCanvas final : public draw::ICanvas {
public:
    // `target` must be a 32-bit image (RGB32 or ARGB32_Premultiplied) and outlive the canvas.
    explicit CPixelCanvas(QImage& target);

    draw::Size Extent() const override { return qt_.Extent(); }
    void SetPen(const draw::Pen& pen) override;
    void SetBrush(const draw::Brush& brush) override;
    void SetFont(const draw::Font& font) override { qt_.SetFont(font); }
    void SetTextColour(draw::Rgb colour) override { qt_.SetTextColour(colour); }
    void SetTextBackground(bool transparent, draw::Rgb background) override {
        qt_.SetTextBackground(transparent, background);
    }
    void FillRect(const draw::Rect& r, draw::Rgb colour) override { qt_.FillRect(r, colour); }
    void Line(draw::Point from, draw::Point to) override;
    void Polyline(std::span<const draw::Point> points) override;
    void Polygon(std::span<const draw::Point> points) override { qt_.Polygon(points); }
    void Ellipse(const draw::Rect& box) override { qt_.Ellipse(box); }
    void Rectangle(const draw::Rect& r) override;
    void SetPixel(draw::Point p, draw::Rgb colour) override;
    void SunkenEdge(const draw::Rect& r) override { qt_.SunkenEdge(r); }
    void Text(draw::Point at, std::string_view text) override { qt_.Text(at, text); }
    draw::Size TextExtent(std::string_view text) override { return qt_.TextExtent(text); }

private:
    bool ThinSolid() const { return pen_.style == draw::PenStyle::Solid && pen_.width <= 1; }
    void Put(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) row(y)[x] = colour;
    }
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * stride_); }
    void FillSpan(int left, int right, int y, uint32_t colour);
    void RasterLine(draw::Point a, draw::Point b);

    uchar* bits_;
    qsizetype stride_;
    int width_, height_;
    CQtCanvas qt_;
    draw::Pen pen_{};
    draw::Brush brush_{};
    uint32_t penColour_ = 0xFF000000u;
    uint32_t brushColour_ = 0xFFFFFFFFu;
};

}  // namespace tarnwell::gui
