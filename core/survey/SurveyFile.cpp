/*
 * Turns the survey into the .svy byte layout and back, and runs the Save as and Open dialogs
 * around it. EncodeSurveyFile writes the records with PutInt and PutDouble. DecodeSurveyFile reads
 * them with Reader, first as packed records and then with four padding bytes after each count, and
 * accepts a file only when every field passes the checks and the bytes end exactly after the
 * trailer. Only then does ApplySurveyFile move the records into the survey, so a refused file
 * leaves it unchanged. The file helpers use POSIX open, read, write and close, retrying on EINTR
 * and turning errno into text.
 */
#include "survey/SurveyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "common/SystemError.h"

namespace tarnwell::survey {
namespace {

constexpr size_t kInt = 4;
constexpr size_t kDouble = 8;
// A record without its storage: n, capacity, writeIndex, count, two caches, two
// validity indices, two extremes.
constexpr size_t kRecordFixed = 6 * kInt + 4 * kDouble;  // 56
// The trailer: four map-view doubles and two altitude-view doubles, then the three DOPs.
constexpr size_t kTrailerDoubles = 6 + 3;
// The bound takes six records in the padded layout (60 bytes plus 8 per sample) at the largest
// storage, plus the 72 trailer bytes, so no valid file of either layout is larger.
constexpr size_t kLargestFile = 6 * (kRecordFixed + 4 + kDouble * static_cast<size_t>(kMaxSamples)) +
                                kTrailerDoubles * kDouble;

// Little-endian whatever the host: the lowest byte goes first, so 1 is written as 01 00 00 00.
void PutInt(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFFU));
}

// The double's bit pattern, written little-endian like PutInt.
void PutDouble(std::string& out, double v) {
    const auto u = std::bit_cast<uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFFU));
}

// Writes the packed record: the storage size, every storage slot including unused ones, then the
// fields in the order Reader::Record reads them; changing either order breaks the reading of
// existing files.
void PutRecord(std::string& out, const SampleSeries& s) {
    const auto& storage = s.Storage();
    const auto& f = s.RecordFields();
    PutInt(out, static_cast<int32_t>(storage.size()));
    for (double v : storage) PutDouble(out, v);
    PutInt(out, f.capacity);
    PutInt(out, f.writeIndex);
    PutInt(out, f.count);
    PutDouble(out, f.meanCache);
    PutDouble(out, f.sdCache);
    PutInt(out, f.sdValidAt);
    PutInt(out, f.meanValidAt);
    PutDouble(out, f.minimum);
    PutDouble(out, f.maximum);
}

// A storage size is valid only as kMaxSamples or as a power of two from 2 up to below it; 0, 1 and
// negative sizes are refused, which also keeps the cast to size_t in Record from wrapping.
bool IsCapacity(int64_t n) {
    if (n == kMaxSamples) return true;
    for (int64_t c = 2; c < kMaxSamples; c *= 2) {
        if (n == c) return true;
    }
    return false;
}

// A cursor over the file bytes; Int and Double refuse to read past the end and leave the position
// unchanged when they do.
class Reader {
public:
    // padding_ is the number of bytes skipped after each record's count field, 0 or 4.
    Reader(std::string_view bytes, size_t padding) : bytes_(bytes), padding_(padding) {}

    size_t Left() const { return bytes_.size() - pos_; }

