/*
 * Checks how a device map resolves COM numbers. COM1 to 99 default to ttyS(n-1), COM101 to 199 to
 * ttyUSB(n-100), and COM200 to 255 to ttyACM(n-200). Explicit entries override these defaults.
 */
#include "link/DeviceMap.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

TEST(DeviceMap, DefaultsAndExplicitEntries) {
    // The entries for port 0 and for an empty path change nothing: 0 still has no path, and 7
    // keeps its default.
    const CDeviceMap map({{5, "/dev/ttyUSB0"}, {100, "/dev/serial/by-id/gps"}, {0, "/dev/ignored"}, {7, ""}});
    const struct {
        int port;
        const char* path;
    } cases[] = {
        {1, "/dev/ttyS0"},       {7, "/dev/ttyS6"},      {99, "/dev/ttyS98"},   {101, "/dev/ttyUSB1"},
        {199, "/dev/ttyUSB99"},  {200, "/dev/ttyACM0"},  {255, "/dev/ttyACM55"}, {5, "/dev/ttyUSB0"},
        {100, "/dev/serial/by-id/gps"}, {0, ""},         {256, ""},             {-3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(map.PathFor(c.port), c.path) << "COM" << c.port;
}

}  // namespace
}  // namespace tarnwell
