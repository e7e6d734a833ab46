/*
 * Formats the status bar texts: the version, the RMC date with the GGA time, the fix type and the
 * survey zoom label.
 */
#include "app/StatusTexts.h"

#include <cstdio>

namespace tarnwell {

std::string VersionPaneText() { return std::string("GPS Tarnwell ") + kVersionText; }

std::string UtcPaneText(const GpsState& s) {
    char text[64];
    // The 41-character text fits the 64-byte buffer; snprintf truncates unusually wide values
    // rather than overflowing.
    std::snprintf(text, sizeof text, "UTC Date: %04d-%02d-%02d | UTC Time: %02d:%02d:%02d", s.utcYear, s.utcMonth,
                  s.utcDay, s.ggaHour, s.ggaMinute, s.ggaSecond);
    return text;
}

std::string FixPaneText(int fixType) {
    switch (fixType) {
        case 1: return "No Fix";
        case 2: return "2D Fix";
        case 3: return "3D Fix";
        default: return "Unknown";
    }
}

std::string SurveyZoomText(int zoomFactor) {
    switch (zoomFactor) {
        case 1: return "Auto Zoom";
        // Each label is nine characters, padded with a trailing space where needed.
        case 25: return "Zoom 25% ";
        case 50: return "Zoom 50% ";
        case 75: return "Zoom 75% ";
        case 100: return "Zoom 100%";
        case 150: return "Zoom 150%";
        case 200: return "Zoom 200%";
        case 400: return "Zoom 400%";
        default: return {};
    }
}

}  // namespace tarnwell
