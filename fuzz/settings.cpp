// Any bytes as VELK.INI: the program's settings, the window placements and
// the survey panes are read; saved back and read again they are the same, and
// once saved, further saves change nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzUtil.h"
#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsAccessor.h"
#include "settings/WindowLayout.h"

using namespace tarnwell;

namespace {

// One reading of the profile: program settings, an optional placement per kSections entry (same
// index), and the survey pane sizes.
struct Loaded {
    AppSettings app;
    std::array<std::optional<WindowPlacement>, 7> placements;
    SurveyPaneSizes panes;
};

constexpr std::array<std::string_view, 7> kSections = {"MainWnd",   "InfoWnd", "NmeaWnd",   "DebugWnd",
                                                       "SatSignal", "SkyView", "SurveyView"};

// The const_cast exists because CSettingsAccessor takes a non-const profile. WindowsToReopen is
// called only to run it on the parsed settings, and its result is dropped.
Loaded Read(const CProfileFile& profile) {
    Loaded l;
    CSettingsAccessor file(const_cast<CProfileFile&>(profile));
    LoadSettings(l.app, file);
    for (size_t i = 0; i < kSections.size(); ++i) l.placements[i] = ReadPlacement(file, kSections[i]);
    l.panes = ReadSurveyPaneSizes(file);
    (void)WindowsToReopen(l.app);
    return l;
}

void Write(CProfileFile& profile, const Loaded& l) {
    CSettingsAccessor file(profile);
    SaveSettings(l.app, file);
    for (size_t i = 0; i < kSections.size(); ++i) {
        // A section with no placement read is not written, so it stays absent after the round
        // trip.
        if (l.placements[i]) WritePlacement(file, kSections[i], *l.placements[i]);
    }
    WriteSurveyPaneSizes(file, l.panes);
}

// The numbers and switches, which a save writes back exactly.
bool SameNonText(const AppSettings& a, const AppSettings& b) {
    // The pinpoint coordinates, key pad and window order are blanked in both copies, so the first
    // round trip compares only the other fields; the later b == c check covers them all.
    AppSettings x = a, y = b;
    x.pinpointLat = y.pinpointLat = x.pinpointLon = y.pinpointLon = {};
    x.keyPad = y.keyPad = {};
    x.windowOrder = y.windowOrder = {};
    return x == y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CProfileFile first("VELK.INI");
    first.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const Loaded a = Read(first);
    // The read values are written back over the same parsed profile, so any unread keys from the
    // input stay in the saved text.
    Write(first, a);
    const std::string saved = first.Serialize();

    CProfileFile second("VELK.INI");
    second.Parse(saved);
    const Loaded b = Read(second);
    // Text fields may change on the first save, so only the rest must match here.
    FUZZ_CHECK(SameNonText(a.app, b.app));
    FUZZ_CHECK(a.placements == b.placements);
    FUZZ_CHECK(a.panes == b.panes);

    Write(second, b);
    const std::string savedAgain = second.Serialize();
    CProfileFile third("VELK.INI");
    third.Parse(savedAgain);
    const Loaded c = Read(third);
    // After one save, everything, text fields included, must read back unchanged.
    FUZZ_CHECK(b.app == c.app);
    FUZZ_CHECK(b.placements == c.placements);
    Write(third, c);
    // A further save of settled settings must give byte for byte the same file.
    FUZZ_CHECK(third.Serialize() == savedAgain);
    return 0;
}
