/*
 * Start checks the file on the calling thread, runs the host hooks, resets the parser's feed
 * counters, raises the flags and starts a thread running Run. Run reads the file into one buffer,
 * routes the parser's progress to the sink through relay_, and hands each part to PlayPart, which
 * feeds one sentence at a time with a pause or yield before each. Stop clears continue_ under
 * wakeMutex_ and wakes the condition variable PauseFor waits on; every loop checks continue_.
 */
#include "terminal/NmeaPlayer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace tarnwell {
namespace {

// Rows are in enum order because PlaybackSpeedInfo indexes by the enum value. A divider d repaints
// on every (d + 2)nd GGA-second change: the 17th at Fast, 12th at Medium, 7th at Slow and 2nd at
// Very Slow.
constexpr PlaybackSpeedRow kSpeeds[] = {
    {PlaybackSpeed::Fast, 32884, "Fast", 0, 15},
    {PlaybackSpeed::Medium, 32877, "Medium", 10, 10},
    {PlaybackSpeed::Slow, 32878, "Slow", 100, 5},
    {PlaybackSpeed::VerySlow, 32879, "Very Slow", 200, 0},
};

// At Fast the thread gives way to others now and then rather than before every
// sentence: a yield costs about as much as parsing a sentence.
constexpr unsigned kFastYieldEvery = 64;

// Reads at most this much per call, so a Stop during a long read is seen soon.
constexpr size_t kReadChunk = size_t{8} << 20;

// The read buffer; length counts the bytes read, and error is set only when reading stopped short
// for a reason other than Stop or a NUL.
struct Loaded {
    std::unique_ptr<char[]> data;
    size_t length = 0;
    std::string error;
};

// Reads the file's `size` bytes, stopping early after a NUL byte, where the
// playback text ends anyway. A file shortened meanwhile gives what is left and
// says so.
Loaded ReadAll(int fd, uint64_t size, const std::atomic<bool>& keepGoing) {
    Loaded out;
    const auto capacity = static_cast<size_t>(size);
    out.data.reset(new char[capacity > 0 ? capacity : 1]);
    // Stop is seen between chunks; a stopped read returns what it has, with no error.
    while (out.length < capacity && keepGoing.load(std::memory_order_relaxed)) {
        const size_t want = std::min(kReadChunk, capacity - out.length);
        const ssize_t n = ::read(fd, out.data.get() + out.length, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = std::strerror(errno);
            break;
        }
        if (n == 0) {
            out.error = "the file became shorter while it was read";
            break;
        }
        // Only the bytes just read are searched; Run cuts the text at the NUL.
        const bool nul = std::memchr(out.data.get() + out.length, '\0', static_cast<size_t>(n)) != nullptr;
        out.length += static_cast<size_t>(n);
        if (nul) break;
    }
    return out;
}

void LowerThreadPriority() {
#if defined(__linux__)
    // On Linux the nice value of a thread id applies to that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // errno is cleared first because -1 is also a valid priority, so only errno tells a failed
    // getpriority apart. The nice value rises by 2, capped at 19, and a failed setpriority is
    // ignored.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)::setpriority(PRIO_PROCESS, tid, std::min(now + 2, 19));
#endif
}

}  // namespace

const PlaybackSpeedRow& PlaybackSpeedInfo(PlaybackSpeed speed) {
    const auto i = static_cast<size_t>(speed);
    // A value outside the four falls back to the Medium row.
    return i < std::size(kSpeeds) ? kSpeeds[i] : kSpeeds[static_cast<size_t>(PlaybackSpeed::Medium)];
}

std::optional<PlaybackSpeed> PlaybackSpeedForCommand(int commandId) {
    for (const auto& row : kSpeeds) {
        if (row.commandId == commandId) return row.speed;
    }
    return std::nullopt;
}

PlaybackCommandState PlaybackCommands(bool nmeaLogging, bool playbackContinuing) {
    PlaybackCommandState s;
    s.playEnabled = !playbackContinuing;
    s.recordEnabled = !nmeaLogging && !playbackContinuing;
    return s;
}

