#pragma once
// Plays a recorded NMEA file through a receiver on a worker thread, sentence by
// sentence, at one of four speeds.
//
// A recording is any byte stream; a sentence is the text from a '$' through the
// next LF. Text between sentences is skipped, an unterminated rest is not
// played, and the text ends at its first NUL byte. The file is read once into
// one buffer and worked through in parts of about ten million bytes: each part
// ends just before the first '$' at or after byte 9,999,800 of what is left.
// Parts and played sentences are offsets into that buffer, never copies.
//
// Threading contract
// - Start, Stop, Join, SetSpeed, SetEchoEnabled and the flag readers are called
//   on the user-interface thread (SetSpeed and SetEchoEnabled may be called at any
//   time; they take effect at the next sentence).
// - From Start until the playback has ended (Idle() returns true, or Join()
//   returned), the receiver passed to Start belongs to the player thread: nobody
//   else reads or writes its state or its parser. Displays that want to follow
//   the playback use what the sink is given.
// - Every IPlaybackSink call is made on the player thread. The sink must not
//   block on the user-interface thread and must not keep the GpsState reference
//   past the call: it copies what it shows and hands it over queued. Because the
//   player never waits for the user-interface thread, Stop() followed by Join()
//   returns after at most one sentence (or the end of a pause, which Stop cuts short,
//   or one 8 MB read while the file is being loaded).
// - At Fast the sink hears of hundreds of thousands of sentences and GGA seconds
//   per second: it should collect under its own short lock and let the
//   user-interface thread take the lot once per repaint (the terminal needs only
//   the last 16 K characters of echo; the views only the latest state, the
//   survey every sample), rather than queue one event per call.
// - After the last sink call that touches the receiver (OnStamps), the player
//   restores the parser's previous progress sink, sets Idle() (release), and
//   then calls OnPlaybackEnded, which reads no receiver state.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/Clock.h"
#include "nmea/Receiver.h"

namespace tarnwell {

enum class PlaybackSpeed : int { Fast = 0, Medium = 1, Slow = 2, VerySlow = 3 };

struct PlaybackSpeedRow {
    PlaybackSpeed speed;
    int commandId;
    const char* menuText;
    int pauseMs;              // before each sentence; 0 only yields
    unsigned refreshDivider;  // views repaint on every (divider + 2)nd change of the GGA second
};

const PlaybackSpeedRow& PlaybackSpeedInfo(PlaybackSpeed speed);
// The speed of a menu command id, if it is one of the four.
std::optional<PlaybackSpeed> PlaybackSpeedForCommand(int commandId);

// The File menu's recording and playback commands. Play is disabled while a
// playback continues (when enabled, the station also removes the progress
// display); Record only while neither logging nor a playback is on; Stop always.
struct PlaybackCommandState {
    bool playEnabled = true;
    bool recordEnabled = true;
    bool stopEnabled = true;
    bool operator==(const PlaybackCommandState&) const = default;
};
PlaybackCommandState PlaybackCommands(bool nmeaLogging, bool playbackContinuing);

inline constexpr size_t kPlaybackPartSize = 10'000'000;
inline constexpr size_t kPlaybackPartCutFrom = 9'999'800;

// The parts of a playback text, in order; views into `text`.
std::vector<std::string_view> SplitPlaybackParts(std::string_view text);

// Takes the next sentence ('$' through LF) from the front of `rest`, dropping
// what comes before it. Nothing when `rest` holds no complete sentence.
std::optional<std::string_view> NextPlaybackSentence(std::string_view& rest);

// "\r\nBegin:\t2026-12-12  13:45:00" and "\r\nEnd:\t...".
std::string PlaybackStamp(const char* label, const CivilTime& t);

// The progress threshold for a file of `size` bytes: a report per 5 % fed.
int32_t PlaybackProgressThreshold(uint64_t size);

struct PlaybackSummary {
    std::string beginStamp;
    std::string endStamp;
    bool stopped = false;        // ended by Stop, not by the end of the text
    size_t parts = 0;            // parts the text was cut into
    uint64_t textBytes = 0;      // bytes of text (up to the first NUL)
    uint64_t sentences = 0;      // sentences fed
    uint64_t bytesFed = 0;
    std::string readError;       // "Cannot read FILE: reason" when the file could not be read to
                                 // its end; what was read was played
};

// All calls on the player thread; see the threading contract above.
class IPlaybackSink {
public:
    virtual ~IPlaybackSink() = default;
    // A sentence was fed (only while echo is enabled): the terminal's echo.
    virtual void OnSentencePlayed(std::string_view /*sentence*/) {}
    // The GGA second changed: record the sky view's trail and take the survey's samples.
    virtual void OnGgaSecondChanged(const GpsState& /*state*/) {}
    // Repaint the signal, sky and survey views (thinned out by the refresh divider, and after each part).
    virtual void OnRedrawViews(const GpsState& /*state*/) {}
    // Progress report k: the display shows 5 * k percent.
    virtual void OnProgressStep(int32_t /*step*/) {}
    // The two stamps, for the terminal: the begin stamp first, then the end stamp.
    virtual void OnStamps(std::string_view /*begin*/, std::string_view /*end*/) {}
    // The last call of a playback; the receiver is free again.
    virtual void OnPlaybackEnded(const PlaybackSummary& /*summary*/) {}
};

// The pause before each sentence; the default waits and is cut short by Stop.
class IPlaybackPacer {
public:
    virtual ~IPlaybackPacer() = default;
    virtual void Pause(int milliseconds) = 0;
};

// The steps of Play that belong to the station, called by Start on the calling
// thread in this order, once the file could be opened and before the thread starts.
class IPlaybackHost {
public:
    virtual ~IPlaybackHost() = default;
    virtual void ShowProgress() {}
    // Close the NMEA port if it is open (clearing its open, connect and hold
    // switches, 10 ms pause) and leave it off: live and played data never mix.
    virtual void CloseNmeaPort() {}
    // As the "reset measured values" command.
    virtual void ResetMeasuredValues() {}
};

class CNmeaPlayer {
public:
    // `pacer` replaces the waiting pause (tests); null for the real one.
    explicit CNmeaPlayer(const IClock& clock, IPlaybackPacer* pacer = nullptr);
    ~CNmeaPlayer();  // stops and joins
    CNmeaPlayer(const CNmeaPlayer&) = delete;
    CNmeaPlayer& operator=(const CNmeaPlayer&) = delete;

