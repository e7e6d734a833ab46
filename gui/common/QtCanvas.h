#pragma once
// The drawing canvas on a QImage: a QPainter without antialiasing, so the
// integer pixel rules of the drawing algorithms hold on screen. Rectangles and
// ellipses exclude their right and bottom edges; lines leave out their end pixel.

#include <QFont>
#include <QImage>
#include <QPainter>

#include "draw/Canvas.h"

namespace tarnwell::gui {

class CQtCanvas final : public draw::ICanvas {
public:
    // Paints on `target` (which must outlive the canvas) until the canvas is destroyed.
    explicit CQtCanvas(QImage& target);
    ~CQtCanvas() override;
    CQtCanvas(const CQtCanvas&) = delete;
    CQtCanvas& operator=(const CQtCanvas&) = delete;

    // A 32-bit image of `size`, the memory bitmap the views draw into.
    static QImage MakeBitmap(QSize size);
    // The face and pixel size a canvas font is drawn with ("Arial" and "MS Sans
    // Serif" as Liberation Sans, "Courier New" as Liberation Mono).
    static QFont ToQFont(const draw::Font& font);
    static QColor ToQColor(draw::Rgb c) { return QColor(c.r, c.g, c.b); }

    draw::Size Extent() const override;
    void SetPen(const draw::Pen& pen) override;
    void SetBrush(const draw::Brush& brush) override;
    void SetFont(const draw::Font& font) override;
    void SetTextColour(draw::Rgb colour) override { textColour_ = colour; }
    void SetTextBackground(bool transparent, draw::Rgb background) override;
    void FillRect(const draw::Rect& r, draw::Rgb colour) override;
    void Line(draw::Point from, draw::Point to) override;
    void Polyline(std::span<const draw::Point> points) override;
    void Polygon(std::span<const draw::Point> points) override;
    void Ellipse(const draw::Rect& box) override;
    void Rectangle(const draw::Rect& r) override;
    void SetPixel(draw::Point p, draw::Rgb colour) override;
    void SetPixels(std::span<const draw::Point> points, draw::Rgb colour) override;
    void SunkenEdge(const draw::Rect& r) override;
    void Text(draw::Point at, std::string_view text) override;
    draw::Size TextExtent(std::string_view text) override;

private:
    QImage& image_;
    QPainter painter_;
    draw::Pen pen_{};
    draw::Font font_{};
    bool fontSet_ = false;
    draw::Rgb textColour_{};
};

}  // namespace tarnwell::gui
