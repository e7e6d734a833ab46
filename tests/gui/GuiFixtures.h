#pragma once
// Stand-ins for the station's ports, prompts and settings, so the window runs
// without devices, dialogs waiting for a person, or files.

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/FrameSettings.h"
#include <vector>
#include "app/Station.h"

namespace tarnwell::test {

struct FakePorts : IStationPorts {
    std::vector<std::string> calls;
    std::set<int32_t> existing;
    bool openSucceeds = true;
    bool severe = false;
    bool OpenDevice(PortRole role, int32_t number, int32_t baud) override {
        calls.push_back(Name(role) + " open " + std::to_string(number) + " " + std::to_string(baud));
        return openSucceeds;
    }
    bool StartReader(PortRole role) override {
        calls.push_back(Name(role) + " start");
        return true;
    }
    void CloseDevice(PortRole role) override { calls.push_back(Name(role) + " close"); }
    bool PortExists(int32_t n) override { return existing.count(n) != 0; }
    std::string DevicePath(int32_t n) const override { return "/dev/fake" + std::to_string(n); }
    bool SevereReadError() const override { return severe; }
    void ClearSevereReadError() override { severe = false; }
    static std::string Name(PortRole r) { return r == PortRole::Nmea ? "nmea" : "output"; }
};

struct ScriptedMessages : IMessageBox {
    std::deque<MsgAnswer> answers;
    std::vector<std::string> shown;
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon, MsgButtons) override {
        shown.push_back(caption + ": " + text);
        if (answers.empty()) return MsgAnswer::Ok;
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

struct ScriptedFiles : IFileChooser {
    std::deque<std::string> answers;
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override {
        if (answers.empty()) return std::nullopt;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> OpenFileName(const std::string& f, const std::string& e) override {
        return SaveFileName(f, e);
    }
};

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
    bool WindowOpen(ViewKind k) const override { return open.count(k) != 0 && open.at(k); }
    void SetWindowOpen(ViewKind k, bool o) override { open[k] = o; }
    std::vector<ViewKind> WindowsToReopen() const override { return reopen; }
    void RecordWindowClosed(ViewKind k) override { closedOrder.push_back(k); }
    std::optional<gui::FramePlacement> Placement(const std::string& s) const override {
        auto it = placements.find(s);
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
