#pragma once
// What the main window reads from and writes to the settings file. The station
// binds it to VELK.INI; tests bind it to memory.

#include <array>
#include <optional>
#include <string>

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

    // Window order as read at start-up, entries 1..6; and writing entry n (1-based).
    virtual std::array<std::string, 6> WindowOrder() const = 0;
    virtual void WriteWindowOrder(int n, const std::string& name) = 0;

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
