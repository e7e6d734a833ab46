/*
 * Each drawing call appends one DrawOp through Add, which stamps it with copies of the pen, brush,
 * font and text settings in force. The setters record nothing, so a setting shows only on ops
 * drawn after it.
 */
#include "draw/RecordingCanvas.h"

#include <algorithm>

namespace tarnwell::draw {

// The reference points into ops_ and holds only until the next op is added, which may reallocate
// the vector.
DrawOp& CRecordingCanvas::Add(OpKind kind) {
    DrawOp& op = ops_.emplace_back();
    op.kind = kind;
    op.pen = pen_;
    op.brush = brush_;
    op.font = font_;
    op.textColour = textColour_;
    op.textTransparent = textTransparent_;
    op.textBackground = textBackground_;
    return op;
}

// The pointers share that limit: any later drawing call or Clear can leave them dangling.
std::vector<const DrawOp*> CRecordingCanvas::OfKind(OpKind kind) const {
    std::vector<const DrawOp*> found;
    for (const DrawOp& op : ops_) {
        if (op.kind == kind) found.push_back(&op);
    }
    return found;
}

const DrawOp* CRecordingCanvas::FindText(std::string_view text) const {
    for (const DrawOp& op : ops_) {
        if (op.kind == OpKind::Text && op.text == text) return &op;
    }
    return nullptr;
}

Size CRecordingCanvas::MeasureText(const Font& font, std::string_view text) {
    const int cell = font.PixelHeight();
    // The default 8-point font is 11 pixels high, so each character is 5 wide and "abc" measures
    // 15 × 11.
    const int charWidth = std::max(1, cell / 2);
    return Size{charWidth * static_cast<int>(text.size()), cell};
}

void CRecordingCanvas::FillRect(const Rect& r, Rgb colour) {
    DrawOp& op = Add(OpKind::FillRect);
    op.rect = r;
    op.colour = colour;
}

void CRecordingCanvas::Line(Point from, Point to) { Add(OpKind::Line).points = {from, to}; }

void CRecordingCanvas::Polyline(std::span<const Point> points) {
    Add(OpKind::Polyline).points.assign(points.begin(), points.end());
}

void CRecordingCanvas::Polygon(std::span<const Point> points) {
    Add(OpKind::Polygon).points.assign(points.begin(), points.end());
}

void CRecordingCanvas::Ellipse(const Rect& box) { Add(OpKind::Ellipse).rect = box; }

void CRecordingCanvas::Rectangle(const Rect& r) { Add(OpKind::Rectangle).rect = r; }

void CRecordingCanvas::SetPixel(Point p, Rgb colour) {
    DrawOp& op = Add(OpKind::SetPixel);
    op.points = {p};
    op.colour = colour;
}

// An empty span still records one op, with no points.
void CRecordingCanvas::SetPixels(std::span<const Point> points, Rgb colour) {
    DrawOp& op = Add(OpKind::Pixels);
    op.points.assign(points.begin(), points.end());
    op.colour = colour;
}

void CRecordingCanvas::SunkenEdge(const Rect& r) { Add(OpKind::SunkenEdge).rect = r; }

void CRecordingCanvas::Text(Point at, std::string_view text) {
    DrawOp& op = Add(OpKind::Text);
    op.points = {at};
    op.text = std::string(text);
}

}  // namespace tarnwell::draw