    bool Int(int32_t& v) {
        if (Left() < kInt) return false;
        uint32_t u = 0;
        for (size_t i = 0; i < kInt; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += kInt;
        v = static_cast<int32_t>(u);
        return true;
    }

    bool Double(double& v) {
        if (Left() < kDouble) return false;
        uint64_t u = 0;
        for (size_t i = 0; i < kDouble; ++i) u |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += kDouble;
        v = std::bit_cast<double>(u);
        return true;
    }

    // One series record, checked on its own; `name` words the problem.
    bool Record(SeriesRecord& r, const char* name, std::string& problem) {
        const std::string series = std::string("the ") + name + " series";
        int32_t n = 0;
        if (!Int(n)) return Short(problem);
        if (!IsCapacity(n)) {
            problem = series + " claims a storage of " + std::to_string(n) + " samples";
            return false;
        }
        const auto slots = static_cast<size_t>(n);
        // One length check covers the rest of the record (the storage, the fields after n and the
        // padding), so the unchecked reads below cannot run past the end. With n = 8 and no
        // padding it asks for 64 + 52 = 116 bytes.
        if (Left() < slots * kDouble + kRecordFixed - kInt + padding_) return Short(problem);
        r.storage.resize(slots);
        for (double& v : r.storage) Double(v);
        auto& f = r.fields;
        Int(f.capacity);
        Int(f.writeIndex);
        Int(f.count);
        // Skips the padding bytes that a structure dump leaves after count.
        pos_ += padding_;
        Double(f.meanCache);
        Double(f.sdCache);
        Int(f.sdValidAt);
        Int(f.meanValidAt);
        Double(f.minimum);
        Double(f.maximum);

        // The checks run in turn and the first that fails words the problem.
        if (f.capacity != n) {
            problem = series + " has a capacity of " + std::to_string(f.capacity) + " for a storage of " +
                      std::to_string(n);
        } else if (f.count < 0 || f.count > f.capacity) {
            problem = series + " holds " + std::to_string(f.count) + " samples in a storage of " + std::to_string(n);
        } else if (f.count < kMaxSamples ? f.writeIndex != f.count : (f.writeIndex < 0 || f.writeIndex >= kMaxSamples)) {
            problem = series + " has a write index of " + std::to_string(f.writeIndex) + " with " +
                      std::to_string(f.count) + " samples";
        } else if (f.sdValidAt < -1 || f.sdValidAt >= kMaxSamples || f.meanValidAt < -1 ||
                   f.meanValidAt >= kMaxSamples) {
            // A cache index may be -1 or any slot index below kMaxSamples.
            problem = series + " has a cache index out of range";
        } else {
            return true;
        }
        return false;
    }

    bool Short(std::string& problem) {
        problem = "the file ends early";
        return false;
    }

private:
    std::string_view bytes_;
    size_t padding_;
    size_t pos_ = 0;
};

// Reads in file order; the first failing record or short read ends decoding with its problem.
bool Decode(std::string_view bytes, size_t padding, SurveyFileData& d, std::string& problem) {
    Reader r(bytes, padding);
    if (!r.Record(d.latitude, "latitude", problem) || !r.Record(d.longitude, "longitude", problem) ||
        !r.Record(d.hdop, "HDOP", problem) || !r.Record(d.fixType, "fix type", problem) ||
        !r.Record(d.altitude, "altitude", problem)) {
        return false;
    }
    if (!r.Double(d.mapView.spanLon) || !r.Double(d.mapView.spanLat) || !r.Double(d.mapView.centreLon) ||
        !r.Double(d.mapView.centreLat) || !r.Double(d.altitudeView.altSpan) || !r.Double(d.altitudeView.altCentre)) {
        return r.Short(problem);
    }
    if (!r.Record(d.fixQuality, "fix quality", problem)) return false;
    if (!r.Double(d.dops.pdop) || !r.Double(d.dops.vdop) || !r.Double(d.dops.hdop)) return r.Short(problem);
    // A file longer than the layout is refused rather than cut short; this is also what refuses an
    // oversized read from ReadSurveyFileBytes.
    if (r.Left() != 0) {
        problem = "the file has " + std::to_string(r.Left()) + " bytes more than a survey";
        return false;
    }
    // The map's three series are filled together: a track needs all of them alike.
    const auto& lat = d.latitude.fields;
    // Only count and write index are compared; the HDOP, fix-type and altitude records are not
    // tied to the positions here.
    for (const SeriesRecord* other : {&d.longitude, &d.fixQuality}) {
        if (other->fields.count != lat.count || other->fields.writeIndex != lat.writeIndex) {
            problem = "the position series do not hold the same samples";
            return false;
        }
    }
    return true;
}

void AssignRecord(SampleSeries& s, SeriesRecord&& r) { s.Assign(std::move(r.storage), r.fields); }

}  // namespace

