/*
 * Fake ports, message box, file chooser and system clock for driving the station without devices,
 * dialogs or a real clock. Each fake records what it is asked in public fields (calls, shown,
 * asked, set) and answers from flags or from deques that a test fills beforehand. Once a queue
 * runs dry, the fake falls back to a fixed answer. A test sets the queues and flags first, drives
 * the station, then reads the recorded fields.
 */
#pragma once
// Stand-ins for the station's ports and prompts, shared by the station core's
// tests and the window's: no devices, no dialogs waiting for a person.

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Station.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "common/SystemTime.h"

namespace tarnwell::test {

struct FakePorts : IStationPorts {
    // Each entry is the role's name plus the operation, so opening the NMEA port 5 at 4800 baud
    // records "nmea open 5 4800", and a test can compare the whole sequence of calls.
    std::vector<std::string> calls;
    std::set<int32_t> existing;
    // Clearing this makes every OpenDevice fail; the call is still recorded first.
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
    // Only numbers added to existing count as present; DevicePath builds a path for any number
    // without checking it.
    bool PortExists(int32_t n) override { return existing.count(n) != 0; }
    std::string DevicePath(int32_t n) const override { return "/dev/fake" + std::to_string(n); }
    // Stays true until ClearSevereReadError resets it, as a latched error would.
    bool SevereReadError() const override { return severe; }
    void ClearSevereReadError() override { severe = false; }
    // Any role other than Nmea is named "output".
    static std::string Name(PortRole r) { return r == PortRole::Nmea ? "nmea" : "output"; }
};

struct ScriptedMessages : IMessageBox {
    std::deque<MsgAnswer> answers;
    std::vector<std::string> shown;
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon, MsgButtons) override {
        shown.push_back(caption + ": " + text);
        // With nothing queued every prompt is answered Ok, so an unscripted message never stalls a
        // test.
        if (answers.empty()) return MsgAnswer::Ok;
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

struct ScriptedFiles : IFileChooser {
    std::deque<std::optional<std::string>> answers;
    int asked = 0;
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override {
        ++asked;
        // An empty queue answers as a cancelled dialog would, though the question is still
        // counted.
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> OpenFileName(const std::string& f, const std::string& e) override {
        // Opening shares the save queue and counter, so one queue scripts both kinds of dialog in
        // the order they are asked.
        return SaveFileName(f, e);
    }
};

// The machine's clock as a test sees it: it reads `now` and keeps what it is
// set to, or refuses as an unprivileged user's would.
struct FakeSystemTime : ISystemTime {
    CivilTime now;
    bool refuse = false;
    std::vector<CivilTime> set;
    explicit FakeSystemTime(const CivilTime& at) : now(at) {}
    CivilTime UtcNow() const override { return now; }
    bool SetUtc(const CivilTime& utc, std::string& error) override {
        // When refusing, the clock is left unset and nothing is recorded in set; only the error
        // text comes back.
        if (refuse) {
            error = "Operation not permitted";
            return false;
        }
        set.push_back(utc);
        return true;
    }
};

}  // namespace tarnwell::test
