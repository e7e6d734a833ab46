#pragma once
// The GPS information window without its toolkit: the analog clock painted on
// a canvas, the texts of its statics, their layout, and setting the PC clock
// from the receiver's time of day.

#include <array>
#include <string>

#include "common/Clock.h"
#include "common/MessageBox.h"
#include "common/SystemTime.h"
#include "draw/Canvas.h"
#include "nmea/GpsState.h"

namespace tarnwell::views {

// Controls of the window, by number.
namespace info {
inline constexpr int kLatitudeLabel = 1038, kLatitude = 1035;
inline constexpr int kLongitudeLabel = 1008, kLongitude = 1005;
inline constexpr int kAltitudeLabel = 1009, kAltitude = 1006;
inline constexpr int kQualityLabel = 1040, kQuality = 1039;
inline constexpr int kModeLabel = 1042, kMode = 1041;
inline constexpr int kUtcLabel = 1010, kUtc = 1007;
inline constexpr int kPcTime = 1037;
inline constexpr int kSyncButton = 1045;
}  // namespace info

inline constexpr int kClockCentreY = 60;
inline constexpr int kClockRadius = 54;
inline constexpr draw::Rgb kClockPen{255, 255, 0};
inline constexpr draw::Rgb kClockFace{0, 128, 64};

// The clock centre's x for a client rectangle whose right edge is `clientRight`.
int ClockCentreX(int clientRight);

// A hand at dial position `p` (hour steps, 0 = twelve o'clock), half-width `w`
// in the same unit and length factor `f`: centre, left flank, tip, right flank, centre.
std::array<draw::Point, 5> HandPolygon(int cx, double p, double w, double f);

// The memory bitmap of the window: background, face, ticks and the hands of `local`.
void PaintGpsInfo(draw::ICanvas& canvas, const CivilTime& local);

const char* FixQualityText(int fixQuality);
const char* FixModeText(int fixType);

// What the statics show, Windows-1252 (0xB0 is the degree sign).
struct GpsInfoTexts {
    std::string latitude, longitude, altitude, quality, mode, utc, pcTime;
};

// `positionFormat` 2 = decimal degrees, anything else degrees and minutes;
// `measure` 1 = metres, anything else feet.
GpsInfoTexts MakeGpsInfoTexts(const GpsState& state, int positionFormat, int measure, const CivilTime& local);

struct InfoControlText {
    int id;
    const char* text;
};
// The label texts written on every repaint (1037 gets "PC time:" before its value).
inline constexpr std::array<InfoControlText, 7> kInfoLabels{{{info::kLatitudeLabel, "Latitude:"},
                                                             {info::kLongitudeLabel, "Longitude:"},
                                                             {info::kAltitudeLabel, "Altitude:"},
                                                             {info::kQualityLabel, "GPS Quality:"},
                                                             {info::kModeLabel, "Fix mode:"},
                                                             {info::kUtcLabel, "UTC time:"},
                                                             {info::kPcTime, "PC time:"}}};

struct InfoControlPlace {
    int id;
    draw::Rect rect;
};
// Where the statics and the button go for a client right edge of `clientRight`.
std::array<InfoControlPlace, 14> GpsInfoLayout(int clientRight);

// Sets the PC clock's time of day to the receiver's UTC time, keeping the date
// and milliseconds. A refusal is told to the user (nothing else changes).
bool SyncPcTime(ISystemTime& time, const GpsState& state, IMessageBox& messages);

}  // namespace tarnwell::views
