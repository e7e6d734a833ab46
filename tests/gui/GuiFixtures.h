/*
 * Keeps every setting the main frame reads or writes in public fields, so a test can preset them,
 * read back what the window stored, and change them between repaints. Getters return the fields
 * and setters overwrite them. RecordWindowClosed appends to closedOrder in call order, and
 * WritePlacement replaces any earlier placement under the same name. Save touches no file: it only
 * counts calls in saves and reports success.
 */
#pragma once
// Stand-ins for the station's ports, prompts and settings, so the window runs
// without devices, dialogs waiting for a person, or files.

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/FrameSettings.h"
#include "app/Station.h"
#include "common/StationFakes.h"

namespace tarnwell::test {

struct MemorySettings : gui::IFrameSettings {
    PortValues ports{false, 1, 4800, false, 2, 38400};
    std::map<ViewKind, bool> open;
    std::vector<ViewKind> reopen;
    std::vector<ViewKind> closedOrder;
    std::map<std::string, gui::FramePlacement> placements;
    int measure = 1, position = 2, zoom = 1;
    int saves = 0;

    PortValues Ports() const override { return ports; }
    void SetPorts(const PortValues& p) override { ports = p; }
    // The count check comes first because at() throws for a kind never set; such a kind reads as
    // closed.
    bool WindowOpen(ViewKind k) const override { return open.count(k) != 0 && open.at(k); }
    void SetWindowOpen(ViewKind k, bool o) override { open[k] = o; }
    std::vector<ViewKind> WindowsToReopen() const override { return reopen; }
    void RecordWindowClosed(ViewKind k) override { closedOrder.push_back(k); }
    std::optional<gui::FramePlacement> Placement(const std::string& s) const override {
        auto it = placements.find(s);
        // A name never written has no placement, so the caller falls back to its own default.
        if (it == placements.end()) return std::nullopt;
        return it->second;
    }
    void WritePlacement(const std::string& s, const gui::FramePlacement& p) override { placements[s] = p; }
    int Measure() const override { return measure; }
    void SetMeasure(int m) override { measure = m; }
    int PositionFormat() const override { return position; }
    void SetPositionFormat(int p) override { position = p; }
    int SurveyZoomFactor() const override { return zoom; }
    bool Save(std::string&) override {
        ++saves;
        return true;
    }
};

}  // namespace tarnwell::test