    // Opens `path` and starts playing it into `receiver`; the file is read on
    // the player thread. A playback still ending is waited for first. False,
    // with nothing changed and no hook called, when the file cannot be opened
    // or is not a regular file (the caller stays silent).
    bool Start(const std::string& path, CReceiver& receiver, IPlaybackSink& sink, IPlaybackHost* host = nullptr);

    // Asks the player to end before its next sentence; it still reports the stamps.
    void Stop();
    // Waits for the player thread to end. Bounded: the player never waits for the caller.
    void Join();
    // Stop, then Join: what Record and shutdown do.
    void StopAndWait() {
        Stop();
        Join();
    }

    void SetSpeed(PlaybackSpeed speed) { speed_.store(static_cast<int>(speed), std::memory_order_relaxed); }
    PlaybackSpeed Speed() const { return static_cast<PlaybackSpeed>(speed_.load(std::memory_order_relaxed)); }
    // Whether played sentences are echoed (the NMEA terminal is open and not held).
    void SetEchoEnabled(bool on) { echo_.store(on, std::memory_order_relaxed); }
    // Run the player thread below normal priority (on by default).
    void SetLowPriority(bool on) { lowPriority_ = on; }

    // "playback continue": set from Start until Stop or the end.
    bool Continuing() const { return continue_.load(std::memory_order_acquire); }
    // "player idle": no player thread at work; the receiver is the caller's again.
    bool Idle() const { return idle_.load(std::memory_order_acquire); }
    // "playback running": set at Start, cleared by the player at its end.
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // The file name given to the last Start.
    const std::string& FileName() const { return fileName_; }

private:
    class ProgressRelay final : public IFeedProgressSink {
    public:
        IPlaybackSink* sink = nullptr;
        void OnFeedProgressStep(int32_t step) override { sink->OnProgressStep(step); }
    };

    void Run(int fd, uint64_t size, const std::string& path, CReceiver& receiver, IPlaybackSink& sink);
    void PlayPart(std::string_view part, CReceiver& receiver, IPlaybackSink& sink, PlaybackSummary& summary);
    void PauseFor(int milliseconds);

    const IClock& clock_;
    IPlaybackPacer* pacer_;
    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> continue_{false};
    std::atomic<bool> idle_{true};
    std::atomic<bool> running_{false};
    std::atomic<int> speed_{static_cast<int>(PlaybackSpeed::Medium)};
    std::atomic<bool> echo_{true};
    bool lowPriority_ = true;
    std::string fileName_;
    // Player-thread only.
    ProgressRelay relay_;
    unsigned refreshCounter_ = 0;
};

}  // namespace tarnwell
