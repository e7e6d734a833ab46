/*
 * Carries a playback from the player thread to the user-interface thread. The player reports
 * through the collector, which appends echo, progress steps, state, epochs, stamps and the end to
 * one batch under a mutex. A 50 ms timer, running from Play until the end is handled, makes Flush
 * swap that batch out and show it in a fixed order, with the end last. Release and Open bracket
 * each playback, so a player blocked waiting for room can always be woken before it is joined.
 */
#include "terminal/PlaybackController.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <chrono>
#include <thread>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "controls/ProgressBar.h"
#include "app/StatusBar.h"
#include "common/Text.h"
#include "terminal/NmeaTerminalWindow.h"

namespace tarnwell::gui {

EpochSnapshot CPlaybackCollector::Batch::Snapshot(size_t i) const {
    const Epoch& e = epochs[i];
    EpochSnapshot s;
    s.latitude = e.latitude;
    s.longitude = e.longitude;
    s.altitude = e.altitude;
    s.ggaHdop = e.ggaHdop;
    s.fixQuality = e.fixQuality;
    s.fixType = e.fixType;
    // The span points into this batch's epochRows, so it is valid only while the batch lives; for
    // example, firstRow 12 with rowCount 8 covers rows 12 to 19.
    s.sats = std::span<const SatInfo>(epochRows.data() + e.firstRow, e.rowCount);
    return s;
}

CPlaybackCollector::Batch CPlaybackCollector::Take() {
    Batch taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping leaves the collector with an empty batch. Resetting stateWanted_ lets the next
        // change of the GGA second copy the state once more.
        std::swap(taken, batch_);
        stateWanted_ = true;
    }
    // Emptying the batch makes room, which wakes a player blocked in OnGgaSecondChanged; the
    // notify comes after the lock is dropped.
    room_.notify_all();
    return taken;
}

void CPlaybackCollector::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    // Released makes the wait predicate true, so a blocked player goes on without waiting for a
    // hand-over.
    room_.notify_all();
}

void CPlaybackCollector::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must run before the player starts; otherwise every epoch of the new playback would be
    // dropped.
    released_ = false;
}

void CPlaybackCollector::OnSentencePlayed(std::string_view sentence) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string& echo = batch_.echo;
    echo.append(sentence);
    // Keep whole sentences: cut after the first LF past the excess.
    if (echo.size() > 2 * kEchoKeep) {
        // With kEchoKeep at 20480, trimming starts past 40960 bytes. At 41000 bytes the search for
        // LF starts at 20520, and everything up to and including it is erased. If no LF follows,
        // nothing is cut yet.
        const size_t cut = echo.find('\n', echo.size() - kEchoKeep);
        if (cut != std::string::npos) echo.erase(0, cut + 1);
    }
}

void CPlaybackCollector::OnGgaSecondChanged(const GpsState& state) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (epochsWanted_.load(std::memory_order_relaxed)) {
        // Wait for the user-interface thread rather than lose a second.
        room_.wait(lock, [this] { return released_ || batch_.epochs.size() < kMaxPendingEpochs; });
        // A released collector drops the epoch, but the second is still counted and the state
        // still copied below.
        if (!released_) {
            const EpochSnapshot now = EpochSnapshot::Of(state);
            Epoch& e = batch_.epochs.emplace_back();
            e.latitude = now.latitude;
            e.longitude = now.longitude;
            e.altitude = now.altitude;
            e.ggaHdop = now.ggaHdop;
            e.fixQuality = now.fixQuality;
            e.fixType = now.fixType;
            // Each epoch's rows are appended contiguously, and firstRow records where they start
            // in epochRows.
            e.firstRow = static_cast<uint32_t>(batch_.epochRows.size());
            e.rowCount = static_cast<uint32_t>(now.sats.size());
            batch_.epochRows.insert(batch_.epochRows.end(), now.sats.begin(), now.sats.end());
        }
    }
    ++batch_.ggaSecondChanges;
    // Only the first change per hand-over copies the state; OnRedrawViews overwrites it
    // regardless.
    if (stateWanted_) {
        stateWanted_ = false;
        batch_.state = state;
    }
}

