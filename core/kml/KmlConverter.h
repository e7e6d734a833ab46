#pragma once
// Turns a recorded NMEA file into a KML track document: the track line through
// every GGA position, one tick per position coloured by fix type, and a view of
// the last position.
//
// The conversion decodes with a receiver of its own, so it never touches the
// live receiver state and may run on any thread, several at a time. It keeps
// memory bounded whatever the file's size: the input is mapped, and the track
// and ticks go to scratch files until the view (the final position) is known.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "common/MessageBox.h"
#include "kml/KmlSettings.h"

namespace tarnwell {

enum class KmlStatus {
    Written,           // the document is complete
    InputMissing,      // the input could not be opened; the output is untouched
    OutputNotCreated,  // the output could not be created
    NothingDecoded,    // no GGA sentence; the output is left empty
    WriteFailed,       // the output or a scratch file could not be written completely; the output is emptied
    Cancelled,         // stop was requested; the output is emptied
};

struct KmlOutcome {
    KmlStatus status = KmlStatus::Written;
    // 1 when the document was written, else 0. A missing input is a failure too:
    // opening the output then would show a stale document, or none at all. The
    // viewer is started only for 1.
    int result = 1;
    std::string message;  // what to tell the user; empty for Written and Cancelled
    MsgIcon icon = MsgIcon::None;
};

// How far the conversion has got: bytes of the input scanned so far and the
// input's size; the last call, once the document is complete, has them equal.
// Called on the converting thread every few megabytes, never per sentence.
using KmlProgress = std::function<void(uint64_t scanned, uint64_t total)>;

// Converts job.inputPath into job.outputPath. Never shows anything itself, so a
// worker thread can run it and hand the outcome to the user-interface thread.
KmlOutcome ConvertNmeaFileToKml(const KmlJob& job, std::stop_token stop = {}, const KmlProgress& progress = {});

// The same, showing the outcome's message (if any) with `messages`; returns the result.
int ConvertNmeaFileToKml(const KmlJob& job, IMessageBox& messages, std::stop_token stop = {});

// The caption of the converter's messages.
inline constexpr const char* kKmlMessageCaption = "GPS Tarnwell";

}  // namespace tarnwell
