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
    void FillRect(const draw::Rect& r, draw::Rgb colour) override {
        column_.valid = false;
        qt_.FillRect(r, colour);
    }
    void Line(draw::Point from, draw::Point to) override;
    void Polyline(std::span<const draw::Point> points) override;
    void Polygon(std::span<const draw::Point> points) override {
        column_.valid = false;
        qt_.Polygon(points);
    }
    void Ellipse(const draw::Rect& box) override {
        column_.valid = false;
        qt_.Ellipse(box);
    }
    void Rectangle(const draw::Rect& r) override;
    void SetPixel(draw::Point p, draw::Rgb colour) override;
    void SunkenEdge(const draw::Rect& r) override {
        column_.valid = false;
        qt_.SunkenEdge(r);
    }
    void Text(draw::Point at, std::string_view text) override {
        column_.valid = false;
        qt_.Text(at, text);
    }
    draw::Size TextExtent(std::string_view text) override { return qt_.TextExtent(text); }

private:
    bool ThinSolid() const { return pen_.style == draw::PenStyle::Solid && pen_.width <= 1; }
    void Put(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) row(y)[x] = colour;
    }
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * stride_); }
    void FillSpan(int left, int right, int y, uint32_t colour);
    void FillColumn(int x, int top, int bottom, uint32_t colour);
    void RasterLine(draw::Point a, draw::Point b);
    void VerticalLine(int x, int top, int bottom);

    // The rows last painted in one column by vertical lines of one colour, with
    // nothing else drawn since. A plot with many samples per column (the
    // altitude pane) goes up and down the same column hundreds of times; only
    // the rows not yet painted are written.
    struct Column {
        bool valid = false;
        int x = 0, top = 0, bottom = 0;  // rows top .. bottom - 1
        uint32_t colour = 0;
    } column_;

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
