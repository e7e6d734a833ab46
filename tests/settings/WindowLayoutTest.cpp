/*
 * Checks the letter encoding of window placements, how placements and pane sizes are kept per
 * window in a profile, the names that order child windows, and the COM device map. FromText parses
 * text into a profile with no file behind it. CSettingsAccessor wraps that profile for the
 * placement and pane-size readers and writers.
 */
#include "settings/WindowLayout.h"

#include <climits>

#include <gtest/gtest.h>

#include "settings/DeviceMap.h"

namespace tarnwell {
namespace {

CProfileFile FromText(const std::string& text) {
    CProfileFile profile("unused");
    profile.Parse(text);
    return profile;
}

// Each of the eleven 32-bit fields is stored as four little-endian bytes, and each byte as two
// letters counted from A, low nibble first, which gives 88 letters. Length 44 is 0x2C: C gives M
// and 2 gives C, then zero bytes give A. -1 is all 0xFF, so every nibble gives P. 0x12345678 is
// bytes 78 56 34 12, giving IH GF ED CB.
TEST(WindowPlacement, EncodesEachByteAsTwoLettersLowNibbleFirst) {
    WindowPlacement placement;
    placement.showCmd = WindowPlacement::kShowMaximized;
    placement.minX = -1;
    placement.bottom = 0x12345678;
    const std::string text = EncodePlacement(placement);
    ASSERT_EQ(text.size(), 88u);
    EXPECT_EQ(text.substr(0, 8), "MCAAAAAA");     // length 44 = 0x2C
    EXPECT_EQ(text.substr(16, 8), "DAAAAAAA");    // show state 3
    EXPECT_EQ(text.substr(24, 8), "PPPPPPPP");    // -1
    EXPECT_EQ(text.substr(80, 8), "IHGFEDCB");    // 78 56 34 12
}

TEST(WindowPlacement, DecodesWhatItEncodes) {
    // Negative coordinates and the int32 extremes check that sign and byte order survive the round
    // trip.
    const WindowPlacement placements[] = {
        {},
        {44, 2, WindowPlacement::kShowMaximized, -32000, -32000, -8, -8, 120, 80, 1320, 900},
        {44, 0, WindowPlacement::kShowMinimized, INT32_MIN, INT32_MAX, 0, -1, INT32_MAX, INT32_MIN, 1, 2},
    };
    for (const WindowPlacement& placement : placements) {
        EXPECT_EQ(DecodePlacement(EncodePlacement(placement)), placement) << EncodePlacement(placement);
    }
}

TEST(WindowPlacement, MalformedTextGivesNoPlacement) {
    // Each bad text differs from a valid encoding in one way: wrong letter count, a letter past P
    // (nibbles run from A to P), lower case, a blank, or a length field of 40 instead of 44.
    const std::string good = EncodePlacement({});
    WindowPlacement shortRecord;
    shortRecord.length = 40;
    std::string outside = good;
    outside[41] = 'Q';
    std::string lower = good;
    lower[2] = 'a';
    std::string blank = good;
    blank[50] = ' ';
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"two letters short", good.substr(0, 86)},
        {"two letters long", good + "AA"},
        {"one letter long", good + "A"},
        {"letter after P", outside},
        {"lower-case letter", lower},
        {"blank inside", blank},
        {"length field not 44", EncodePlacement(shortRecord)},
    };
    ASSERT_TRUE(DecodePlacement(good));
    for (const auto& [name, text] : cases) EXPECT_FALSE(DecodePlacement(text)) << name;
}

TEST(WindowPlacement, EachWindowKeepsItsOwnPlacement) {
    // The stored placement is not a valid encoding and MainWnd is absent, so both read as no
    // placement.
    CProfileFile profile = FromText("[SkyView]\nPlacement=garbage\n");
    CSettingsAccessor file(profile);
    EXPECT_FALSE(ReadPlacement(file, "SkyView"));
    EXPECT_FALSE(ReadPlacement(file, kMainWindowSection));

    std::vector<std::string_view> sections = {kMainWindowSection};
    for (ChildWindow kind : kChildWindows) sections.push_back(ChildWindowSection(kind));
    EXPECT_EQ(sections, (std::vector<std::string_view>{"MainWnd", "InfoWnd", "NmeaWnd", "DebugWnd", "SatSignal",
                                                       "SkyView", "SurveyView"}));
    // Each window gets a different left value from 1 to 7, so reading them back shows that no
    // section overwrites another.
    int32_t n = 0;
    for (std::string_view section : sections) {
        WindowPlacement placement;
        placement.left = ++n;
        WritePlacement(file, section, placement);
    }
    n = 0;
    for (std::string_view section : sections) {
        const std::optional<WindowPlacement> placement = ReadPlacement(file, section);
        ASSERT_TRUE(placement) << section;
        EXPECT_EQ(placement->left, ++n) << section;
    }

    // Without stored sizes the reader gives 100 and 200. The written width is found with
    // lower-case names because section and key match without regard to case.
    EXPECT_EQ(ReadSurveyPaneSizes(file), (SurveyPaneSizes{100, 200}));
    WriteSurveyPaneSizes(file, {140, 260});
    EXPECT_EQ(ReadSurveyPaneSizes(file), (SurveyPaneSizes{140, 260}));
    EXPECT_EQ(profile.Get("surveyview", "widthalt"), "140");
}

TEST(WindowOrder, NamesOfTheChildWindows) {
    std::vector<std::string_view> names;
    for (ChildWindow kind : kChildWindows) {
        names.push_back(ChildWindowOrderName(kind));
        EXPECT_EQ(ChildWindowFromOrderName(ChildWindowOrderName(kind)), kind);
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{"pClockView", "pNmeaView", "pDebugView", "pSatSignalView",
                                                    "pSkyView", "pSurveyViewData"}));
    // Order names must match exactly: unknown text and a wrong-case name both give no window.
    EXPECT_FALSE(ChildWindowFromOrderName("undef"));
    EXPECT_FALSE(ChildWindowFromOrderName("pnmeaview"));
}

TEST(DeviceMap, ReadsComEntriesOfTheDevicesSection) {
    const CProfileFile profile = FromText(
        "[Port]\nCOM9=/dev/not-here\n"
        "[devices]\n"
        "com1=/dev/ttyUSB0\n"
        "COM2 = \"/dev/pts/3\"\n"
        "COM255=/dev/ttyS4\n"
        "COM0=/dev/zero-port\nCOM256=/dev/too-big\nCOM007=/dev/padded\nCOMx=/dev/x\nCOM-1=/dev/neg\n"
        "COM3=\n"
        "COM3=/dev/second\n"
        "LPT1=/dev/lp0\n"
        "Com4=/dev/first\ncom4=/dev/second\n");
    // Only COM entries of [devices] count, numbered 1 to 255 without leading zeros; key case is
    // ignored and quotes are removed. For duplicates the first entry wins: Com4 keeps /dev/first,
    // and COM3 keeps its empty value, which gives no entry at all.
    EXPECT_EQ(ReadDeviceMap(profile), (std::map<int, std::string>{{1, "/dev/ttyUSB0"},
                                                                  {2, "/dev/pts/3"},
                                                                  {4, "/dev/first"},
                                                                  {255, "/dev/ttyS4"}}));
    // An empty profile gives an empty map.
    EXPECT_TRUE(ReadDeviceMap(FromText("")).empty());
}

}  // namespace
}  // namespace tarnwell
