// The station as bench/soak.sh runs it: the same window and ports as the
// tarnwell program, on the VELK.INI of the current directory, but with the
// file choosers answered from the command line, so that it can open every
// window, record the NMEA port and log the output port with nobody at the
// keyboard. Messages go to standard error (and count as failures there).
//
//   soak_station RECORDING OUTPUT-LOG
#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "app/CommandIds.h"
#include "app/IniFrameSettings.h"
#include "app/MainFrame.h"
#include "app/SignalBridge.h"
#include "common/Clock.h"
#include "link/LinkPorts.h"
#include "settings/AppSettings.h"
#include "settings/DeviceMap.h"
#include "terminal/PortSender.h"
#include "terminal/TerminalSuite.h"
#include "app/WindowSuites.h"

using namespace tarnwell;

namespace {

struct StderrMessages final : IMessageBox {
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon, MsgButtons) override {
        std::fprintf(stderr, "soak_station: message: %s: %s\n", caption.c_str(), text.c_str());
        return MsgAnswer::Ok;
    }
};

struct AnsweredFiles final : IFileChooser {
    std::deque<std::string> answers;
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override {
        if (answers.empty()) return std::nullopt;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
    gui::CSignalBridge::HoldTerminationSignals();
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: soak_station RECORDING OUTPUT-LOG\n");
        return 2;
    }
    StderrMessages messages;
    AnsweredFiles files;
    files.answers = {argv[1], argv[2]};
    gui::CIniFrameSettings settings(StartupSettingsPath());
    if (std::string error; !settings.Load(error)) messages.Show(error, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    gui::CQtHandOver handOver;
    gui::CLinkPorts ports(handOver, messages, CDeviceMap(ReadDeviceMap(settings.Profile())));
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);
    int status = 0;
    {
        gui::CMainFrame frame(station, settings, ports, messages);
        SystemClock clock;
        gui::CComPortSender sender(ports.Port(PortRole::Nmea));
        gui::CTerminalSuite terminals(frame, settings.Values(), ports, sender, files, messages, clock);
        gui::CWindowSuites windows(frame, settings, ports, station, files, messages, clock);
        ports.SetByteSink([&frame](int32_t port, const uint8_t* bytes, size_t count) {
            frame.OnPortBytes(port, bytes, count);
        });
        gui::CSignalBridge signalBridge;
        QObject::connect(&signalBridge, &gui::CSignalBridge::terminationRequested, &frame, &QWidget::close);
        frame.show();
        QTimer::singleShot(500, &frame, [&] {
            // Every window the station has so far, then recording and logging.
            namespace ids = gui::ids;
            for (int id : {ids::kNmeaTerminal, ids::kOutputTerminal, ids::kGpsInfo, ids::kSatSignal, ids::kSkyView,
                           ids::kSurveyView, ids::kTtffTest}) {
                QAction* action = frame.Action(id);
                if (action != nullptr && action->isEnabled()) action->trigger();
            }
            frame.Action(ids::kWindowTile)->trigger();
            frame.Action(ids::kRecordNmea)->trigger();
            terminals.StartOutputLog();
            std::fprintf(stderr, "soak_station: recording %s, logging %s\n", station.nmeaLogging ? "on" : "OFF",
                         station.outputLogging ? "on" : "OFF");
        });
        status = QApplication::exec();
        ports.SetByteSink({});
        ports.CloseDevice(PortRole::Nmea);
        ports.CloseDevice(PortRole::Output);
    }
    return status;
}
