#pragma once
// The child windows as the main frame sees them: one registry slot per window
// kind, set by a window while it exists. Windows override what they do.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "nmea/GpsState.h"

namespace tarnwell {

// What trail recording and survey sampling read of one receiver state: the
// state at a sampling tick, or at one GGA second of a playback (the player
// hands every second over, so none is lost at any speed).
struct EpochSnapshot {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double ggaHdop = 0.0;
    uint8_t fixQuality = 0;
    uint8_t fixType = 1;
    std::span<const SatInfo> sats;  // rows 0 .. satsInView - 1 (at most all 256)

    // Refers to `state`'s satellite rows: valid while `state` is unchanged.
    static EpochSnapshot Of(const GpsState& state) {
        EpochSnapshot s;
        s.latitude = state.latitude;
        s.longitude = state.longitude;
        s.altitude = state.altitude;
        s.ggaHdop = state.ggaHdop;
        s.fixQuality = state.fixQuality;
        s.fixType = state.fixType;
        s.sats = std::span<const SatInfo>(state.sats, std::min<size_t>(state.satsInView, kSatRows));
        return s;
    }
};

enum class ViewKind : int {
    NmeaTerminal,
    OutputTerminal,
    SatSignal,
    GpsInfo,
    Ttff,
    SkyView,
    SurveyMap,
    SurveyAltitude,
    SurveyStats,
    SurveyFrame,
    Count
};

class IStationView {
public:
    virtual ~IStationView() = default;
    virtual void Redraw(bool /*eraseBackground*/) {}
    // Terminals: one more piece of received text (holds are already checked).
    virtual void AppendText(std::string_view /*text*/) {}
    virtual void SetCaption(const std::string& /*caption*/) {}
    // Sky view: whether it shows live data rather than a loaded file; trail recording.
    virtual bool ShowsLiveData() const { return true; }
    virtual void RecordTrailPoints(const EpochSnapshot& /*epoch*/) {}
    // Survey panes: one sample (the map and altitude panes are then redrawn
    // by the caller when it wants them shown).
    virtual void TakeSample(const EpochSnapshot& /*epoch*/) {}
    // "Reset measured values": drop what the window accumulated.
    virtual void ResetMeasured() {}
    // TTFF view: its logging label follows the logging lamp.
    virtual void ShowLoggingLabel(bool /*shown*/) {}
};

class CViewRegistry {
public:
    IStationView* Get(ViewKind kind) const { return slots_[Index(kind)]; }
    bool IsOpen(ViewKind kind) const { return Get(kind) != nullptr; }
    void Set(ViewKind kind, IStationView* view) { slots_[Index(kind)] = view; }
    // Clears the slot only if it still holds `view`.
    void Clear(ViewKind kind, const IStationView* view) {
        if (slots_[Index(kind)] == view) slots_[Index(kind)] = nullptr;
    }

private:
    static size_t Index(ViewKind kind) { return static_cast<size_t>(kind); }
    std::array<IStationView*, static_cast<size_t>(ViewKind::Count)> slots_{};
};

}  // namespace tarnwell
