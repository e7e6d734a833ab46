#pragma once
// The program's own settings: one table of every key (section, key, type,
// default, in the order they are written), the values in memory, and their
// loading at start-up and saving at exit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/SettingsAccessor.h"
#include "settings/WindowLayout.h"

namespace tarnwell {

inline constexpr std::string_view kSettingsFileName = "VELK.INI";

// The settings file in `directory` (the one current at start-up).
std::string SettingsFilePath(std::string_view directory);
// The settings file in the current directory; call once at start-up and keep it.
std::string StartupSettingsPath();

inline constexpr int kKeyPadKeys = 20;

// "KeyPad01" .. "KeyPad20" for n = 1 .. 20.
std::string KeyPadSection(int n);

struct KeyPadKey {
    std::string caption;
    std::string command;
    bool operator==(const KeyPadKey&) const = default;
};

// Every value of the key table; a default-constructed one holds the defaults.
struct AppSettings {
    AppSettings();

    std::string pinpointLat, pinpointLon;  // decimal degrees as typed
    bool infoWndOpen = false;
    int32_t utcOffset = 0;
    int32_t measure = 0;   // 1 metres, 2 feet
    int32_t position = 0;  // 1 degrees and decimal minutes, 2 decimal degrees
    bool nmeaConnect = false;
    int32_t nmeaPort = 0, nmeaBaud = 0;
    bool debugConnect = false;
    int32_t debugPort = 0, debugBaud = 0;
    bool nmeaWndOpen = false, sendCR = false, sendCSum = false;
    std::array<KeyPadKey, kKeyPadKeys> keyPad;  // keyPad[n - 1] is key n
    bool debugWndOpen = false;
    int32_t snrMaxLevel = 0, snrMinLevel = 0, snrValidThreshold = 0;
    bool satSignalOpen = false, satSignalAutoSearch = false;
    bool skyViewOpen = false, skyViewDetails = false, skyViewTrails = false, skyViewMaskAngle = false;
    bool surveyViewOpen = false;
    int32_t surveyZoomFactor = 0;  // 1 automatic, else percent
    bool surveyLine = false, surveySigma = false;

    // Read with the settings on the first load only; written by the closing windows.
    CWindowOrder windowOrder;

    // The `Open` setting of a child window kind.
    bool& Open(ChildWindow kind);
    bool Open(ChildWindow kind) const;

    bool operator==(const AppSettings&) const = default;
};

enum class SettingType { Int, Bool, Text };

// A field of one command key: keyPad[index].*field.
struct KeyPadField {
    size_t index;
    std::string KeyPadKey::*field;
};

using SettingMember = std::variant<int32_t AppSettings::*, bool AppSettings::*,
                                   std::string AppSettings::*, KeyPadField>;

struct SettingKey {
    std::string section;
    std::string key;
    SettingType type;
    std::string defaultText;  // as it would stand in the file
    SettingMember member;
};

// The keys LoadSettings reads and SaveSettings writes, in the order written.
const std::vector<SettingKey>& SettingKeys();

// Reads every key of the table (missing ones give their defaults) and, on the
// first call for this `settings`, the window order.
void LoadSettings(AppSettings& settings, const CSettingsAccessor& file);

// Writes every key of the table into the profile (not the window order). An
// empty caption is written as the key's number; a command text is written in
// double quotes so its leading and trailing blanks survive. The profile still
// has to be saved to disk (CProfileFile::Save).
void SaveSettings(const AppSettings& settings, CSettingsAccessor& file);

// The windows to reopen at start-up, in opening order: the window order walked
// from entry 6 down to 1, each named kind once, and only if its `Open` is set.
std::vector<ChildWindow> WindowsToReopen(const AppSettings& settings);

}  // namespace tarnwell
