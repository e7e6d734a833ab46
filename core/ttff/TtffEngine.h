#pragma once
// Time-to-first-fix test engine: restarts the receiver a number of times and
// times each fix. It runs inside the NMEA data path on the thread that decodes
// (the host calls OnByte before each received byte and OnLine after each parsed
// NMEA line) and reads the receiver state it is given; everything else it needs
// comes through the small interfaces below, so tests drive it with a fake clock.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/Clock.h"
#include "nmea/GpsState.h"
#include "ttff/ReceiverTypes.h"
#include "ttff/TtffResult.h"

namespace tarnwell {

// The NMEA port as the engine uses it around a restart.
class ITtffPort {
public:
    virtual ~ITtffPort() = default;
    virtual void SuspendReader() = 0;
    virtual void SendText(std::string_view text) = 0;  // one write, bytes as given
    virtual void ResumeReader() = 0;
};

// What the TTFF window shows. Row indexes are those the sink returns.
class ITtffView {
public:
    virtual ~ITtffView() = default;
    // A new cycle's row with number, date and start; returns its row index.
    virtual int InsertRow(const TtffResult& result) = 0;
    // The cycle ended: show end, elapsed, utc, status and fix mode of the row and scroll it into view.
    virtual void FillRow(int row, const TtffResult& result) = 0;
    // Pause progress ("%d of %d [s]" or "[s]").
    virtual void SetPauseText(const std::string& text) = 0;
    // Appends to the end-of-test field ("End Of Test - ...").
    virtual void AppendEndText(const std::string& text) = 0;
};

// The one-second pause timer: after Start, the host calls CTtffEngine::OnTimer
// once, about a second later (1000 ms, single shot).
class ITtffTimer {
public:
    virtual ~ITtffTimer() = default;
    virtual void Start() = 0;
};

struct TtffSettings {
    int receiverIndex = 0;  // row of kReceiverTypes
    RestartMode mode = RestartMode::Cold;
    int cycleCount = 1;  // 1, 5, 10, 50, 100, 200, 300, 400 or 500
    bool timeoutOn = false;
    int timeoutMinutes = 0;     // 0 ... 60; 0 never fires
    bool randomOffset = false;  // pause drawn from 0 ... 28 s after every fix
    int offsetSeconds = 0;      // otherwise the pause after every fix, 0 ... 29 s
};

struct TtffEnvironment {
    GpsState& gps;
    const IClock& clock;  // whole seconds; LocalTime() formats dates and times
    ITtffPort& port;
    ITtffView& view;
    ITtffTimer& timer;
    // Clears the measured values of the station (views, statistics) before a
    // restart; the engine resets the receiver state itself afterwards.
    std::function<void()> resetMeasuredValues;
};

// One engine per TTFF window: closing the window stops the test and drops the
// results with it, and a new window starts with no test running. All calls
// come from the thread that decodes the NMEA port.
class CTtffEngine {
public:
    enum State : int { kIssueRestart = 0, kCloseCycle = 1, kStopAll = 2, kAwaitFix = 3, kBetweenCycles = 4 };

    static constexpr int kMaxRandomOffset = 28;

    explicit CTtffEngine(TtffEnvironment env);

    // Empties the result list and starts a test; the first received byte
    // issues the first restart. Ignored while a test runs.
    void StartTest(const TtffSettings& settings);
    // The current cycle ends "AU"; during a pause the next cycle is recorded
    // "AU" without restarting the receiver. The test goes on. Both stops take
    // effect with the next steps (lines); pressed before the first restart
    // they end the test at once, without a row.
    void StopCurrent();
    // Ends the current cycle "AU" (during a pause: the next one) and the test.
    void StopAll();
    // The timeout can be switched and changed while a test runs; the running
    // cycle is measured against the new value from the next line on.
    void SetTimeout(bool on, int minutes) {
        settings_.timeoutOn = on;
        settings_.timeoutMinutes = minutes;
    }

    // Host hooks: OnByte before every received byte (of either port), OnLine
    // after every NMEA line has been parsed, OnTimer when the pause timer fires.
    void OnByte() {
        if (byteHook_) Step();
    }
    void OnLine() {
        if (lineHook_) Step();
    }
    void OnTimer() { waiting_ = false; }

    // One step of the state machine.
    void Step();

    bool Running() const { return running_; }
    bool ByteHook() const { return byteHook_; }
    bool LineHook() const { return lineHook_; }
    State CurrentState() const { return state_; }
    int CycleNumber() const { return cycle_; }
    bool Waiting() const { return waiting_; }
    const TtffSettings& Settings() const { return settings_; }
    const std::vector<TtffResult>& Results() const { return results_; }
    // While a cycle waits for its fix: its view row and the seconds since its
    // restart, so a window can show the running cycle ticking.
    bool AwaitingFix() const { return running_ && state_ == kAwaitFix && !results_.empty(); }
    int CurrentRow() const { return currentRow_; }
    int64_t SecondsSinceRestart() const { return env_.clock.Now() - startTime_; }

    void SeedRandom(uint32_t seed) { random_.seed(seed); }

private:
    enum class StopRequest { None, Current, All };

    void IssueRestartStep(int64_t now);
    bool AwaitFixStep(int64_t now);  // false: nothing else happens in this call
    void CloseCycleStep(int64_t now);
    void BetweenCyclesStep(int64_t now);
    void OpenCycle(int64_t now);
    void SkipCycle(int64_t now);
    void EndTest();
    int DrawPause();
    const ReceiverType& Receiver() const;

    TtffEnvironment env_;
    TtffSettings settings_;
    std::vector<TtffResult> results_;
    std::mt19937 random_;

    State state_ = kBetweenCycles;
    bool running_ = false;
    bool byteHook_ = false;
    bool lineHook_ = false;
    int cycle_ = 0;
    int64_t startTime_ = 0;
    int waitSeconds_ = 0;
    int waitTarget_ = 0;
    bool waiting_ = false;
    StopRequest stopRequest_ = StopRequest::None;
    int settleSeconds_ = 1;
    size_t current_ = 0;  // index of the current result; valid while results_ is not empty
    int currentRow_ = 0;
};

// "%H:%M:%S" of a span of seconds (negative spans count as 0).
std::string FormatElapsed(int64_t seconds);

}  // namespace tarnwell
