#pragma once
// The small drawing surface the display algorithms paint on: a bitmap of the
// client size with one current pen, brush, font and text colour at a time.
// Coordinates are integer pixels; callers truncate their own doubles toward
// zero, so the pixel rules stay theirs. The Qt station renders it; tests record it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwell::draw {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
// The system's button-face colour, the background of the form views.
inline constexpr Rgb kButtonFace{240, 240, 240};

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    int cx = 0, cy = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

// Right and bottom are exclusive, as for every rectangle and ellipse here.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend constexpr bool operator==(Rect, Rect) = default;
};

enum class PenStyle : uint8_t { Solid, Dash, Dot, Null };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Rgb colour{};
    friend constexpr bool operator==(Pen, Pen) = default;
};

enum class BrushStyle : uint8_t { Solid, Null };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Rgb colour{255, 255, 255};
    friend constexpr bool operator==(Brush, Brush) = default;
};

struct Font {
    std::string face = "MS Sans Serif";
    // Character height: in points, the em height converted at 96 pixels per inch
    // (a negative height to the Windows font mapper); or in pixels, the whole
    // character cell, ascent plus descent (a positive height there).
    int height = 8;
    bool heightInPoints = true;
    int weight = 400;      // 400 normal, 700 bold
    int escapement = 0;    // tenths of a degree, counter-clockwise (900 = text reads upwards)
    friend bool operator==(const Font&, const Font&) = default;

    static Font Points(std::string face, int points, int weight = 400) {
        return Font{std::move(face), points, true, weight, 0};
    }
    static Font Pixels(std::string face, int pixels, int weight = 400, int escapement = 0) {
        return Font{std::move(face), pixels, false, weight, escapement};
    }
    // Pixel height of the character cell at 96 dpi: points * 96 / 72, rounded.
    int PixelHeight() const { return heightInPoints ? (height * 96 + 36) / 72 : height; }
};

class ICanvas {
public:
    virtual ~ICanvas() = default;

    // The bitmap's size (the client size of the window being drawn).
    virtual Size Extent() const = 0;

    virtual void SetPen(const Pen& pen) = 0;
    virtual void SetBrush(const Brush& brush) = 0;
    virtual void SetFont(const Font& font) = 0;
    virtual void SetTextColour(Rgb colour) = 0;
    // Transparent: text leaves what is under it; opaque: its cells are filled with `background`.
    virtual void SetTextBackground(bool transparent, Rgb background) = 0;

    // Fills with a colour, ignoring pen and brush.
    virtual void FillRect(const Rect& r, Rgb colour) = 0;
    // The current pen from `from` to `to`, the end pixel excluded.
    virtual void Line(Point from, Point to) = 0;
    virtual void Polyline(std::span<const Point> points) = 0;
    // Outlined with the pen, filled with the brush.
    virtual void Polygon(std::span<const Point> points) = 0;
    virtual void Ellipse(const Rect& box) = 0;
    virtual void Rectangle(const Rect& r) = 0;
    virtual void SetPixel(Point p, Rgb colour) = 0;
    // Many pixels of one colour in one call (a trail of thousands of points).
    virtual void SetPixels(std::span<const Point> points, Rgb colour) {
        for (Point p : points) SetPixel(p, colour);
    }
    // A sunken three-dimensional frame (outer and inner edge) around `r`.
    virtual void SunkenEdge(const Rect& r) = 0;

    // Text in Windows-1252 bytes, its cell's top-left corner at `at`, in the current font.
    virtual void Text(Point at, std::string_view text) = 0;
    virtual Size TextExtent(std::string_view text) = 0;
};

// Truncation toward zero, the rule for every computed coordinate.
inline int Trunc(double v) { return static_cast<int>(v); }

}  // namespace tarnwell::draw
