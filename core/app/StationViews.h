#pragma once
// The child windows as the main frame sees them: one registry slot per window
// kind, set by a window while it exists. Windows override what they do.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwell {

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
    virtual void RecordTrailPoints() {}
    // Survey statistics pane: one sample of the current state.
    virtual void TakeSample() {}
    // Survey map and altitude pane.
    virtual void Recompute(bool /*redraw*/) {}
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
