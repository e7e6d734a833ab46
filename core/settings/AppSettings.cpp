/*
 * Keeps the program's settings in one table of rows, each tying a section, key name, type and
 * default text to a member of AppSettings or to a field of one command key. The constructor,
 * LoadSettings and SaveSettings all walk that same table in order, so one row is enough for a
 * value to get its default, be read and be written. The table is built once, on the first call of
 * SettingKeys. Helpers also form the settings file path and pick the windows to reopen from the
 * saved window order.
 */
#include "settings/AppSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "nmea/CConvert.h"
#include "settings/ProfileFile.h"

namespace tarnwell {
namespace {

// Each builder stores the default as the text it would have in the file and pairs its type with
// the matching kind of member, which IntOf, BoolOf and TextOf rely on.
SettingKey IntKey(std::string_view section, std::string_view key, int32_t fallback,
                  int32_t AppSettings::*member) {
    return {std::string(section), std::string(key), SettingType::Int, std::to_string(fallback), member};
}

SettingKey BoolKey(std::string_view section, std::string_view key, bool fallback, bool AppSettings::*member) {
    // The constructor and LoadSettings compare the default against "True" only, so any other text
    // means false.
    return {std::string(section), std::string(key), SettingType::Bool, fallback ? "True" : "False", member};
}

SettingKey TextKey(std::string_view section, std::string_view key, std::string_view fallback,
                   std::string AppSettings::*member) {
    return {std::string(section), std::string(key), SettingType::Text, std::string(fallback), member};
}

SettingKey KeyPadKeyText(int n, std::string_view key, std::string_view fallback, std::string KeyPadKey::*field) {
    // Key n is stored at keyPad[n - 1]; e.g. n = 3 gives section KeyPad03 and index 2.
    return {KeyPadSection(n), std::string(key), SettingType::Text, std::string(fallback),
            KeyPadField{static_cast<size_t>(n - 1), field}};
}

std::vector<SettingKey> BuildTable() {
    using S = AppSettings;
    std::vector<SettingKey> keys = {
        TextKey("Pinpoint", "PLat", "48.07336567", &S::pinpointLat),
        TextKey("Pinpoint", "PLon", "11.64994616", &S::pinpointLon),
        BoolKey("InfoWnd", "Open", false, &S::infoWndOpen),
        IntKey("InfoWnd", "UTCOffset", 0, &S::utcOffset),
        IntKey("Format", "Measure", 1, &S::measure),
        IntKey("Format", "Position", 2, &S::position),
        BoolKey("Port", "NmeaConnect", false, &S::nmeaConnect),
        IntKey("Port", "NmeaPort", 1, &S::nmeaPort),
        IntKey("Port", "NmeaBd", 4800, &S::nmeaBaud),
        BoolKey("Port", "DebugConnect", false, &S::debugConnect),
        IntKey("Port", "DebugPort", 2, &S::debugPort),
        IntKey("Port", "DebugBd", 38400, &S::debugBaud),
        BoolKey("NmeaWnd", "Open", false, &S::nmeaWndOpen),
        BoolKey("NmeaWnd", "SendCR", true, &S::sendCR),
        BoolKey("NmeaWnd", "SendCSum", false, &S::sendCSum),
    };
    // Each key adds its Caption row and then its CmdStr row, so both rows of KeyPad01 are written
    // before those of KeyPad02; the default caption is the key's number as text.
    for (int n = 1; n <= kKeyPadKeys; ++n) {
        keys.push_back(KeyPadKeyText(n, "Caption", std::to_string(n), &KeyPadKey::caption));
        keys.push_back(KeyPadKeyText(n, "CmdStr", "", &KeyPadKey::command));
    }
    const std::vector<SettingKey> rest = {
        BoolKey("DebugWnd", "Open", false, &S::debugWndOpen),
        IntKey("SNRLevel", "MaxLevel", 70, &S::snrMaxLevel),
        IntKey("SNRLevel", "MinLevel", 0, &S::snrMinLevel),
        IntKey("SNRLevel", "ValidThreshold", 30, &S::snrValidThreshold),
        BoolKey("SatSignal", "Open", false, &S::satSignalOpen),
        BoolKey("SatSignal", "AutoSearch", true, &S::satSignalAutoSearch),
        BoolKey("SkyView", "Open", false, &S::skyViewOpen),
        BoolKey("SkyView", "Details", false, &S::skyViewDetails),
        BoolKey("SkyView", "Trails", false, &S::skyViewTrails),
        BoolKey("SkyView", "MaskAngle", false, &S::skyViewMaskAngle),
        BoolKey("SurveyView", "Open", false, &S::surveyViewOpen),
        IntKey("SurveyView", "ZoomFactor", 1, &S::surveyZoomFactor),
        BoolKey("SurveyView", "Line", true, &S::surveyLine),
        BoolKey("SurveyView", "Sigma", false, &S::surveySigma),
    };
    // The remaining rows follow the command keys, in the same order as in the file.
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

// The value a row stands for; the builders above pair each type with its member kind.
template <class Settings>
auto& IntOf(Settings& settings, const SettingKey& key) {
    // std::get throws std::bad_variant_access if a row's type and its member kind disagree.
    return settings.*std::get<int32_t AppSettings::*>(key.member);
}

template <class Settings>
auto& BoolOf(Settings& settings, const SettingKey& key) {
    return settings.*std::get<bool AppSettings::*>(key.member);
}

template <class Settings>
auto& TextOf(Settings& settings, const SettingKey& key) {
    // Command key fields are reached through the keyPad array; every other text row points
    // straight at a member.
    if (const auto* field = std::get_if<KeyPadField>(&key.member)) {
        return settings.keyPad[field->index].*(field->field);
    }
    return settings.*std::get<std::string AppSettings::*>(key.member);
}

// A caption the file would give back empty (only blanks or line breaks, or
// nothing before a NUL) gets the key's number now, not at the next save.
bool ReadsBackEmpty(std::string_view text) {
    // Example: "  \r\n" and "\0abc" both count as empty, "a\0" does not.
    text = text.substr(0, text.find('\0'));
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace

std::string SettingsFilePath(std::string_view directory) {
    std::string path(directory);
    // An empty directory gives the bare file name, a relative path; a trailing slash is not
    // doubled.
    if (!path.empty() && path.back() != '/') path += '/';
    path += kSettingsFileName;
    return path;
}

std::string KeyPadSection(int n) {
    char name[16];
    // Numbers 1 to 9 get a leading zero; larger numbers print in full.
    std::snprintf(name, sizeof name, "KeyPad%02d", n);
    return name;
}

std::string StartupSettingsPath() {
    std::string directory(256, '\0');
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 256 bytes
    // until the path fits.
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) return std::string(kSettingsFileName);  // relative to wherever we are
        directory.resize(directory.size() * 2);
    }
    // Cuts off the padding after the terminating NUL that getcwd wrote.
    directory.resize(directory.find('\0'));
    return SettingsFilePath(directory);
}

const std::vector<SettingKey>& SettingKeys() {
    // A function-local static, built on the first call; every later call returns the same vector.
    static const std::vector<SettingKey> keys = BuildTable();
    return keys;
}

AppSettings::AppSettings() {
    for (const SettingKey& key : SettingKeys()) {
        switch (key.type) {
        // These assignments overwrite the member initializers in the declaration, so the table's
        // defaults are the ones that hold.
        case SettingType::Int: IntOf(*this, key) = CAtoi(key.defaultText); break;
        case SettingType::Bool: BoolOf(*this, key) = key.defaultText == "True"; break;
        case SettingType::Text: TextOf(*this, key) = key.defaultText; break;
        }
    }
}

bool& AppSettings::Open(ChildWindow kind) {
    switch (kind) {
    case ChildWindow::Info: return infoWndOpen;
    case ChildWindow::Nmea: return nmeaWndOpen;
    case ChildWindow::Debug: return debugWndOpen;
    case ChildWindow::SatSignal: return satSignalOpen;
    case ChildWindow::SkyView: return skyViewOpen;
    // Survey, and any value outside the listed kinds, falls through to surveyViewOpen.
    case ChildWindow::Survey: break;
    }
    return surveyViewOpen;
}

bool AppSettings::Open(ChildWindow kind) const {
    // The cast only lets the const overload reuse the switch; the reference it returns is only
    // read.
    return const_cast<AppSettings&>(*this).Open(kind);
}

void LoadSettings(AppSettings& settings, const CSettingsAccessor& file) {
    for (const SettingKey& key : SettingKeys()) {
        switch (key.type) {
        case SettingType::Int:
            // The table default is the fallback, so a missing key reads as the same value the
            // constructor sets.
            IntOf(settings, key) = file.ReadInt(key.section, key.key, CAtoi(key.defaultText));
            break;
        case SettingType::Bool:
            BoolOf(settings, key) = file.ReadBool(key.section, key.key, key.defaultText == "True");
            break;
        case SettingType::Text:
            TextOf(settings, key) = file.ReadText(key.section, key.key, key.defaultText);
            break;
        }
    }
    settings.windowOrder.Load(file);
}

void SaveSettings(const AppSettings& settings, CSettingsAccessor& file) {
    for (const SettingKey& key : SettingKeys()) {
        switch (key.type) {
        case SettingType::Int: file.WriteInt(key.section, key.key, IntOf(settings, key)); break;
        case SettingType::Bool: file.WriteBool(key.section, key.key, BoolOf(settings, key)); break;
        case SettingType::Text: {
            std::string text = TextOf(settings, key);
            const auto* field = std::get_if<KeyPadField>(&key.member);
            // Example: a caption of "  " for key 3 is saved as 3.
            if (field != nullptr && field->field == &KeyPadKey::caption && ReadsBackEmpty(text)) {
                text = key.defaultText;
            }
            // Commands are always quoted, so their blanks survive; other texts
            // only when reading them back would lose something.
            if (field != nullptr && field->field == &KeyPadKey::command) {
                // Example: the command text " AT " is stored with quotes around it; reading the
                // key back trims outside the quotes and then drops them, so the blanks come back.
                text = "\"" + ProfileLineValue(text) + "\"";
            } else {
                text = ProfileTextToStore(text);
            }
            file.WriteText(key.section, key.key, text);
            break;
        }
        }
    }
}

std::vector<ChildWindow> WindowsToReopen(const AppSettings& settings) {
    std::vector<ChildWindow> kinds;
    const auto& entries = settings.windowOrder.Entries();
    // Example: stored entries A, B, A with both windows open give A and then B.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::optional<ChildWindow> kind = ChildWindowFromOrderName(*entry);
        if (!kind || !settings.Open(*kind)) continue;
        if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
    }
    return kinds;
}

}  // namespace tarnwell
