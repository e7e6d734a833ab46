/*
 * Routes received bytes through one line assembler per port role. Completed NMEA lines go to the
 * parser, the NMEA terminal, the NMEA log and the TTFF hook; output lines go to their terminal and
 * log. ConnectPorts, DisconnectPorts and ApplyConnectionChoice bring the open flags into line with
 * the switches in `live`. The second and half-second ticks drive view refresh, log flushing and
 * lamp blinking. When a log fails, the message box reports it once, that log is closed and its
 * logging flag is cleared.
 */
#include "app/Station.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace tarnwell {

namespace {

// Gives the port's reader a moment to let go of the device after a close.
void SettlePause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// True whenever stat succeeds, so a directory counts too; it only decides whether to ask before
// overwriting.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

CStation::CStation(CReceiver& receiver, IStationPorts& ports, IMessageBox& messages, IFileChooser& files)
    : receiver_(receiver), ports_(ports), messages_(messages), files_(files) {}

void CStation::ConnectPorts() {
    // A port opens only when its switch is on and it is not open yet. A failed open turns the
    // switch off, so the next call does not retry it.
    if (!nmeaOpen && live.nmeaConnect) {
        if (ports_.OpenDevice(PortRole::Nmea, live.nmeaPort, live.nmeaBaud)) {
            nmeaOpen = true;
            ports_.StartReader(PortRole::Nmea);
        } else {
            live.nmeaConnect = false;
        }
    }
    if (!outputOpen && live.outputConnect) {
        if (ports_.OpenDevice(PortRole::Output, live.outputPort, live.outputBaud)) {
            outputOpen = true;
            ports_.StartReader(PortRole::Output);
        } else {
            live.outputConnect = false;
        }
    }
    // Clears any earlier severe read error on every call, whether or not a port opened.
    ports_.ClearSevereReadError();
}

void CStation::DisconnectPorts() {
    // Unlike ApplyConnectionChoice, this also turns the switch off, so a following ConnectPorts
    // leaves the port closed.
    if (nmeaOpen && live.nmeaConnect) {
        ports_.CloseDevice(PortRole::Nmea);
        nmeaOpen = false;
        live.nmeaConnect = false;
        nmeaHold = false;
        SettlePause();
    }
    if (outputOpen && live.outputConnect) {
        ports_.CloseDevice(PortRole::Output);
        outputOpen = false;
        live.outputConnect = false;
        outputHold = false;
        SettlePause();
    }
}

void CStation::ApplyConnectionChoice(const PortValues& chosen) {
    // Copied before `live` is overwritten, so the old number and baud rate can be compared.
    const PortValues before = live;
    live = chosen;
    // Close the affected port directly and keep the chosen switches, so the
    // following ConnectPorts reopens it with its new values.
    if (nmeaOpen && (!chosen.nmeaConnect || chosen.nmeaPort != before.nmeaPort || chosen.nmeaBaud != before.nmeaBaud)) {
        ports_.CloseDevice(PortRole::Nmea);
        nmeaOpen = false;
        nmeaHold = false;
        nmeaLine_.Clear();
        SettlePause();
    }
    if (outputOpen &&
        (!chosen.outputConnect || chosen.outputPort != before.outputPort || chosen.outputBaud != before.outputBaud)) {
        ports_.CloseDevice(PortRole::Output);
        outputOpen = false;
        outputHold = false;
        outputLine_.Clear();
        SettlePause();
    }
}

void CStation::OnPortBytes(int32_t port, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) OnPortByte(bytes[i], port);
}

void CStation::OnPortByte(uint8_t byte, int32_t port) {
    // With the byte hook on, the TTFF engine steps once per byte, before that byte is assembled.
    if (ttffByteHook) StepTtff();
    // A byte is matched to a role by port number, so if both roles use one number, it reaches both
    // assemblers.
    if (port == live.nmeaPort && nmeaLine_.Push(byte)) ProcessNmeaLine(nmeaLine_.Line());
    if (port == live.outputPort && outputLine_.Push(byte)) ProcessOutputLine(outputLine_.Line());
}

void CStation::StepTtff() {
    if (ttff != nullptr && views_.IsOpen(ViewKind::Ttff)) ttff->Step();
}

