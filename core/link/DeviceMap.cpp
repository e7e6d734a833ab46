/*
 * Resolves a port number to a device path: an entry accepted by the constructor takes precedence,
 * and a port without one falls back to the default computed from its number range.
 */
#include "link/DeviceMap.h"

namespace tarnwell {

CDeviceMap::CDeviceMap(const std::map<int, std::string>& explicitEntries) {
    for (const auto& [port, path] : explicitEntries) {
        if (port >= kFirstPort && port <= kLastPort && !path.empty()) entries_[port] = path;
    }
}

std::string CDeviceMap::PathFor(int port) const {
    if (auto it = entries_.find(port); it != entries_.end()) return it->second;
    return DefaultPathFor(port);
}

std::string CDeviceMap::DefaultPathFor(int port) {
    if (port < kFirstPort || port > kLastPort) return {};
    // Example: port 1 gives /dev/ttyS0, port 150 gives /dev/ttyUSB50 and port 255 gives
    // /dev/ttyACM55.
    if (port < 100) return "/dev/ttyS" + std::to_string(port - 1);
    if (port < 200) return "/dev/ttyUSB" + std::to_string(port - 100);
    return "/dev/ttyACM" + std::to_string(port - 200);
}

}  // namespace tarnwell
