/*
 * Serialises the sky view's trails, spare list, smoothing buffer and the receiver's satellite
 * table into flat little-endian blocks, and reads them back. Writer appends fields byte by byte.
 * Reader takes fields at a cursor without bounds checks, so ParseSkyFile first walks only the
 * counts to prove that the sizes fit exactly, and only then lets a Reader take the data.
 * SaveSkyData and OpenSkyData wrap this with the file chooser, the message box and whole-file
 * POSIX I/O. ApplySkyFile moves a parsed file into the live model and GPS state.
 */
#include "views/SkyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <filesystem>
#include <new>
#include <utility>

#include "common/SystemError.h"

namespace tarnwell::views {

namespace {

constexpr const char* kCaption = "GPSTarnwell";

class Writer {
public:
    explicit Writer(size_t size) { bytes_.reserve(size); }
    // Low byte first. U32 and U64 are built from U16, so every field is little-endian whatever the
    // host's byte order.
    void U16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    // 2+2+4+2+2 = 12 bytes, matching kSkyRecordBytes; the field order must match Reader::Record.
    void Record(const SatInfo& r) {
        U16(r.prn);
        U16(r.snr);
        U32(static_cast<uint32_t>(r.used));
        U16(r.azimuth);
        U16(r.elevation);
    }
    void Records(std::span<const SatInfo> rs) {
        for (const SatInfo& r : rs) Record(r);
    }
    // The 8 unused bytes as stored, then each double's bit pattern: 24 bytes, and the doubles come
    // back bit for bit.
    void Smoothed(const SmoothedPoint& p) {
        bytes_.insert(bytes_.end(), p.unused.begin(), p.unused.end());
        U64(std::bit_cast<uint64_t>(p.azimuth));
        U64(std::bit_cast<uint64_t>(p.elevation));
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Reads never check the end of the span: a caller must already know that the span holds every
// field it asks for.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint16_t U16() {
        const auto v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        const uint32_t hi = U16();
        return lo | hi << 16;
    }
    uint64_t U64() {
        const uint64_t lo = U32();
        const uint64_t hi = U32();
        return lo | hi << 32;
    }
    SatInfo Record() {
        SatInfo r;
        r.prn = U16();
        r.snr = U16();
        r.used = static_cast<int32_t>(U32());
        r.azimuth = U16();
        r.elevation = U16();
        return r;
    }
    // Resizes out to n and overwrites it in order, so earlier contents are replaced.
    void Records(std::vector<SatInfo>& out, size_t n) {
        out.resize(n);
        for (SatInfo& r : out) r = Record();
    }
    SmoothedPoint Smoothed() {
        SmoothedPoint p;
        for (uint8_t& b : p.unused) b = bytes_[at_++];
        p.azimuth = std::bit_cast<double>(U64());
        p.elevation = std::bit_cast<double>(U64());
        return p;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> WriteSkyFile(const SkyTrails& view, uint16_t satsInView, std::span<const SatInfo, kSatRows> sats) {
    // kEmptySkyFileBytes covers every count field and the fixed tail, and each list adds its
    // record bytes, so the reserve is the exact file size.
    size_t size = kEmptySkyFileBytes + kSkyRecordBytes * view.spare.size() + kSkySmoothedBytes * view.smoothing.size();
    for (const auto& trail : view.trails) size += kSkyRecordBytes * trail.size();
    Writer out(size);
    // Block order is spare list, each trail by PRN, smoothing, then the tail; ParseSkyFile walks
    // the same order.
    out.U32(static_cast<uint32_t>(view.spare.size()));
    out.Records(view.spare);
    for (const auto& trail : view.trails) {
        out.U32(static_cast<uint32_t>(trail.size()));
        out.Records(trail);
    }
    out.U32(static_cast<uint32_t>(view.smoothing.size()));
    for (const SmoothedPoint& p : view.smoothing) out.Smoothed(p);
    out.U16(satsInView);
    out.Records(sats);
    return out.Take();
}

std::optional<SkyFile> ParseSkyFile(std::span<const uint8_t> bytes, std::string& error) {
    // The fixed tail: the smoothing count, satsInView and the satellite table.
    constexpr size_t kTail = 4 + 2 + kSkyRecordBytes * kSatRows;
    // Walk the counts first, by position only: nothing is allocated for a
    // count the file cannot hold, and nothing is taken from a damaged file.
    size_t at = 0;
    const size_t size = bytes.size();
    if (size < kEmptySkyFileBytes) {
        error = "the file is " + std::to_string(size) + " bytes long, shorter than the " +
                std::to_string(kEmptySkyFileBytes) + " bytes of an empty sky view";
        return std::nullopt;
    }
    auto readCount = [&bytes, &at, size, &error](const std::string& what, size_t itemBytes, size_t after,
                                                 uint32_t& n) -> bool {
        // at never passes size, so size - at cannot wrap.
        if (size - at < 4) {
            error = "the file ends before the " + what + " count (at byte " + std::to_string(at) + ")";
            return false;
        }
        n = static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
            static_cast<uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        // Computed in 64 bits: a count near 2^32 times the item size cannot wrap and slip past the
        // check.
        const uint64_t need = uint64_t{n} * itemBytes;
        // after is the least number of bytes that must still follow this block. Example: in the
        // 4106-byte empty file the spare count 0 at byte 0 leaves 4102 bytes, and after is 4*256 +
        // 3078 = 4102, so it just fits.
        if (need + after > size - at) {
            error = "the " + what + " count " + std::to_string(n) + " at byte " + std::to_string(at - 4) +
                    " does not fit the file's size of " + std::to_string(size) + " bytes";
            return false;
        }
        at += static_cast<size_t>(need);
        return true;
    };
    uint32_t n = 0;
    // Every block before the tail needs at least its 4-byte count after it.
    if (!readCount("spare record", kSkyRecordBytes, 4 * kTrailCount + kTail, n)) return std::nullopt;
    for (int k = 0; k < kTrailCount; ++k) {
        // Trail k must still be followed by the counts of the remaining trails and by the tail.
        const size_t after = 4 * static_cast<size_t>(kTrailCount - 1 - k) + kTail;
        if (!readCount("trail point of PRN " + std::to_string(k), kSkyRecordBytes, after, n)) return std::nullopt;
    }
    // The smoothing count is itself the first 4 bytes of kTail, so only the rest of the tail must
    // follow.
    if (!readCount("smoothed point", kSkySmoothedBytes, kTail - 4, n)) return std::nullopt;
    // The walk has consumed everything up to satsInView, so exactly the rest of the tail must
    // remain; any surplus is refused.
    if (size - at != kTail - 4) {
        error = "the file holds " + std::to_string(size - at - (kTail - 4)) + " bytes after its satellite table";
        return std::nullopt;
    }

    // The counts account for every byte: take the data.
    Reader in(bytes);
    SkyFile file;
    // The second pass repeats the walk's order, now reading contents; every read is covered by the
    // checks above.
    in.Records(file.view.spare, in.U32());
    for (auto& trail : file.view.trails) in.Records(trail, in.U32());
    file.view.smoothing.resize(in.U32());
    for (SmoothedPoint& p : file.view.smoothing) p = in.Smoothed();
    file.satsInView = in.U16();
    for (SatInfo& r : file.sats) r = in.Record();
    return file;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    struct stat info {};
    // The size is reserved only for regular files, whose stat size is the file length; the read
    // loop grows the vector in any case.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // read returns 0 at end of file. An interrupted read is retried; any other error closes
        // the descriptor and reports errno.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SystemErrorText(errno);
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    // The 0666 mode is reduced by the process umask; O_TRUNC empties an existing file before
    // writing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return false;
    }
    size_t done = 0;
    // write may store fewer bytes than asked, so the loop resumes where it stopped until every
    // byte is written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SystemErrorText(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // close can report a deferred write error, so its failure counts as an unwritten file.
    if (::close(fd) != 0) {
        error = SystemErrorText(errno);
        return false;
    }
    return true;
}

bool SaveSkyData(const SkyTrails& view, const GpsState& state, IFileChooser& files, IMessageBox& messages) {
    std::optional<std::string> path;
    for (;;) {
        path = files.SaveFileName(kSkyFileFilter, kSkyFileDefaultExt);
        if (!path) return false;
        std::error_code ec;
        // An exists check that fails sets ec and returns false, so the save proceeds as for a new
        // file.
        if (!std::filesystem::exists(*path, ec)) break;
        const MsgAnswer answer = messages.Show("Overwrite existing file?", "SaveAs", MsgIcon::Warning,
                                               MsgButtons::AbortRetryIgnore);
        // Ignore overwrites, Retry reopens the dialog, and Abort or any other answer cancels.
        if (answer == MsgAnswer::Ignore) break;
        if (answer != MsgAnswer::Retry) return false;
    }
    const std::vector<uint8_t> bytes =
        WriteSkyFile(view, state.satsInView, std::span<const SatInfo, kSatRows>(state.sats, kSatRows));
    std::string error;
    if (!WriteWholeFile(*path, bytes, error)) {
        messages.Show("Cannot write " + *path + ": " + error, kCaption, MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    return true;
}

void ApplySkyFile(SkyFile&& file, CSkyModel& model, GpsState& state) {
    // Both clears run before the copies. ClearAll also empties qualifying and mask, which
    // assigning data alone would leave from the previous view.
    ClearSatellites(state);
    model.ClearAll();
    model.data = std::move(file.view);
    state.satsInView = file.satsInView;
    std::copy(file.sats.begin(), file.sats.end(), state.sats);
    // With tracking off, RecordTrailPoints only trims trails and adds no live rows to the loaded
    // ones.
    model.tracking = false;
}

SkyOpenOutcome OpenSkyData(CSkyModel& model, GpsState& state, IFileChooser& files, IMessageBox& messages) {
    const bool wasTracking = model.tracking;
    // Tracking is cleared before the dialog, so a cancelled dialog returns with tracking off.
    model.tracking = false;
    const std::optional<std::string> path = files.OpenFileName(kSkyFileFilter, kSkyFileDefaultExt);
    if (!path) return SkyOpenOutcome::Cancelled;
    std::string error;
    std::optional<SkyFile> file;
    // An allocation failure while reading or parsing a large file becomes an ordinary refusal
    // instead of an escaping exception.
    try {
        if (std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(*path, error)) {
            file = ParseSkyFile(*bytes, error);
            // The prefix is added only after a successful read; a read failure keeps the bare
            // system error text.
            if (!file) error = "it is not a sky view data file: " + error;
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read it";
    }
    if (!file) {
        // Only a refused file restores the previous tracking mode.
        model.tracking = wasTracking;
        messages.Show("Cannot open " + *path + ": " + error, kCaption, MsgIcon::Error, MsgButtons::Ok);
        return SkyOpenOutcome::Refused;
    }
    ApplySkyFile(std::move(*file), model, state);
    return SkyOpenOutcome::Loaded;
}

}  // namespace tarnwell::views