void CStation::ProcessNmeaLine(std::string_view line) {
    // The assembler never hands over more than kMaxLine bytes, so the copy fits.
    const size_t n = std::min(line.size(), CLineAssembler::kMaxLine);
    std::memcpy(lineBuffer_.data(), line.data(), n);
    lineBuffer_[n] = '\0';
    receiver_.parser.FeedBytes(lineBuffer_.data(), n);
    if (views_.IsOpen(ViewKind::NmeaTerminal)) AppendNmeaTerminalText(line);
    // A failed write clears nmeaLogging, so later lines skip the log and the failure is reported
    // only once.
    if (nmeaLogging && !nmeaLog_.Write(line)) LogFailed(nmeaLog_, nmeaLogging);
    if (ttffLineHook) StepTtff();
}

void CStation::ProcessOutputLine(std::string_view line) {
    if (views_.IsOpen(ViewKind::OutputTerminal)) AppendOutputTerminalText(line);
    if (outputLogging && !outputLog_.Write(line)) LogFailed(outputLog_, outputLogging);
}

void CStation::AppendNmeaTerminalText(std::string_view text) {
    if (nmeaHold) return;
    if (IStationView* v = views_.Get(ViewKind::NmeaTerminal)) v->AppendText(text);
}

void CStation::AppendOutputTerminalText(std::string_view text) {
    // Output text is also dropped while the output port is closed; the NMEA terminal has no such
    // check.
    if (outputHold || !outputOpen) return;
    if (IStationView* v = views_.Get(ViewKind::OutputTerminal)) v->AppendText(text);
}

int CStation::OpenNmeaLog() { return OpenLog(nmeaLog_, "NMEA Files (*.txt)|*.txt||"); }
int CStation::OpenOutputLog() { return OpenLog(outputLog_, "Datalog Files (*.txt)|*.txt||"); }

int CStation::OpenLog(CLogFile& log, const char* filter) {
    // Answering No to the overwrite question shows the file dialog again. Only a cancelled dialog
    // or a failed open returns without a log.
    for (;;) {
        std::optional<std::string> path = files_.SaveFileName(filter, "*.*");
        if (!path) return kLogCancelled;
        const bool exists = FileExists(*path);
        if (exists && messages_.Show("Overwrite existing file?", "SaveAs", MsgIcon::Warning, MsgButtons::YesNo) !=
                          MsgAnswer::Yes) {
            continue;
        }
        std::string error;
        if (!log.Open(*path, error)) {
            messages_.Show("Cannot create the log file\n" + *path + "\n" + error + "\nLogging stays off.",
                           "Application Error", MsgIcon::Error, MsgButtons::Ok);
            return kLogCancelled;
        }
        // Both results mean the log is now open and empty.
        return exists ? kLogOverwritten : kLogNew;
    }
}

void CStation::LogFailed(CLogFile& log, bool& logging) {
    logging = false;
    const std::string path = log.Path();
    const std::string error = log.WriteError();
    log.Close();
    messages_.Show("Writing the log file failed\n" + path + "\n" + error + "\nLogging has stopped.",
                   "Application Error", MsgIcon::Error, MsgButtons::Ok);
}

void CStation::CloseNmeaLog() {
    // Close writes out the held lines; if they could not reach the file, it is reported like a
    // failed write.
    if (nmeaLog_.IsOpen() && !nmeaLog_.Close()) LogFailed(nmeaLog_, nmeaLogging);
}

void CStation::CloseOutputLog() {
    if (outputLog_.IsOpen() && !outputLog_.Close()) LogFailed(outputLog_, outputLogging);
}

void CStation::FlushLogs() {
    // A log that failed was closed and has said so already.
    if (nmeaLog_.IsOpen() && !nmeaLog_.Flush()) LogFailed(nmeaLog_, nmeaLogging);
    if (outputLog_.IsOpen() && !outputLog_.Flush()) LogFailed(outputLog_, outputLogging);
}

void CStation::RefreshViews() {
    // Refreshes only when the parser's sentence count has changed since the last call.
    const int32_t count = receiver_.state.sentenceCount;
    if (count == lastSentenceCount_) return;
    lastSentenceCount_ = count;
    // The count is recorded even with nothing connected, so later refreshes react only to newer
    // sentences.
    if (!nmeaOpen && !playbackRunning) return;

    if (IStationView* v = views_.Get(ViewKind::SatSignal)) v->Redraw(false);
    // A sky view showing a loaded file gets neither a redraw nor trail points.
    if (IStationView* v = views_.Get(ViewKind::SkyView); v != nullptr && v->ShowsLiveData()) {
        v->Redraw(false);
        v->RecordTrailPoints(EpochSnapshot::Of(receiver_.state));
    }
    if (IStationView* v = views_.Get(ViewKind::GpsInfo)) v->Redraw(false);
    if (IStationView* v = views_.Get(ViewKind::SurveyStats)) {
        v->Redraw(false);
        v->TakeSample(EpochSnapshot::Of(receiver_.state));
    }
    RefreshSurveyPane(ViewKind::SurveyMap, mapNoFixLatch_);
    RefreshSurveyPane(ViewKind::SurveyAltitude, altitudeNoFixLatch_);
}

