#include "kml/KmlConverter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "common/SystemError.h"
#include "kml/KmlDocument.h"
#include "nmea/Receiver.h"

namespace tarnwell {
namespace {

constexpr size_t kFlushAt = size_t{1} << 20;
constexpr uint64_t kPiecesPerProgress = 4;  // a report every few megabytes

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // false when closing reports an error (a delayed write failure).
    bool Close() {
        if (fd_ < 0) return true;
        const int rc = ::close(std::exchange(fd_, -1));
        return rc == 0 || errno == EINTR;
    }

private:
    int fd_ = -1;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The input, read front to back in pieces with plain reads. The text ends at
// the first NUL. Reading rather than mapping keeps a file that another program
// shortens meanwhile harmless: the reads just end early, which is noticed by
// comparing with the size the file had when it was opened.
class InputText {
public:
    static constexpr size_t kPiece = size_t{1} << 20;

    bool Open(const std::string& path) {
        path_ = path;
        fd_ = Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd_.Valid()) return false;
        struct stat st {};
        if (::fstat(fd_.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        if (S_ISREG(st.st_mode)) expected_ = static_cast<uint64_t>(st.st_size);
        piece_.reset(new char[kPiece]);
        return true;
    }

    bool SameFileAs(const struct stat& st) const { return st.st_dev == dev_ && st.st_ino == ino_; }

    // Reads the whole file now, before the output truncates it under us.
    void TakeCopy() {
        std::string all;
        while (const size_t n = ReadFile(piece_.get(), kPiece)) all.append(piece_.get(), n);
        copy_ = std::move(all);
        fromCopy_ = true;
    }

    // The next piece of the text; empty at its end (then Error() says whether
    // that end came too early).
    std::string_view Next() {
        if (ended_) return {};
        size_t n = 0;
        const char* data = piece_.get();
        if (fromCopy_) {
            n = std::min(kPiece, copy_.size() - copyAt_);
            data = copy_.data() + copyAt_;
            copyAt_ += n;
        } else {
            n = ReadFile(piece_.get(), kPiece);
        }
        if (n == 0) {
            ended_ = true;
            return {};
        }
        if (const void* nul = std::memchr(data, '\0', n)) {
            ended_ = true;  // the text ends here; the rest is never looked at
            n = static_cast<size_t>(static_cast<const char*>(nul) - data);
        }
        return {data, n};
    }

    // Why the text could not be read to its end; empty when it was.
    const std::string& Error() const { return error_; }

    // Bytes handed out so far, and the size the file had when it was opened.
    uint64_t Scanned() const { return fromCopy_ ? copyAt_ : read_; }
    uint64_t Size() const { return fromCopy_ ? copy_.size() : expected_; }

private:
    size_t ReadFile(char* into, size_t size) {
        if (!error_.empty()) return 0;
        for (;;) {
            const ssize_t n = ::read(fd_.Get(), into, size);
            if (n > 0) {
                read_ += static_cast<uint64_t>(n);
                return static_cast<size_t>(n);
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error_ = SystemErrorText(errno);
            } else if (read_ < expected_) {
                error_ = "the file became shorter while it was read";
            }
            return 0;
        }
    }

    std::string path_;
    Fd fd_;
    std::unique_ptr<char[]> piece_;
    std::string copy_;
    size_t copyAt_ = 0;
    bool fromCopy_ = false;
    bool ended_ = false;
    uint64_t expected_ = 0;  // the size at opening, for regular files
    uint64_t read_ = 0;
    std::string error_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// A file written through a buffer; remembers whether every byte got out.
class Sink {
public:
    explicit Sink(int fd) : fd_(fd) { buffer.reserve(kFlushAt + 4096); }

    std::string buffer;

    void FlushIfFull() {
        if (buffer.size() >= kFlushAt) Flush();
    }
    void Flush() {
        if (ok_ && !WriteAll(fd_, buffer.data(), buffer.size())) Fail();
        buffer.clear();
    }
    // Appends everything `from` holds (after flushing what is buffered).
    void Append(int from) {
        Flush();
        if (ok_ && !CopyFile(from)) Fail();
    }
    bool Ok() const { return ok_; }
    // The system's reason for the first failure.
    const std::string& Error() const { return error_; }

private:
    bool CopyFile(int from) {
        const off_t length = ::lseek(from, 0, SEEK_END);
        if (length < 0 || ::lseek(from, 0, SEEK_SET) != 0) return false;
        auto left = static_cast<size_t>(length);
        // In the kernel where the file systems allow it; by reading and writing otherwise.
        while (left > 0) {
            const ssize_t n = ::copy_file_range(from, nullptr, fd_, nullptr, left, 0);
            if (n > 0) {
                left -= static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;
            if (n == 0 || errno == ENOSPC || errno == EIO || errno == EDQUOT || errno == EFBIG) return false;
            break;
        }
        char chunk[65536];
        while (left > 0) {
            const ssize_t n = ::read(from, chunk, left < sizeof chunk ? left : sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;
            if (n <= 0 || !WriteAll(fd_, chunk, static_cast<size_t>(n))) return false;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    void Fail() {
        ok_ = false;
        error_ = SystemErrorText(errno);
    }

    int fd_;
    bool ok_ = true;
    std::string error_;
};

// An unnamed scratch file beside the output (same file system, so the final
// copy can stay in the kernel), or in the temporary directory.
Fd OpenScratch(const std::string& outputPath) {
    const size_t slash = outputPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : outputPath.substr(0, slash);
    Fd fd(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.Valid()) return fd;
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnwell-kml-XXXXXX";
    fd = Fd(::mkstemp(name.data()));
    if (fd.Valid()) ::unlink(name.c_str());
    return fd;
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

KmlOutcome Outcome(KmlStatus status, std::string message = {}, MsgIcon icon = MsgIcon::None) {
    KmlOutcome o;
    o.status = status;
    o.result = status == KmlStatus::Written ? 1 : 0;
    o.message = std::move(message);
    o.icon = icon;
    return o;
}

// Sentence by sentence: from each "$" to the next line feed, the line feed left
// out. A GGA makes a point; a point in the same second as the one before is
// decoded but not written. Track and ticks go to their scratch files.
enum class ScanEnd { Done, Stopped };

struct ScanResult {
    ScanEnd end = ScanEnd::Done;
    bool anyPoint = false;
};

ScanResult Scan(InputText& input, const KmlJob& job, CReceiver& rx, Sink& track, Sink& ticks,
                const std::stop_token& stop, const KmlProgress& progress) {
    ScanResult result;
    const GpsState& s = rx.state;
    int32_t pointCount = s.ggaCount;
    std::string previousTime = "0";  // never equal to a real time, so the first point is written
    std::string time;
    std::string coordinates;
    uint64_t tickIndex = 0;

    // A sentence may run over the end of a piece. Its bytes are fed as they
    // come, which frames them exactly as in one go; should the text end before
    // its line feed, the sentence must not count, so the state from before it
    // is put back.
    bool inSentence = false;
    bool saved = false;
    uint64_t pieces = 0;
    GpsState before;
    const auto endSentence = [&] {
        inSentence = false;
        saved = false;
        if (s.ggaCount == pointCount) return;
        pointCount = s.ggaCount;
        result.anyPoint = true;
        time.clear();
        kml::AppendTimeText(time, s.utcHour, s.utcMinute, s.utcSecond);
        if (time != previousTime) {
            coordinates.clear();
            kml::AppendCoordinates(coordinates, s.longitude, s.latitude, s.altitude);
            kml::AppendTrackPoint(track.buffer, coordinates);
            kml::AppendTick(ticks.buffer, tickIndex++, time, s.fixType, coordinates, job.altitudeMode);
            track.FlushIfFull();
            ticks.FlushIfFull();
        }
        std::swap(time, previousTime);
    };

    for (std::string_view piece = input.Next(); !piece.empty(); piece = input.Next()) {
        const char* p = piece.data();
        const char* const end = p + piece.size();
        while (p < end) {
            if (!inSentence) {
                const void* dollar = std::memchr(p, '$', static_cast<size_t>(end - p));
                if (dollar == nullptr) break;
                p = static_cast<const char*>(dollar);
                inSentence = true;
            }
            const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
            const char* lf = hit != nullptr ? static_cast<const char*>(hit) : end;
            if (hit == nullptr && !saved) {
                before = s;
                saved = true;
            }
            rx.parser.FeedBytes(p, static_cast<size_t>(lf - p));
            p = lf;  // the search for the next "$" starts at the line feed
            if (hit != nullptr) endSentence();
        }
        if (stop.stop_requested()) {
            result.end = ScanEnd::Stopped;
            return result;
        }
        if (progress && ++pieces % kPiecesPerProgress == 0) progress(input.Scanned(), input.Size());
    }
    if (saved) rx.state = before;  // the last sentence has no line feed: it is not taken
    track.Flush();
    ticks.Flush();
    return result;
}

}  // namespace

KmlOutcome ConvertNmeaFileToKml(const KmlJob& job, std::stop_token stop, const KmlProgress& progress) {
    InputText input;
    if (!input.Open(job.inputPath)) {
        return Outcome(KmlStatus::InputMissing, "File '" + job.inputPath + "' not found", MsgIcon::Warning);
    }

    // Created without truncating first: converting a file onto itself must not
    // cut the mapped input short.
    Fd out(::open(job.outputPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    struct stat outStat {};
    if (!out.Valid() || ::fstat(out.Get(), &outStat) != 0) {
        return Outcome(KmlStatus::OutputNotCreated, "Cannot open output file");
    }
    const bool regularOutput = S_ISREG(outStat.st_mode);
    if (regularOutput) {
        if (input.SameFileAs(outStat)) input.TakeCopy();
        if (::ftruncate(out.Get(), 0) != 0) return Outcome(KmlStatus::OutputNotCreated, "Cannot open output file");
    }
    const auto fail = [&](KmlStatus status, std::string message) {
        // A half-written document must not pass for a whole one.
        if (regularOutput) (void)::ftruncate(out.Get(), 0);
        return Outcome(status, std::move(message));
    };

    const auto writeFailed = [&](const std::string& reason) {
        return fail(KmlStatus::WriteFailed, "Cannot write output file: " + reason);
    };
    const Fd trackFile = OpenScratch(job.outputPath);
    if (!trackFile.Valid()) return writeFailed(SystemErrorText(errno));
    const Fd ticksFile = OpenScratch(job.outputPath);
    if (!ticksFile.Valid()) return writeFailed(SystemErrorText(errno));

    CReceiver rx;  // a fresh, reset state of our own
    Sink track(trackFile.Get());
    Sink ticks(ticksFile.Get());
    const ScanResult scan = Scan(input, job, rx, track, ticks, stop, progress);
    if (scan.end == ScanEnd::Stopped) return fail(KmlStatus::Cancelled, {});
    // A document from part of the input would pass for the whole recording.
    if (!input.Error().empty()) {
        return fail(KmlStatus::ReadFailed, "Cannot read '" + job.inputPath + "': " + input.Error());
    }
    if (!scan.anyPoint) return Outcome(KmlStatus::NothingDecoded, "Failed converting KML file");
    if (!track.Ok()) return writeFailed(track.Error());
    if (!ticks.Ok()) return writeFailed(ticks.Error());

    Sink document(out.Get());
    const std::string name = job.outputFileName.empty() ? FileNamePart(job.outputPath) : job.outputFileName;
    kml::AppendHead(document.buffer, job, name, rx.state.longitude, rx.state.latitude);
    document.Append(trackFile.Get());
    kml::AppendTrackEnd(document.buffer);
    document.Append(ticksFile.Get());
    kml::AppendTail(document.buffer);
    document.Flush();
    if (!document.Ok()) return writeFailed(document.Error());
    if (!out.Close()) return Outcome(KmlStatus::WriteFailed, "Cannot write output file: " + SystemErrorText(errno));
    if (progress) progress(input.Size(), input.Size());
    return Outcome(KmlStatus::Written);
}

int ConvertNmeaFileToKml(const KmlJob& job, IMessageBox& messages, std::stop_token stop) {
    const KmlOutcome outcome = ConvertNmeaFileToKml(job, std::move(stop));
    if (!outcome.message.empty()) messages.Show(outcome.message, kKmlMessageCaption, outcome.icon, MsgButtons::Ok);
    return outcome.result;
}

}  // namespace tarnwell
