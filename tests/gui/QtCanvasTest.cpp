// The Qt canvas on an offscreen image: exact pixels, no antialiasing, text
// cells at their top-left corner, the sunken edge and the pen patterns.

#include <QFontInfo>
#include <QImage>
#include <QTest>

#include "common/QtCanvas.h"

using namespace tarnwell;
using namespace tarnwell::gui;

namespace {

constexpr QRgb kBack = 0xFF102030;

QImage Blank(int w, int h) {
    QImage image = CQtCanvas::MakeBitmap(QSize(w, h));
    image.fill(kBack);
    return image;
}

// The smallest rectangle holding every pixel that is not the background.
QRect Touched(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kBack) r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    return colours;
}

QString Row(const QImage& image, int y, int from, int to) {
    QString s;
    for (int x = from; x < to; ++x) s += image.pixel(x, y) == kBack ? '.' : '#';
    return s;
}

}  // namespace

class QtCanvasTest : public QObject {
    Q_OBJECT
private slots:
    void filledShapesHaveExactPixels();
    void linesLeaveOutTheirEndAndKeepThePenPattern();
    void textCellStartsAtItsTopLeft();
    void fontsResolveToTheInstalledFaces();
    void sunkenEdgeHasItsFourShades();
};

void QtCanvasTest::filledShapesHaveExactPixels() {
    QImage image = Blank(40, 20);
    {
        CQtCanvas canvas(image);
        canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, draw::kBlack});
        canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, {0, 0, 255}});
        canvas.Rectangle(draw::Rect{2, 3, 12, 9});
    }
    QCOMPARE(Touched(image), QRect(2, 3, 10, 6));  // right and bottom excluded
    QCOMPARE(image.pixel(2, 3), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(11, 8), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(5, 5), qRgb(0, 0, 255));

    QImage round = Blank(40, 20);
    {
        CQtCanvas canvas(round);
        canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, draw::kBlack});
        canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, {0, 0, 255}});
        canvas.Ellipse(draw::Rect{20, 3, 30, 13});
        canvas.SetPen(draw::Pen{draw::PenStyle::Null, 1, draw::kBlack});
        canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, {255, 0, 0}});
        canvas.Rectangle(draw::Rect{2, 3, 6, 6});  // without a pen: one pixel less each way
    }
    QCOMPARE(Touched(round), QRect(2, 3, 28, 10));
    QCOMPARE(round.pixel(25, 8), qRgb(0, 0, 255));
    QCOMPARE(round.pixel(20, 3), kBack);  // the box's corner is outside the ellipse
    QCOMPARE(round.pixel(4, 4), qRgb(255, 0, 0));
    QCOMPARE(round.pixel(5, 4), kBack);
    QCOMPARE(round.pixel(4, 5), kBack);
    // No antialiasing: nothing but the background and the two colours of each shape.
    QCOMPARE(Colours(round), (QSet<QRgb>{kBack, qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)}));
}

void QtCanvasTest::linesLeaveOutTheirEndAndKeepThePenPattern() {
    QImage image = Blank(60, 12);
    {
        CQtCanvas canvas(image);
        canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, draw::kBlack});
        canvas.Line(draw::Point{2, 1}, draw::Point{12, 1});
        canvas.SetPen(draw::Pen{draw::PenStyle::Dot, 1, {128, 128, 128}});
        canvas.Line(draw::Point{0, 4}, draw::Point{20, 4});
        canvas.SetPen(draw::Pen{draw::PenStyle::Dash, 1, draw::kBlack});
        canvas.Line(draw::Point{0, 7}, draw::Point{60, 7});
        canvas.SetPen(draw::Pen{draw::PenStyle::Dot, 2, draw::kBlack});  // too wide to be styled
        canvas.Line(draw::Point{0, 10}, draw::Point{20, 10});
    }
    QCOMPARE(Row(image, 1, 0, 14), QStringLiteral("..##########.."));
    QCOMPARE(Row(image, 4, 0, 21), QStringLiteral("###...###...###...##."));
    QCOMPARE(Row(image, 7, 0, 48), QString(18, '#') + QString(6, '.') + QString(18, '#') + QString(6, '.'));
    QCOMPARE(Row(image, 10, 0, 20), QString(20, '#'));
    QCOMPARE(image.pixel(0, 4), qRgb(128, 128, 128));
}

