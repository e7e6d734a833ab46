#pragma once
// The TTFF report's small chart: one slot per cycle, a bar of its TTFF for a
// valid fix, a coloured mark for the others ("IM", "TO", "AU"), a dashed line
// at the mean, so campaigns can be compared by eye.

#include <vector>

#include "draw/Canvas.h"
#include "ttff/TtffResult.h"

namespace tarnwell {

inline constexpr draw::Rgb kTtffBarColour{0, 128, 0};
inline constexpr draw::Rgb kTtffMeanColour{0, 0, 192};
inline constexpr draw::Rgb kTtffImColour{230, 140, 0};
inline constexpr draw::Rgb kTtffToColour{210, 0, 0};
inline constexpr draw::Rgb kTtffAuColour{128, 128, 128};

// The top of the TTFF axis in seconds for a largest TTFF: 1, 2 or 5 times a
// power of ten times the tick count, at least 5.
int TtffChartTop(int maxTtff, int& tickStep);

// Draws over the whole canvas.
void DrawTtffChart(draw::ICanvas& canvas, const std::vector<TtffResult>& results);

}  // namespace tarnwell
