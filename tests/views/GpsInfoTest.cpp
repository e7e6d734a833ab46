// The GPS information window's clock, texts, layout and clock setting, without a toolkit.

#include <gtest/gtest.h>

#include "common/CommaLocale.h"
#include "common/StationFakes.h"
#include "draw/RecordingCanvas.h"
#include "views/GpsInfo.h"

namespace tarnwell::views {
namespace {

using draw::CRecordingCanvas;
using draw::OpKind;
using draw::Point;
using draw::Rect;
using test::FakeSystemTime;

// Only the time of day is set; the other fields keep their defaults.
CivilTime At(int h, int m, int s) {
    CivilTime t;
    t.hour = h;
    t.minute = m;
    t.second = s;
    return t;
}

// Below a width of 330 the clock centre stays at x 61; from 330 on it moves by half the width
// change (330 gives 70, 500 gives 155). The face is always 54 pixels in radius around y 60.
TEST(GpsInfoClock, CentreFollowsTheClientWidth) {
    const struct {
        int width;
        int x;
    } cases[] = {{200, 61}, {329, 61}, {330, 70}, {500, 155}};
    for (const auto& c : cases) {
        CRecordingCanvas canvas(draw::Size{c.width, 220});
        PaintGpsInfo(canvas, At(10, 0, 0));
        const auto faces = canvas.OfKind(OpKind::Ellipse);
        ASSERT_EQ(faces.size(), 1u) << c.width;
        EXPECT_EQ(faces[0]->rect, (Rect{c.x - 54, 6, c.x + 54, 114})) << c.width;
        EXPECT_EQ(faces[0]->pen, (draw::Pen{draw::PenStyle::Solid, 2, kClockPen}));
        EXPECT_EQ(faces[0]->brush, (draw::Brush{draw::BrushStyle::Solid, kClockFace}));
    }
}

// Paint order is background, face, twelve ticks, minute and hour hand polygons, then the
// second-hand line: 17 operations in all.
TEST(GpsInfoClock, BackgroundTicksAndHandsInOrder) {
    CRecordingCanvas canvas(draw::Size{329, 220});
    PaintGpsInfo(canvas, At(15, 30, 0));
    const auto& ops = canvas.Ops();
    ASSERT_EQ(ops.size(), 1u + 1u + 12u + 2u + 1u);
    EXPECT_EQ(ops[0].kind, OpKind::FillRect);
    EXPECT_EQ(ops[0].rect, (Rect{0, 0, 329, 220}));
    EXPECT_EQ(ops[0].colour, draw::kButtonFace);
    // The first tick is at three o'clock, from 0.8 of the radius to the rim.
    EXPECT_EQ(ops[2].kind, OpKind::Line);
    // 0.8 × 54 rounds to 43, so the tick runs from 61 + 43 = 104 to 61 + 54 = 115.
    EXPECT_EQ(ops[2].points, (std::vector<Point>{{104, 60}, {115, 60}}));
    // Twelve o'clock is the fourth tick.
    EXPECT_EQ(ops[5].points[1], (Point{61, 6}));
    EXPECT_EQ(ops[14].kind, OpKind::Polygon);  // minute hand
    EXPECT_EQ(ops[15].kind, OpKind::Polygon);  // hour hand
    EXPECT_EQ(ops[16].kind, OpKind::Line);     // second hand

    // 15:30 puts the hour hand at dial position 15.5: half-way between three and four.
    const std::vector<Point>& hour = ops[15].points;
    // The hour hand is a closed polygon whose last point repeats the centre.
    ASSERT_EQ(hour.size(), 5u);
    EXPECT_EQ(hour[0], (Point{61, 60}));
    EXPECT_EQ(hour[2], (Point{92, 68}));  // tip at 0.6 * 54 = 32.4 pixels, 15 degrees below three o'clock
    EXPECT_EQ(hour[3], (Point{82, 72}));  // flank at dial position 16
    EXPECT_EQ(hour[4], hour[0]);
    // The second hand at 0 s points straight up, 0.9 * 54 pixels long.
    EXPECT_EQ(ops[16].points[1], (Point{61, 11}));
}

// Position 2 gives decimal degrees and 1 gives degrees and minutes, with the sign dropped for
// south and west. Measure 1 gives metres and 2 gives feet (100 m → 328.08 ft). Example: 33.25 in
// minutes form is 33 degrees and 0.25 × 60 = 15.00000 minutes.
TEST(GpsInfoTexts, FormatsOfEveryStatic) {
    GpsState none;
    struct Case {
        const char* name;
        double lat, lon, alt;
        int quality, type, position, measure;
        const char *wantLat, *wantLon, *wantAlt, *wantQuality, *wantMode;
    };
    const Case cases[] = {
        {"nothing received, decimal", 0, 0, 0, 0, 1, 2, 1, "0.000000\xB0", "0.000000\xB0", "0.00 m",
         "Fix not available", "Fix not available"},
        {"nothing received, minutes", 0, 0, 0, 0, 1, 1, 1, "00\xB0" "0.00000", "00\xB0" "0.00000", "0.00 m",
         "Fix not available", "Fix not available"},
        {"south and west lose their sign", -33.25, -151.5, 100, 1, 3, 2, 2, "33.250000\xB0", "151.500000\xB0",
         "328.08 ft", "GPS sps mode", "3D Fix"},
        {"minutes form", -33.25, 8.0125, -12.5, 2, 2, 1, 1, "33\xB0" "15.00000", "08\xB0" "0.75000", "-12.50 m",
         "Differential GPS", "2D Fix"},
        {"quality 4 is unknown", 0, 0, 0, 4, 0, 2, 1, "0.000000\xB0", "0.000000\xB0", "0.00 m", "Unknown",
         "Unknown"},
        {"quality 5 is unknown", 0, 0, 0, 5, 7, 2, 1, "0.000000\xB0", "0.000000\xB0", "0.00 m", "Unknown",
         "Unknown"},
        {"PPS and dead reckoning", 0, 0, 0, 3, 1, 2, 1, "0.000000\xB0", "0.000000\xB0", "0.00 m", "GPS PPS mode",
         "Fix not available"},
    };
    // The toolkit may switch the process to a comma locale; the texts keep their point.
    const std::string comma = test::CommaLocale(::testing::TempDir());
    // The comma numeric locale stays in force for the whole loop below.
    test::ScopedNumericLocale locale(comma);
    for (const Case& c : cases) {
        GpsState s;
        s.latitude = c.lat;
        s.longitude = c.lon;
        s.altitude = c.alt;
        s.fixQuality = static_cast<uint8_t>(c.quality);
        s.fixType = static_cast<uint8_t>(c.type);
        const GpsInfoTexts t = MakeGpsInfoTexts(s, c.position, c.measure, At(9, 5, 0));
        EXPECT_EQ(t.latitude, c.wantLat) << c.name;
        EXPECT_EQ(t.longitude, c.wantLon) << c.name;
        EXPECT_EQ(t.altitude, c.wantAlt) << c.name;
        EXPECT_EQ(t.quality, c.wantQuality) << c.name;
        EXPECT_EQ(t.mode, c.wantMode) << c.name;
    }
    // A default state's mode text matches FixModeText for a default fix type.
    EXPECT_EQ(MakeGpsInfoTexts(GpsState{}, 2, 1, At(0, 0, 0)).mode, FixModeText(none.fixType));

    GpsState s;
    s.utcHour = 7;
    s.utcMinute = 4;
    s.utcSecond = 9;
    // UTC comes from the receiver fields, zero-padded. PC time comes from the passed local time
    // and shows hours and minutes only.
    const GpsInfoTexts t = MakeGpsInfoTexts(s, 2, 1, At(15, 3, 59));
    EXPECT_EQ(t.utc, "07:04:09");
    EXPECT_EQ(t.pcTime, "PC Time 15:03");

    // A decoded "nan" or "inf" shows as such instead of breaking the conversion.
    s.latitude = std::numeric_limits<double>::infinity();
    s.longitude = std::numeric_limits<double>::quiet_NaN();
    // Infinite latitude and NaN longitude in minutes form still begin with a zero degree field.
    const GpsInfoTexts odd = MakeGpsInfoTexts(s, 1, 1, At(0, 0, 0));
    EXPECT_EQ(odd.latitude.substr(0, 3), "00\xB0");
    EXPECT_EQ(odd.longitude.substr(0, 3), "00\xB0");
}

// Up to a right edge of 330 the column stays at 120; past it the column follows the edge (331
// gives 135, 600 gives 270). Rows are 20 high, labels are 80 wide, and the values follow 5 pixels
// later.
TEST(GpsInfoLayout, ColumnsFollowTheRightEdge) {
    const struct {
        int right;
        int c;
    } cases[] = {{300, 120}, {330, 120}, {331, 135}, {600, 270}};
    for (const auto& c : cases) {
        const auto places = GpsInfoLayout(c.right);
        EXPECT_EQ(places[0].id, info::kLatitudeLabel);
        EXPECT_EQ(places[0].rect, (Rect{c.c, 5, c.c + 80, 25})) << c.right;
        EXPECT_EQ(places[1].rect, (Rect{c.c + 85, 5, c.c + 195, 25})) << c.right;
        EXPECT_EQ(places[11].id, info::kUtc);
        EXPECT_EQ(places[11].rect.top, 115);
        EXPECT_EQ(places[12].id, info::kPcTime);
        EXPECT_EQ(places[12].rect, (Rect{c.c - 120, 115, c.c - 10, 135})) << c.right;
        EXPECT_EQ(places[13].id, info::kSyncButton);
        EXPECT_EQ(places[13].rect, (Rect{c.c - 40, 150, c.c + 70, 170})) << c.right;
    }
}

// Two seconds before midnight, UTC.
const CivilTime kNearMidnight{2026, 12, 12, 23, 59, 58, 437, 6};

// Only hour, minute and second come from GPS. The date and the milliseconds stay as the system
// clock had them, even though 00:00:03 follows 23:59:58.
TEST(GpsInfoSync, SetsTheTimeOfDayAndKeepsDateAndMilliseconds) {
    FakeSystemTime clock{kNearMidnight};
    test::ScriptedMessages messages;
    GpsState s;
    s.utcHour = 0;
    s.utcMinute = 0;
    s.utcSecond = 3;
    EXPECT_TRUE(SyncPcTime(clock, s, messages));
    ASSERT_EQ(clock.set.size(), 1u);
    const CivilTime& t = clock.set[0];
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
              (std::array{2026, 12, 12, 0, 0, 3, 437}));
    EXPECT_TRUE(messages.shown.empty());
}

// When the clock refuses, nothing is set and the call returns false. One message names the
// failure, the system error text and the capability needed.
TEST(GpsInfoSync, RefusalIsReportedWithTheRightItNeeds) {
    FakeSystemTime clock{kNearMidnight};
    clock.refuse = true;
    test::ScriptedMessages messages;
    EXPECT_FALSE(SyncPcTime(clock, GpsState{}, messages));
    EXPECT_TRUE(clock.set.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0];
    EXPECT_NE(text.find("PC time could not be set"), std::string::npos) << text;
    EXPECT_NE(text.find("Operation not permitted"), std::string::npos) << text;
    EXPECT_NE(text.find("CAP_SYS_TIME"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarnwell::views
