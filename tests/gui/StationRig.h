#pragma once
// The station window as the window tests build it: stand-in ports, prompts,
// files and settings, a clock that stands still, and the simulator where a
// test wants live data or a recording. Each test's rig adds its own suites.

#include <QDialog>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "GuiFixtures.h"
#include "app/MainFrame.h"
#include "link/LinkPorts.h"
#include "terminal/NmeaTerminalWindow.h"
#include "terminal/TerminalSuite.h"

namespace tarnwell::test {

// A clock that stands at one local time (UTC reads the same).
struct StillClock : IClock {
    CivilTime local{2026, 12, 12, 13, 45, 7, 0, 6};
    StillClock() = default;
    explicit StillClock(const CivilTime& at) : local(at) {}
    int64_t Now() const override { return 1'781'000'000; }
    CivilTime LocalTime() const override { return local; }
    CivilTime UtcTime() const override { return local; }
};

// Keeps what the terminals send; a closed one is never asked to send.
struct FakeSender : ISender {
    bool open;
    std::vector<std::string> sent;
    explicit FakeSender(bool isOpen = true) : open(isOpen) {}
    bool IsOpen() const override { return open; }
    void SendText(std::string_view bytes) override { sent.emplace_back(bytes); }
};

// The sentence `$body*hh` with its checksum and CR LF.
inline std::string WithChecksum(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ReadWhole(const QString& path) { return ReadWhole(path.toStdString()); }

// Runs `tarnwell-cli` in `directory`; false unless it ends normally with 0.
inline bool RunCli(const QStringList& args, const QString& directory, QByteArray* out = nullptr,
                   int timeoutMs = 120000) {
    QProcess p;
    p.setWorkingDirectory(directory);
    p.start(QStringLiteral(TARNWELL_CLI), args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (out != nullptr) *out = p.readAllStandardOutput();
    return true;
}

// A recording from the simulator at full speed (`sim --stdout --no-pacing`
// and `args`) in `dir`/`name`; its path, or empty when the simulator failed.
inline QString RecordSimulator(const QTemporaryDir& dir, const QString& name, const QStringList& args,
                               int timeoutMs = 60000) {
    const QString path = dir.filePath(name);
    QProcess sim;
    sim.setStandardOutputFile(path);
    sim.start(QStringLiteral(TARNWELL_CLI),
              QStringList{QStringLiteral("sim"), QStringLiteral("--stdout"), QStringLiteral("--no-pacing")} + args);
    if (!sim.waitForFinished(timeoutMs) || sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0) return {};
    return path;
}

// Starts the simulator on a link `link` with `args`; true once the link is there.
inline bool StartSimulator(QProcess& sim, const QString& link, const QStringList& args) {
    sim.start(QStringLiteral(TARNWELL_CLI), QStringList{QStringLiteral("sim"), QStringLiteral("--link"), link} + args);
    if (!sim.waitForStarted()) return false;
    return QTest::qWaitFor([&] { return QFile::exists(link); }, 20000);
}

// The station window on stand-in ports.
struct StationRig {
    FakePorts ports;
    ScriptedMessages messages;
    ScriptedFiles files;
    MemorySettings settings;
    AppSettings app;
    CReceiver receiver;
    CStation station{receiver, ports, messages, files};
    std::unique_ptr<gui::CMainFrame> frame;

    StationRig() { frame = std::make_unique<gui::CMainFrame>(station, settings, ports, messages); }
    StationRig(const PortValues& values, std::set<int32_t> existing) {
        settings.ports = values;
        ports.existing = std::move(existing);
        frame = std::make_unique<gui::CMainFrame>(station, settings, ports, messages);
    }
    StationRig(const StationRig&) = delete;
    StationRig& operator=(const StationRig&) = delete;
    ~StationRig() { frame.reset(); }

    void Feed(int32_t port, std::string_view text) {
        station.OnPortBytes(port, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
};

// The station window with the terminals (and so recording and playback).
struct TerminalRig : StationRig {
    FakeSender sender;
    StillClock clock;
    std::unique_ptr<gui::CTerminalSuite> terminals;

    explicit TerminalRig(bool senderOpen = true, const CivilTime& at = StillClock().local)
        : sender(senderOpen), clock(at) {
        Plug();
    }
    TerminalRig(const PortValues& values, std::set<int32_t> existing, bool senderOpen = true)
        : StationRig(values, std::move(existing)), sender(senderOpen) {
        Plug();
    }
    ~TerminalRig() {
        terminals.reset();
        frame.reset();
    }

    gui::CNmea* OpenNmea() {
        QMdiSubWindow* sub = frame->OpenChildWindow(ViewKind::NmeaTerminal);
        return sub != nullptr ? qobject_cast<gui::CNmeaFrm*>(sub->widget())->View() : nullptr;
    }

private:
    void Plug() {
        terminals = std::make_unique<gui::CTerminalSuite>(*frame, app, ports, sender, files, messages, clock);
    }
};

// The station window on the real port layer, port 1 linked to a simulator.
struct LiveStation {
    ScriptedMessages messages;
    ScriptedFiles files;
    MemorySettings settings;
    AppSettings app;
    gui::CQtHandOver handOver;
    gui::CLinkPorts ports;
    CReceiver receiver;
    CStation station{receiver, ports, messages, files};
    std::unique_ptr<gui::CMainFrame> frame;
    // What a test also does with the bytes as they come in.
    std::function<void(int32_t, const uint8_t*, size_t)> tap;

    LiveStation(const QString& link, int32_t baud)
        : ports(handOver, messages, CDeviceMap({{1, link.toStdString()}})) {
        settings.ports = {true, 1, baud, false, 2, 38400};
        frame = std::make_unique<gui::CMainFrame>(station, settings, ports, messages);
        ports.SetByteSink([this](int32_t port, const uint8_t* bytes, size_t count) {
            if (tap) tap(port, bytes, count);
            frame->OnPortBytes(port, bytes, count);
        });
    }
    LiveStation(const LiveStation&) = delete;
    LiveStation& operator=(const LiveStation&) = delete;
    ~LiveStation() { Close(false); }

    // Stops the bytes, closes the NMEA port if asked, and closes the window.
    void Close(bool closeNmea) {
        if (frame == nullptr) return;
        ports.SetByteSink({});
        if (closeNmea) ports.CloseDevice(PortRole::Nmea);
        frame.reset();
    }
};

}  // namespace tarnwell::test
