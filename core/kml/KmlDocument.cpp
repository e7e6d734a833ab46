/*
 * Builds the KML text in pieces that each append to a string the caller owns. The elements they
 * open and close fit together only in this order: AppendHead, one AppendTrackPoint per position,
 * AppendTrackEnd, one AppendTick per position, then AppendTail. Numbers go through std::to_chars,
 * so the process locale never changes them. The document name passes through XmlText, which keeps
 * well-formed UTF-8, reads other high bytes as Windows-1252, and escapes or replaces what XML
 * forbids.
 */
#include "kml/KmlDocument.h"

#include <charconv>
#include <cstdio>

namespace tarnwell::kml {
namespace {

// Unicode of the Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its range; U+00E9 is below 0x800, so it
// becomes 0xC3 0xA9. Its only caller passes ASCII, decoded sequences, bytes 0xA0..0xFF, table
// entries or kReplacement.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
size_t Utf8SequenceLength(std::string_view s, char32_t& code) {
    // Reads byte i as unsigned; the first byte is read before any size check, so s must not be
    // empty.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        // Raising the second byte's lower bound rejects overlong forms: E0 80 80 would encode
        // U+0000 in three bytes, and its 0x80 is below 0xA0.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        // Caps the result at U+10FFFF, so F4 90 and above fail.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of s, or a second byte outside its range, is not UTF-8, and
    // the caller then reads the lead byte alone.
    if (s.size() < length || b(1) < low || b(1) > high) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b(i) & 0x3Fu);
    }
    return length;
}

// Opens a Style and its inner element and writes the colour as eight upper-case hex digits,
// 0xFF00FFFF giving FF00FFFF; the caller closes both elements.
void AppendStyleHead(std::string& out, std::string_view id, std::string_view element, uint32_t colour) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", colour);
    out += "<Style id=\"";
    out += id;
    out += "\">\n  <";
    out += element;
    out += ">\n    <color>";
    out += hex;
    out += "</color>";
}

void AppendIconStyle(std::string& out, std::string_view id, uint32_t colour, std::string_view scale,
                     std::string_view iconBody) {
    AppendStyleHead(out, id, "IconStyle", colour);
    out += "\n    <scale>";
    out += scale;
    out += "</scale>\n    <Icon>\n";
    out += iconBody;
    out += "    </Icon>\n  </IconStyle>\n</Style>\n\n";
}

// Pads a single digit with one zero, so 7 gives 07 and 12 stays 12.
void AppendTwoDigits(std::string& out, unsigned value) {
    if (value < 10) out += '0';
    char digits[8];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void AppendFixed(std::string& out, double value, int precision) {
    // Wide enough for the 309 integer digits of the largest double.
    char digits[400];
    // Fixed notation at the given precision, whatever the locale; 1.5 at precision 6 gives
    // 1.500000.
    const auto res = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    out.append(digits, res.ptr);
}

std::string XmlText(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const auto byte = static_cast<unsigned char>(name[0]);
        char32_t code = byte;
        size_t used = 1;
        if (byte >= 0x80) {
            used = Utf8SequenceLength(name, code);
            if (used == 0) {
                used = 1;
                // A byte that starts no valid sequence is read as Windows-1252: 0x80..0x9F through
                // the table, 0xA0..0xFF as the same code point. A lone 0xE9 followed by 'x' thus
                // becomes U+00E9, written as C3 A9.
                code = byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
                if (code == 0) code = kReplacement;
            }
        }
        name.remove_prefix(used);
        if (code == '&') {
            out += "&amp;";
        } else if (code == '<') {
            out += "&lt;";
        } else if (code == '>') {
            out += "&gt;";
        } else if ((code < 0x20 && code != '\t') || code == 0xFFFE || code == 0xFFFF) {
            AppendUtf8(out, kReplacement);  // not allowed in XML 1.0, not even as a reference
        } else {
            AppendUtf8(out, code);
        }
    }
    return out;
}

