#pragma once
// The texts of a track document, piece by piece, in the order they are
// written. Numbers are formatted like C's printf in the "C" locale whatever the
// process locale is; line ends are LF only.

#include <cstdint>
#include <string>
#include <string_view>

#include "kml/KmlSettings.h"

namespace tarnwell::kml {

// The KML 2.0 namespace, written on the kml element.
inline constexpr std::string_view kNamespace = "http://earth.google.com/kml/2.0";

// What "%f" prints ("%.*f" with another precision), appended to out.
void AppendFixed(std::string& out, double value, int precision = 6);

// The name as element text of a UTF-8 document: &, < and > escaped, bytes that
// are not UTF-8 read as Windows-1252, control characters other than tab as U+FFFD.
std::string XmlText(std::string_view name);

// Document start, view, styles and the track's opening up to its coordinates.
void AppendHead(std::string& out, const KmlJob& job, std::string_view documentName, double lookAtLongitude,
                double lookAtLatitude);

// Closes the track and opens the tick folder.
void AppendTrackEnd(std::string& out);

// Closes the tick folder, adds the (empty) marks folder and ends the document.
void AppendTail(std::string& out);

// One position as "%f, %f, %f" of longitude, latitude and altitude (no line feed).
void AppendCoordinates(std::string& out, double longitude, double latitude, double altitude);

// "%02d:%02d:%02d".
void AppendTimeText(std::string& out, unsigned hour, unsigned minute, unsigned second);

// One track line: eight spaces, the coordinates, a line feed.
void AppendTrackPoint(std::string& out, std::string_view coordinates);

// One tick folder; `index` counts the ticks written before it.
void AppendTick(std::string& out, uint64_t index, std::string_view timeText, uint8_t fixType,
                std::string_view coordinates, KmlAltitudeMode mode);

}  // namespace tarnwell::kml
