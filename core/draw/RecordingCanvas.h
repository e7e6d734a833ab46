#pragma once
// A canvas that draws nothing and remembers every call with the pen, brush,
// font and text colours in force, so tests and tools can ask what was drawn.

#include <string>
#include <vector>

#include "draw/Canvas.h"

namespace tarnwell::draw {

enum class OpKind : uint8_t { FillRect, Line, Polyline, Polygon, Ellipse, Rectangle, SetPixel, SunkenEdge, Text, Pixels };

struct DrawOp {
    OpKind kind{};
    std::vector<Point> points;  // Line: 2; Polyline/Polygon/Pixels: all; SetPixel/Text: 1
    Rect rect{};                // FillRect, Ellipse, Rectangle, SunkenEdge
    Rgb colour{};               // FillRect, SetPixel, Pixels
    std::string text;           // Text
    Pen pen{};
    Brush brush{};
    Font font{};
    Rgb textColour{};
    bool textTransparent = false;
    Rgb textBackground{};
};

class CRecordingCanvas final : public ICanvas {
public:
    explicit CRecordingCanvas(Size extent) : extent_(extent) {}

    const std::vector<DrawOp>& Ops() const { return ops_; }
    void Clear() { ops_.clear(); }
    std::vector<const DrawOp*> OfKind(OpKind kind) const;
    // The first Text op with exactly this text, or nullptr.
    const DrawOp* FindText(std::string_view text) const;

    // Text metrics of the recording: every character is half the cell height
    // wide (at least 1), the cell is the font's pixel height.
    static Size MeasureText(const Font& font, std::string_view text);

    Size Extent() const override { return extent_; }
    void SetPen(const Pen& pen) override { pen_ = pen; }
    void SetBrush(const Brush& brush) override { brush_ = brush; }
    void SetFont(const Font& font) override { font_ = font; }
    void SetTextColour(Rgb colour) override { textColour_ = colour; }
    void SetTextBackground(bool transparent, Rgb background) override {
        textTransparent_ = transparent;
        textBackground_ = background;
    }
    void FillRect(const Rect& r, Rgb colour) override;
    void Line(Point from, Point to) override;
    void Polyline(std::span<const Point> points) override;
    void Polygon(std::span<const Point> points) override;
    void Ellipse(const Rect& box) override;
    void Rectangle(const Rect& r) override;
    void SetPixel(Point p, Rgb colour) override;
    // One op for the lot.
    void SetPixels(std::span<const Point> points, Rgb colour) override;
    void SunkenEdge(const Rect& r) override;
    void Text(Point at, std::string_view text) override;
    Size TextExtent(std::string_view text) override { return MeasureText(font_, text); }

private:
    DrawOp& Add(OpKind kind);

    Size extent_;
    Pen pen_{};
    Brush brush_{};
    Font font_{};
    Rgb textColour_{};
    bool textTransparent_ = false;
    Rgb textBackground_{255, 255, 255};
    std::vector<DrawOp> ops_;
};

}  // namespace tarnwell::draw
