/*
 * Paints the signal quality bar chart onto an abstract canvas and builds the status pane text.
 * PaintSignalQuality clamps the satellite count and falls back to PaintPlaceholder when no
 * satellite is in view. Otherwise it asks SignalScaleTop for the top of the scale; with automatic
 * scaling that call also widens the caller's Cn0Stats. The bars are then laid out in equal slots
 * across the width, and SignalStatusText formats the statistics for the pane.
 */
#include "views/SignalQuality.h"

#include <algorithm>
#include <cstdio>

namespace tarnwell::views {

namespace {

using draw::Point;
using draw::Rect;

std::string Number(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// GDI draws a rectangle given bottom-up as if its corners were ordered; so do we.
Rect Ordered(int left, int top, int right, int bottom) {
    return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

draw::Font BarFont(int barWidth) {
    // Example: a 30-pixel bar gets 10 points, a 20-pixel bar 8 and a 12-pixel bar 6.
    const int points = barWidth > 25 ? 10 : barWidth > 15 ? 8 : 6;
    return draw::Font::Points("Arial", points);
}

void PaintPlaceholder(draw::ICanvas& canvas, std::span<const SatInfo> sats) {
    const draw::Size size = canvas.Extent();
    const int top = 0, bottom = size.cy;
    // Start from a clean face: bars of an earlier repaint must not show through.
    canvas.FillRect(Rect{0, 0, size.cx, size.cy}, draw::kButtonFace);
    canvas.SetTextBackground(true, draw::kWhite);
    canvas.SetTextColour(draw::kBlack);
    canvas.SetFont(draw::Font::Pixels("Arial", 12, 400));
    // The placeholder always uses twelve equal slots with bars at 85% of a slot. A 240-pixel
    // canvas gives slot 20 and half-bar 8, so bar 0 spans 2 to 18 around centre 10.
    const int slot = size.cx / 12;
    const int hb = draw::Trunc(slot * 0.85) / 2;
    for (int k = 0; k < 12; ++k) {
        const int u = k * slot + slot / 2;
        canvas.SunkenEdge(Rect{u - hb, top + 30, u + hb, bottom - 20});
        // Rows past the span count as SNR 0.
        const uint16_t snr = static_cast<size_t>(k) < sats.size() ? sats[static_cast<size_t>(k)].snr : 0;
        // A one-pixel strip at the foot of each frame, coloured by whether the row's SNR exceeds
        // 45.
        canvas.FillRect(Ordered(u - hb + 1, bottom - 21, u + hb - 1, bottom - 20), snr > 45 ? kBarValid : kBarWeak);
        canvas.Text(Point{u - 2, bottom - 20}, "0");
    }
}

}  // namespace

std::string SignalStatusText(int validThreshold, const Cn0Stats& stats) {
    char buf[96];
    // Untouched means the stats still hold their reset values (max 0, min 100), so no used
    // satellite with a nonzero SNR has been seen since the last reset.
    if (stats.Untouched()) {
        std::snprintf(buf, sizeof buf, "SNR threshold: %d   CN0 max: --   CN0 min: --", validThreshold);
    } else {
        std::snprintf(buf, sizeof buf, "SNR threshold: %d   CN0 max: %u   CN0 min: %u", validThreshold, stats.max,
                      stats.min);
    }
    return buf;
}

int64_t SignalScaleTop(std::span<const SatInfo> rows, const SignalScale& scale, Cn0Stats& stats) {
    // A fixed scale leaves stats alone. The 5 of headroom is added in 64 bits, so any maxLevel
    // from the settings cannot overflow.
    if (!scale.autoSearch) return int64_t{scale.maxLevel} + 5;
    int m = 0;
    for (const SatInfo& row : rows) {
        // Example: SNRs 40, 120, 35 give m 40, then 120 resets it to 0, then 35, so the top is 40.
        if (row.snr >= m) m = row.snr;
        // One implausible SNR must not flatten every other bar.
        if (m > 100) m = 0;
        // Only used satellites with a nonzero SNR widen max and min. The stats keep growing across
        // calls until Cn0Stats::Reset.
        if (row.used != 0 && row.snr > 0) {
            if (row.snr >= stats.max) stats.max = row.snr;
            if (row.snr <= stats.min) stats.min = row.snr;
        }
    }
    return m + 5;
}

std::optional<std::string> PaintSignalQuality(draw::ICanvas& canvas, std::span<const SatInfo> sats, int satsInView,
                                              const SignalScale& scale, Cn0Stats& stats) {
    // satsInView may be negative or exceed the table; clamping keeps every index inside sats.
    const int n = std::clamp(satsInView, 0, static_cast<int>(sats.size()));
    if (n == 0) {
        // The placeholder reads at most its twelve rows.
        PaintPlaceholder(canvas, sats.first(std::min<size_t>(sats.size(), 12)));
        return std::nullopt;
    }
    const std::span<const SatInfo> rows = sats.first(static_cast<size_t>(n));
    const draw::Size size = canvas.Extent();
    const int width = size.cx, top = 0, bottom = size.cy;
    canvas.FillRect(Rect{0, 0, size.cx, size.cy}, draw::kButtonFace);
    canvas.SetTextBackground(true, draw::kWhite);

    // In 64 bits: the levels come from the settings file and may be anything.
    const int64_t T = SignalScaleTop(rows, scale, stats);
    // S is the height of the scale in SNR units; it is zero or negative when minLevel reaches the
    // top.
    const int64_t S = T - scale.minLevel;
    const int frameTop = top + 30;
    const int frameBottom = bottom - 20;
    const int H = frameBottom - frameTop;

    const int slot = width / n;
    const int b = draw::Trunc(slot * 0.85);
    for (int i = 0; i < n; ++i) {
        const SatInfo& row = rows[static_cast<size_t>(i)];
        const int snr = row.snr;
        const int u = i * slot + slot / 2;
        const int xl = u - b / 2;
        const int xr = u + b / 2;
        canvas.SunkenEdge(Rect{xl, frameTop, xr, frameBottom});

        // A scale without range has no height to share out: every bar is empty.
        int y = frameBottom;
        if (S > 0) {
            const int64_t shown = std::clamp<int64_t>(snr, scale.minLevel, T);
            // Example: height 250 gives frame 30..230 and H 200. With T 55 and minLevel 0, SNR 50
            // maps to 30 + 5*200/55 = 48, and SNR 0 to the frame bottom 230. Clamping to
            // minLevel..T keeps y inside the frame.
            y = frameTop + static_cast<int>((T - shown) * H / S);
        }

        draw::Rgb fill = kBarUnused;
        draw::Rgb text = draw::kBlack;
        if (row.used != 0) {
            // Unused satellites stay grey whatever their SNR; a used one takes the valid colours
            // only strictly above the threshold.
            fill = snr > scale.validThreshold ? kBarValid : kBarWeak;
            text = snr > scale.validThreshold ? kValidText : draw::kBlack;
        }
        canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, draw::kBlack});
        canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, fill});
        // When y is the frame bottom (230), the bar would run from 230 up to 229; Ordered turns
        // that into the one-pixel rectangle 229..230.
        canvas.Rectangle(Ordered(xl + 1, y, xr - 1, bottom - 21));

        canvas.SetFont(BarFont(b));
        if (snr > 0) {
            canvas.SetTextColour(text);
            // Labels shift left by 2 or 5 pixels to sit near the middle of one or two digits; SNR
            // 0 gets no label.
            canvas.Text(Point{snr < 10 ? u - 2 : u - 5, y + 5}, Number(snr));
        }
        canvas.SetTextColour(draw::kBlack);
        canvas.Text(Point{row.prn < 10 ? u - 2 : u - 5, bottom - 20}, Number(row.prn));
    }
    // The text is built after the loop, so it includes every row added to the stats by this paint.
    return SignalStatusText(scale.validThreshold, stats);
}

}  // namespace tarnwell::views
