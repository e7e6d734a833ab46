#pragma once
// Texts of the core are Windows-1252; a terminal wants UTF-8.
#include <string>

namespace tarnwell::cli {

// The Latin-1 half (0xA0-0xFF, the degree sign among them) maps one to one;
// the few 0x80-0x9F characters never occur in what the tool prints and
// become '?'.
inline std::string Cp1252ToUtf8(const std::string& cp1252) {
    std::string out;
    out.reserve(cp1252.size() + 4);
    for (const char ch : cp1252) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b >= 0xA0) {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            out += '?';
        }
    }
    return out;
}

}  // namespace tarnwell::cli
