#pragma once
// Which Linux device a port number 1-255 stands for. An explicit entry (from
// the settings file, section [Devices], key COM<n>) wins; otherwise the fixed
// default below, chosen so that the number tells the device at a glance:
//
//   COM1   .. COM99   ->  /dev/ttyS0   .. /dev/ttyS98    (built-in serial ports)
//   COM100 .. COM199  ->  /dev/ttyUSB0 .. /dev/ttyUSB99  (USB serial adapters)
//   COM200 .. COM255  ->  /dev/ttyACM0 .. /dev/ttyACM55  (USB modem-class receivers)

#include <map>
#include <string>

namespace tarnwell {

class CDeviceMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 255;

    CDeviceMap() = default;
    // Entries outside 1-255 or with an empty path are ignored.
    explicit CDeviceMap(const std::map<int, std::string>& explicitEntries);

    // The device path of `port`, or "" when the number is outside 1-255.
    std::string PathFor(int port) const;

    // The device the number stands for when no entry overrides it.
    static std::string DefaultPathFor(int port);

private:
    std::map<int, std::string> entries_;
};

}  // namespace tarnwell