SurveyDops DopsFrom(const GpsState& state) {
    SurveyDops d;
    d.pdop = state.pdop;
    d.vdop = state.vdop;
    d.hdop = state.hdop;
    return d;
}

// Writes the layout in the order Decode reads it: five records, the six view doubles, the
// fix-quality record, the DOPs. Six records of 8 samples give 6 × 120 + 72 = 792 bytes.
std::string EncodeSurveyFile(const CSurvey& survey, const SurveyDops& dops) {
    std::string out;
    PutRecord(out, survey.latitude);
    PutRecord(out, survey.longitude);
    PutRecord(out, survey.hdop);
    PutRecord(out, survey.fixType);
    PutRecord(out, survey.altitude);
    PutDouble(out, survey.mapView.spanLon);
    PutDouble(out, survey.mapView.spanLat);
    PutDouble(out, survey.mapView.centreLon);
    PutDouble(out, survey.mapView.centreLat);
    PutDouble(out, survey.altitudeView.altSpan);
    PutDouble(out, survey.altitudeView.altCentre);
    PutRecord(out, survey.fixQuality);
    PutDouble(out, dops.pdop);
    PutDouble(out, dops.vdop);
    PutDouble(out, dops.hdop);
    return out;
}

std::optional<SurveyFileData> DecodeSurveyFile(std::string_view bytes, std::string& problem) {
    SurveyFileData d;
    // The packed layout is tried first, and its problem is the one reported when both layouts
    // fail.
    if (Decode(bytes, 0, d, problem)) return d;
    // Records padded after `count`, as a structure dump lays them out.
    std::string padded;
    SurveyFileData p;
    // The padded attempt decodes into its own data and problem, so when it fails the packed
    // attempt's wording stays.
    if (Decode(bytes, 4, p, padded)) {
        // The packed attempt's problem is cleared, since the file was accepted.
        problem.clear();
        return p;
    }
    return std::nullopt;
}

// Position and altitude are written only when their series had a sample; the DOPs always are.
void SurveyOpened::ApplyTo(GpsState& state) const {
    if (latitude) state.latitude = *latitude;
    if (longitude) state.longitude = *longitude;
    if (altitude) state.altitude = *altitude;
    state.pdop = dops.pdop;
    state.vdop = dops.vdop;
    state.hdop = dops.hdop;
}

SurveyOpened ApplySurveyFile(SurveyFileData&& data, CSurvey& survey) {
    AssignRecord(survey.latitude, std::move(data.latitude));
    AssignRecord(survey.longitude, std::move(data.longitude));
    AssignRecord(survey.hdop, std::move(data.hdop));
    AssignRecord(survey.fixType, std::move(data.fixType));
    AssignRecord(survey.altitude, std::move(data.altitude));
    AssignRecord(survey.fixQuality, std::move(data.fixQuality));
    survey.mapView = data.mapView;
    survey.altitudeView = data.altitudeView;
    // Bumped so that whatever compares positionRevision sees a change.
    ++survey.positionRevision;

    SurveyOpened opened;
    // The newest samples become the "Measure:" row; an empty series has none.
    auto newest = [](const SampleSeries& s) -> std::optional<double> {
        if (s.Count() == 0) return std::nullopt;
        return s.At(s.Count() - 1);
    };
    opened.longitude = newest(survey.longitude);
    opened.latitude = newest(survey.latitude);
    opened.altitude = newest(survey.altitude);

    // Counts fix-type values above 1 in the first Count() storage slots; fix types 3, 1, 2 give 2.
    int valid = 0;
    const auto& types = survey.fixType.Storage();
    for (size_t i = 0; i < static_cast<size_t>(survey.fixType.Count()); ++i) valid += types[i] > 1.0 ? 1 : 0;
    survey.validSampleCount = valid;
    opened.dops = data.dops;
    return opened;
}

