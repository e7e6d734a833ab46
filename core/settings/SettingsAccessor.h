#pragma once
// The six typed operations every part of the program uses on the settings
// file. Values follow the profile functions' rules: integers as "%d" read by
// leading digits, booleans as "True"/"False", texts of at most 254 characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ProfileFile.h"

namespace tarnwell {

class CSettingsAccessor {
public:
    // The longest text a read returns; longer values are cut.
    static constexpr size_t kMaxText = 254;

    explicit CSettingsAccessor(CProfileFile& profile) : profile_(profile) {}

    // The default when the key is missing or its value empty; otherwise the
    // leading decimal number of the value (0 when there is none).
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t fallback) const;
    // True only for exactly "True" or "true"; any other text (also "TRUE" or
    // "1") is false; the default when the key is missing.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    // The value, or the default when the key is missing; at most kMaxText characters.
    std::string ReadText(std::string_view section, std::string_view key, std::string_view fallback) const;

    void WriteInt(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteText(std::string_view section, std::string_view key, std::string_view value);

    CProfileFile& Profile() const { return profile_; }

private:
    CProfileFile& profile_;
};

}  // namespace tarnwell
