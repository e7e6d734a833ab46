/*
 * Turns window placement records into letter strings and back, and maps each child window kind to
 * its section and window-order name. It also reads and writes placements, survey pane sizes and
 * the window order through CSettingsAccessor. Encoding and decoding both walk the fields in
 * kFields order, so that one table fixes the byte order in both directions. CWindowOrder keeps the
 * entries it read once per run, plus a count of closes that numbers the keys written at exit.
 */
#include "settings/WindowLayout.h"

namespace tarnwell {
namespace {

// The record's fields in their byte order.
constexpr std::array<int32_t WindowPlacement::*, 11> kFields = {
    &WindowPlacement::length, &WindowPlacement::flags, &WindowPlacement::showCmd,
    &WindowPlacement::minX,   &WindowPlacement::minY,  &WindowPlacement::maxX,
    &WindowPlacement::maxY,   &WindowPlacement::left,  &WindowPlacement::top,
    &WindowPlacement::right,  &WindowPlacement::bottom};
// Eleven four-byte fields make the 44-byte record, so adding a field without changing kSize stops
// the build.
static_assert(kFields.size() * 4 == WindowPlacement::kSize);

// Two letters per byte, so 88 letters in all.
constexpr size_t kLetters = 2 * WindowPlacement::kSize;

struct ChildWindowNames {
    ChildWindow kind;
    std::string_view section;
    std::string_view orderName;
};
constexpr std::array<ChildWindowNames, 6> kChildNames = {{
    {ChildWindow::Info, "InfoWnd", "pClockView"},
    {ChildWindow::Nmea, "NmeaWnd", "pNmeaView"},
    {ChildWindow::Debug, "DebugWnd", "pDebugView"},
    {ChildWindow::SatSignal, "SatSignal", "pSatSignalView"},
    {ChildWindow::SkyView, "SkyView", "pSkyView"},
    {ChildWindow::Survey, "SurveyView", "pSurveyViewData"},
}};

// Checked at compile time so that reordering either the enum or kChildNames cannot make NamesOf
// return another kind's names.
constexpr bool InEnumOrder() {
    for (size_t i = 0; i < kChildNames.size(); ++i) {
        if (static_cast<size_t>(kChildNames[i].kind) != i) return false;
    }
    return true;
}
static_assert(InEnumOrder(), "NamesOf indexes the table by the enum's value");

const ChildWindowNames& NamesOf(ChildWindow kind) {
    return kChildNames[static_cast<size_t>(kind)];
}

constexpr std::string_view kSurveySection = "SurveyView";

}  // namespace

std::string EncodePlacement(const WindowPlacement& placement) {
    std::string text;
    text.reserve(kLetters);
    for (int32_t WindowPlacement::*field : kFields) {
        const auto value = static_cast<uint32_t>(placement.*field);
        // Bytes go out least significant first, each with its low nibble before its high one.
        // Example: length 44 is 0x0000002C, which gives "MC" and then "AA" three times.
        for (int shift = 0; shift < 32; shift += 8) {
            const auto byte = static_cast<uint8_t>(value >> shift);
            text += static_cast<char>('A' + (byte & 0x0F));
            text += static_cast<char>('A' + (byte >> 4));
        }
    }
    return text;
}

std::optional<WindowPlacement> DecodePlacement(std::string_view text) {
    if (text.size() != kLetters) return std::nullopt;
    WindowPlacement placement;
    size_t at = 0;
    for (int32_t WindowPlacement::*field : kFields) {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const char low = text[at++];
            const char high = text[at++];
            // Only 'A'..'P' carry a nibble. Any other letter rejects the whole text rather than
            // yielding a partial record.
            if (low < 'A' || low > 'P' || high < 'A' || high > 'P') return std::nullopt;
            const auto byte = static_cast<uint32_t>((low - 'A') | ((high - 'A') << 4));
            value |= byte << shift;
        }
        placement.*field = static_cast<int32_t>(value);
    }
    // A record whose length field is not 44 is refused, which also rules out well-formed letter
    // strings that do not hold a placement.
    if (placement.length != WindowPlacement::kSize) return std::nullopt;
    return placement;
}

std::string_view ChildWindowSection(ChildWindow kind) { return NamesOf(kind).section; }

std::string_view ChildWindowOrderName(ChildWindow kind) { return NamesOf(kind).orderName; }

std::optional<ChildWindow> ChildWindowFromOrderName(std::string_view name) {
    for (const ChildWindowNames& names : kChildNames) {
        if (names.orderName == name) return names.kind;
    }
    return std::nullopt;
}

std::optional<WindowPlacement> ReadPlacement(const CSettingsAccessor& settings, std::string_view section) {
    // A missing key reads as empty text, which fails the length check and decodes to nothing.
    return DecodePlacement(settings.ReadText(section, "Placement", {}));
}

void WritePlacement(CSettingsAccessor& settings, std::string_view section, const WindowPlacement& placement) {
    settings.WriteText(section, "Placement", EncodePlacement(placement));
}

SurveyPaneSizes ReadSurveyPaneSizes(const CSettingsAccessor& settings) {
    const SurveyPaneSizes defaults;
    // Each size falls back on its own default separately, so one missing key still leaves the
    // other stored value in use.
    return {settings.ReadInt(kSurveySection, "WidthAlt", defaults.widthAlt),
            settings.ReadInt(kSurveySection, "HeightAlt", defaults.heightAlt)};
}

void WriteSurveyPaneSizes(CSettingsAccessor& settings, const SurveyPaneSizes& sizes) {
    settings.WriteInt(kSurveySection, "WidthAlt", sizes.widthAlt);
    settings.WriteInt(kSurveySection, "HeightAlt", sizes.heightAlt);
}

void CWindowOrder::Load(const CSettingsAccessor& settings) {
    // Later calls return early, so the entries stay as first read even after RecordClosed has
    // rewritten keys in the file.
    if (loaded_) return;
    loaded_ = true;
    for (int n = 1; n <= kEntries; ++n) {
        entries_[static_cast<size_t>(n - 1)] = settings.ReadText(kSection, std::to_string(n), kUnset);
    }
}

void CWindowOrder::RecordClosed(CSettingsAccessor& settings, ChildWindow kind) {
    // The counter is incremented before use, so the first window closed in a run is written under
    // key "1" and the second under "2".
    ++closed_;
    settings.WriteText(kSection, std::to_string(closed_), ChildWindowOrderName(kind));
}

}  // namespace tarnwell
