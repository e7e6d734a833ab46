/*
 * Keeps and paints the sky view: a polar plot of satellites by azimuth and elevation, with per-PRN
 * trails, their smoothed points and an elevation mask outline. RecordTrailPoints appends live rows
 * to trails while tracking and trims long ones. SmoothTrail writes one trail's smoothed points
 * into the shared data.smoothing buffer, which each trail overwrites in turn. BuildQualifying and
 * BuildMask derive the mask from all trail points above the threshold. PaintSky stores the
 * geometry in the model, then draws rings, spokes, discs, trails and the mask in that order, so
 * later layers cover earlier ones.
 */
#include "views/SkyView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace tarnwell::views {

namespace {

constexpr double kPi = std::numbers::pi;

// The kernel 1 1 2 3 4 3 2 1 1, each weight already scaled by 1/18: scaling
// first and adding in window order keeps the sums, and so the data file,
// identical on every build.
constexpr std::array<double, 9> kKernel = {1 * (1.0 / 18), 1 * (1.0 / 18), 2 * (1.0 / 18),
                                           3 * (1.0 / 18), 4 * (1.0 / 18), 3 * (1.0 / 18),
                                           2 * (1.0 / 18), 1 * (1.0 / 18), 1 * (1.0 / 18)};

constexpr int kSmoothLimit = 15;  // degrees; a larger jump within the window leaves the point as it is

// Truncates toward zero rather than rounding.
draw::Point At(double x, double y) { return draw::Point{draw::Trunc(x), draw::Trunc(y)}; }

// r is half the smaller client dimension; example: r 150 gives 7 points.
int FontPoints(int r) {
    if (r <= 100) return 6;
    if (r <= 150) return 7;
    if (r <= 200) return 8;
    return 9;
}

const draw::Pen kDottedGrey{draw::PenStyle::Dot, 1, kSkyGrey};

void PaintRings(draw::ICanvas& canvas, const SkyGeometry& g) {
    int label = 0;
    // d runs 1.0, 0.83, 0.66, 0.49, 0.32, 0.15, so six rings. The outermost sits 5 pixels beyond
    // the horizon and is unlabelled; the others are labelled 15 to 75 moving inward, matching
    // Project's elevation radius.
    for (double d = 1.0; d >= 0.0; d -= 0.17) {
        const double r = d == 1.0 ? g.rx + 5 : d * g.rx;
        canvas.Ellipse(draw::Rect{draw::Trunc(g.cx - r), draw::Trunc(g.cy - r), draw::Trunc(g.cx + r),
                                  draw::Trunc(g.cy + r)});
        if (label != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d%s", label, "\xB0");
            canvas.Text(At(g.cx + d * g.rx * std::cos(kPi / 4) - 10, g.cy + d * g.ry * std::sin(kPi / 4)), text);
        }
        label += 15;
    }
}

void PaintSpokes(draw::ICanvas& canvas, const SkyGeometry& g) {
    canvas.SetPen(kDottedGrey);
    int label = 90;
    // Spokes are 30 degrees apart. Label 90 starts at t 0 (the right). Because ry is negative, t
    // pi/2 points up, where the count has fallen to 0, which is shown as 360 with N above it.
    for (double t = 0.0; t < 2 * kPi; t += kPi / 6) {
        const double c = std::cos(t), s = std::sin(t);
        // Spokes stop at 0.88 of the radius so the labels at 0.94 clear them; the -10 and -5
        // offsets move each label's corner toward its centre.
        canvas.Line(At(g.cx, g.cy), At(g.cx + 0.88 * g.rx * c, g.cy + 0.88 * g.ry * s));
        char text[16];
        std::snprintf(text, sizeof text, "%03d%s", label, "\xB0");
        canvas.Text(At(g.cx + 0.94 * g.rx * c - 10, g.cy + 0.94 * g.ry * s - 5), text);
        if (label == 360) canvas.Text(At(g.cx + 0.94 * g.rx * c - 10, g.cy + 1.05 * g.ry * s - 5), "  N ");
        label -= 30;
        if (label == 0) label = 360;
    }
}

void PaintSatellites(draw::ICanvas& canvas, const SkyGeometry& g, std::span<const SatInfo> sats, int32_t threshold,
                     bool details) {
    for (const SatInfo& row : sats) {
        // Pen and brush both take the satellite's colour, so the disc of radius 3 is filled solid.
        const draw::Rgb colour = SatelliteColour(row, threshold);
        canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, colour});
        canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, colour});
        const SkyPosition p = Project(g, row.azimuth, row.elevation);
        canvas.Ellipse(
            draw::Rect{draw::Trunc(p.x - 3), draw::Trunc(p.y - 3), draw::Trunc(p.x + 3), draw::Trunc(p.y + 3)});
        char first[64];
        char second[16] = "";
        if (details) {
            std::snprintf(first, sizeof first, "%02d:A%d,E%d", row.prn, row.azimuth, row.elevation);
            std::snprintf(second, sizeof second, "S%2d", row.snr);
        } else {
            std::snprintf(first, sizeof first, "%02d", row.prn);
        }
        const draw::Size extent = canvas.TextExtent(first);
        canvas.SetTextColour(kSkyRed);
        // The first label is centred horizontally and raised above the disc by about its height
        // plus 5; the optional second line sits below the disc.
        canvas.Text(At(p.x - extent.cx / 2, p.y - 5 - 2 * (extent.cy / 2)), first);
        if (second[0] != '\0') {
            canvas.SetTextColour(kSkyCyan);
            canvas.Text(At(p.x - 10, p.y + 15 - 2 * (extent.cy / 2)), second);
        }
    }
}

