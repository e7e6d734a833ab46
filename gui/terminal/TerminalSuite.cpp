/*
 * Keeps the terminals' shared state and the commands that act on it. The constructor loads the key
 * table and send options from the settings, creates the player, gives the main frame factories for
 * both terminal windows, command handlers and a command-state hook, then refreshes the command
 * states at once. The destructor takes all of this back from the frame. Each connect, disconnect
 * and log command changes the station's flags or ports and then asks the frame to refresh its
 * command states. Sending goes through GuardedSender, which reports the port open only while the
 * station's NMEA flag is also set.
 */
#include "terminal/TerminalSuite.h"

#include <QMdiSubWindow>

#include <chrono>
#include <thread>

#include "app/CommandIds.h"
#include "terminal/KeypadDialog.h"
#include "app/MainFrame.h"
#include "terminal/NmeaTerminalWindow.h"
#include "terminal/OutputTerminalWindow.h"

namespace tarnwell::gui {

namespace {

// Gives the port's reader a moment to let go of the device after a close.
void SettlePause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// The commands whose handlers the constructor sets and the destructor clears; both must cover the
// same ids, or a handler would outlive the suite.
constexpr int kSuiteCommands[] = {ids::kKeyPad, ids::kTbKeypad, ids::kSendFile, ids::kSendMacro};

}  // namespace

// Both must hold: the station marks the NMEA port open and the port itself reports open.
bool CTerminalSuite::GuardedSender::IsOpen() const { return suite_.frame_.Station().nmeaOpen && port_.IsOpen(); }

CTerminalSuite::CTerminalSuite(CMainFrame& frame, AppSettings& settings, IStationPorts& ports, ISender& sender,
                               IFileChooser& files, IMessageBox& messages, const IClock& clock)
    : frame_(frame),
      settings_(settings),
      ports_(ports),
      files_(files),
      messages_(messages),
      guardedSender_(*this, sender) {
    // The keys and options are loaded before any terminal window can be created from the factories
    // registered below.
    LoadFromSettings();
    // The player gets StartNmeaLog as a callback, so recording opens the NMEA log through the same
    // path as the context menu.
    playback_ = std::make_unique<CPlaybackController>(frame, ports, files, messages, clock, [this] { StartNmeaLog(); });
    frame_.RegisterWindowKind(ViewKind::NmeaTerminal, [this] { return new CNmeaFrm(*this); });
    frame_.RegisterWindowKind(ViewKind::OutputTerminal, [this] { return new CDebugFrm(*this); });
    for (int id : {ids::kKeyPad, ids::kTbKeypad}) frame_.SetCommandHandler(id, [this] { OnKeypadDefinition(); });
    for (int id : {ids::kSendFile, ids::kSendMacro}) frame_.SetCommandHandler(id, [this] { OnSendMacroFile(); });
    // The hook is set before the refresh, so the frame's first refresh already includes the
    // suite's own commands.
    frame_.onCommandStates = [this] { UpdateCommandStates(); };
    frame_.UpdateCommandStates();
}

CTerminalSuite::~CTerminalSuite() {
    // The hook is cleared first, so refreshes during teardown never reach a half-destroyed suite.
    frame_.onCommandStates = nullptr;
    playback_.reset();
    // The windows are deleted before their factories are unregistered; deleting a null child frame
    // does nothing.
    for (ViewKind kind : {ViewKind::NmeaTerminal, ViewKind::OutputTerminal}) {
        delete frame_.ChildFrame(kind);
        frame_.RegisterWindowKind(kind, {});
    }
    for (int id : kSuiteCommands) frame_.SetCommandHandler(id, {});
}

CStation& CTerminalSuite::Station() { return frame_.Station(); }

void CTerminalSuite::LoadFromSettings() {
    // Keys are numbered from 1 and the settings array from 0: key 1 is keyPad[0] and key kKeyCount
    // is the last entry.
    for (int n = 1; n <= kKeyCount; ++n) {
        const KeyPadKey& k = settings_.keyPad[static_cast<size_t>(n - 1)];
        keys_.Set(n, {k.caption, k.command});
    }
    options_.sendCrLf = settings_.sendCR;
    options_.sendChecksum = settings_.sendCSum;
}

void CTerminalSuite::StoreKeys() {
    for (int n = 1; n <= kKeyCount; ++n) {
        const KeyDef& k = keys_.Get(n);
        settings_.keyPad[static_cast<size_t>(n - 1)] = {k.caption, k.command};
    }
}

// The chained assignment keeps the live options and the stored settings equal.
void CTerminalSuite::SetSendCrLf(bool on) { options_.sendCrLf = settings_.sendCR = on; }
void CTerminalSuite::SetSendChecksum(bool on) { options_.sendChecksum = settings_.sendCSum = on; }

CNmea* CTerminalSuite::NmeaView() {
    QMdiSubWindow* sub = frame_.ChildFrame(ViewKind::NmeaTerminal);
    // qobject_cast yields null when the sub-window holds something other than a CNmeaFrm.
    auto* nmea = sub != nullptr ? qobject_cast<CNmeaFrm*>(sub->widget()) : nullptr;
    return nmea != nullptr ? nmea->View() : nullptr;
}

void CTerminalSuite::RelabelKeys() {
    if (CNmea* view = NmeaView()) view->RelabelKeys();
}

void CTerminalSuite::UpdateCommandStates() {
    // "Send file" is enabled only while the NMEA port is open.
    frame_.EnableCommand(ids::kSendMacro, Station().nmeaOpen);
    playback_->UpdateCommandStates();
}

void CTerminalSuite::StartNmeaLog() {
    // A cancelled log-file choice leaves the logging flag as it was.
    if (Station().OpenNmeaLog() != kLogCancelled) Station().nmeaLogging = true;
    frame_.UpdateCommandStates();
}

void CTerminalSuite::StopNmeaLog() {
    Station().CloseNmeaLog();
    Station().nmeaLogging = false;
    frame_.UpdateCommandStates();
}

void CTerminalSuite::StartOutputLog() {
    if (Station().OpenOutputLog() != kLogCancelled) Station().outputLogging = true;
    frame_.UpdateCommandStates();
}

void CTerminalSuite::StopOutputLog() {
    Station().CloseOutputLog();
    Station().outputLogging = false;
    frame_.UpdateCommandStates();
}

void CTerminalSuite::ConnectNmea() {
    // An open port is left alone; otherwise the connect request is raised and the frame opens the
    // ports.
    if (Station().nmeaOpen) return;
    Station().live.nmeaConnect = true;
    frame_.ConnectPorts();
}

void CTerminalSuite::DisconnectNmea() {
    CStation& st = Station();
    // The device is closed before the flags are cleared, and the pause comes before the refresh.
    ports_.CloseDevice(PortRole::Nmea);
    st.nmeaOpen = false;
    st.live.nmeaConnect = false;
    st.nmeaHold = false;
    SettlePause();
    frame_.UpdateCommandStates();
}

void CTerminalSuite::ConnectOutput() {
    if (Station().outputOpen) return;
    Station().live.outputConnect = true;
    frame_.ConnectPorts();
}

void CTerminalSuite::DisconnectOutput() {
    CStation& st = Station();
    ports_.CloseDevice(PortRole::Output);
    st.outputOpen = false;
    st.live.outputConnect = false;
    st.outputHold = false;
    SettlePause();
    frame_.UpdateCommandStates();
}

void CTerminalSuite::OnKeypadDefinition() {
    // The dialog relabels the keys while it runs; once it closes, the table is stored and the keys
    // relabeled whatever button ended it.
    CKeypadDialog dialog(keys_, [this] { RelabelKeys(); }, &frame_);
    frame_.runDialog(dialog);
    StoreKeys();
    RelabelKeys();
}

void CTerminalSuite::OnSendMacroFile() {
    if (!Sender().IsOpen()) return;
    const std::optional<std::string> path = files_.OpenFileName("Macro File (*.*)|*.*||", "*.*");
    if (!path) return;
    std::string error;
    // An error is shown only when it has text; a failure with an empty error stays silent.
    if (!SendMacroFile(Sender(), *path, error) && !error.empty()) {
        messages_.Show(error, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    }
}

}  // namespace tarnwell::gui