// Ends inside the track's coordinates element, so AppendTrackPoint lines follow directly.
void AppendHead(std::string& out, const KmlJob& job, std::string_view documentName, double lookAtLongitude,
                double lookAtLatitude) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"";
    out += kNamespace;
    out += "\">\n<Document><name>";
    out += XmlText(documentName);
    out += "</name>\n\n";

    out += "<LookAt>\n  <longitude>";
    AppendFixed(out, lookAtLongitude);
    out += "</longitude>\n  <latitude>";
    AppendFixed(out, lookAtLatitude);
    out += "</latitude>\n  <range>";
    out += std::to_string(job.range);
    out += "</range>\n  <tilt>";
    out += std::to_string(job.tilt);
    out += "</tilt>\n  <heading>0</heading>\n</LookAt>\n\n";

    AppendStyleHead(out, "Track", "LineStyle", job.trackColour);
    out += "<width>";
    out += std::to_string(job.trackWidth);
    out += "</width>\n   </LineStyle>\n</Style>\n\n";

    std::string tickScale;
    // The float scale is widened and printed with two decimals, so 0.15f gives 0.15.
    AppendFixed(tickScale, static_cast<double>(job.tickScale), 2);
    static constexpr std::string_view kTickIcon =
        "      <href>root://icons/palette-2.png</href>\n      <x>64</x>\n      <y>128</y>\n"
        "      <w>32</w>\n      <h>32</h>\n";
    // These three ids must match, spelling included, the styleUrl names that AppendTick writes.
    AppendIconStyle(out, "NoFixTics", job.noFixColour, tickScale, kTickIcon);
    AppendIconStyle(out, "2DTics", job.fix2dColour, tickScale, kTickIcon);
    AppendIconStyle(out, "3DTicks", job.fix3dColour, tickScale, kTickIcon);

    static constexpr std::string_view kMarkIcon =
        "      <href>root://icons/palette-5.png</href>\n      <x>192</x>\n      <y>224</y>\n"
        "      <w>32</w>\n      <h>32</h>\n";
    AppendIconStyle(out, "2D", job.fix2dColour, "1.0", kMarkIcon);
    AppendIconStyle(out, "3D", job.fix3dColour, "1.0", kMarkIcon);
    AppendIconStyle(out, "NoFix", job.noFixColour, "1.0", kMarkIcon);
    AppendIconStyle(out, "Unknown", job.fix3dColour, "1.0", kMarkIcon);

    out +=
        "<Folder>\n  <name>Track</name>\n  <Placemark>\n    <styleUrl>#Track</styleUrl>\n"
        "    <MultiGeometry>\n    <LineString>\n      <tessellate>1</tessellate>\n";
    // Absolute altitude puts the first coordinate on the same line.
    out += job.altitudeMode == KmlAltitudeMode::Absolute
               ? "      <altitudeMode>absolute</altitudeMode>\n      <coordinates>"
               : "      <altitudeMode>clampToGround</altitudeMode>\n      <coordinates>\n";
}

// Must follow the last track point: it closes the coordinates, LineString, MultiGeometry,
// Placemark and track Folder, then opens the Ticks folder that AppendTail closes.
void AppendTrackEnd(std::string& out) {
    out +=
        "      </coordinates>\n    </LineString>\n    </MultiGeometry>\n  </Placemark>\n</Folder>\n\n"
        "<Folder><name>Ticks</name>\n";
}

void AppendTail(std::string& out) {
    out += "</Folder>\n\n<Folder><name>Marks</name>\n</Folder>\n\n</Document>\n</kml>\n\n";
}

// Separates the three values with a comma and a space, e.g. 8.500000, 47.250000, 410.000000 at the
// default precision.
void AppendCoordinates(std::string& out, double longitude, double latitude, double altitude) {
    AppendFixed(out, longitude);
    out += ", ";
    AppendFixed(out, latitude);
    out += ", ";
    AppendFixed(out, altitude);
}

void AppendTimeText(std::string& out, unsigned hour, unsigned minute, unsigned second) {
    AppendTwoDigits(out, hour);
    out += ':';
    AppendTwoDigits(out, minute);
    out += ':';
    AppendTwoDigits(out, second);
}

void AppendTrackPoint(std::string& out, std::string_view coordinates) {
    out += "        ";
    out += coordinates;
    out += '\n';
}

// Names the folder by the index, zero-padded to five digits, and the time: index 42 at 12:05:09
// gives 00042 - 12:05:09, while an index of six or more digits is written in full.
void AppendTick(std::string& out, uint64_t index, std::string_view timeText, uint8_t fixType,
                std::string_view coordinates, KmlAltitudeMode mode) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    const auto width = static_cast<size_t>(end - digits);
    out += "  <Folder>\n    <name>";
    if (width < 5) out.append(5 - width, '0');
    out.append(digits, width);
    out += " - ";
    out += timeText;
    out += "</name>\n    <Placemark>\n      <styleUrl>#";
    // Fix type 1 picks the no-fix style, 2 the 2D style, and any other value the 3D style.
    out += fixType == 1 ? "NoFixTics" : fixType == 2 ? "2DTics" : "3DTicks";
    out += "</styleUrl>\n      <Point>\n        <tessellate>1</tessellate>";
    out += mode == KmlAltitudeMode::Absolute ? "<altitudeMode>absolute</altitudeMode>\n"
                                             : "<altitudeMode>clampToGround</altitudeMode>\n";
    out += "        <coordinates>,";
    out += coordinates;
    out += ",</coordinates>\n      </Point>\n    </Placemark>\n  </Folder>\n";
}

}  // namespace tarnwell::kml
