/*
 * Typed reads and writes over one profile file. Every read goes through ReadText, which supplies
 * the fallback and cuts the value to kMaxText. Every write stores text through the profile's Set,
 * with integers in decimal and booleans as "True" or "False".
 */
#include "settings/SettingsAccessor.h"

#include "nmea/CConvert.h"

namespace tarnwell {

int32_t CSettingsAccessor::ReadInt(std::string_view section, std::string_view key, int32_t fallback) const {
    // An empty fallback makes a missing key and an empty value look the same, so both return the
    // given default.
    const std::string text = ReadText(section, key, {});
    return text.empty() ? fallback : CAtoi(text);
}

bool CSettingsAccessor::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // The default is passed as its own text, so a missing key yields that text and the comparison
    // below returns the default.
    const std::string text = ReadText(section, key, fallback ? "True" : "False");
    return text == "True" || text == "true";
}

std::string CSettingsAccessor::ReadText(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
    std::string text = profile_.Get(section, key).value_or(std::string(fallback));
    if (text.size() > kMaxText) text.resize(kMaxText);
    return text;
}

void CSettingsAccessor::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    profile_.Set(section, key, std::to_string(value));
}

void CSettingsAccessor::WriteBool(std::string_view section, std::string_view key, bool value) {
    profile_.Set(section, key, value ? "True" : "False");
}

void CSettingsAccessor::WriteText(std::string_view section, std::string_view key, std::string_view value) {
    profile_.Set(section, key, value);
}

}  // namespace tarnwell