void CStation::RefreshSurveyPane(ViewKind kind, bool& noFixLatch) {
    IStationView* v = views_.Get(kind);
    if (v == nullptr) return;
    const EpochSnapshot epoch = EpochSnapshot::Of(receiver_.state);
    if (surveySampleAll) {
        v->TakeSample(epoch);
        v->Redraw(false);
    } else if (receiver_.state.fixQuality == 0) {
        // One sample marks the gap when the fix is lost; then the pane stays as it was.
        if (!noFixLatch) {
            noFixLatch = true;
            v->TakeSample(epoch);
        }
    } else {
        noFixLatch = false;
        v->TakeSample(epoch);
        v->Redraw(false);
    }
}

bool CStation::SecondTick() {
    // Returns before refreshing or flushing, so on a severe read error the logs are not flushed
    // here.
    if (ports_.SevereReadError()) return false;
    if (IStationView* v = views_.Get(ViewKind::GpsInfo)) v->Redraw(false);
    if (!playbackRunning) RefreshViews();
    // A recording followed by another program, or cut short, ends on a whole line at most a second old.
    FlushLogs();
    return true;
}

LampState CStation::LampTick() {
    LampState lamps;
    if (nmeaOpen) {
        // The phase flips on each tick while open, so the lamp alternates bright and dark green. A
        // closed port leaves the lamp grey.
        lamps.port = portLampPhase_ ? Lamp::DarkGreen : Lamp::BrightGreen;
        portLampPhase_ = !portLampPhase_;
    }
    if (nmeaLogging) {
        lamps.logging = logLampPhase_ ? Lamp::Red : Lamp::DarkRed;
        // The TTFF label is shown on the ticks where the lamp is dark red and hidden when it is
        // red.
        if (IStationView* v = views_.Get(ViewKind::Ttff)) v->ShowLoggingLabel(!logLampPhase_);
        logLampPhase_ = !logLampPhase_;
    }
    return lamps;
}

void CStation::ResetMeasuredValues() {
    if (ttff != nullptr) ttff->ResetMeasured();
    // The shared state is reset before the redraws, so the views draw empty values.
    ResetGpsState(receiver_.state);
    for (ViewKind kind : {ViewKind::SatSignal, ViewKind::SkyView}) {
        if (IStationView* v = views_.Get(kind)) {
            v->ResetMeasured();
            v->Redraw(true);
        }
    }
    if (IStationView* v = views_.Get(ViewKind::GpsInfo)) v->Redraw(true);
    for (ViewKind kind : {ViewKind::SurveyMap, ViewKind::SurveyAltitude, ViewKind::SurveyStats}) {
        if (IStationView* v = views_.Get(kind)) {
            v->ResetMeasured();
            v->Redraw(false);
        }
    }
}

std::string CStation::NmeaTerminalCaption() const {
    // Playback takes the caption over any connected port.
    if (playbackRunning) return "NMEA Terminal - " + playbackFile;
    if (nmeaOpen) {
        return "NMEA Terminal - COM" + std::to_string(live.nmeaPort) + (nmeaLogging ? " - Data Logging" : "");
    }
    return "NMEA Terminal - Disconnected";
}

std::string CStation::OutputTerminalCaption() const {
    if (outputOpen) {
        return "Output Terminal - COM" + std::to_string(live.outputPort) + (outputLogging ? " - Data Logging " : "");
    }
    return "Output Terminal - Disconnected";
}

void CStation::UpdateTerminalCaptions() {
    if (IStationView* v = views_.Get(ViewKind::NmeaTerminal)) v->SetCaption(NmeaTerminalCaption());
    if (IStationView* v = views_.Get(ViewKind::OutputTerminal)) v->SetCaption(OutputTerminalCaption());
}

}  // namespace tarnwell
