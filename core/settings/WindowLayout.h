#pragma once
// Where the windows were: the placement record of each window, the survey
// window's pane sizes, and the order in which the child windows were open at
// the last exit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/SettingsAccessor.h"

namespace tarnwell {

// The 44-byte placement record: eleven little-endian 32-bit signed fields.
struct WindowPlacement {
    static constexpr int32_t kSize = 44;
    // Show states.
    static constexpr int32_t kShowNormal = 1;
    static constexpr int32_t kShowMinimized = 2;
    static constexpr int32_t kShowMaximized = 3;

    int32_t length = kSize;
    int32_t flags = 0;
    int32_t showCmd = kShowNormal;
    int32_t minX = 0, minY = 0;  // position when minimised
    int32_t maxX = 0, maxY = 0;  // position when maximised
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the normal (restored) rectangle

    bool IsMaximized() const { return showCmd == kShowMaximized; }
    bool operator==(const WindowPlacement&) const = default;
};

// 88 letters: per byte 'A' + low four bits, then 'A' + high four bits.
std::string EncodePlacement(const WindowPlacement& placement);
// Nothing unless the text is exactly 88 letters 'A'..'P' whose length field is 44.
std::optional<WindowPlacement> DecodePlacement(std::string_view text);

// Section names of the windows that keep a placement.
inline constexpr std::string_view kMainWindowSection = "MainWnd";

// The six child window kinds that are reopened at start-up.
enum class ChildWindow { Info, Nmea, Debug, SatSignal, SkyView, Survey };
inline constexpr std::array<ChildWindow, 6> kChildWindows = {
    ChildWindow::Info, ChildWindow::Nmea, ChildWindow::Debug,
    ChildWindow::SatSignal, ChildWindow::SkyView, ChildWindow::Survey};

// "InfoWnd", "NmeaWnd", "DebugWnd", "SatSignal", "SkyView", "SurveyView":
// the section holding the kind's `Open` and `Placement`.
std::string_view ChildWindowSection(ChildWindow kind);
// "pClockView", "pNmeaView", "pDebugView", "pSatSignalView", "pSkyView",
// "pSurveyViewData": the kind's name in the window order.
std::string_view ChildWindowOrderName(ChildWindow kind);
// The kind a window-order entry names (exact match), if any.
std::optional<ChildWindow> ChildWindowFromOrderName(std::string_view name);

// `Placement` of a section (kMainWindowSection or a ChildWindowSection).
std::optional<WindowPlacement> ReadPlacement(const CSettingsAccessor& settings, std::string_view section);
void WritePlacement(CSettingsAccessor& settings, std::string_view section, const WindowPlacement& placement);

// The survey window's split layout, kept beside its placement.
struct SurveyPaneSizes {
    int32_t widthAlt = 100;   // width of the altitude pane column
    int32_t heightAlt = 200;  // height of the upper row
    bool operator==(const SurveyPaneSizes&) const = default;
};
SurveyPaneSizes ReadSurveyPaneSizes(const CSettingsAccessor& settings);
void WriteSurveyPaneSizes(CSettingsAccessor& settings, const SurveyPaneSizes& sizes);

// The order of the child windows at the last exit, section `WndSeq`, keys
// "1".."6". The application owns one: it is read once per run and appended to
// while the program closes.
class CWindowOrder {
public:
    static constexpr int kEntries = 6;
    static constexpr std::string_view kSection = "WndSeq";
    static constexpr std::string_view kUnset = "undef";

    // Reads the six entries on the first call; later calls keep what was read.
    void Load(const CSettingsAccessor& settings);
    bool Loaded() const { return loaded_; }

    // Entry n (1..6) is Entries()[n - 1]; "undef" when missing.
    const std::array<std::string, kEntries>& Entries() const { return entries_; }

    // Records that a child window was destroyed while the program closes:
    // advances the counter and writes the kind's name under it. Entries not
    // written in this run keep their old values in the file.
    void RecordClosed(CSettingsAccessor& settings, ChildWindow kind);
    int ClosedCount() const { return closed_; }

    bool operator==(const CWindowOrder&) const = default;

private:
    std::array<std::string, kEntries> entries_ = {
        std::string(kUnset), std::string(kUnset), std::string(kUnset),
        std::string(kUnset), std::string(kUnset), std::string(kUnset)};
    bool loaded_ = false;
    int closed_ = 0;
};

}  // namespace tarnwell