std::string WriteSurveyFile(const std::string& path, const CSurvey& survey, const SurveyDops& dops) {
    const std::string bytes = EncodeSurveyFile(survey, dops);
    // Mode 0666 is narrowed by the process umask; O_TRUNC empties an existing file before the
    // first byte is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return SystemErrorText(errno);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; EINTR repeats the same
    // call.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, which may change it.
            const int e = errno;
            ::close(fd);
            return SystemErrorText(e);
        }
        done += static_cast<size_t>(n);
    }
    // A failing close is reported as a failed save.
    if (::close(fd) != 0) return SystemErrorText(errno);
    return {};
}

std::string ReadSurveyFileBytes(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    struct stat st {};
    // Anything other than a regular file is refused before reading; when fstat itself fails, st
    // stays zeroed, so the directory test below is false and errno is reported.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno;
        ::close(fd);
        // A directory is reported as EISDIR, anything else by errno, or EINVAL when errno is zero.
        return S_ISDIR(st.st_mode) ? SystemErrorText(EISDIR) : SystemErrorText(e != 0 ? e : EINVAL);
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return SystemErrorText(e);
        }
        if (n == 0) break;
        // Reading stops once the bytes pass kLargestFile, and Decode then refuses the extra bytes.
        bytes.append(buffer, static_cast<size_t>(n));
        // Nothing larger is a survey: stop reading, the check refuses it.
        if (bytes.size() > kLargestFile) break;
    }
    ::close(fd);
    return {};
}

std::optional<std::string> SaveSurveyAs(const CSurvey& survey, const SurveyDops& dops, IFileChooser& chooser,
                                        IMessageBox& messages) {
    // The loop lets Retry on the overwrite question show the save dialog again.
    for (;;) {
        const std::optional<std::string> path = chooser.SaveFileName(kSurveyFileFilter, kSurveyFileDefaultExtension);
        if (!path) return std::nullopt;
        struct stat st {};
        // Any existing entry at the path raises the question: Ignore goes on to overwrite, Retry
        // asks for another name, and Abort or any other answer cancels.
        if (::stat(path->c_str(), &st) == 0) {
            const MsgAnswer answer =
                messages.Show("Overwrite existing file?", "SaveAs", MsgIcon::Warning, MsgButtons::AbortRetryIgnore);
            if (answer == MsgAnswer::Retry) continue;
            if (answer != MsgAnswer::Ignore) return std::nullopt;
        }
        // The survey is only read here, so a failed write leaves it as it was, which the message
        // tells the user.
        const std::string error = WriteSurveyFile(*path, survey, dops);
        if (!error.empty()) {
            messages.Show("Cannot write " + *path + ": " + error + "\nThe survey has not been saved.", "SaveAs",
                          MsgIcon::Error, MsgButtons::Ok);
            return std::nullopt;
        }
        return path;
    }
}

std::optional<SurveyOpened> OpenSurveyFile(const std::string& path, CSurvey& survey, IMessageBox& messages) {
    std::string bytes;
    if (const std::string error = ReadSurveyFileBytes(path, bytes); !error.empty()) {
        messages.Show("Cannot open " + path + ": " + error + "\nThe survey has not been changed.", "Open",
                      MsgIcon::Warning, MsgButtons::Ok);
        return std::nullopt;
    }
    std::string problem;
    // Decoding, with every check, completes before ApplySurveyFile touches the survey.
    std::optional<SurveyFileData> data = DecodeSurveyFile(bytes, problem);
    if (!data) {
        messages.Show(path + " is not a survey data file or is damaged: " + problem +
                          ".\nThe survey has not been changed.",
                      "Open", MsgIcon::Warning, MsgButtons::Ok);
        return std::nullopt;
    }
    return ApplySurveyFile(std::move(*data), survey);
}

std::optional<SurveyOpened> OpenSurveyFileChosen(CSurvey& survey, IFileChooser& chooser, IMessageBox& messages) {
    // A cancelled dialog returns nothing and shows no message.
    const std::optional<std::string> path = chooser.OpenFileName(kSurveyFileFilter, kSurveyFileDefaultExtension);
    if (!path) return std::nullopt;
    return OpenSurveyFile(*path, survey, messages);
}

}  // namespace tarnwell::survey