// Collects every trail point above the threshold, in PRN then recording order. The stable sort by
// azimuth keeps that order among equal azimuths, which BuildMask's tie rule depends on.
void BuildQualifying(const SkyTrails& data, int32_t threshold, std::vector<SatInfo>& out) {
    out.clear();
    for (const std::vector<SatInfo>& trail : data.trails) {
        for (const SatInfo& p : trail) {
            if (AboveThreshold(p.snr, threshold)) out.push_back(p);
        }
    }
    if (out.size() >= 2) {
        std::stable_sort(out.begin(), out.end(),
                         [](const SatInfo& a, const SatInfo& b) { return a.azimuth < b.azimuth; });
    }
}

// One point per azimuth of the sorted list: the lowest, the first of equals.
void BuildMask(const std::vector<SatInfo>& sorted, std::vector<SatInfo>& out) {
    out.clear();
    for (const SatInfo& p : sorted) {
        // Strict less-than keeps the earlier point on equal elevation. Example: azimuth 120 at
        // elevations 30, 10, 10 keeps the first 10.
        if (!out.empty() && out.back().azimuth == p.azimuth) {
            if (p.elevation < out.back().elevation) out.back() = p;
        } else {
            out.push_back(p);
        }
    }
}

}  // namespace

void CSkyModel::ClearAll() {
    for (std::vector<SatInfo>& trail : data.trails) trail.clear();
    data.smoothing.clear();
    data.spare.clear();
    qualifying.clear();
    mask.clear();
}

// Trails are indexed by PRN, and rows whose PRN is past the trail table are skipped. A row is
// appended only when it differs in position from the trail's last point, so a satellite that stays
// put adds nothing.
void CSkyModel::RecordTrailPoints(std::span<const SatInfo> rows) {
    if (tracking) {
        for (const SatInfo& row : rows) {
            if (row.prn >= kTrailCount) continue;
            std::vector<SatInfo>& trail = data.trails[row.prn];
            if (trail.empty() || trail.back().elevation != row.elevation || trail.back().azimuth != row.azimuth) {
                trail.push_back(row);
            }
        }
    }
    // Trimming runs even when tracking is off. A trail longer than kTrailCutAbove keeps the
    // kTrailKeep points from index kTrailKeep on, moved to the front.
    for (std::vector<SatInfo>& trail : data.trails) {
        if (trail.size() <= kTrailCutAbove) continue;
        const auto from = trail.begin() + static_cast<std::ptrdiff_t>(kTrailKeep);
        std::move(from, from + static_cast<std::ptrdiff_t>(kTrailKeep), trail.begin());
        trail.resize(kTrailKeep);
    }
}

// Each trail with more than one point overwrites data.smoothing, so afterwards it holds the
// smoothing of the last such trail.
void CSkyModel::RunDataSteps(int32_t threshold) {
    for (const std::vector<SatInfo>& trail : data.trails) {
        if (trail.size() > 1) SmoothTrail(trail, data.smoothing);
    }
    BuildQualifying(data, threshold, qualifying);
    BuildMask(qualifying, mask);
}

SkyPosition Project(const SkyGeometry& g, double azimuth, double elevation) {
    // Azimuth 0 gives theta pi/2, straight up once ry is negative, and azimuth 90 points right.
    // Elevation 90 gives rho 0 (the centre); elevation 0 gives rho 1 (the horizon ellipse of radii
    // rx and ry).
    const double theta = kPi / 2 - azimuth * kPi / 180;
    const double rho = 1 - elevation / 90;
    return SkyPosition{g.cx + rho * g.rx * std::cos(theta), g.cy + rho * g.ry * std::sin(theta)};
}

