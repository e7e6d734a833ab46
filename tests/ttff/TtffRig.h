#pragma once
// A TTFF engine wired to fakes: a clock that moves only when told, a port
// that records what is sent, a view that keeps the rows, and a receiver model
// that reports a fix a set number of seconds after each restart.

#include <string>
#include <vector>

#include "common/Clock.h"
#include "nmea/GpsState.h"
#include "ttff/TtffEngine.h"

namespace tarnwell::test {

class FakeClock final : public IClock {
public:
    int64_t t = 1797076800;  // 2026-12-12 12:00:00; local time is taken to be UTC
    int64_t Now() const override { return t; }
    CivilTime LocalTime() const override { return UtcTime(); }
    CivilTime UtcTime() const override { return CivilTimeAt(t, false); }
};

class FakePort final : public ITtffPort {
public:
    std::vector<std::string> events;  // "suspend", "resume", or the text sent
    int sends = 0;
    void SuspendReader() override { events.emplace_back("suspend"); }
    void SendText(std::string_view text) override {
        events.emplace_back(text);
        ++sends;
    }
    void ResumeReader() override { events.emplace_back("resume"); }
};

class FakeView final : public ITtffView {
public:
    struct Row {
        TtffResult shown;
        bool filled = false;
    };
    std::vector<Row> rows;  // in insertion order; the index is the row id
    std::vector<std::string> pauseTexts;
    std::string endText;

    int InsertRow(const TtffResult& r) override {
        rows.push_back({r, false});
        return static_cast<int>(rows.size()) - 1;
    }
    void FillRow(int row, const TtffResult& r) override {
        Row& target = rows.at(static_cast<size_t>(row));
        target.shown = r;
        target.filled = true;
    }
    void SetPauseText(const std::string& text) override { pauseTexts.push_back(text); }
    void AppendEndText(const std::string& text) override { endText += text; }
};

class FakeTimer final : public ITtffTimer {
public:
    bool pending = false;
    int starts = 0;
    void Start() override {
        pending = true;
        ++starts;
    }
};

struct TtffRig {
    GpsState gps;
    FakeClock clock;
    FakePort port;
    FakeView view;
    FakeTimer timer;
    int measuredResets = 0;
    CTtffEngine engine{TtffEnvironment{gps, clock, port, view, timer, [this] { ++measuredResets; }}};

    // Receiver model: a fix fixAfter seconds after the last restart (-1: never).
    int fixAfter = 30;
    int fixType = 3;
    int utcHour = 12, utcMinute = 34, utcSecond = 56;
    int linePeriod = 1;  // seconds between NMEA lines
    int64_t lastRestart = -1;
    int64_t ticks = 0;

    // Time passes by one line period: the pause timer fires if it was started,
    // then the receiver sends one line (byte hook, decode, line hook).
    void Tick() {
        clock.t += linePeriod;
        ++ticks;
        if (timer.pending) {
            timer.pending = false;
            engine.OnTimer();
        }
        const int sendsBefore = port.sends;
        engine.OnByte();
        if (port.sends != sendsBefore) lastRestart = clock.t;
        Decode();
        engine.OnLine();
        if (port.sends != sendsBefore) lastRestart = clock.t;
    }

    void Decode() {
        const bool fix = fixAfter >= 0 && lastRestart >= 0 && clock.t - lastRestart >= fixAfter;
        gps.fixQuality = fix ? 1 : 0;
        gps.fixType = static_cast<uint8_t>(fix ? fixType : 1);
        gps.rmcStatus = fix ? 'A' : 'V';
        gps.utcHour = static_cast<uint8_t>(utcHour);
        gps.utcMinute = static_cast<uint8_t>(utcMinute);
        gps.utcSecond = static_cast<uint8_t>(utcSecond);
        ++gps.sentenceCount;
    }

    // Ticks until the test ends or limit ticks have passed; true if it ended.
    bool RunToEnd(int limit = 100000) {
        for (int i = 0; i < limit && engine.Running(); ++i) Tick();
        return !engine.Running();
    }

    template <typename Pred>
    bool TickUntil(Pred pred, int limit = 100000) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            Tick();
        }
        return pred();
    }

    int FilledRows() const {
        int n = 0;
        for (const auto& r : view.rows) n += r.filled ? 1 : 0;
        return n;
    }
};

inline TtffSettings Settings(RestartMode mode, int cycles, int offset = 0) {
    TtffSettings s;
    s.mode = mode;
    s.cycleCount = cycles;
    s.offsetSeconds = offset;
    return s;
}

}  // namespace tarnwell::test
