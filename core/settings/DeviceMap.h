#pragma once
// Which device stands behind a port number: section `Devices`, keys `COM<n>`
// (n = 1..255, any case) with a device path as value, e.g. COM3=/dev/ttyUSB0.

#include <map>
#include <string>

#include "settings/ProfileFile.h"

namespace tarnwell {

inline constexpr const char* kDevicesSection = "Devices";

// Every `COM<n>=path` entry with a non-empty path. Keys that are not COM and a
// plain number 1..255 without leading zeros are ignored; of two entries for
// the same number the first counts (as a lookup of the key would find it),
// even when its path is empty.
std::map<int, std::string> ReadDeviceMap(const CProfileFile& profile);

}  // namespace tarnwell
