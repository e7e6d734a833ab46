/*
 * Builds what the GPS information window shows, free of any toolkit. PaintGpsInfo draws the
 * background, the clock face, twelve ticks and three hands on a canvas; ClockCentreX gives the
 * centre, and HandPolygon turns dial positions in hour steps into screen points through DialAngle.
 * MakeGpsInfoTexts formats a GpsState with locale-independent numbers, GpsInfoLayout places the
 * statics and the sync button from the client width, and SyncPcTime writes the receiver's time of
 * day into the system clock.
 */
#include "views/GpsInfo.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarnwell::views {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr char kDegree[] = "\xB0";

// printf's "%.Nf" in the C locale whatever the process locale is. The widths
// of the window's formats never exceed what this gives, so none is applied.
std::string Fixed(double value, int precision) {
    // 400 bytes hold any finite double in fixed notation at the precisions used here, since its
    // integer part has at most 309 digits.
    char digits[400];
    const auto res = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    return std::string(digits, res.ptr);
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Screen angle of dial position q: three o'clock is 0, counter-clockwise positive.
double DialAngle(double q) {
    // One hour step is 30 degrees clockwise: q = 0 gives pi/2 (straight up), while q = 6 gives
    // -pi/2, which is raised to 3pi/2 (straight down).
    double theta = (q - 3) * kPi * (-1.0 / 6);
    if (theta < 0) theta += 2 * kPi;
    return theta;
}

draw::Point OnDial(int cx, double r, double theta) {
    // Screen y grows downward, so the sine is subtracted from the centre.
    return draw::Point{draw::Trunc(cx + r * std::cos(theta)), draw::Trunc(kClockCentreY - r * std::sin(theta))};
}

std::string DegreesMinutes(double coordinate) {
    const double a = std::fabs(coordinate);
    // "%02d°%06.5f": the minutes are never shorter than six characters here.
    // A decoded "inf" or "nan" must not reach the integer conversion.
    const int degrees = a < 1e9 ? static_cast<int>(a) : 0;
    // The sign is dropped, so no hemisphere appears: 51.5 gives "51", the degree sign, then 0.5 *
    // 60 as "30.00000".
    return TwoDigits(degrees) + kDegree + Fixed((a - std::floor(a)) * 60, 5);
}

}  // namespace

// A right edge of 400 gives 400 / 2 - 95 = 105; below 330 the centre stays at 61.
int ClockCentreX(int clientRight) { return clientRight >= 330 ? clientRight / 2 - 95 : 61; }

std::array<draw::Point, 5> HandPolygon(int cx, double p, double w, double f) {
    const draw::Point centre{cx, kClockCentreY};
    // Flanks sit at three quarters of the hand's length, which makes each hand a kite; with w = 0
    // both flanks fall on the line to the tip, and the seconds hand is drawn only from centre to
    // tip.
    const double flank = 0.75 * f * kClockRadius;
    return {centre, OnDial(cx, flank, DialAngle(p - w)), OnDial(cx, f * kClockRadius, DialAngle(p)),
            OnDial(cx, flank, DialAngle(p + w)), centre};
}

void PaintGpsInfo(draw::ICanvas& canvas, const CivilTime& local) {
    const draw::Size size = canvas.Extent();
    canvas.FillRect(draw::Rect{0, 0, size.cx, size.cy}, draw::kButtonFace);
    canvas.SetPen(draw::Pen{draw::PenStyle::Solid, 2, kClockPen});
    canvas.SetBrush(draw::Brush{draw::BrushStyle::Solid, kClockFace});

    const int x = ClockCentreX(size.cx);
    const int y = kClockCentreY;
    const int r = kClockRadius;
    canvas.Ellipse(draw::Rect{x - r, y - r, x + r, y + r});

    // Twelve ticks, the first at three o'clock; counted, so rounding cannot add a thirteenth.
    for (int k = 0; k < 12; ++k) {
        // Ticks use screen angles counted counter-clockwise from three o'clock and run from 0.8 r
        // to the rim.
        const double a = k * (kPi / 6);
        const draw::Point inner{draw::Trunc(x + 0.8 * r * std::cos(a)), draw::Trunc(y - 0.8 * r * std::sin(a))};
        const draw::Point outer{draw::Trunc(x + r * std::cos(a)), draw::Trunc(y - r * std::sin(a))};
        canvas.Line(inner, outer);
    }

    // Sixty minutes times 0.2 span twelve hour steps, so minute 15 gives 3, which is three
    // o'clock.
    const auto minute = HandPolygon(x, local.minute * 0.2, 0.2, 0.9);
    canvas.Polygon(minute);
    // The hour hand moves within the hour: 14:30 gives 14.5, which DialAngle places where 2.5
    // lies, because angles repeat every twelve steps.
    const auto hour = HandPolygon(x, local.hour + local.minute / 60.0, 0.5, 0.6);
    canvas.Polygon(hour);
    const auto second = HandPolygon(x, local.second * 0.2, 0, 0.9);
    canvas.Line(second[0], second[2]);
}

