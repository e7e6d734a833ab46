#include "ttff/TtffEngine.h"

#include <cstdio>
#include <utility>

namespace tarnwell {
namespace {

std::string FormatDate(const CivilTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", t.year, t.month, t.day);
    return buf;
}

std::string FormatTime(const CivilTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string FormatUtc(const GpsState& s) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s.utcHour, s.utcMinute, s.utcSecond);
    return buf;
}

bool HasFix(const GpsState& s) {
    const bool position = s.rmcStatus == 'A' || (s.fixQuality >= 1 && s.fixQuality <= 3);
    return position && (s.fixType == 2 || s.fixType == 3);
}

}  // namespace

std::string FormatElapsed(int64_t seconds) {
    if (seconds < 0) seconds = 0;  // the wall clock was set back during the cycle
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

CTtffEngine::CTtffEngine(TtffEnvironment env)
    : env_(std::move(env)), random_(static_cast<uint32_t>(env_.clock.Now())) {}

const ReceiverType& CTtffEngine::Receiver() const {
    return kReceiverTypes[static_cast<size_t>(settings_.receiverIndex)];
}

void CTtffEngine::StartTest(const TtffSettings& settings) {
    if (running_) return;
    settings_ = settings;
    if (settings_.receiverIndex < 0 || settings_.receiverIndex >= static_cast<int>(kReceiverTypes.size())) {
        settings_.receiverIndex = 0;
    }
    if (settings_.cycleCount < 1) settings_.cycleCount = 1;
    results_.clear();
    current_ = 0;
    currentRow_ = 0;
    state_ = kIssueRestart;
    running_ = true;
    byteHook_ = true;
    lineHook_ = true;
    cycle_ = 1;
    waitSeconds_ = 0;
    waitTarget_ = 0;
    waiting_ = false;
    stopRequest_ = StopRequest::None;
}

void CTtffEngine::StopCurrent() {
    if (!running_) return;
    switch (state_) {
        case kIssueRestart:
            // Before the first restart there is no cycle to close: the test just ends.
            if (results_.empty()) {
                EndTest();
                return;
            }
            // The pause is over but the restart not yet sent: treat it as a stop during the pause.
            [[fallthrough]];
        case kBetweenCycles:
            if (stopRequest_ != StopRequest::All) stopRequest_ = StopRequest::Current;
            return;
        case kStopAll:
            return;  // a stop-all already in progress must not be weakened
        case kCloseCycle:
        case kAwaitFix:
            state_ = kCloseCycle;
            return;
    }
}

void CTtffEngine::StopAll() {
    if (!running_) return;
    switch (state_) {
        case kIssueRestart:
            if (results_.empty()) {
                EndTest();
                return;
            }
            [[fallthrough]];
        case kBetweenCycles:
            stopRequest_ = StopRequest::All;
            return;
        case kCloseCycle:
        case kStopAll:
        case kAwaitFix:
            state_ = kStopAll;
            return;
    }
}

// The states are tested one after the other in this order, and a state
// entered on the way runs in the same call: a fix goes straight on into the
// pause (so with no pause the next line restarts), a timeout closes its cycle
// on the line that reached it.
void CTtffEngine::Step() {
    if (!running_) return;
    const int64_t now = env_.clock.Now();
    if (state_ == kIssueRestart) IssueRestartStep(now);
    if (state_ == kAwaitFix) {
        if (!AwaitFixStep(now)) return;
    }
    if (state_ == kCloseCycle) CloseCycleStep(now);
    if (state_ == kStopAll) {
        cycle_ = settings_.cycleCount;
        state_ = kCloseCycle;
    }
    if (state_ == kBetweenCycles) BetweenCyclesStep(now);
}

void CTtffEngine::IssueRestartStep(int64_t now) {
    if (stopRequest_ != StopRequest::None) {
        SkipCycle(now);
        return;
    }
    settleSeconds_ = 1;
    if (env_.resetMeasuredValues) env_.resetMeasuredValues();
    ResetGpsState(env_.gps);
    // The reader waits while the command goes out, so no byte is handled half-way through a restart.
    env_.port.SuspendReader();
    IssueRestart(env_.port, Receiver(), settings_.mode);
    env_.port.ResumeReader();
    byteHook_ = false;
    OpenCycle(now);
    state_ = kAwaitFix;
}

void CTtffEngine::OpenCycle(int64_t now) {
    const CivilTime local = env_.clock.LocalTime();
    TtffResult r;
    r.number = cycle_;
    r.receiver = std::string(Receiver().name);
    r.restart = std::string(RestartModeText(settings_.mode));
    r.date = FormatDate(local);
    r.start = FormatTime(local);
    results_.push_back(std::move(r));
    current_ = results_.size() - 1;
    currentRow_ = env_.view.InsertRow(results_[current_]);
    startTime_ = now;
}

bool CTtffEngine::AwaitFixStep(int64_t now) {
    const int64_t elapsed = now - startTime_;
    // Data sent before the restart took effect must not count as a fix.
    if (elapsed <= settleSeconds_) {
        ResetGpsState(env_.gps);
        return false;
    }
    TtffResult& r = results_[current_];
    if (settings_.timeoutOn && settings_.timeoutMinutes > 0 && elapsed / 60 >= settings_.timeoutMinutes) {
        r.elapsed = FormatElapsed(elapsed);
        r.status = "TO";
        state_ = kCloseCycle;
    }
    const GpsState& s = env_.gps;
    if (!HasFix(s)) return true;
    // A zero field cannot be told apart from a time the receiver has not sent yet.
    if (s.utcHour != 0 && s.utcMinute != 0 && s.utcSecond != 0) {
        r.status = "Fix";
        r.valid = true;
        r.fixMode = s.fixType == 2 ? " 2D " : " 3D ";
    } else {
        r.status = "IM";
        r.valid = false;
        r.fixMode = " - ";
    }
    r.end = FormatTime(env_.clock.LocalTime());
    r.elapsed = FormatElapsed(elapsed);
    r.utc = FormatUtc(s);
    env_.view.FillRow(currentRow_, r);
    startTime_ = now;
    waitSeconds_ = 0;
    waitTarget_ = settings_.randomOffset ? DrawPause() : settings_.offsetSeconds;
    state_ = kBetweenCycles;
    return true;
}

void CTtffEngine::CloseCycleStep(int64_t now) {
    if (results_.empty()) {
        state_ = kBetweenCycles;
        waitTarget_ = 0;
        return;
    }
    TtffResult& r = results_[current_];
    if (r.elapsed.empty()) {
        r.elapsed = FormatElapsed(now - startTime_);
        r.status = "AU";
    }
    r.end = FormatTime(env_.clock.LocalTime());
    r.utc = FormatUtc(env_.gps);
    r.fixMode = " - ";
    r.valid = false;
    env_.view.FillRow(currentRow_, r);
    state_ = kBetweenCycles;
    waitTarget_ = 0;
}

void CTtffEngine::BetweenCyclesStep(int64_t now) {
    if (cycle_ >= settings_.cycleCount) {
        EndTest();
        return;
    }
    if (waitTarget_ == 0) {
        ++cycle_;
        state_ = kIssueRestart;
        return;
    }
    if (waiting_) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d of %d [s]", waitSeconds_, waitTarget_);
    env_.view.SetPauseText(buf);
    if (stopRequest_ == StopRequest::None) {
        if (waitSeconds_ >= waitTarget_) {
            ++cycle_;
            waiting_ = false;
            state_ = kIssueRestart;
        } else {
            ++waitSeconds_;
            env_.timer.Start();
            waiting_ = true;
        }
        return;
    }
    ++cycle_;
    SkipCycle(now);
}

// The cycle after a stop pressed during the pause: listed and closed "AU"
// without restarting the receiver.
void CTtffEngine::SkipCycle(int64_t now) {
    env_.view.SetPauseText("[s]");
    OpenCycle(now);
    if (stopRequest_ == StopRequest::All) {
        cycle_ = settings_.cycleCount;
        state_ = kStopAll;
    } else {
        state_ = kCloseCycle;
    }
    stopRequest_ = StopRequest::None;
}

void CTtffEngine::EndTest() {
    byteHook_ = false;
    lineHook_ = false;
    running_ = false;
    waiting_ = false;
    stopRequest_ = StopRequest::None;
    state_ = kBetweenCycles;
    const CivilTime t = env_.clock.LocalTime();
    env_.view.AppendEndText("End Of Test - " + FormatDate(t) + " - " + FormatTime(t));
}

int CTtffEngine::DrawPause() {
    std::uniform_int_distribution<int> pause(0, kMaxRandomOffset);
    return pause(random_);
}

}  // namespace tarnwell
