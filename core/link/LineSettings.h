#pragma once
// The format of a serial line.

namespace tarnwell {

struct LineSettings {
    int baud = 4800;
    char parity = 'N';  // N, E, O, M or S (either case)
    int dataBits = 8;   // 5 to 8
    int stopBits = 1;   // 1 or 2
};

}  // namespace tarnwell