std::vector<std::string_view> SplitPlaybackParts(std::string_view text) {
    std::vector<std::string_view> parts;
    // The number of cuts comes from the whole text's size: 25,000,000 bytes give two cuts and
    // three parts, and an empty text gives one empty part. Each part after a successful cut begins
    // with a '$'.
    const size_t count = text.size() / kPlaybackPartSize;
    for (size_t i = 0; i < count; ++i) {
        // Without a '$' from the cut position on, the part is empty and nothing is cut.
        const size_t cut = text.size() > kPlaybackPartCutFrom ? text.find('$', kPlaybackPartCutFrom) : std::string_view::npos;
        if (cut == std::string_view::npos) {
            parts.push_back(text.substr(0, 0));
            continue;
        }
        parts.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    parts.push_back(text);
    return parts;
}

std::optional<std::string_view> NextPlaybackSentence(std::string_view& rest) {
    // The sentence runs from the first '$' to the first LF after it, any other '$' included.
    // Example: "xx$GPGGA,...\r\n$GP" gives "$GPGGA,...\r\n" and leaves "$GP"; a '$' with no LF
    // leaves rest untouched.
    const void* dollar = std::memchr(rest.data(), '$', rest.size());
    if (dollar == nullptr) return std::nullopt;
    const size_t start = static_cast<size_t>(static_cast<const char*>(dollar) - rest.data());
    const void* lf = std::memchr(rest.data() + start, '\n', rest.size() - start);
    if (lf == nullptr) return std::nullopt;
    const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - rest.data()) + 1;
    const std::string_view sentence = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return sentence;
}

