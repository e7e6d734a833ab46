#pragma once
// The sky data file as its layout table reads, written out literally: no code
// shared with the program's writer, so the two can be compared byte for byte.

#include <cstdint>
#include <cstring>
#include <string>

namespace tarnwell::test {

struct LiteralSkyFile {
    std::string bytes;
    void U16(unsigned v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void Record(unsigned prn, unsigned snr, int32_t used, unsigned azimuth, unsigned elevation) {
        U16(prn);
        U16(snr);
        U32(static_cast<uint32_t>(used));
        U16(azimuth);
        U16(elevation);
    }
    void Double(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
};

}  // namespace tarnwell::test