void CPlaybackCollector::OnRedrawViews(const GpsState& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    batch_.state = state;
    batch_.redraw = true;
}

void CPlaybackCollector::OnProgressStep(int32_t step) {
    std::lock_guard<std::mutex> lock(mutex_);
    batch_.steps.push_back(step);
}

void CPlaybackCollector::OnStamps(std::string_view begin, std::string_view end) {
    std::lock_guard<std::mutex> lock(mutex_);
    batch_.beginStamp = begin;
    batch_.endStamp = end;
    batch_.stamps = true;
}

void CPlaybackCollector::OnPlaybackEnded(const PlaybackSummary& summary) {
    std::lock_guard<std::mutex> lock(mutex_);
    batch_.ended = summary;
}

CPlaybackController::CPlaybackController(CMainFrame& frame, IStationPorts& ports, IFileChooser& files,
                                         IMessageBox& messages, const IClock& clock,
                                         std::function<void()> startLogging)
    : frame_(frame),
      station_(frame.Station()),
      ports_(ports),
      files_(files),
      messages_(messages),
      startLogging_(std::move(startLogging)),
      player_(clock) {
    // At 50 ms the hand-over happens at most twenty times a second, however fast the player runs.
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &CPlaybackController::Flush);
    // The menu and toolbar ids of each command share one handler.
    for (int id : {ids::kPlayNmea, ids::kTbPlay}) frame_.SetCommandHandler(id, [this] { Play(); });
    for (int id : {ids::kRecordNmea, ids::kTbRecord}) frame_.SetCommandHandler(id, [this] { Record(); });
    for (int id : {ids::kStopRecordPlayer, ids::kTbStop}) frame_.SetCommandHandler(id, [this] { Stop(); });
    for (PlaybackSpeed s : {PlaybackSpeed::Fast, PlaybackSpeed::Medium, PlaybackSpeed::Slow, PlaybackSpeed::VerySlow}) {
        frame_.SetCommandHandler(PlaybackSpeedInfo(s).commandId, [this, s] { SetSpeed(s); });
    }
    frame_.onRemoveProgress = [this] { RemoveProgress(); };
    // The player ends before the logs close at exit.
    frame_.AddShutdownHook([self = QPointer<CPlaybackController>(this)] {
        if (self == nullptr) return;
        self->collector_.Release();
        self->player_.StopAndWait();
    });
}

CPlaybackController::~CPlaybackController() {
    // The frame's callback is cleared and the timer stopped first, so no Flush or progress removal
    // reaches a controller being destroyed.
    frame_.onRemoveProgress = nullptr;
    timer_.stop();
    collector_.Release();
    player_.StopAndWait();
}