std::string PlaybackStamp(const char* label, const CivilTime& t) {
    char text[96];
    std::snprintf(text, sizeof text, "\r\n%s:\t%04d-%02d-%02d  %02d:%02d:%02d", label, t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

int32_t PlaybackProgressThreshold(uint64_t size) {
    // Dividing before multiplying rounds down: 1,234 bytes give 12 * 5 = 60, and fewer than 100
    // bytes give 0.
    const uint64_t threshold = (size / 100) * 5;
    return threshold > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(threshold);
}

CNmeaPlayer::CNmeaPlayer(const IClock& clock, IPlaybackPacer* pacer) : clock_(clock), pacer_(pacer) {}

// Destroying a joinable std::thread terminates the program, and the thread uses this object's
// members, so it must be joined here.
CNmeaPlayer::~CNmeaPlayer() { StopAndWait(); }

bool CNmeaPlayer::Start(const std::string& path, CReceiver& receiver, IPlaybackSink& sink, IPlaybackHost* host) {
    // Any earlier playback is ended and joined first, so thread_ can be reassigned and the
    // receiver is not shared.
    StopAndWait();
    // Only regular files: a pipe or device could block the open or the read
    // beyond the reach of Stop, or never end. O_NONBLOCK keeps a FIFO's open
    // from waiting for a writer; it means nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    fileName_ = path;

    if (host != nullptr) host->ShowProgress();
    FeedCounters& counters = receiver.parser.Counters();
    counters.fedBytes = 0;
    counters.progressStep = 0;
    // Reset on the calling thread, before the player thread takes over the receiver.
    counters.progressThreshold = PlaybackProgressThreshold(size);
    if (host != nullptr) host->CloseNmeaPort();
    // Raised before the thread exists, so Continuing, Running and Idle report the playback at once
    // and Run's first check of continue_ sees it set.
    continue_.store(true, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    idle_.store(false, std::memory_order_release);
    if (host != nullptr) host->ResetMeasuredValues();
    // path is copied into the thread; receiver and sink are held by reference and must outlive the
    // playback. The thread closes fd.
    thread_ = std::thread([this, fd, size, path, &receiver, &sink] { Run(fd, size, path, receiver, sink); });
    return true;
}

void CNmeaPlayer::Stop() {
    {
        // Under the mutex, so a pause that is about to wait cannot miss it.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        continue_.store(false, std::memory_order_release);
    }
    wake_.notify_all();
}

void CNmeaPlayer::Join() {
    if (thread_.joinable()) thread_.join();
}

void CNmeaPlayer::PauseFor(int milliseconds) {
    if (pacer_ != nullptr) {
        // A pacer is not woken by Stop; PlayPart checks continue_ after every pause.
        pacer_->Pause(milliseconds);
        return;
    }
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The predicate is checked before waiting, so a Stop that came earlier ends the pause at once.
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                   [this] { return !continue_.load(std::memory_order_acquire); });
}

void CNmeaPlayer::Run(int fd, uint64_t size, const std::string& path, CReceiver& receiver, IPlaybackSink& sink) {
    if (lowPriority_) LowerThreadPriority();
    PlaybackSummary summary;
    summary.beginStamp = PlaybackStamp("Begin", clock_.LocalTime());

    // A Stop during loading leaves continue_ false, so the parts loop plays nothing, but the
    // stamps and end calls still happen.
    Loaded file = ReadAll(fd, size, continue_);
    ::close(fd);
    if (!file.error.empty()) summary.readError = "Cannot read " + path + ": " + file.error;
    std::string_view text(file.data.get(), file.length);
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
    }
    summary.textBytes = text.size();

    // The parser's progress steps reach the sink through relay_ on this thread until the previous
    // sink is restored after the stamps.
    IFeedProgressSink* previousSink = receiver.parser.ProgressSink();
    relay_.sink = &sink;
    receiver.parser.SetProgressSink(&relay_);
    refreshCounter_ = 0;

    const std::vector<std::string_view> parts = SplitPlaybackParts(text);
    summary.parts = parts.size();
    for (std::string_view part : parts) {
        if (!continue_.load(std::memory_order_acquire)) break;
        PlayPart(part, receiver, sink, summary);
        sink.OnRedrawViews(receiver.state);
    }
    summary.stopped = !continue_.load(std::memory_order_acquire);

    summary.endStamp = PlaybackStamp("End", clock_.LocalTime());
    sink.OnStamps(summary.beginStamp, summary.endStamp);
    receiver.parser.SetProgressSink(previousSink);
    file.data.reset();

    // Idle is published before OnPlaybackEnded, so the caller may take the receiver back from that
    // call on.
    continue_.store(false, std::memory_order_release);
    idle_.store(true, std::memory_order_release);
    running_.store(false, std::memory_order_release);
    sink.OnPlaybackEnded(summary);
}

void CNmeaPlayer::PlayPart(std::string_view part, CReceiver& receiver, IPlaybackSink& sink, PlaybackSummary& summary) {
    GpsState& state = receiver.state;
    unsigned sinceYield = 0;
    while (continue_.load(std::memory_order_acquire)) {
        // Read again before each sentence, so SetSpeed takes effect at the next one.
        const PlaybackSpeedRow& speed = PlaybackSpeedInfo(Speed());
        if (speed.pauseMs > 0) {
            PauseFor(speed.pauseMs);
            if (!continue_.load(std::memory_order_acquire)) return;  // stopped during the pause
        } else if (++sinceYield == kFastYieldEvery) {
            sinceYield = 0;
            std::this_thread::yield();
        }
        const unsigned divider = speed.refreshDivider;

        // The pause comes before the search, so a part's last pass pauses once and then finds
        // nothing.
        const std::optional<std::string_view> sentence = NextPlaybackSentence(part);
        if (!sentence) return;
        const uint8_t second = state.ggaSecond;
        receiver.parser.FeedBytes(sentence->data(), sentence->size());
        ++summary.sentences;
        summary.bytesFed += sentence->size();
        if (state.ggaSecond != second) {
            sink.OnGgaSecondChanged(state);
            // Post-increment compare: with divider 15 the values 0 to 15 fail and 16 passes, so
            // the 17th change repaints and the count restarts.
            if (refreshCounter_++ > divider) {
                refreshCounter_ = 0;
                sink.OnRedrawViews(state);
            }
        }
        if (echo_.load(std::memory_order_relaxed)) sink.OnSentencePlayed(*sentence);
    }
}

}  // namespace tarnwell
