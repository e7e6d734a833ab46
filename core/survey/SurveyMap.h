#pragma once
// The survey's scatter map: the position samples as a track in a square,
// north-up plot with a 5 x 5 grid, scaled automatically or to a fixed zoom, the
// one-sigma ellipse, the position under the mouse and the distance from a
// clicked point (or a fixed reference point) to the mouse.
//
// Everything is drawn through the canvas. A repaint is split into a data step
// (Prepare: plot square, automatic centre and scale, the mean position) and
// four drawing steps in the order they overlap; Paint runs them all. A window
// may keep the background and the track as pictures of their own as long as
// LayerKey() is unchanged, and redraw only the readout and the measurement.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "draw/Canvas.h"
#include "survey/MetresPerDegree.h"
#include "survey/Survey.h"

namespace tarnwell::survey {

// The settings the map reads (`SurveyView`: ZoomFactor, Line, Sigma; `Format`: Measure, Position).
struct SurveyMapOptions {
    int zoomFactor = 1;  // percent, 1 = Auto
    bool line = true;    // off: points
    bool sigma = false;
    int measure = 1;     // 2 = feet
    int position = 1;    // 1 = degrees and decimal minutes, else decimal degrees
    bool operator==(const SurveyMapOptions&) const = default;
};

// The zoom values of the context menu; 1 is Auto.
inline constexpr int kMapZooms[] = {25, 50, 75, 100, 150, 200, 400};
inline constexpr int kAutoZoom = 1;

// Track colour of a fix quality (rounded to the nearest whole number):
// 0 red, 2 purple, 3 yellow, 6 green, any other blue.
draw::Rgb FixQualityColour(double quality);

// Pixel coordinate of a computed value: truncated toward zero and kept within
// +-10000000 (a NaN counts as far off), so a wild view never overflows.
int PlotPixel(double v);

// How the track is handed to the canvas. Batched gives the same pixels with far
// fewer calls (one polyline per run of one colour, nothing for a segment that
// starts and ends on the same pixel); PerSample is the plain loop, kept to
// prove that and to measure the difference.
enum class TrackDrawing { Batched, PerSample };

class CSurveyMap {
public:
    explicit CSurveyMap(CSurvey& survey) : survey_(survey) {}

    CSurvey& Survey() { return survey_; }

    // Creation and "Reset measured values": the position series and the count of
    // valid samples emptied, the view, the anchor and the measurement cleared,
    // pinpoint off. Resetting the receiver state is the caller's.
    void Reset();
    void Sample(const SurveySampleInput& in, bool sampleAllData);

    // Zoom commands ("25%" ... "400%", or kAutoZoom for "Auto").
    void SetZoom(int& zoomFactor, int newZoom);
    enum class PanKey { Left, Right, Up, Down };
    // Arrow keys in a fixed zoom move the centre by 0.00001 degree; true when it moved.
    bool Pan(int zoomFactor, PanKey key);

    void MouseMove(draw::Point p) { mouse_ = p; }
    draw::Point Mouse() const { return mouse_; }
    // Starts or ends a measurement at `p` (ignored while the pinpoint is on).
    void LeftButtonDown(draw::Point p);
    bool MeasureOn() const { return measureOn_; }
    draw::Point AnchorPixel() const { return anchorPixel_; }
    std::pair<double, double> AnchorPosition() const { return {anchorLon_, anchorLat_}; }

    // Pinpoint: the dialog's two texts read as numbers; nothing if either is
    // empty or out of range ("Wrong input value").
    struct PinpointValue {
        double latitude = 0.0, longitude = 0.0;
    };
    static std::optional<PinpointValue> ParsePinpoint(std::string_view latitude, std::string_view longitude);
    // The text kept in the settings for an accepted value ("%13.9f").
    static std::string PinpointText(double value);
    // Anchors the measurement at the pinpoint's pixel in the last repaint's view.
    void SetPinpoint(const PinpointValue& value);
    void PinpointOff();
    bool PinpointOn() const { return pinpointOn_; }

    // The whole repaint onto a canvas of the client size.
    void Paint(draw::ICanvas& canvas, const SurveyMapOptions& options,
               TrackDrawing drawing = TrackDrawing::Batched);

    // The repaint in its parts, in this order.
    void Prepare(draw::Size client, const SurveyMapOptions& options);
    void DrawBackground(draw::ICanvas& canvas);  // fill, sigma ellipse, grid, labels, scale
    void DrawReadout(draw::ICanvas& canvas);     // "MousePos:"
    void DrawTrack(draw::ICanvas& canvas, TrackDrawing drawing = TrackDrawing::Batched);  // track, ellipse outline, mean cross
    void DrawMeasurement(draw::ICanvas& canvas);  // line and "Distance="

    // What the background and track depend on, after Prepare. `revision` counts
    // the samples, resets and file loads the map has been told of.
    struct LayerKey {
        draw::Size client{};
        SurveyMapOptions options{};
        SurveyMapView view{};
        int count = 0, writeIndex = 0;
        uint64_t revision = 0;
        draw::Rect sigmaBox{};
        bool operator==(const LayerKey&) const = default;
    };
    LayerKey Key() const;
    // The series changed behind the map's back (a survey file was read).
    void Touch() { ++revision_; }

    // The last repaint's plot square and view.
    struct Geometry {
        int side = 0;
        int xOffset = 0;
        int yOffset = 0;  // bottom edge of the square
    };
    const Geometry& PlotGeometry() const { return geo_; }
    const SurveyMapView& DrawnView() const { return view_; }
    draw::Point ToPixel(double lon, double lat) const;
    // Geographic position (lon, lat) of a pixel; nothing while the square is empty.
    std::optional<std::pair<double, double>> ToPosition(draw::Point p) const;
    // The scale line's text ("Meter/Div x,y: ..." or "Feet/Div x,y: ...").
    std::string ScaleText() const;

private:
    void AutoView(SurveyMapView& view);
    draw::Font LabelFont() const;
    draw::Font RotatedFont() const;
    int PxX(double unitX) const { return PlotPixel(unitX * geo_.side + geo_.xOffset); }
    int PxY(double unitY) const { return PlotPixel(unitY * -geo_.side + geo_.yOffset); }

    CSurvey& survey_;
    // Pane state.
    draw::Point anchorPixel_{};
    double anchorLon_ = 0.0, anchorLat_ = 0.0;
    draw::Point mouse_{};
    bool measureOn_ = false;
    bool pinpointOn_ = false;
    uint64_t revision_ = 0;

    // Set by Prepare.
    draw::Size client_{};
    SurveyMapOptions options_{};
    Geometry geo_{};
    SurveyMapView view_{};
    MetresPerDegree metres_{};
    draw::Rect sigmaBox_{};
};

}  // namespace tarnwell::survey