void SmoothTrail(std::span<const SatInfo> trail, std::vector<SmoothedPoint>& out) {
    const auto n = static_cast<std::ptrdiff_t>(trail.size());
    out.resize(trail.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const SatInfo& centre = trail[static_cast<size_t>(i)];
        std::array<const SatInfo*, 9> window{};
        bool jump = false;
        for (std::ptrdiff_t k = 0; k < 9; ++k) {
            // Indices past either end clamp to the end point. For i 0 in a 3-point trail the
            // window is 0,0,0,0,0,1,2,2,2.
            const std::ptrdiff_t j = std::clamp<std::ptrdiff_t>(i - 4 + k, 0, n - 1);
            const SatInfo& p = trail[static_cast<size_t>(j)];
            window[static_cast<size_t>(k)] = &p;
            // Any window member more than 15 degrees from the centre in either axis leaves the
            // centre point unsmoothed.
            if (std::abs(p.azimuth - centre.azimuth) > kSmoothLimit ||
                std::abs(p.elevation - centre.elevation) > kSmoothLimit) {
                jump = true;
            }
        }
        SmoothedPoint& s = out[static_cast<size_t>(i)];
        s.unused = {};
        if (jump) {
            s.azimuth = centre.azimuth;
            s.elevation = centre.elevation;
            continue;
        }
        double azimuth = 0.0, elevation = 0.0;
        // The weights sum to 18/18, so a constant window returns its value: nine azimuths of 100
        // give 100.
        for (size_t k = 0; k < 9; ++k) {
            azimuth += kKernel[k] * window[k]->azimuth;
            elevation += kKernel[k] * window[k]->elevation;
        }
        s.azimuth = azimuth;
        s.elevation = elevation;
    }
}

draw::Rgb SatelliteColour(const SatInfo& row, int32_t threshold) {
    // Unused satellites are grey; used ones are blue above the threshold, otherwise green.
    if (row.used == 0) return kSkyGrey;
    return AboveThreshold(row.snr, threshold) ? kSkyBlue : kSkyGreen;
}

std::string SkyStatusText(int32_t threshold) {
    char text[32];
    std::snprintf(text, sizeof text, "SNR threshold: %d ", threshold);
    return text;
}

void PaintSky(draw::ICanvas& canvas, CSkyModel& model, std::span<const SatInfo> sats, int32_t threshold,
              const SkyDisplayFlags& flags) {
    // 1. The bitmap black, text without background.
    const draw::Size size = canvas.Extent();
    canvas.FillRect(draw::Rect{0, 0, size.cx, size.cy}, draw::kBlack);
    canvas.SetTextBackground(true, draw::kBlack);

    // 2. Geometry of the client rectangle (0, 0, width, height).
    SkyGeometry& g = model.geometry;
    // Halved as integers before the conversion, so 401 wide gives cx 200. For a 400x300 client: cx
    // 200, cy 150, r 150, rx 120.
    g.cx = static_cast<double>(size.cx / 2);
    g.cy = static_cast<double>(size.cy / 2);
    const int r = std::min(size.cx / 2, size.cy / 2);
    g.rx = 0.8 * r;
    // A negative ry flips screen y, so north and high elevations point upward.
    g.ry = -g.rx;

    // 3. Font, colours and the ring pen.
    canvas.SetFont(draw::Font::Points("Arial", FontPoints(r)));
    canvas.SetTextColour(kSkyYellow);
    canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, draw::kBlack});
    canvas.SetPen(kDottedGrey);

    PaintRings(canvas, g);                                        // 4.
    PaintSpokes(canvas, g);                                       // 5.
    PaintSatellites(canvas, g, sats, threshold, flags.details);  // 6.

    // 7. Trails, over the discs.
    canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, draw::kWhite});
    std::vector<draw::Point> pixels;
    for (const std::vector<SatInfo>& trail : model.data.trails) {
        if (trail.size() <= 1) continue;
        // Smoothing runs even when trails are hidden, so data.smoothing is refreshed the same way
        // either way.
        SmoothTrail(trail, model.data.smoothing);
        if (!flags.trails) continue;
        pixels.clear();
        for (const SmoothedPoint& p : model.data.smoothing) {
            const SkyPosition at = Project(g, p.azimuth, p.elevation);
            const draw::Point pixel = At(at.x, at.y);
            // Neighbours often share a pixel; setting it once shows the same.
            if (pixels.empty() || pixels.back() != pixel) pixels.push_back(pixel);
        }
        canvas.SetPixels(pixels, draw::kWhite);
    }

    // 8, 9. Qualifying list and mask line.
    BuildQualifying(model.data, threshold, model.qualifying);
    BuildMask(model.qualifying, model.mask);
    if (flags.maskAngle && !model.mask.empty()) {
        canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 1, kSkyMaskGreen});
        std::vector<draw::Point> line;
        line.reserve(model.mask.size() + 1);
        for (const SatInfo& p : model.mask) {
            const SkyPosition at = Project(g, p.azimuth, p.elevation);
            line.push_back(At(at.x, at.y));
        }
        // Repeating the first point closes the outline back to the lowest azimuth.
        line.push_back(line.front());
        canvas.Polyline(line);
    }
}

}  // namespace tarnwell::views
