/*
 * Draws the altitude pane. Prepare fits the stored view to the series' extremes, ScaleMarks picks
 * labelled scale lines for that view, and Paint draws the background, an optional band around the
 * mean, the marks and the track coloured by fix quality. Paint calls Prepare first, so ScaleMarks
 * and the coordinate mappings read the updated view. Prepare only ever raises the span.
 */
#include "survey/SurveyAlt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "survey/PlotFormat.h"

namespace tarnwell::survey {

namespace {

using draw::Point;
using draw::Rgb;

constexpr Rgb kSilver{192, 192, 192};
constexpr Rgb kLightGrey{220, 220, 220};
// More marks than this means the view is wild (a damaged file): none are drawn.
constexpr long kMaxMarks = 1000;

}  // namespace

void CSurveyAlt::Prepare() {
    SurveyAltitudeView& v = survey_.altitudeView;
    const double min = survey_.altitude.Minimum(), max = survey_.altitude.Maximum();
    // The ratio of the centre's distances to the minimum and the maximum; 1e-10 keeps it finite
    // when the centre sits on the maximum. A centre of 0, or a ratio outside 0.33 to 1/0.33, moves
    // to the midpoint.
    const double ratio = std::fabs(v.altCentre - min) / (std::fabs(v.altCentre - max) + 1e-10);
    if (v.altCentre == 0.0 || ratio < 0.33 || ratio > 3.0303030303030303) v.altCentre = (min + max) / 2;
    const double e = std::max(std::fabs(v.altCentre - min), std::fabs(v.altCentre - max));
    // Rounded up to a multiple of 5 cm.
    double k = std::trunc(e * 2.6666666666666665 * 100 + 1);
    k = k + 5 - std::fmod(k, 5.0);
    const double candidate = k * 0.01;
    // Set only when the stored span is below three quarters of the candidate, so small changes in
    // the extremes leave the view as it is.
    if (candidate * 0.75 > v.altSpan) v.altSpan = candidate;
}

CSurveyAlt::Marks CSurveyAlt::ScaleMarks() const {
    const SurveyAltitudeView& v = survey_.altitudeView;
    Marks m;
    // Example: span 3.25 gives d = trunc(15384.6) = 15384 and step = 10000 / 15384 ≈ 0.65, about a
    // fifth of the span.
    const double d = std::trunc(10000 / v.altSpan * 5);
    // A zero, negative or NaN span makes d less than 1 or not finite, and default Marks are
    // returned.
    if (!(d >= 1.0) || !std::isfinite(d)) return m;
    m.step = 10000 / d;
    const double first = std::trunc((v.altCentre - v.altSpan / 2) / m.step);
    // Example: centre 100, span 3.25, step 0.65 gives first = 151 and last = 157, marks from 98.15
    // to 102.05 covering both edges.
    const double last = 1 - std::trunc(-(v.altCentre + v.altSpan / 2) / m.step);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMaxMarks || std::fabs(first) > 1e15) return m;
    m.first = static_cast<long>(first);
    m.last = static_cast<long>(last);
    return m;
}

void CSurveyAlt::Paint(draw::ICanvas& canvas, const SurveyAltOptions& options, TrackDrawing drawing) {
    Prepare();
    const draw::Size size = canvas.Extent();
    const int w = size.cx, h = size.cy;
    const SurveyAltitudeView& v = survey_.altitudeView;
    canvas.FillRect({0, 0, w, h}, draw::kButtonFace);
    canvas.SetTextBackground(true, draw::kButtonFace);
    canvas.SetTextColour(draw::kBlack);
    canvas.SetFont(draw::Font::Points("Arial", 10));
    const draw::Pen dotted{draw::PenStyle::Dot, 1, kSilver};
    canvas.SetPen(dotted);

    // Maps altCentre to mid-height and one span to the pane's full height, with higher altitudes
    // drawn upward.
    auto yOf = [&](double a) { return PlotPixel(((a - v.altCentre) / v.altSpan + 0.5) * -h + h); };
    SampleSeries& alt = survey_.altitude;
    const int n = alt.Count();
    // With fewer than two samples there is no x scale: the marks only.
    auto xOf = [&](int i) { return PlotPixel(static_cast<double>(i) * (w - 10) / (n - 1) + 5); };

    if (options.sigma && n >= 2) {
        const double mean = alt.Mean(), sd = alt.StandardDeviation();
        // The band spans mean ± sd/2, one standard deviation tall.
        const int top = yOf(mean + sd / 2), bottom = yOf(mean - sd / 2);
        // xOf(n) lies one sample step past the last sample.
        const int right = xOf(n);
        canvas.SetBrush({draw::BrushStyle::Solid, kLightGrey});
        canvas.Rectangle({5, std::min(top, bottom), right, std::max(top, bottom)});
        canvas.Line({5, top}, {right, top});
        canvas.Line({5, bottom}, {right, bottom});
    }

    const Marks marks = ScaleMarks();
    for (long j = marks.first; j <= marks.last; ++j) {
        const double value = static_cast<double>(j) * marks.step;
        const int y = yOf(value);
        canvas.Line({5, y}, {PlotPixel(w - 10 + 5), y});
        canvas.Text({20, y + 5}, options.measure == 2 ? PlotPrintf("%06.2f ft", value * kFeetPerMetre)
                                                      : PlotPrintf("%06.2f m", value));
    }

    if (n < 2) return;
    const SampleSeries& quality = survey_.fixQuality;
    // Segments 0 and 1 take the quality of samples 0 and 1, and each later segment i takes that of
    // sample i-1.
    auto colourAt = [&](int i) { return FixQualityColour(quality.At(i >= 2 ? i - 1 : i)); };
    if (drawing == TrackDrawing::PerSample) {
        for (int i = 0; i <= n - 2; ++i) {
            canvas.SetPen({draw::PenStyle::Solid, 1, colourAt(i)});
            canvas.Line({xOf(i), yOf(alt.At(i))}, {xOf(i + 1), yOf(alt.At(i + 1))});
        }
        return;
    }
    // One polyline per run of one colour; a segment on one pixel draws nothing.
    std::vector<Point> run;
    Rgb runColour{};
    auto flush = [&] {
        if (run.size() >= 2) canvas.Polyline(run);
        run.clear();
    };
    Point prev{xOf(0), yOf(alt.At(0))};
    for (int i = 0; i <= n - 2; ++i) {
        const Point next{xOf(i + 1), yOf(alt.At(i + 1))};
        const Rgb c = colourAt(i);
        // A segment whose ends fall on the same pixel is left out, and prev still moves on.
        if (next != prev) {
            // A colour change ends the current polyline and starts the next at the previous point,
            // so the runs join without a gap.
            if (run.empty() || c != runColour) {
                flush();
                canvas.SetPen({draw::PenStyle::Solid, 1, c});
                runColour = c;
                run.push_back(prev);
            }
            run.push_back(next);
        }
        prev = next;
    }
    flush();
}

}  // namespace tarnwell::survey