const char* FixQualityText(int fixQuality) {
    switch (fixQuality) {
        case 0: return "Fix not available";
        case 1: return "GPS sps mode";
        case 2: return "Differential GPS";
        case 3: return "GPS PPS mode";
        case 6: return "Dead Reckoning";
        default: return "Unknown";
    }
}

const char* FixModeText(int fixType) {
    switch (fixType) {
        case 1: return "Fix not available";
        case 2: return "2D Fix";
        case 3: return "3D Fix";
        default: return "Unknown";
    }
}

GpsInfoTexts MakeGpsInfoTexts(const GpsState& state, int positionFormat, int measure, const CivilTime& local) {
    GpsInfoTexts t;
    if (positionFormat == 2) {
        t.latitude = Fixed(std::fabs(state.latitude), 6) + kDegree;
        t.longitude = Fixed(std::fabs(state.longitude), 6) + kDegree;
    } else {
        t.latitude = DegreesMinutes(state.latitude);
        t.longitude = DegreesMinutes(state.longitude);
    }
    // 100 m shows as "100.00 m" or, in feet, as "328.08 ft".
    t.altitude = measure == 1 ? Fixed(state.altitude, 2) + " m" : Fixed(state.altitude * kFeetPerMetre, 2) + " ft";
    t.quality = FixQualityText(state.fixQuality);
    t.mode = FixModeText(state.fixType);
    t.utc = TwoDigits(state.utcHour) + ":" + TwoDigits(state.utcMinute) + ":" + TwoDigits(state.utcSecond);
    t.pcTime = "PC Time " + TwoDigits(local.hour) + ":" + TwoDigits(local.minute);
    return t;
}

std::array<InfoControlPlace, 14> GpsInfoLayout(int clientRight) {
    // A right edge of 400 gives c = 170, with labels from 170 to 250 and values from 255 to 365;
    // 330 and below give 120.
    const int c = clientRight > 330 ? clientRight / 2 - 30 : 120;
    constexpr int labels[6] = {info::kLatitudeLabel, info::kLongitudeLabel, info::kAltitudeLabel,
                               info::kQualityLabel,  info::kModeLabel,      info::kUtcLabel};
    constexpr int values[6] = {info::kLatitude, info::kLongitude, info::kAltitude,
                               info::kQuality,  info::kMode,      info::kUtc};
    std::array<InfoControlPlace, 14> places{};
    int y = 5;
    // There are six rows 22 pixels apart, at y = 5, 27, ..., 115; even slots hold the labels and
    // odd slots the values beside them.
    for (int row = 0; row < 6; ++row, y += 22) {
        places[static_cast<size_t>(2 * row)] = {labels[row], {c, y, c + 80, y + 20}};
        places[static_cast<size_t>(2 * row + 1)] = {values[row], {c + 85, y, c + 85 + 110, y + 20}};
    }
    // 115 is the sixth row's top, so the PC time sits level with the UTC row, left of the labels,
    // and the button sits 35 pixels lower.
    const int lastRow = 5 + 5 * 22;
    places[12] = {info::kPcTime, {c - 120, lastRow, c - 120 + 110, lastRow + 20}};
    places[13] = {info::kSyncButton, {c - 40, lastRow + 35, c - 40 + 110, lastRow + 35 + 20}};
    return places;
}

bool SyncPcTime(ISystemTime& time, const GpsState& state, IMessageBox& messages) {
    CivilTime now = time.UtcNow();
    now.hour = state.utcHour;
    now.minute = state.utcMinute;
    now.second = state.utcSecond;
    std::string error;
    if (time.SetUtc(now, error)) return true;
    messages.Show("The PC time could not be set: " + error +
                      ".\nSetting the system clock needs the right to change it (the CAP_SYS_TIME "
                      "capability, or running as root).",
                  "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    return false;
}

}  // namespace tarnwell::views
