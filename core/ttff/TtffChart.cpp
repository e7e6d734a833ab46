/*
 * Draws the TTFF chart on the whole canvas. It paints the background, the legend and the title,
 * then sets up a seconds axis that ComputeTtffReport's largest TTFF and TtffChartTop scale. Next
 * it draws one slot per result, with a green bar for a valid fix or a coloured mark for an IM, TO
 * or AU status, then the dashed mean line, then the axes over the bars' feet, and last the first
 * and last cycle numbers. The grid goes down before the bars so the bars cover it.
 */
#include "ttff/TtffChart.h"

#include <algorithm>
#include <string>

#include "ttff/TtffReport.h"

namespace tarnwell {
namespace {

using draw::Point;
using draw::Rect;
using draw::Rgb;

// Margins in pixels between the canvas edge and the plot.
constexpr int kLeft = 34;    // room for the seconds
constexpr int kBottom = 16;  // room for the cycle numbers
constexpr int kTop = 18;     // room for the legend
constexpr int kRight = 8;
constexpr int kMark = 5;  // side of a status mark
constexpr int kTicks = 5;

const draw::Font& ChartFont() {
    static const draw::Font font = draw::Font::Pixels("Arial", 11);
    return font;
}

// Returns false for any other status, so an invalid result with no known status draws nothing in
// its slot.
bool StatusColour(const std::string& status, Rgb& colour) {
    if (status == "IM") colour = kTtffImColour;
    else if (status == "TO") colour = kTtffToColour;
    else if (status == "AU") colour = kTtffAuColour;
    else return false;
    return true;
}

}  // namespace

// Tries 1, 2 and 5 times 1, 10, 100 and so on, until five ticks reach the maximum. For maxTtff 37:
// 5, 10 and 25 fall short, and 50 passes, so tickStep is 10 and the top is 50. For 0 the top is 5.
int TtffChartTop(int maxTtff, int& tickStep) {
    for (int scale = 1;; scale *= 10) {
        for (int step : {1, 2, 5}) {
            if (step * scale * kTicks >= maxTtff) {
                tickStep = step * scale;
                return tickStep * kTicks;
            }
        }
        if (scale > 100000000) break;
    }
    tickStep = maxTtff / kTicks + 1;
    return tickStep * kTicks;
}

void DrawTtffChart(draw::ICanvas& canvas, const std::vector<TtffResult>& results) {
    const draw::Size size = canvas.Extent();
    canvas.FillRect({0, 0, size.cx, size.cy}, draw::kWhite);
    canvas.SetFont(ChartFont());
    canvas.SetTextBackground(true, draw::kWhite);
    // Keeps the plot at least one pixel wide and high on a very small canvas.
    const Rect plot{kLeft, kTop, std::max(kLeft + 1, size.cx - kRight), std::max(kTop + 1, size.cy - kBottom)};

    // Legend, right-aligned above the plot.
    struct Key {
        const char* text;
        Rgb colour;
    };
    const Key keys[] = {{"Fix", kTtffBarColour}, {"IM", kTtffImColour}, {"TO", kTtffToColour}, {"AU", kTtffAuColour}};
    // The legend is laid out from the right edge leftwards by walking the keys in reverse. Each
    // key puts its text, then its mark 3 pixels before it, then an 8-pixel gap, so on screen they
    // read Fix, IM, TO, AU.
    int x = plot.right;
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        const draw::Size extent = canvas.TextExtent(key->text);
        x -= extent.cx;
        canvas.SetTextColour(key->colour);
        canvas.Text({x, 2}, key->text);
        x -= kMark + 3;
        canvas.FillRect({x, 2 + (extent.cy - kMark) / 2, x + kMark, 2 + (extent.cy - kMark) / 2 + kMark}, key->colour);
        x -= 8;
    }
    canvas.SetTextColour(draw::kBlack);
    canvas.Text({2, 2}, "TTFF [s]");

    const TtffReport report = ComputeTtffReport(results);
    int tickStep = 1;
    const int top = TtffChartTop(report.maxTtff, tickStep);
    const int height = plot.Height();
    // Linear seconds-to-pixel mapping. With height 100 and top 50, 20 s lands 40 pixels above
    // plot.bottom.
    auto yOf = [&](double seconds) { return plot.bottom - draw::Trunc(seconds * height / top); };

