#pragma once
// The survey data file (*.svy): a little-endian dump of the six sample series
// with their caches, the map and altitude views and the last dilutions of
// precision. It has no header, so every field is checked before a file replaces
// the survey: a damaged or foreign file is refused and nothing changes.
//
// Series record: n (int32), n storage doubles, capacity, writeIndex, count
// (int32 each), meanCache, sdCache (double), sdValidAt, meanValidAt (int32),
// minimum, maximum (double): 56 + 8 n bytes, nothing between the fields. Files
// whose records carry 4 bytes of padding after `count` (60 + 8 n, a raw
// structure dump) are read too; saving writes the packed layout.
//
// File: the latitude, longitude, HDOP, fix-type and altitude records; map
// spanLon, spanLat, centreLon, centreLat; altitude pane span and centre; the
// fix-quality record; PDOP, VDOP, HDOP.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "survey/Survey.h"

namespace tarnwell::survey {

inline constexpr const char* kSurveyFileFilter = "Survey Data (*.svy)|*.svy||";
inline constexpr const char* kSurveyFileDefaultExtension = "*.*";

// The receiver's last dilutions of precision, which the file carries.
struct SurveyDops {
    double pdop = 0.0;
    double vdop = 0.0;
    double hdop = 0.0;
    bool operator==(const SurveyDops&) const = default;
};
SurveyDops DopsFrom(const GpsState& state);

struct SeriesRecord {
    std::vector<double> storage;
    SampleSeries::Fields fields;
};

// A file's contents, checked and ready to replace the survey.
struct SurveyFileData {
    SeriesRecord latitude, longitude, hdop, fixType, altitude, fixQuality;
    SurveyMapView mapView;
    SurveyAltitudeView altitudeView;
    SurveyDops dops;
};

// The bytes Save writes for `survey`.
std::string EncodeSurveyFile(const CSurvey& survey, const SurveyDops& dops);

// Reads and checks a whole file; on refusal `problem` says why (in words for the
// user, without the file name).
std::optional<SurveyFileData> DecodeSurveyFile(std::string_view bytes, std::string& problem);

// What opening did to the receiver values the statistics pane shows: the newest
// recorded position and altitude (none for an empty series, which leaves the
// "Measure:" row as it was) and the file's DOPs.
struct SurveyOpened {
    std::optional<double> latitude, longitude, altitude;
    SurveyDops dops;
    // Writes them into the receiver state.
    void ApplyTo(GpsState& state) const;
};

// Replaces the survey's series, validSampleCount (the 2D and 3D fixes of the
// fix-type series) and views with the file's.
SurveyOpened ApplySurveyFile(SurveyFileData&& data, CSurvey& survey);

// Creates or truncates the file and writes the survey. Empty on success, else
// the reason (the survey itself is untouched either way).
std::string WriteSurveyFile(const std::string& path, const CSurvey& survey, const SurveyDops& dops);

// Reads a file (at most the largest survey file plus one byte). Empty on
// success, else the reason.
std::string ReadSurveyFileBytes(const std::string& path, std::string& bytes);

// "Save as...": the save dialog, the Abort/Retry/Ignore question for an
// existing file, the write. Returns the path written; a failed write is
// reported through `messages`.
std::optional<std::string> SaveSurveyAs(const CSurvey& survey, const SurveyDops& dops, IFileChooser& chooser,
                                        IMessageBox& messages);

// Opens `path` into `survey`. A file that cannot be read or fails the checks is
// reported through `messages` with its name, and the survey stays as it was.
std::optional<SurveyOpened> OpenSurveyFile(const std::string& path, CSurvey& survey, IMessageBox& messages);

// "Open...": the open dialog, then OpenSurveyFile.
std::optional<SurveyOpened> OpenSurveyFileChosen(CSurvey& survey, IFileChooser& chooser, IMessageBox& messages);

}  // namespace tarnwell::survey
