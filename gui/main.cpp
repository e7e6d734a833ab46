// tarnwell: the station window.

#include <QApplication>
#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/IniFrameSettings.h"
#include "link/LinkPorts.h"
#include "app/MainFrame.h"
#include "common/QtPrompts.h"
#include "app/SignalBridge.h"
#include "common/Clock.h"
#include "terminal/PortSender.h"
#include "terminal/TerminalSuite.h"
#include "app/WindowSuites.h"
#include "common/SystemError.h"
#include "settings/DeviceMap.h"
#include "settings/WorkingDirectory.h"

using namespace tarnwell;

namespace {

// Moves into the directory for VELK.INI, logs and recordings; says so when the
// per-user one cannot be had and the start directory serves instead.
WorkingDirectory EnterWorkingDirectory(IMessageBox& messages) {
    // The error-code overload of current_path does not throw; if the start directory cannot be
    // read, the relative "." stands in for it.
    std::error_code error;
    std::string start = std::filesystem::current_path(error).string();
    if (error) start = ".";
    // The environment is read through the callback, so ChooseWorkingDirectory itself never calls
    // getenv.
    WorkingDirectory choice = ChooseWorkingDirectory(start, [](const char* name) { return std::getenv(name); });
    // Only a per-user choice needs a chdir, because a start-directory choice is where the process
    // already is; when chdir fails, errno is turned into text here, before any other call can
    // change it.
    if (choice.source == WorkingDirectorySource::PerUser && ::chdir(choice.path.c_str()) != 0) {
        choice = {start, WorkingDirectorySource::StartFallback, choice.path + ": " + SystemErrorText(errno)};
    }
    // The warning appears both when ChooseWorkingDirectory picked the start directory itself and
    // when the chdir above failed.
    if (choice.source == WorkingDirectorySource::StartFallback) {
        messages.Show(WorkingDirectoryProblemText(choice), "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    }
    return choice;
}

}  // namespace

int main(int argc, char** argv) {
    // When AnswerInfoOptions has written its answer to stdout, the program exits with that status
    // before any Qt object exists.
    if (const std::optional<int> answered = gui::AnswerInfoOptions(argc, argv, stdout)) return *answered;
    gui::CSignalBridge::HoldTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GPSTarnwell"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnwell"));  // the menu entry it belongs to

    gui::CQtMessageBox messages;
    gui::CQtFileChooser files;
    const WorkingDirectory workingDirectory = EnterWorkingDirectory(messages);
    // Settings are read before the main window exists, from the working directory.
    gui::CIniFrameSettings settings(StartupSettingsPath());
    // A failed load is not fatal: the error text exists only inside this if, and the run goes on
    // with the defaults.
    if (std::string error; !settings.Load(error)) {
        messages.Show(error + "\nThe defaults are used; the file will not be overwritten.", "GPSTarnwell",
                      MsgIcon::Warning, MsgButtons::Ok);
    }
    gui::CQtHandOver handOver;
    // The device map comes from the loaded profile, so the settings must be read before the ports
    // are built.
    gui::CLinkPorts ports(handOver, messages, CDeviceMap(ReadDeviceMap(settings.Profile())));
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);

    int status = 0;
    {
        gui::CMainFrame frame(station, settings, ports, messages);
        frame.workingDirectoryText = QFile::decodeName(WorkingDirectoryText(workingDirectory).c_str());
        SystemClock clock;
        gui::CComPortSender sender(ports.Port(PortRole::Nmea));
        // Before the first showing, which reopens the terminals of the last run.
        gui::CTerminalSuite terminals(frame, settings.Values(), ports, sender, files, messages, clock);
        gui::CWindowSuites windows(frame, settings, ports, station, files, messages, clock);
        // Dialogs take the frame as their parent while it exists; both parents are set back to
        // null before the frame is destroyed at the end of the block.
        messages.SetParent(&frame);
        files.SetParent(&frame);
        // The sink holds a reference to the frame, so it is cleared once exec returns, before the
        // frame goes out of scope.
        ports.SetByteSink([&frame](int32_t port, const uint8_t* bytes, size_t count) {
            frame.OnPortBytes(port, bytes, count);
        });
        gui::CSignalBridge signalBridge;
        // A termination signal closes the frame as a user would, which ends the event loop.
        QObject::connect(&signalBridge, &gui::CSignalBridge::terminationRequested, &frame, &QWidget::close);
        frame.show();
        status = QApplication::exec();
        // Nothing received from here on reaches the window.
        ports.SetByteSink({});
        // The ports are closed only after the sink is emptied, so no late bytes reach the closing
        // window.
        ports.CloseDevice(PortRole::Nmea);
        ports.CloseDevice(PortRole::Output);
        messages.SetParent(nullptr);
        files.SetParent(nullptr);
    }
    return status;
}