    // Seconds axis with its grid.
    for (int s = 0; s <= top; s += tickStep) {
        const int y = yOf(s);
        canvas.SetPen({draw::PenStyle::Dot, 1, {200, 200, 200}});
        // No grid line at 0, because the time axis is drawn there at the end.
        if (s > 0) canvas.Line({plot.left, y}, {plot.right, y});
        const std::string label = std::to_string(s);
        const draw::Size extent = canvas.TextExtent(label);
        // Labels are right-aligned 4 pixels left of the plot and centred on their tick.
        canvas.Text({plot.left - 4 - extent.cx, y - extent.cy / 2}, label);
    }

    const int n = static_cast<int>(results.size());
    if (n == 0) {
        const draw::Size extent = canvas.TextExtent("No results");
        canvas.Text({plot.left + (plot.Width() - extent.cx) / 2, plot.top + (height - extent.cy) / 2}, "No results");
    }
    // One slot per cycle; with more cycles than pixels, slots share pixels.
    auto slotLeft = [&](int i) { return plot.left + draw::Trunc(static_cast<double>(i) * plot.Width() / n); };
    for (int i = 0; i < n; ++i) {
        const TtffResult& r = results[static_cast<size_t>(i)];
        const int left = slotLeft(i);
        // Every slot is at least one pixel wide, even when slots share pixels.
        const int right = std::max(left + 1, slotLeft(i + 1));
        // A slot of 4 pixels or more keeps a fifth of its width free on each side. A 75-pixel slot
        // gets a 45-pixel bar.
        const int gap = right - left >= 4 ? std::max(1, (right - left) / 5) : 0;
        Rgb colour;
        if (r.valid) {
            const int t = TtffSeconds(r.elapsed);
            // A negative value from TtffSeconds draws no bar.
            if (t < 0) continue;
            canvas.FillRect({left + gap, yOf(t), right - gap, plot.bottom}, kTtffBarColour);
        } else if (StatusColour(r.status, colour)) {
            const int mid = (left + right) / 2;
            // A kMark-sized square centred in the slot, one pixel above the time axis.
            canvas.FillRect({mid - kMark / 2, plot.bottom - kMark - 1, mid - kMark / 2 + kMark, plot.bottom - 1},
                            colour);
            const draw::Size extent = canvas.TextExtent(r.status);
            // The status text is drawn only if it fits the slot's width.
            if (extent.cx <= right - left) {
                canvas.SetTextColour(colour);
                canvas.Text({mid - extent.cx / 2, plot.bottom - kMark - 2 - extent.cy}, r.status);
                canvas.SetTextColour(draw::kBlack);
            }
        }
    }

    // The mean line appears only when at least one fix is valid.
    if (report.validCount > 0) {
        const int y = yOf(report.average);
        canvas.SetPen({draw::PenStyle::Dash, 1, kTtffMeanColour});
        canvas.Line({plot.left, y}, {plot.right, y});
    }

    // Axes last, over the bars' feet.
    canvas.SetPen({draw::PenStyle::Solid, 1, draw::kBlack});
    canvas.Line({plot.left, plot.top}, {plot.left, plot.bottom});
    canvas.Line({plot.left, plot.bottom}, {plot.right, plot.bottom});

    // Cycle numbers of the first and the last slot.
    if (n > 0) {
        const std::string first = std::to_string(results.front().number);
        const std::string last = std::to_string(results.back().number);
        // Each label is centred in its slot.
        const int firstMid = (slotLeft(0) + slotLeft(1)) / 2;
        const int lastMid = (slotLeft(n - 1) + slotLeft(n)) / 2;
        const draw::Size firstExtent = canvas.TextExtent(first);
        canvas.Text({firstMid - firstExtent.cx / 2, plot.bottom + 2}, first);
        const draw::Size lastExtent = canvas.TextExtent(last);
        // The last number is drawn only when there is more than one result and its left edge
        // clears the first label by more than 4 pixels, so the two never overlap.
        if (n > 1 && lastMid - lastExtent.cx / 2 > firstMid + firstExtent.cx / 2 + 4) {
            canvas.Text({lastMid - lastExtent.cx / 2, plot.bottom + 2}, last);
        }
    }
}

}  // namespace tarnwell