void QtCanvasTest::textCellStartsAtItsTopLeft() {
    QImage image = Blank(80, 40);
    draw::Size extent;
    {
        CQtCanvas canvas(image);
        canvas.SetFont(draw::Font::Points("Arial", 10));
        canvas.SetTextColour(draw::kBlack);
        canvas.SetTextBackground(false, draw::kWhite);
        canvas.Text(draw::Point{5, 7}, "H\xB0");
        extent = canvas.TextExtent("H\xB0");
    }
    // The opaque cell covers exactly the measured extent from the given corner.
    QCOMPARE(image.pixel(5, 7), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(4, 7), kBack);
    QCOMPARE(image.pixel(5, 6), kBack);
    QCOMPARE(image.pixel(5 + extent.cx - 1, 7 + extent.cy - 1), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(5 + extent.cx, 7), kBack);
    QCOMPARE(image.pixel(5, 7 + extent.cy), kBack);
    QCOMPARE(extent.cy, 15);  // a 13-pixel em: ascent 12 and descent 3, as Arial has at 10 points

    QImage plain = Blank(80, 40);
    {
        CQtCanvas canvas(plain);
        canvas.SetFont(draw::Font::Points("Arial", 10));
        canvas.SetTextColour(draw::kBlack);
        canvas.SetTextBackground(true, draw::kWhite);
        canvas.Text(draw::Point{5, 7}, "H");
    }
    const QFontMetrics metrics(CQtCanvas::ToQFont(draw::Font::Points("Arial", 10)));
    const QRect ink = Touched(plain);
    // The capital's top is the cap height below the baseline's ascent, its stem a pixel or so right of x.
    QVERIFY2(qAbs(ink.top() - (7 + metrics.ascent() - metrics.capHeight())) <= 1, qPrintable(QString::number(ink.top())));
    QCOMPARE(ink.bottom(), 7 + metrics.ascent() - 1);
    QVERIFY(ink.left() >= 5 && ink.left() <= 7);
    QCOMPARE(Colours(plain), (QSet<QRgb>{kBack, qRgb(0, 0, 0)}));  // no smoothing
}

void QtCanvasTest::fontsResolveToTheInstalledFaces() {
    const struct {
        draw::Font font;
        const char* family;
    } cases[] = {{draw::Font::Points("Arial", 8), "Liberation Sans"},
                 {draw::Font::Points("MS Sans Serif", 8), "Liberation Sans"},
                 {draw::Font::Points("Courier New", 9), "Liberation Mono"}};
    for (const auto& c : cases) QCOMPARE(QFontInfo(CQtCanvas::ToQFont(c.font)).family(), QString::fromLatin1(c.family));
    QCOMPARE(CQtCanvas::ToQFont(draw::Font::Points("Arial", 6)).pixelSize(), 8);
    QCOMPARE(CQtCanvas::ToQFont(draw::Font::Points("Arial", 10)).pixelSize(), 13);
    // A height in pixels is the whole cell.
    const QFont cell = CQtCanvas::ToQFont(draw::Font::Pixels("Arial", 12));
    const QFontMetrics m(cell);
    QVERIFY(m.ascent() + m.descent() <= 12);
    QVERIFY(m.ascent() + m.descent() >= 11);
    QCOMPARE(CQtCanvas::ToQFont(draw::Font::Pixels("Arial", 12, 700)).weight(), QFont::Bold);
}

void QtCanvasTest::sunkenEdgeHasItsFourShades() {
    QImage image = Blank(12, 12);
    {
        CQtCanvas canvas(image);
        canvas.SunkenEdge(draw::Rect{1, 1, 11, 11});
    }
    const QRgb shadow = qRgb(160, 160, 160), dark = qRgb(105, 105, 105), light = qRgb(227, 227, 227),
               highlight = qRgb(255, 255, 255);
    QCOMPARE(Touched(image), QRect(1, 1, 10, 10));
    QCOMPARE(image.pixel(1, 1), shadow);
    QCOMPARE(image.pixel(9, 1), shadow);
    QCOMPARE(image.pixel(10, 1), highlight);  // the lower-right edge owns both far corners
    QCOMPARE(image.pixel(1, 10), highlight);
    QCOMPARE(image.pixel(10, 10), highlight);
    QCOMPARE(image.pixel(2, 2), dark);
    QCOMPARE(image.pixel(2, 8), dark);
    QCOMPARE(image.pixel(2, 9), light);
    QCOMPARE(image.pixel(9, 2), light);
    QCOMPARE(image.pixel(9, 9), light);
    QCOMPARE(image.pixel(5, 5), kBack);  // the inside is left as it was
}

int RunQtCanvasTests(int argc, char** argv) {
    QtCanvasTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QtCanvasTest.moc"
