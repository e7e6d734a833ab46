#pragma once
// What the main window reads from and writes to the settings file. The station
// binds it to VELK.INI; tests bind it to memory.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/Station.h"

namespace tarnwell::gui {

// A window's place: show state (1 normal, 2 minimised, 3 maximised) and its normal rectangle.
struct FramePlacement {
    int showState = 1;
    int left = 0, top = 0, right = 0, bottom = 0;
};

class IFrameSettings {
public:
    virtual ~IFrameSettings() = default;

    virtual PortValues Ports() const = 0;
    virtual void SetPorts(const PortValues& ports) = 0;

    // The `Open` setting of a child window kind (only kinds that have one keep it).
    virtual bool WindowOpen(ViewKind kind) const = 0;
    virtual void SetWindowOpen(ViewKind kind, bool open) = 0;

    // The windows of the last run to reopen, in opening order (from the saved
    // window order and the `Open` settings).
    virtual std::vector<ViewKind> WindowsToReopen() const = 0;
    // A child window closes while the program ends: it takes the next place in the window order.
    virtual void RecordWindowClosed(ViewKind kind) = 0;

    // `section` is "MainWnd" or a child window's section.
    virtual std::optional<FramePlacement> Placement(const std::string& section) const = 0;
    virtual void WritePlacement(const std::string& section, const FramePlacement& placement) = 0;

    virtual int Measure() const = 0;
    virtual void SetMeasure(int measure) = 0;
    virtual int PositionFormat() const = 0;
    virtual void SetPositionFormat(int format) = 0;
    virtual int SurveyZoomFactor() const = 0;

    // Writes every setting; false with a reason when the file could not be written.
    virtual bool Save(std::string& error) = 0;
};

}  // namespace tarnwell::gui
