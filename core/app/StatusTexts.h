#pragma once
// The texts of the main window's status bar and of the survey window's zoom pane.

#include <string>

#include "app/Version.h"
#include "nmea/GpsState.h"

namespace tarnwell {

inline constexpr const char* kInitialUtcText = "UTC Date: 0000-00-00 | UTC Time: 00:00:00 ";
inline constexpr const char* kInitialFixText = "No Fix ";

std::string VersionPaneText();                 // "GPS Tarnwell 3.1B1b"
std::string UtcPaneText(const GpsState& state);  // RMC date, GGA time
std::string FixPaneText(int fixType);
std::string SurveyZoomText(int zoomFactor);      // empty for a zoom the map does not offer

}  // namespace tarnwell
