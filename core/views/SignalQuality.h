#pragma once
// The signal quality chart without its toolkit: one bar per satellite of the
// latest GSV data on an automatic or fixed scale, the C/N0 statistics of the
// used satellites and the text of the window's status pane.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "draw/Canvas.h"
#include "nmea/GpsState.h"

namespace tarnwell::views {

// The scale settings (`SNRLevel` and `SatSignal`/`AutoSearch`).
struct SignalScale {
    int validThreshold = 30;  // SNR above which a used satellite counts as valid
    int maxLevel = 70;        // top of the fixed scale
    int minLevel = 0;         // bottom of the scale
    bool autoSearch = true;   // the scale follows the strongest satellite
};

// Highest and lowest nonzero SNR seen among used satellites since the last reset.
struct Cn0Stats {
    unsigned max = 0;
    unsigned min = 100;
    void Reset() { *this = Cn0Stats{}; }
    bool Untouched() const { return max == 0 && min == 100; }
};

inline constexpr draw::Rgb kBarUnused{192, 192, 192};
inline constexpr draw::Rgb kBarValid{0, 0, 255};
inline constexpr draw::Rgb kBarWeak{255, 255, 64};
inline constexpr draw::Rgb kValidText{255, 255, 0};

// "SNR threshold: %d   CN0 max: %d   CN0 min: %d", or the "--" form while untouched.
std::string SignalStatusText(int validThreshold, const Cn0Stats& stats);

// The top of the scale for these rows; with automatic scaling the walk also
// updates `stats`.
int64_t SignalScaleTop(std::span<const SatInfo> rows, const SignalScale& scale, Cn0Stats& stats);

// Paints the whole chart for the first `satsInView` rows of `sats`: the bars,
// or with no satellite in view the twelve placeholder bars. Returns the status
// pane's new text; the placeholder leaves the pane as it is (nullopt).
std::optional<std::string> PaintSignalQuality(draw::ICanvas& canvas, std::span<const SatInfo> sats, int satsInView,
                                              const SignalScale& scale, Cn0Stats& stats);

}  // namespace tarnwell::views