void CPlaybackController::Play() {
    if (player_.Continuing()) return;
    // Both would show their progress in the same pane, and both read files hard.
    if (!station_.kmlConversion.empty()) {
        messages_.Show("A conversion to KML is running:\n" + station_.kmlConversion + "\nPlay when it has ended.",
                       "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    const std::optional<std::string> path = files_.OpenFileName("Nmea File (*.*)|*.*||", "*.*");
    if (!path) return;
    // A player still finishing is waited for (bounded), and its end handled first.
    if (!player_.Idle() || timer_.isActive()) {
        collector_.Release();
        player_.Join();
        Flush();
    }
    collector_.Open();
    // Set before Start, so the first seconds are collected when a sky view or survey pane is
    // already open.
    UpdateEpochsWanted();
    auto receiver = std::make_unique<CReceiver>();
    // The new receiver is kept only when Start succeeds; on failure it is destroyed and the
    // station's flags stay untouched.
    if (!player_.Start(*path, *receiver, collector_, this)) return;
    receiver_ = std::move(receiver);
    station_.playbackRunning = true;
    station_.playbackFile = *path;
    player_.SetEchoEnabled(station_.Views().IsOpen(ViewKind::NmeaTerminal) && !station_.nmeaHold);
    timer_.start();
    frame_.UpdateCommandStates();
}

void CPlaybackController::Record() {
    if (station_.nmeaLogging) return;
    if (!player_.Idle() || timer_.isActive()) {
        // Logging starts once the player has ended and its end is shown;
        // the window keeps running meanwhile.
        player_.Stop();
        // Stop only signals the player; logging starts in HandleEnd, after the end arrives through
        // the collector.
        recordAfterEnd_ = true;
        return;
    }
    startLogging_();
}

void CPlaybackController::Stop() {
    // Like Record, this does not wait: the end is handled later by Flush, while the progress
    // display is removed at once.
    if (player_.Continuing()) player_.Stop();
    RemoveProgress();
    if (station_.nmeaLogging) {
        station_.CloseNmeaLog();
        station_.nmeaLogging = false;
    }
}

void CPlaybackController::SetSpeed(PlaybackSpeed speed) { player_.SetSpeed(speed); }

void CPlaybackController::Flush() {
    CPlaybackCollector::Batch batch = collector_.Take();
    // Recomputed on every tick, so opening or closing the NMEA terminal, or holding it, takes
    // effect within one interval.
    player_.SetEchoEnabled(station_.Views().IsOpen(ViewKind::NmeaTerminal) && !station_.nmeaHold);

    // Sentence by sentence, so the terminal's append rules see what they would
    // have seen live; played backspaces are shown, not interpreted.
    auto* terminal = dynamic_cast<CNmea*>(station_.Views().Get(ViewKind::NmeaTerminal));
    std::string_view echo = batch.echo;
    // The echo is split at each LF, so "A\r\nB" becomes "A\r\n" and "B". With no terminal, or a
    // held one, the echo of this interval is discarded.
    while (terminal != nullptr && !station_.nmeaHold && !echo.empty()) {
        const size_t lf = echo.find('\n');
        const size_t n = lf == std::string_view::npos ? echo.size() : lf + 1;
        terminal->Pane()->Append(echo.substr(0, n), false);
        echo.remove_prefix(n);
    }
    for (int32_t step : batch.steps) {
        // Steps that arrive after the progress display has been removed are dropped.
        if (!progress_.Shown()) break;
        progress_.Report(step);
        SyncProgressWidget();
        emit progressText(FromCp1252(barModel_.Text()));
    }
    CViewRegistry& views = station_.Views();
    // The state is copied before the epochs are replayed, so the views that take samples see the
    // receiver already brought up to date.
    if (batch.state) station_.Receiver().state = *batch.state;
    // Every GGA second in order, as the player met them.
    for (size_t i = 0; i < batch.epochs.size(); ++i) {
        const EpochSnapshot epoch = batch.Snapshot(i);
        if (IStationView* sky = views.Get(ViewKind::SkyView); sky != nullptr && sky->ShowsLiveData()) {
            sky->RecordTrailPoints(epoch);
        }
        for (ViewKind kind : {ViewKind::SurveyAltitude, ViewKind::SurveyMap, ViewKind::SurveyStats}) {
            if (IStationView* v = views.Get(kind)) v->TakeSample(epoch);
        }
    }
    // Rechecked after each hand-over, so opening or closing a view changes what the next interval
    // collects.
    UpdateEpochsWanted();
    if (batch.redraw) {
        for (ViewKind kind : {ViewKind::SatSignal, ViewKind::SkyView, ViewKind::SurveyMap, ViewKind::SurveyAltitude,
                              ViewKind::SurveyStats}) {
            if (IStationView* v = views.Get(kind)) v->Redraw(false);
        }
    }
    if (batch.stamps) {
        station_.AppendNmeaTerminalText(batch.beginStamp);
        station_.AppendNmeaTerminalText(batch.endStamp);
    }
    // The end is handled last, after this batch's echo, steps and redraws have been shown.
    if (batch.ended) HandleEnd(*batch.ended);
}

void CPlaybackController::UpdateEpochsWanted() {
    const CViewRegistry& views = station_.Views();
    bool wanted = false;
    for (ViewKind kind : {ViewKind::SkyView, ViewKind::SurveyAltitude, ViewKind::SurveyMap, ViewKind::SurveyStats}) {
        wanted = wanted || views.IsOpen(kind);
    }
    collector_.SetEpochsWanted(wanted);
}

void CPlaybackController::HandleEnd(const PlaybackSummary& summary) {
    timer_.stop();
    player_.Join();
    station_.playbackRunning = false;
    if (!summary.readError.empty()) {
        messages_.Show(summary.readError, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    }
    frame_.UpdateCommandStates();
    emit playbackEnded();
    // Set by Record while a player ran. Logging starts here unless it was started meanwhile.
    if (recordAfterEnd_) {
        recordAfterEnd_ = false;
        if (!station_.nmeaLogging) startLogging_();
        frame_.UpdateCommandStates();
    }
}

void CPlaybackController::UpdateCommandStates() {
    const PlaybackCommandState s = PlaybackCommands(station_.nmeaLogging, player_.Continuing());
    frame_.EnableCommand(ids::kPlayNmea, s.playEnabled);
    frame_.EnableCommand(ids::kTbPlay, s.playEnabled);
    frame_.EnableCommand(ids::kRecordNmea, s.recordEnabled);
    frame_.EnableCommand(ids::kTbRecord, s.recordEnabled);
    frame_.EnableCommand(ids::kStopRecordPlayer, s.stopEnabled);
    frame_.EnableCommand(ids::kTbStop, s.stopEnabled);
    const int current = PlaybackSpeedInfo(player_.Speed()).commandId;
    for (int id : {ids::kSpeedFast, ids::kSpeedMedium, ids::kSpeedSlow, ids::kSpeedVerySlow}) {
        // Only the action of the current speed is checked; ids without an action are skipped.
        if (QAction* a = frame_.Action(id)) a->setChecked(id == current);
    }
    // A player that finished before its end was handed over keeps its display
    // until then, so the last steps (100%) still show.
    if (s.playEnabled && !timer_.isActive()) RemoveProgress();
}

void CPlaybackController::ShowProgress() {
    const std::string paneText = ToCp1252(frame_.StatusPanes()->PaneText(CStationStatusBar::kProgress));
    ShowPaneLook(progress_.Show(paneText));
    SyncProgressWidget();
    emit progressText(FromCp1252(barModel_.Text()));
}

void CPlaybackController::RemoveProgress() {
    const std::optional<PaneLook> look = progress_.Remove();
    // Remove yields nothing when no progress was shown, so calling it twice is harmless.
    if (!look) return;
    CProgressBar& bar = frame_.ProgressBar();
    bar.SetPos(0);
    bar.Clear();
    ShowPaneLook(*look);
}

void CPlaybackController::ShowPaneLook(const PaneLook& look) {
    CStationStatusBar* status = frame_.StatusPanes();
    status->SetPaneWidth(CStationStatusBar::kProgress, look.width);
    status->PaneLabel(CStationStatusBar::kProgress)
        ->setFrameStyle(look.border ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
}

// The widget shows what the model holds.
void CPlaybackController::SyncProgressWidget() {
    CProgressBar& bar = frame_.ProgressBar();
    // The bar widget is created on the first sync. If creation fails, this sync does nothing and
    // the next one tries again.
    if (!bar.IsCreated() && !bar.Create(QString(), 100, barModel_.Maximum(), barModel_.Smooth(), CPlaybackProgress::kPane)) {
        return;
    }
    bar.SetStep(barModel_.Step());
    bar.SetPos(barModel_.Position());
    bar.SetText(FromCp1252(barModel_.Text()));
    frame_.StatusPanes()->repaint();
}

void CPlaybackController::CloseNmeaPort() {
    // Closing also clears the connect and hold flags, so a later open starts unheld.
    if (!station_.nmeaOpen) return;
    ports_.CloseDevice(PortRole::Nmea);
    station_.nmeaOpen = false;
    station_.live.nmeaConnect = false;
    station_.nmeaHold = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CPlaybackController::ResetMeasuredValues() { frame_.OnResetMeasured(); }

}  // namespace tarnwell::gui
