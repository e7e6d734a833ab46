#pragma once
// The sky view's data file (*.sky): its trails, spare list and smoothing
// buffer with the receiver's satellite table, as flat little-endian blocks
// without header or version:
//   u32 N0, N0 records (spare list);
//   for PRN 0 .. 255: u32 Nk, Nk records (the trail, oldest first);
//   u32 Ns, Ns smoothed points of 24 bytes (8 zero bytes, azimuth, elevation as doubles);
//   u16 satsInView; 256 records (the satellite table).
// A record is the 12-byte SatInfo row: u16 prn, u16 snr, i32 used, u16 azimuth, u16 elevation.
//
// The format has no checksum, so the reader checks that the counts account for
// exactly the file's size before anything is taken from it: a damaged file is
// refused as a whole. Every file the writer produces reads back and writes
// again to the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "nmea/GpsState.h"
#include "views/SkyView.h"

namespace tarnwell::views {

inline constexpr size_t kSkyRecordBytes = 12;
inline constexpr size_t kSkySmoothedBytes = 24;
// A view that never recorded anything: 4 + 256 * 4 + 4 + 2 + 3072.
inline constexpr size_t kEmptySkyFileBytes = 4106;

inline constexpr const char* kSkyFileFilter = "SkyView Data (*.sky)|*.sky||";
inline constexpr const char* kSkyFileDefaultExt = "*.*";

struct SkyFile {
    SkyTrails view;
    uint16_t satsInView = 0;
    std::array<SatInfo, kSatRows> sats{};
};

std::vector<uint8_t> WriteSkyFile(const SkyTrails& view, uint16_t satsInView, std::span<const SatInfo, kSatRows> sats);

// Nothing, with `error` saying what does not fit, when the bytes are not a whole sky file.
std::optional<SkyFile> ParseSkyFile(std::span<const uint8_t> bytes, std::string& error);

// The whole file read into memory; nothing with `error` ("reason") when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& error);
// Written to `path` (created or truncated); false with `error` when it could not be written completely.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// "Save as...": the save dialog, the Abort/Retry/Ignore question for an
// existing file, then the file from the view's data and the receiver's
// satellite table. A file that cannot be written is reported. True when written.
bool SaveSkyData(const SkyTrails& view, const GpsState& state, IFileChooser& files, IMessageBox& messages);

enum class SkyOpenOutcome { Cancelled, Loaded, Refused };

// "Open...": the view leaves tracking mode before the dialog (so a cancelled
// dialog leaves it there too). A file that cannot be read or is not a whole
// sky file is reported with its name and changes nothing (the tracking mode
// returns to what it was). Otherwise the satellite table and the view's data
// are cleared and replaced by the file's, and the view stays non-tracking.
SkyOpenOutcome OpenSkyData(CSkyModel& model, GpsState& state, IFileChooser& files, IMessageBox& messages);

// The loaded file's data taken over: satellites cleared then set, view cleared then set, non-tracking.
void ApplySkyFile(SkyFile&& file, CSkyModel& model, GpsState& state);

}  // namespace tarnwell::views
