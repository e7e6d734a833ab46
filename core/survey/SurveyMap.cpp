/*
 * Computes and paints the survey's position map: a square plot of the longitude and latitude
 * series with a five-division grid, the one-sigma ellipse and mean cross, the track coloured by
 * fix quality, the mouse readout and a distance measured from an anchor. Prepare must run before
 * any drawing or coordinate conversion, because it fixes the plot square, the view (automatic,
 * stored, or derived at a fixed zoom), the metre scale and the sigma box, and ToPixel, ToPosition
 * and the Draw methods all read these. Paint runs Prepare and then the layers back to front.
 * SetZoom, Pan and the pinpoint calls change the stored view or the anchor between repaints.
 */
#include "survey/SurveyMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nmea/CConvert.h"
#include "survey/PlotFormat.h"

namespace tarnwell::survey {

namespace {

using draw::Point;
using draw::Rect;
using draw::Rgb;

// The span covers 8/3 of the largest distance from the centre, so the farthest sample sits 3/8 of
// the span from the centre, at 0.125 or 0.875 of the plot.
constexpr double kEightThirds = 2.6666666666666665;
// Recentre fires when one side's distance is below 0.33 of the other side's or above its
// reciprocal.
constexpr double kLowRatio = 0.33;
constexpr double kHighRatio = 3.0303030303030303;  // 1 / 0.33
// Degrees moved by one pan key.
constexpr double kPanStep = 0.00001;
// PlotPixel's clamp, kept well within int range.
constexpr double kFarPixel = 10000000.0;
constexpr Rgb kSilver{192, 192, 192};
constexpr Rgb kLightGrey{220, 220, 220};
constexpr Rgb kRed{255, 0, 0};

// Rounded up to a whole number of metres divisible by 5 (0 m gives 5 m).
double RoundUpToFive(double metres) {
    // With k = trunc(metres + 1) the result is the next multiple of 5 above k: 12.3 m gives k = 13
    // and so 15 m, while 14 m gives k = 15 and so 20 m.
    const double k = std::trunc(metres + 1.0);
    return k + 5.0 - std::fmod(k, 5.0);
}

// The centre only jumps when the samples lie clearly to one side of it.
bool Recentre(double centre, double dMin, double dMax) {
    // The 1e-10 keeps a zero dMax from dividing by zero, and a zero centre means there is no view
    // yet. Centre 10 with samples from 9 to 14 gives 1 / 4 = 0.25, so the centre moves to 11.5.
    const double ratio = dMin / (dMax + 1e-10);
    return centre == 0.0 || ratio < kLowRatio || ratio > kHighRatio;
}

}  // namespace

Rgb FixQualityColour(double quality) {
    // Rounds to the nearest whole quality, so 1.6 counts as 2; values other than 0, 2, 3 and 6 get
    // blue.
    const double q = std::trunc(quality + 0.5);
    if (q == 0.0) return {255, 0, 0};
    if (q == 2.0) return {192, 0, 192};
    if (q == 3.0) return {255, 255, 64};
    if (q == 6.0) return {80, 240, 120};
    return {0, 0, 255};
}

int PlotPixel(double v) {
    // NaN maps to -kFarPixel along with anything below it, so the conversion to int always gets a
    // value in range.
    if (!(v > -kFarPixel)) return static_cast<int>(-kFarPixel);
    if (v > kFarPixel) return static_cast<int>(kFarPixel);
    return static_cast<int>(v);
}

// Clears the anchor and both measurement modes; the revision bump changes Key().
void CSurveyMap::Reset() {
    survey_.ResetMap();
    anchorPixel_ = {};
    anchorLon_ = anchorLat_ = 0.0;
    measureOn_ = false;
    pinpointOn_ = false;
    ++revision_;
}

void CSurveyMap::Sample(const SurveySampleInput& in, bool sampleAllData) {
    survey_.SampleMap(in, sampleAllData);
    ++revision_;
}

// Stored spans carry the current zoom: a fixed zoom z divides the 100% spans by z / 100. Switching
// undoes the old zoom and then applies the new one, so going from 200% to 50% turns a stored
// 0.001° span into 0.002° and then 0.004°. Auto spans are already at 100%, so there is nothing to
// undo.
void CSurveyMap::SetZoom(int& zoomFactor, int newZoom) {
    SurveyMapView& v = survey_.mapView;
    if (zoomFactor != kAutoZoom) {
        // Back to the 100% spans first.
        v.spanLon *= zoomFactor * 0.01;
        v.spanLat *= zoomFactor * 0.01;
    }
    zoomFactor = newZoom;
    if (newZoom != kAutoZoom) {
        v.spanLon = v.spanLon / newZoom * 100;
        v.spanLat = v.spanLat / newZoom * 100;
    } else {
        // Auto restarts from the mean position; the next Prepare lets AutoView recentre and
        // measure the spans from it.
        v.centreLon = survey_.longitude.Mean();
        v.centreLat = survey_.latitude.Mean();
    }
}

// Panning in Auto returns false and changes nothing, since AutoView would replace the centre at
// the next Prepare.
bool CSurveyMap::Pan(int zoomFactor, PanKey key) {
    if (zoomFactor == kAutoZoom) return false;
    SurveyMapView& v = survey_.mapView;
    switch (key) {
        case PanKey::Left: v.centreLon -= kPanStep; break;
        case PanKey::Right: v.centreLon += kPanStep; break;
        case PanKey::Up: v.centreLat += kPanStep; break;
        case PanKey::Down: v.centreLat -= kPanStep; break;
    }
    return true;
}

// Ignored while a pinpoint is set. Each click toggles measuring and moves the anchor to the click;
// the geographic anchor is zeroed so DrawMeasurement derives it from the pixel with the view of
// that repaint.
void CSurveyMap::LeftButtonDown(Point p) {
    if (pinpointOn_) return;
    measureOn_ = !measureOn_;
    anchorPixel_ = p;
    anchorLon_ = anchorLat_ = 0.0;
}

std::optional<CSurveyMap::PinpointValue> CSurveyMap::ParsePinpoint(std::string_view latitude,
                                                                     std::string_view longitude) {
    if (latitude.empty() || longitude.empty()) return std::nullopt;
    const double lat = CAtof(latitude);
    const double lon = CAtof(longitude);
    // Written so that a NaN fails too.
    if (!(lat >= -90.0 && lat <= 90.0) || !(lon >= -180.0 && lon <= 180.0)) return std::nullopt;
    return PinpointValue{lat, lon};
}

std::string CSurveyMap::PinpointText(double value) { return PlotPrintf("%13.9f", value); }

void CSurveyMap::SetPinpoint(const PinpointValue& value) {
    // pinpointOn_ is cleared first so LeftButtonDown does not ignore the call; measureOn_ is then
    // forced on, whatever the toggle left. The pixel comes from view_, so Prepare must already
    // have run.
    pinpointOn_ = false;
    LeftButtonDown(ToPixel(value.longitude, value.latitude));
    pinpointOn_ = true;
    measureOn_ = true;
}

void CSurveyMap::PinpointOff() {
    pinpointOn_ = false;
    measureOn_ = false;
}

Point CSurveyMap::ToPixel(double lon, double lat) const {
    // x and y are fractions of the view, 0.5 at its centre and 0 or 1 at its edges, which PxX and
    // PxY turn into pixels.
    const double x = (lon - view_.centreLon) / view_.spanLon + 0.5;
    const double y = (lat - view_.centreLat) / view_.spanLat + 0.5;
    return {PxX(x), PxY(y)};
}

std::optional<std::pair<double, double>> CSurveyMap::ToPosition(Point p) const {
    // Before Prepare, or with a client no larger than 60 pixels, the side is not positive and
    // there is no position.
    if (geo_.side <= 0) return std::nullopt;
    const double x = (p.x - geo_.xOffset) / static_cast<double>(geo_.side);
    // The y offset is the square's lower edge and screen y grows downwards, hence the negative
    // side: a point one side length above the offset gives y = 1.
    const double y = (p.y - geo_.yOffset) / static_cast<double>(-geo_.side);
    return std::pair{(x - 0.5) * view_.spanLon + view_.centreLon, (y - 0.5) * view_.spanLat + view_.centreLat};
}

void CSurveyMap::AutoView(SurveyMapView& v) {
    const double minLon = survey_.longitude.Minimum(), maxLon = survey_.longitude.Maximum();
    const double minLat = survey_.latitude.Minimum(), maxLat = survey_.latitude.Maximum();
    const double dMinLon = std::fabs(v.centreLon - minLon), dMaxLon = std::fabs(v.centreLon - maxLon);
    const double dMinLat = std::fabs(v.centreLat - minLat), dMaxLat = std::fabs(v.centreLat - maxLat);
    // Each axis is recentred on its own, to the midpoint of its extremes.
    if (Recentre(v.centreLon, dMinLon, dMaxLon)) v.centreLon = (minLon + maxLon) / 2;
    if (Recentre(v.centreLat, dMinLat, dMaxLat)) v.centreLat = (minLat + maxLat) / 2;
    // The spans use the distances measured before any re-centring: a jump of the
    // centre shows in the scale at the next repaint.
    const MetresPerDegree m(v.centreLat);
    // The distances in degrees become metres at the centre latitude, are stretched by 8/3 and
    // rounded up to a multiple of 5 m, then turned back into degrees, so the scale changes in 5 m
    // steps.
    const double eastWest = RoundUpToFive(m.LongitudeToMetres(std::max(dMinLon, dMaxLon) * kEightThirds));
    const double northSouth =
        RoundUpToFive(MetresPerDegree::LatitudeToMetres(std::max(dMinLat, dMaxLat) * kEightThirds));
    v.spanLon = m.MetresToLongitude(eastWest);
    v.spanLat = MetresPerDegree::MetresToLatitude(northSouth);
}

void CSurveyMap::Prepare(draw::Size client, const SurveyMapOptions& options) {
    client_ = client;
    options_ = options;
    // The plot is a square of the smaller inner size with 30-pixel margins, centred along the
    // longer side; geo_ holds the side, the x offset and the y offset of its lower edge. A 460 ×
    // 360 client gives w = 400, h = 300, side 300, x offset 80 and y offset 330.
    const int w = client.cx - 60, h = client.cy - 60;
    if (w > h) {
        geo_ = {h, 30 + (w - h) / 2, h + 30};
    } else {
        geo_ = {w, 30, h + 30 - (h - w) / 2};
    }

    SurveyMapView& stored = survey_.mapView;
    // In Auto the automatic view is written back, so the next repaint recentres from it.
    if (options.zoomFactor == kAutoZoom) {
        AutoView(stored);
        view_ = stored;
    } else if (stored == SurveyMapView{}) {
        // A fixed zoom right after creation or a reset has no view yet: it is
        // drawn as Auto would draw it, and once there are samples it takes the
        // automatic view (centred on them, scaled to them) at its own zoom.
        SurveyMapView v;
        // This first pass starts at a zero centre and so always recentres, but its spans are
        // measured from that zero centre.
        AutoView(v);
        // Without samples nothing is stored, so each repaint repeats this until the first sample
        // arrives.
        if (survey_.longitude.Count() > 0) {
            AutoView(v);  // the centre settled, the spans measured from it
            // The zoom divides the spans as in SetZoom: 200% halves them.
            v.spanLon = v.spanLon / options.zoomFactor * 100;
            v.spanLat = v.spanLat / options.zoomFactor * 100;
            stored = v;
        }
        view_ = v;
    } else {
        view_ = stored;
    }
    // The scale text and the measured distance convert degrees to metres at the view's centre
    // latitude.
    metres_.SetReferenceLatitude(view_.centreLat);

    // The one-sigma box around the mean position (its centre is the mean cross).
    const double meanLon = survey_.longitude.Mean(), sdLon = survey_.longitude.StandardDeviation();
    const double meanLat = survey_.latitude.Mean(), sdLat = survey_.latitude.StandardDeviation();
    const Point a = ToPixel(meanLon - sdLon, meanLat - sdLat);
    const Point b = ToPixel(meanLon + sdLon, meanLat + sdLat);
    // The corners are ordered with min and max so the box is well formed whichever way the pixel
    // axes run.
    sigmaBox_ = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

draw::Font CSurveyMap::RotatedFont() const {
    // The height grows with the square's side and is clamped to 1..16 pixels: a side of 300 gives
    // 9.23, so 9.
    const double f = geo_.side * 0.003076923076923077 * 10;
    const int height = std::clamp(PlotPixel(f), 1, 16);
    return draw::Font::Pixels("Arial", height, 400, 900);
}

draw::Font CSurveyMap::LabelFont() const {
    const double f = geo_.side * 0.003076923076923077 * 10;
    // One pixel taller than the rotated font, clamped to 1..17.
    const int height = std::clamp(PlotPixel(f + 1), 1, 17);
    return draw::Font::Pixels("Arial", height, 400);
}

std::string CSurveyMap::ScaleText() const {
    // One grid division is a fifth of the span, converted at the centre latitude; measure 2 shows
    // feet.
    const double x = metres_.LongitudeToMetres(view_.spanLon * 0.2);
    const double y = MetresPerDegree::LatitudeToMetres(view_.spanLat * 0.2);
    if (options_.measure == 2) return PlotPrintf("Feet/Div x,y: %.3f, %.3f", x * kFeetPerMetre, y * kFeetPerMetre);
    return PlotPrintf("Meter/Div x,y: %.3f, %.3f", x, y);
}

void CSurveyMap::DrawBackground(draw::ICanvas& canvas) {
    // The sigma ellipse is filled before the grid so that the grid lines and labels draw over it.
    canvas.FillRect({0, 0, client_.cx, client_.cy}, draw::kButtonFace);
    canvas.SetTextBackground(true, draw::kButtonFace);
    canvas.SetTextColour(draw::kBlack);
    if (options_.sigma) {
        canvas.SetPen({draw::PenStyle::Solid, 1, draw::kWhite});
        canvas.SetBrush({draw::BrushStyle::Solid, kLightGrey});
        canvas.Ellipse(sigmaBox_);
    }
    canvas.SetPen({draw::PenStyle::Dot, 1, kSilver});
    const draw::Font rotated = RotatedFont();
    const draw::Font upright = LabelFont();
    canvas.SetFont(rotated);
    // Six lines at fractions 0, 0.2, … 1 give five divisions; each vertical line is labelled with
    // its longitude in the rotated font.
    for (int k = 0; k <= 5; ++k) {
        const double x = k * 0.2;
        canvas.Line({PxX(x), PxY(0)}, {PxX(x), PxY(1)});
        const double lon = (x - 0.5) * view_.spanLon + view_.centreLon;
        canvas.Text({PxX(x) - 10, PxY(0)}, MapLabel(lon, true, options_.position));
    }
    canvas.SetFont(upright);
    for (int k = 0; k <= 5; ++k) {
        const double y = k * 0.2;
        canvas.Line({PxX(0), PxY(y)}, {PxX(1), PxY(y)});
        const double lat = (y - 0.5) * view_.spanLat + view_.centreLat;
        canvas.Text({PxX(0), PxY(y) + 5}, MapLabel(lat, false, options_.position));
        // The scale text sits 20 pixels above the line at y = 1.
        if (k == 5) canvas.Text({PxX(0), PxY(y) - 20}, ScaleText());
    }
}

void CSurveyMap::DrawReadout(draw::ICanvas& canvas) {
    // Only while the mouse is more than 10 pixels inside the client area.
    if (!(mouse_.x > 10 && mouse_.x <= client_.cx - 10 && mouse_.y > 10 && mouse_.y <= client_.cy - 10)) return;
    const auto pos = ToPosition(mouse_);
    if (!pos) return;
    canvas.SetFont(LabelFont());
    canvas.SetTextBackground(true, draw::kButtonFace);
    canvas.SetTextColour(draw::kBlack);
    const int y = geo_.yOffset - 20;
    // Latitude is shown first, with longitude beside it.
    canvas.Text({PxX(0.4), y}, "MousePos:   " + MapLabel(pos->second, false, options_.position));
    canvas.Text({PxX(0.8), y}, MapLabel(pos->first, true, options_.position));
}

void CSurveyMap::DrawTrack(draw::ICanvas& canvas, TrackDrawing drawing) {
    const SampleSeries& lon = survey_.longitude;
    const SampleSeries& lat = survey_.latitude;
    const SampleSeries& quality = survey_.fixQuality;
    const int n = lon.Count();
    canvas.SetBrush({draw::BrushStyle::Solid, draw::kWhite});
    // Each sample's pen: the fix quality of the sample before it (of itself for the first two).
    auto colourAt = [&](int i) { return FixQualityColour(quality.At(i >= 2 ? i - 1 : i)); };
    auto pixelAt = [&](int i) { return ToPixel(lon.At(i), lat.At(i)); };
    // Circles are filled with the white brush set above.
    auto circle = [&](Point p) { canvas.Ellipse({p.x - 2, p.y - 2, p.x + 2, p.y + 2}); };

    // PerSample sets a pen and draws for every sample; the batched branch instead draws runs of
    // one colour as polylines, skips zero-length segments and skips a box identical to the last
    // one.
    if (drawing == TrackDrawing::PerSample) {
        Point prev{};
        for (int i = 0; i < n; ++i) {
            canvas.SetPen({draw::PenStyle::Solid, 1, colourAt(i)});
            const Point p = pixelAt(i);
            // The newest sample gets a circle, drawn before its segment.
            if (i == n - 1) circle(p);
            if (i > 0) {
                if (options_.line) {
                    canvas.Line(prev, p);
                } else {
                    // Without lines, each sample before the newest is marked by a small box at its
                    // own position.
                    canvas.Rectangle({prev.x, prev.y, prev.x + 2, prev.y + 2});
                }
            }
            prev = p;
        }
    } else if (n > 0) {
        std::vector<Point> run;
        Rgb runColour{};
        bool penSet = false;
        auto usePen = [&](Rgb c) {
            if (penSet && c == runColour) return;
            canvas.SetPen({draw::PenStyle::Solid, 1, c});
            runColour = c;
            penSet = true;
        };
        auto flush = [&] {
            if (run.size() >= 2) canvas.Polyline(run);
            run.clear();
        };
        Point prev = pixelAt(0);
        Point lastBox{};
        Rgb lastBoxColour{};
        bool boxDrawn = false;
        for (int i = 1; i < n; ++i) {
            const Rgb c = colourAt(i);
            const Point p = pixelAt(i);
            if (i == n - 1) {
                // The newest sample's circle comes before its segment.
                flush();
                usePen(c);
                circle(p);
                // boxDrawn is reset so the box that follows the circle is not skipped, just as
                // PerSample draws it after the circle.
                boxDrawn = false;
            }
            if (options_.line) {
                if (p != prev) {
                    // A new colour, or an empty run after a flush, starts a new run at the
                    // previous point, so that consecutive runs stay joined.
                    if (c != runColour || run.empty()) {
                        flush();
                        usePen(c);
                        run.push_back(prev);
                    }
                    run.push_back(p);
                }
            } else if (!(boxDrawn && prev == lastBox && c == lastBoxColour)) {
                // Drawing the same box in the same colour again changes nothing.
                usePen(c);
                canvas.Rectangle({prev.x, prev.y, prev.x + 2, prev.y + 2});
                lastBox = prev;
                lastBoxColour = c;
                boxDrawn = true;
            }
            prev = p;
        }
        flush();
        // A single sample has no segments and gets only its circle, in its own quality's colour.
        if (n == 1) {
            usePen(colourAt(0));
            circle(prev);
        }
    }

    // The sigma outline and the mean cross are drawn last, in white with a hollow brush, over the
    // track.
    canvas.SetBrush({draw::BrushStyle::Null, draw::kWhite});
    canvas.SetPen({draw::PenStyle::Solid, 1, draw::kWhite});
    if (options_.sigma) canvas.Ellipse(sigmaBox_);
    // The cross marks the sigma box's centre, which is the mean position.
    const Point c{(sigmaBox_.left + sigmaBox_.right) / 2, (sigmaBox_.top + sigmaBox_.bottom) / 2};
    canvas.Line({c.x - 2, c.y}, {c.x + 3, c.y});
    canvas.Line({c.x, c.y - 2}, {c.x, c.y + 3});
}

void CSurveyMap::DrawMeasurement(draw::ICanvas& canvas) {
    // Stricter than the readout: the mouse must be strictly inside the 10-pixel margin on every
    // side.
    if (!(mouse_.y > 10 && mouse_.y < client_.cy - 10 && mouse_.x > 10 && mouse_.x < client_.cx - 10)) return;
    // A zero anchor pixel means there has been no click yet.
    if (anchorPixel_ == Point{}) return;
    // A zero geographic anchor means a click reset it; it is derived once from the anchor pixel
    // with the current view and kept after that.
    if (anchorLon_ == 0.0 && anchorLat_ == 0.0) {
        const auto anchor = ToPosition(anchorPixel_);
        if (!anchor) return;
        anchorLon_ = anchor->first;
        anchorLat_ = anchor->second;
    }
    // The anchor keeps its geographic place when the view is zoomed or panned.
    const Point a = ToPixel(anchorLon_, anchorLat_);
    // The anchor is derived even while measuring is off, so it keeps the place it had when first
    // painted.
    if (!measureOn_) return;
    const auto mouse = ToPosition(mouse_);
    if (!mouse) return;
    canvas.SetPen({draw::PenStyle::Dot, 1, kRed});
    canvas.Line(a, mouse_);
    canvas.Line({a.x - 10, a.y}, {a.x + 11, a.y});
    canvas.Line({a.x, a.y - 10}, {a.x, a.y + 11});
    canvas.Line({mouse_.x - 5, mouse_.y}, {mouse_.x + 6, mouse_.y});
    canvas.Line({mouse_.x, mouse_.y - 5}, {mouse_.x, mouse_.y + 6});
    // Both differences are converted to metres at the view's centre latitude and combined as a
    // flat right triangle: 3 m east and 4 m north give 5 m.
    const double dx = metres_.LongitudeToMetres(std::fabs(anchorLon_ - mouse->first));
    const double dy = MetresPerDegree::LatitudeToMetres(std::fabs(anchorLat_ - mouse->second));
    const double d = std::sqrt(dx * dx + dy * dy);
    canvas.SetFont(LabelFont());
    canvas.SetTextBackground(true, draw::kButtonFace);
    canvas.SetTextColour(kRed);
    const std::string text = options_.measure == 2 ? PlotPrintf("Distance=%.3f ft", d * kFeetPerMetre)
                                                   : PlotPrintf("Distance=%.3f m", d);
    canvas.Text({PxX(0.8), geo_.yOffset + 5}, text);
}

// Gathers the inputs the painted map depends on; the track is represented by the longitude count,
// its write index and revision_.
CSurveyMap::LayerKey CSurveyMap::Key() const {
    LayerKey k;
    k.client = client_;
    k.options = options_;
    k.options.zoomFactor = 0;  // the zoom shows only through the view
    k.view = view_;
    k.count = survey_.longitude.Count();
    k.writeIndex = survey_.longitude.WriteIndex();
    k.revision = revision_;
    k.sigmaBox = sigmaBox_;
    return k;
}

// Prepare runs first, then the layers back to front, so the measurement draws over the track.
void CSurveyMap::Paint(draw::ICanvas& canvas, const SurveyMapOptions& options, TrackDrawing drawing) {
    Prepare(canvas.Extent(), options);
    DrawBackground(canvas);
    DrawReadout(canvas);
    DrawTrack(canvas, drawing);
    DrawMeasurement(canvas);
}

}  // namespace tarnwell::survey
