/*
 * Shared helpers for the KML tests. Each conversion gets its own temporary directory: the
 * recording is written there as in.nmea, the converter runs on a job made from the settings, and
 * the output file is read back with ReadWhole so a test can compare both the outcome and the
 * document bytes. Gga fills in a default position and altitude around a given time.
 */
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "cli/CliTestUtil.h"
#include "kml/KmlConverter.h"
#include "nmea/NmeaTestUtil.h"

namespace tarnwell::test {

// A fresh directory under the test's temporary directory.
inline std::string FreshDir() {
    std::string tmpl = ::testing::TempDir() + "kml-XXXXXX";
    // A failure is only recorded, and the template is still returned, so the test goes on with a
    // path that may not exist.
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return tmpl + "/";
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Converted {
    KmlOutcome outcome;
    std::string document;
};

// Writes `recording` to a fresh directory and converts it into `outputName` there.
// A non-empty `existingOutput` is written to the output path first.
inline Converted ConvertText(const std::string& recording, KmlSettings settings = {},
                             const std::string& outputName = "out.kml", const std::string& existingOutput = {}) {
    const std::string dir = FreshDir();
    settings.inputPath = dir + "in.nmea";
    settings.outputPath = dir + outputName;
    WriteFile(settings.inputPath, recording);
    if (!existingOutput.empty()) WriteFile(settings.outputPath, existingOutput);
    Converted c;
    c.outcome = ConvertNmeaFileToKml(MakeKmlJob(settings));
    c.document = ReadWhole(settings.outputPath);
    return c;
}

inline std::string Gga(const std::string& time, const std::string& position = "4807.038,N,01131.000,E",
                       const std::string& altitude = "545.4") {
    return Sentence("GPGGA," + time + "," + position + ",1,08,0.9," + altitude + ",M,46.9,M,,");
}

inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Matches never overlap because the search restarts after the whole match: "aa" in "aaa"
    // counts 1.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace tarnwell::test
