#pragma once
// The sky view's data and its repaint: the satellites of the latest GSV data on
// a polar plot (north up, zenith in the centre, horizon on the outer ring), the
// trail of positions each PRN has occupied, drawn smoothed, and the observed
// horizon mask derived from the trails. Paints only through the canvas; the
// window around it lives in the GUI.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw/Canvas.h"
#include "nmea/GpsState.h"

namespace tarnwell::views {

inline constexpr int kTrailCount = 256;  // one trail per PRN 0 .. 255
// A trail longer than this is cut to kTrailKeep points (the second eighth of
// the oldest stretch), so memory stays bounded over days of tracking.
inline constexpr size_t kTrailCutAbove = 100'000;
inline constexpr size_t kTrailKeep = 12'500;

// One smoothed trail point, as the data file stores it (24 bytes).
struct SmoothedPoint {
    std::array<uint8_t, 8> unused{};  // no meaning: zeros when smoothed here, kept as read
    double azimuth = 0.0;             // degrees
    double elevation = 0.0;           // degrees
};

// What the data file keeps of the view.
struct SkyTrails {
    std::vector<SatInfo> spare;  // never filled by the view; only read and written with the file
    std::array<std::vector<SatInfo>, kTrailCount> trails;  // by PRN, oldest point first
    std::vector<SmoothedPoint> smoothing;                   // the last trail smoothed by a repaint
};

struct SkyGeometry {
    double rx = 0.0, ry = 0.0, cx = 0.0, cy = 0.0;
};

struct SkyDisplayFlags {
    bool details = false;    // SkyView/Details
    bool trails = false;     // SkyView/Trails
    bool maskAngle = false;  // SkyView/MaskAngle
};

// The colours of the plot.
inline constexpr draw::Rgb kSkyGrey{128, 128, 128};
inline constexpr draw::Rgb kSkyYellow{255, 255, 0};
inline constexpr draw::Rgb kSkyBlue{0, 0, 255};
inline constexpr draw::Rgb kSkyGreen{0, 255, 0};
inline constexpr draw::Rgb kSkyRed{255, 0, 0};
inline constexpr draw::Rgb kSkyCyan{0, 255, 255};
inline constexpr draw::Rgb kSkyMaskGreen{192, 255, 192};

class CSkyModel {
public:
    SkyTrails data;
    // Rebuilt on every repaint: trail points with an SNR above the threshold,
    // sorted by azimuth (stable), and the mask line taken from them.
    std::vector<SatInfo> qualifying;
    std::vector<SatInfo> mask;
    SkyGeometry geometry;  // of the last repaint
    bool tracking = true;  // false while it shows a loaded file

    // Trails, smoothing buffer, spare list, qualifying list and mask line emptied.
    void ClearAll();

    // One epoch's satellite rows: a row extends its PRN's trail when its
    // position differs from the trail's last point (tracking mode only); then
    // every over-long trail is cut. Rows with a PRN above 255 get no trail.
    void RecordTrailPoints(std::span<const SatInfo> rows);

    // Steps 7 to 9 of a repaint without drawing: every trail of more than one
    // point smoothed in turn into the smoothing buffer, the qualifying list and
    // the mask line rebuilt.
    void RunDataSteps(int32_t threshold);
};

// Screen position of azimuth/elevation degrees, not yet truncated.
struct SkyPosition {
    double x = 0.0, y = 0.0;
};
SkyPosition Project(const SkyGeometry& g, double azimuth, double elevation);

// `trail` (more than one point) smoothed with the 9-point kernel into `out`,
// which is resized to the trail's length. A point whose window holds a point
// more than 15 degrees away in azimuth or elevation stays as it is.
void SmoothTrail(std::span<const SatInfo> trail, std::vector<SmoothedPoint>& out);

// Whether a row's SNR is above the valid threshold (the threshold is unsigned).
inline bool AboveThreshold(uint16_t snr, int32_t threshold) {
    return static_cast<uint32_t>(snr) > static_cast<uint32_t>(threshold);
}

// The disc colour of a satellite row.
draw::Rgb SatelliteColour(const SatInfo& row, int32_t threshold);

// "SNR threshold: %d ", the status pane of the view's frame.
std::string SkyStatusText(int32_t threshold);

// The whole repaint onto `canvas` (of the client size): rings, spokes, the
// satellites of `sats` (the first satsInView rows), the trails and the mask
// line. Updates the model's geometry, smoothing buffer, qualifying list and mask.
void PaintSky(draw::ICanvas& canvas, CSkyModel& model, std::span<const SatInfo> sats, int32_t threshold,
              const SkyDisplayFlags& flags);

}  // namespace tarnwell::views
