/*
 * Reads the Devices section of a profile into a map from port number to device path, keeping only
 * keys of the form COM followed by a number.
 */
#include "settings/DeviceMap.h"

#include <optional>
#include <string_view>

namespace tarnwell {
namespace {

std::optional<int> PortNumber(std::string_view key) {
    // Three letters and one to three digits, so the number built below stays small.
    if (key.size() < 4 || key.size() > 6 || !ProfileNamesEqual(key.substr(0, 3), "COM")) return std::nullopt;
    const std::string_view digits = key.substr(3);
    if (digits.front() == '0') return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // Example: COM3 gives 3, while COM03, COM0, COM256 and COM3a give nothing.
    if (number > 255) return std::nullopt;
    return number;
}

}  // namespace

std::map<int, std::string> ReadDeviceMap(const CProfileFile& profile) {
    std::map<int, std::string> devices;
    for (const auto& [key, value] : profile.Entries(kDevicesSection)) {
        const std::optional<int> number = PortNumber(key);
        if (number) devices.emplace(*number, value);
    }
    std::erase_if(devices, [](const auto& entry) { return entry.second.empty(); });
    return devices;
}

}  // namespace tarnwell
