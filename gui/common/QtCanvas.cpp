#include "common/QtCanvas.h"

#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>

#include <vector>

#include "common/Text.h"

namespace tarnwell::gui {

namespace {

QPolygon ToPolygon(std::span<const draw::Point> points) {
    QPolygon polygon(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    return polygon;
}

// The outline of a shape spanning left..right-1 and top..bottom-1 with a one-pixel pen.
QRect InnerRect(const draw::Rect& r) { return QRect(r.left, r.top, r.Width() - 1, r.Height() - 1); }

// Qt's raster code uses 256-bit vector instructions and may return with the
// upper halves of the vector registers in use; the plain SSE arithmetic of the
// drawing algorithms that follows then runs several times slower (measured:
// a busy sky repaint 31 ms instead of 10). Each drawing call clears that state
// on its way out.
struct VectorStateGuard {
    VectorStateGuard() = default;
    VectorStateGuard(const VectorStateGuard&) = delete;
    VectorStateGuard& operator=(const VectorStateGuard&) = delete;
#if defined(__x86_64__)
    __attribute__((target("avx"))) ~VectorStateGuard() { __builtin_ia32_vzeroupper(); }
#else
    ~VectorStateGuard() {}
#endif
};

}  // namespace

CQtCanvas::CQtCanvas(QImage& target) : image_(target), painter_(&target) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // Text too: its pixels must not depend on the platform's smoothing settings.
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    painter_.setBackgroundMode(Qt::TransparentMode);
    SetPen(pen_);
    SetBrush(draw::Brush{});
    SetFont(font_);
}

CQtCanvas::~CQtCanvas() { painter_.end(); }

QImage CQtCanvas::MakeBitmap(QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

QFont CQtCanvas::ToQFont(const draw::Font& font) {
    QString face = QString::fromStdString(font.face);
    if (face == QLatin1String("Arial") || face == QLatin1String("MS Sans Serif")) face = QStringLiteral("Liberation Sans");
    if (face == QLatin1String("Courier New")) face = QStringLiteral("Liberation Mono");
    QFont f(face);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    if (font.heightInPoints) {
        // A height in points is the em height, as a negative height asks of the
        // Windows font mapper; Qt's pixel size is the em height too.
        f.setPixelSize(std::max(1, font.PixelHeight()));
        return f;
    }
    // A height in pixels is the whole character cell (ascent + descent): the
    // largest em size whose cell fits.
    const int cell = std::max(1, font.height);
    int em = cell;
    for (; em > 1; --em) {
        f.setPixelSize(em);
        const QFontMetrics m(f);
        if (m.ascent() + m.descent() <= cell) break;
    }
    f.setPixelSize(em);
    return f;
}

draw::Size CQtCanvas::Extent() const { return draw::Size{image_.width(), image_.height()}; }

void CQtCanvas::SetPen(const draw::Pen& pen) {
    pen_ = pen;
    if (pen.style == draw::PenStyle::Null) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen q(ToQColor(pen.colour));
    q.setWidth(std::max(1, pen.width));
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    // The patterns of one-pixel styled pens under GDI: dots of 3 on 3 off,
    // dashes of 18 on 6 off. Wider pens cannot be styled there and draw solid.
    if (pen.width <= 1 && pen.style == draw::PenStyle::Dash) q.setDashPattern({18, 6});
    if (pen.width <= 1 && pen.style == draw::PenStyle::Dot) q.setDashPattern({3, 3});
    painter_.setPen(q);
}

void CQtCanvas::SetBrush(const draw::Brush& brush) {
    if (brush.style == draw::BrushStyle::Null) {
        painter_.setBrush(Qt::NoBrush);
    } else {
        painter_.setBrush(ToQColor(brush.colour));
    }
}

void CQtCanvas::SetFont(const draw::Font& font) {
    // Views set the same font for every bar or label; resolving it again costs a lookup each time.
    if (fontSet_ && font == font_) return;
    fontSet_ = true;
    font_ = font;
    painter_.setFont(ToQFont(font));
}

void CQtCanvas::SetTextBackground(bool transparent, draw::Rgb background) {
    painter_.setBackgroundMode(transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    painter_.setBackground(ToQColor(background));
}

void CQtCanvas::FillRect(const draw::Rect& r, draw::Rgb colour) {
    const VectorStateGuard guard;
    painter_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(colour));
}

void CQtCanvas::Line(draw::Point from, draw::Point to) {
    const VectorStateGuard guard;
    painter_.drawLine(from.x, from.y, to.x, to.y);
}

void CQtCanvas::Polyline(std::span<const draw::Point> points) {
    const VectorStateGuard guard;
    if (points.size() < 2) return;
    if (pen_.width > 1 || pen_.style != draw::PenStyle::Solid) {
        painter_.drawPolyline(ToPolygon(points));
        return;
    }
    // A thin solid line segment by segment, each without its end pixel as Line
    // draws it: the painter's own polylines lay their joints out differently.
    for (size_t i = 1; i < points.size(); ++i) {
        painter_.drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
}

void CQtCanvas::Polygon(std::span<const draw::Point> points) {
    const VectorStateGuard guard;
    if (points.empty()) return;
    painter_.drawPolygon(ToPolygon(points));
}

void CQtCanvas::Ellipse(const draw::Rect& box) {
    const VectorStateGuard guard;
    if (box.Width() <= 0 || box.Height() <= 0) return;
    painter_.drawEllipse(InnerRect(box));
}

void CQtCanvas::Rectangle(const draw::Rect& r) {
    const VectorStateGuard guard;
    if (r.Width() <= 0 || r.Height() <= 0) return;
    if (pen_.style == draw::PenStyle::Null) {
        // Without a pen the filled area is one pixel narrower and lower, as under GDI.
        if (r.Width() > 1 && r.Height() > 1) painter_.fillRect(InnerRect(r), painter_.brush());
        return;
    }
    painter_.drawRect(InnerRect(r));
}

void CQtCanvas::SetPixel(draw::Point p, draw::Rgb colour) {
    const VectorStateGuard guard;
    if (p.x < 0 || p.y < 0 || p.x >= image_.width() || p.y >= image_.height()) return;
    // The painter may hold pending work on the same image; draw through it.
    const QPen saved = painter_.pen();
    painter_.setPen(ToQColor(colour));
    painter_.drawPoint(p.x, p.y);
    painter_.setPen(saved);
}

void CQtCanvas::SetPixels(std::span<const draw::Point> points, draw::Rgb colour) {
    const VectorStateGuard guard;
    if (points.empty()) return;
    const QPen saved = painter_.pen();
    // A cosmetic one-pixel pen: the raster engine then plots the points directly.
    QPen pixel(ToQColor(colour), 0);
    pixel.setCosmetic(true);
    painter_.setPen(pixel);
    // Points outside the image are clipped by the painter.
    painter_.drawPoints(ToPolygon(points));
    painter_.setPen(saved);
}

void CQtCanvas::SunkenEdge(const draw::Rect& r) {
    const VectorStateGuard guard;
    if (r.Width() < 4 || r.Height() < 4) return;
    const QPen saved = painter_.pen();
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    auto side = [this](QColor c, int x1, int y1, int x2, int y2) {
        painter_.setPen(c);
        painter_.drawLine(x1, y1, x2, y2);
    };
    // Outer edge: shadow above and left, highlight below and right; inner edge darker.
    side(QColor(160, 160, 160), l, t, rr - 1, t);
    side(QColor(160, 160, 160), l, t, l, b - 1);
    side(QColor(255, 255, 255), l, b, rr, b);
    side(QColor(255, 255, 255), rr, t, rr, b);
    side(QColor(105, 105, 105), l + 1, t + 1, rr - 2, t + 1);
    side(QColor(105, 105, 105), l + 1, t + 1, l + 1, b - 2);
    side(QColor(227, 227, 227), l + 1, b - 1, rr - 1, b - 1);
    side(QColor(227, 227, 227), rr - 1, t + 1, rr - 1, b - 1);
    painter_.setPen(saved);
}

void CQtCanvas::Text(draw::Point at, std::string_view text) {
    const VectorStateGuard guard;
    const QString s = FromCp1252(text);
    const QPen saved = painter_.pen();
    painter_.setPen(ToQColor(textColour_));
    const QFontMetrics metrics = painter_.fontMetrics();
    if (font_.escapement == 0) {
        painter_.drawText(at.x, at.y + metrics.ascent(), s);
    } else {
        // Escapement turns the text about its cell's top-left corner, counter-clockwise.
        painter_.save();
        painter_.translate(at.x, at.y);
        painter_.rotate(-font_.escapement / 10.0);
        painter_.drawText(0, metrics.ascent(), s);
        painter_.restore();
    }
    painter_.setPen(saved);
}

draw::Size CQtCanvas::TextExtent(std::string_view text) {
    const VectorStateGuard guard;
    const QFontMetrics metrics = painter_.fontMetrics();
    return draw::Size{metrics.horizontalAdvance(FromCp1252(text)), metrics.ascent() + metrics.descent()};
}

}  // namespace tarnwell::gui
