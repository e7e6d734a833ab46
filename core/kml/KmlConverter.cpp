#include "kml/KmlConverter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "kml/KmlDocument.h"
#include "nmea/Receiver.h"

namespace tarnwell {
namespace {

constexpr size_t kFlushAt = size_t{1} << 20;
constexpr size_t kStopCheckEvery = size_t{4} << 20;  // also how often read input is let go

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
        if (n == 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The whole input as one text, up to its first NUL. Regular files are mapped,
// anything else (a pipe, a device) is read into memory. The NUL is looked for
// a window at a time just ahead of the scan, and pages behind the scan are let
// go, so a long file never becomes resident all at once.
class InputText {
public:
    InputText() = default;
    ~InputText() { Unmap(); }
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    bool Open(const std::string& path) {
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.Valid()) return false;
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        if (S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto size = static_cast<size_t>(st.st_size);
            void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
            if (map != MAP_FAILED) {
                ::madvise(map, size, MADV_SEQUENTIAL);
                map_ = map;
                mapSize_ = size;
                SetBytes(static_cast<const char*>(map), size);
                return true;
            }
        }
        if (!ReadAll(fd.Get())) return false;
        SetBytes(copy_.data(), copy_.size());
        return true;
    }

    bool SameFileAs(const struct stat& st) const { return st.st_dev == dev_ && st.st_ino == ino_; }

    // Detaches the text from the file, before the file is truncated under it.
    void TakeCopy() {
        if (map_ == nullptr) return;
        copy_.assign(data_, size_);
        Unmap();
        SetBytes(copy_.data(), copy_.size());
    }

    const char* Begin() const { return data_; }
    size_t Size() const { return size_; }

    // The first `c` at or after `from` in the text, or nullptr.
    const char* Find(const char* from, char c) {
        for (;;) {
            const void* hit = std::memchr(from, c, static_cast<size_t>(checked_ - from));
            if (hit != nullptr) return static_cast<const char*>(hit);
            if (checked_ == end_) return nullptr;
            from = checked_;
            CheckFurther();
        }
    }

    // The text before `offset` will not be read again (its pages stay in the page cache).
    void Consumed(size_t offset) {
        if (map_ == nullptr) return;
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t length = offset / page * page;
        if (length > released_) {
            ::madvise(static_cast<char*>(map_) + released_, length - released_, MADV_DONTNEED);
            released_ = length;
        }
    }

private:
    static constexpr size_t kWindow = size_t{1} << 20;

    void SetBytes(const char* data, size_t size) {
        data_ = data;
        size_ = size;
        checked_ = data;
        end_ = size == 0 ? data : nullptr;  // unknown until the NUL or the last byte is reached
    }

    void CheckFurther() {
        const size_t left = size_ - static_cast<size_t>(checked_ - data_);
        const size_t window = left < kWindow ? left : kWindow;
        const void* nul = std::memchr(checked_, '\0', window);
        if (nul != nullptr) {
            checked_ = end_ = static_cast<const char*>(nul);
        } else {
            checked_ += window;
            if (window == left) end_ = checked_;
        }
    }

    bool ReadAll(int fd) {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) return true;
            copy_.append(chunk, static_cast<size_t>(n));
        }
    }

    void Unmap() {
        if (map_ != nullptr) ::munmap(map_, mapSize_);
        map_ = nullptr;
        mapSize_ = 0;
        released_ = 0;
    }

    void* map_ = nullptr;
    size_t mapSize_ = 0;
    size_t released_ = 0;
    std::string copy_;
    const char* data_ = nullptr;
    size_t size_ = 0;
    const char* checked_ = nullptr;  // no NUL before this
    const char* end_ = nullptr;      // the end of the text, once known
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
        if (ok_ && !WriteAll(fd_, buffer.data(), buffer.size())) ok_ = false;
        buffer.clear();
    }
    // Appends everything `from` holds (after flushing what is buffered).
    void Append(int from) {
        Flush();
        if (ok_ && !CopyFile(from)) ok_ = false;
    }
    bool Ok() const { return ok_; }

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
            if (n == 0 || errno == ENOSPC || errno == EIO || errno == EDQUOT || errno == EFBIG) return false;
            break;
        }
        char chunk[65536];
        while (left > 0) {
            const ssize_t n = ::read(from, chunk, left < sizeof chunk ? left : sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !WriteAll(fd_, chunk, static_cast<size_t>(n))) return false;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    int fd_;
    bool ok_ = true;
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

    const char* p = input.Begin();
    size_t nextStopCheck = 0;  // looked at after the first sentence, then every few megabytes
    for (;;) {
        const char* dollar = input.Find(p, '$');
        if (dollar == nullptr) break;
        const char* lf = input.Find(dollar, '\n');
        if (lf == nullptr) break;  // the last sentence has no line feed: it is not taken
        rx.parser.FeedBytes(dollar, static_cast<size_t>(lf - dollar));
        p = lf;

        if (s.ggaCount != pointCount) {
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
        }

        const auto offset = static_cast<size_t>(p - input.Begin());
        if (offset >= nextStopCheck) {
            if (stop.stop_requested()) {
                result.end = ScanEnd::Stopped;
                return result;
            }
            input.Consumed(offset);
            if (progress) progress(offset, input.Size());
            nextStopCheck = offset + kStopCheckEvery;
        }
    }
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

    const Fd trackFile = OpenScratch(job.outputPath);
    const Fd ticksFile = OpenScratch(job.outputPath);
    if (!trackFile.Valid() || !ticksFile.Valid()) return fail(KmlStatus::WriteFailed, "Cannot write output file");

    CReceiver rx;  // a fresh, reset state of our own
    Sink track(trackFile.Get());
    Sink ticks(ticksFile.Get());
    const ScanResult scan = Scan(input, job, rx, track, ticks, stop, progress);
    if (scan.end == ScanEnd::Stopped) return fail(KmlStatus::Cancelled, {});
    if (!scan.anyPoint) return Outcome(KmlStatus::NothingDecoded, "Failed converting KML file");
    if (!track.Ok() || !ticks.Ok()) return fail(KmlStatus::WriteFailed, "Cannot write output file");

    Sink document(out.Get());
    const std::string name = job.outputFileName.empty() ? FileNamePart(job.outputPath) : job.outputFileName;
    kml::AppendHead(document.buffer, job, name, rx.state.longitude, rx.state.latitude);
    document.Append(trackFile.Get());
    kml::AppendTrackEnd(document.buffer);
    document.Append(ticksFile.Get());
    kml::AppendTail(document.buffer);
    document.Flush();
    if (!document.Ok()) return fail(KmlStatus::WriteFailed, "Cannot write output file");
    if (!out.Close()) return Outcome(KmlStatus::WriteFailed, "Cannot write output file");
    if (progress) progress(input.Size(), input.Size());
    return Outcome(KmlStatus::Written);
}

int ConvertNmeaFileToKml(const KmlJob& job, IMessageBox& messages, std::stop_token stop) {
    const KmlOutcome outcome = ConvertNmeaFileToKml(job, std::move(stop));
    if (!outcome.message.empty()) messages.Show(outcome.message, kKmlMessageCaption, outcome.icon, MsgButtons::Ok);
    return outcome.result;
}

}  // namespace tarnwell
