/*
 * Runs the NMEA-to-KML conversion command. The constructor registers the command and a shutdown
 * hook; the command shows the one settings dialog and then StartConversion. StartConversion
 * refuses while a conversion or playback runs, copies a job from the settings and starts a
 * low-priority worker thread. The worker publishes progress through two atomics and its outcome
 * under a mutex. A 50 ms timer runs Poll, which updates the status-bar progress and, once an
 * outcome appears, joins the worker and hands the outcome to Finish. Cancel only requests a stop,
 * and Finish still handles the result; Stop, used at shutdown and in the destructor, joins without
 * Finish.
 */
#include "kml/KmlSuite.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/StatusBar.h"
#include "controls/ProgressBar.h"
#include "kml/KmlSettingsDialog.h"
#include "kml/KmlViewer.h"

namespace tarnwell::gui {
namespace {

constexpr int kPane = CStationStatusBar::kProgress;
constexpr int kShownPaneWidth = 200, kPlainPaneWidth = 100;

// The conversion yields to everything else on the machine, the window first.
void LowestPriority() {
    // On Linux, PRIO_PROCESS with a thread id changes only that thread; 19 is the weakest nice
    // value, and a failure is ignored.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, 19);
}

}  // namespace

CKmlSuite::CKmlSuite(CMainFrame& frame, IFileChooser& files, IMessageBox& messages, IKmlViewer& viewer)
    : frame_(frame), files_(files), messages_(messages), viewer_(viewer) {
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &CKmlSuite::Poll);
    frame_.SetCommandHandler(ids::kConvertNmeaToKml, [this] { OnConvertNmeaToKml(); });
    // A conversion ends before the program does.
    frame_.AddShutdownHook([self = QPointer<CKmlSuite>(this)] {
        if (self != nullptr) self->Stop();
    });
}

CKmlSuite::~CKmlSuite() {
    // The handler is removed first so the command cannot reach a suite that is being destroyed;
    // the deletion is null-safe if the status bar already destroyed the button.
    frame_.SetCommandHandler(ids::kConvertNmeaToKml, {});
    Stop();
    RemoveProgress();
    delete cancel_.data();
}

CKmlSettingsDialog& CKmlSuite::Dialog() {
    // Made once, so the dialog and its path texts last for the rest of the run.
    if (dialog_ == nullptr) dialog_ = std::make_unique<CKmlSettingsDialog>(settings_, files_, messages_, &frame_);
    return *dialog_;
}

void CKmlSuite::OnConvertNmeaToKml() {
    CKmlSettingsDialog& dialog = Dialog();
    dialog.Load();
    if (frame_.runDialog(dialog) != QDialog::Accepted || !dialog.ConvertRequested()) return;
    StartConversion();
}

std::string CKmlSuite::RunningText(const KmlJob& job) {
    // Example: "'a.txt' to 'b.kml'".
    return "'" + job.inputPath + "' to '" + job.outputPath + "'";
}

bool CKmlSuite::StartConversion() {
    CStation& station = frame_.Station();
    if (Converting()) {
        messages_.Show("A conversion to KML is running:\n" + RunningText(job_) +
                           "\nCancel it or wait for its end before starting another.",
                       kKmlMessageCaption, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    if (station.playbackRunning) {
        messages_.Show("A playback is running:\n'" + station.playbackFile + "'\nStop it before converting to KML.",
                       kKmlMessageCaption, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    // The worker captures its own copy of the job, so later settings edits cannot change a running
    // conversion.
    job_ = MakeKmlJob(settings_);
    openViewer_ = settings_.startViewer;
    // Reset before the thread starts so that Poll cannot see the previous run's counters or
    // outcome.
    scanned_ = 0;
    total_ = 0;
    outcome_.reset();
    station.kmlConversion = RunningText(job_);
    ShowProgress(0);
    worker_ = std::jthread([this, job = job_](std::stop_token stop) {
        LowestPriority();
        KmlOutcome outcome = ConvertNmeaFileToKml(job, stop, [this](uint64_t scanned, uint64_t total) {
            total_.store(total, std::memory_order_relaxed);
            scanned_.store(scanned, std::memory_order_relaxed);
        });
        std::lock_guard<std::mutex> lock(mutex_);
        outcome_ = std::move(outcome);
    });
    poll_.start();
    return true;
}

void CKmlSuite::Cancel() {
    if (Converting()) worker_.request_stop();
}

void CKmlSuite::Stop() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
    poll_.stop();
    frame_.Station().kmlConversion.clear();
}

void CKmlSuite::Poll() {
    std::optional<KmlOutcome> outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome.swap(outcome_);
    }
    const uint64_t total = total_.load(std::memory_order_relaxed);
    const uint64_t scanned = scanned_.load(std::memory_order_relaxed);
    // Example: 250 of 1000 gives 25%; a total of 0 means nothing is known yet and avoids dividing
    // by zero.
    if (total > 0) ShowProgress(static_cast<int>(scanned * 100 / total));
    if (!outcome) return;
    poll_.stop();
    // The outcome is the worker's last write, so the join only waits for the thread to return.
    worker_.join();
    frame_.Station().kmlConversion.clear();
    Finish(*outcome);
}

void CKmlSuite::Finish(const KmlOutcome& outcome) {
    RemoveProgress();
    CStationStatusBar* status = frame_.StatusPanes();
    // Other statuses leave the pane text that the bar's Clear put back.
    if (outcome.status == KmlStatus::Written) {
        status->SetPaneText(kPane, QStringLiteral("Saved ") + QString::fromStdString(job_.outputFileName.empty()
                                                                                         ? job_.outputPath
                                                                                         : job_.outputFileName));
        status->PaneLabel(kPane)->setToolTip(QStringLiteral("KML document written to ") +
                                             QString::fromStdString(job_.outputPath));
    } else if (outcome.status == KmlStatus::Cancelled) {
        status->SetPaneText(kPane, QStringLiteral("KML cancelled"));
        status->PaneLabel(kPane)->setToolTip(QString());
    }
    if (!outcome.message.empty()) {
        messages_.Show(outcome.message, kKmlMessageCaption, outcome.icon, MsgButtons::Ok);
    }
    // The viewer opens only when the user asked for it and the result is nonzero.
    if (openViewer_ && outcome.result != 0) viewer_.Open(job_.outputPath);
    // Run after the worker has been joined, so Converting() already reports false.
    frame_.UpdateCommandStates();
    emit conversionEnded(static_cast<int>(outcome.status), outcome.result);
}

void CKmlSuite::ShowProgress(int percent) {
    // -1 means nothing is shown, so the first call always gets through.
    if (percent == shownPercent_) return;
    CStationStatusBar* status = frame_.StatusPanes();
    CProgressBar& bar = frame_.ProgressBar();
    const QString text = QStringLiteral("KML %1%").arg(percent);
    // Again at every step: connecting the ports meanwhile puts the pane back to its plain look.
    status->SetPaneWidth(kPane, kShownPaneWidth);
    status->PaneLabel(kPane)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (shownPercent_ < 0) {
        status->PaneLabel(kPane)->setToolTip(QString());
        // The button is made once and then only shown or hidden for later conversions.
        if (cancel_ == nullptr) {
            cancel_ = new QToolButton(status);
            cancel_->setObjectName(QStringLiteral("kmlCancel"));
            cancel_->setText(QStringLiteral("Cancel"));
            cancel_->setToolTip(QStringLiteral("Stop the KML conversion"));
            cancel_->setAutoRaise(true);
            connect(cancel_, &QToolButton::clicked, this, &CKmlSuite::Cancel);
            // Right after the progress pane.
            status->insertPermanentWidget(kPane + 1, cancel_);
        }
        cancel_->show();
        // Without a status bar shownPercent_ stays -1, so the next call tries again.
        if (!bar.Create(text, 100, 100, true, kPane)) return;
    }
    shownPercent_ = percent;
    bar.SetPos(percent);
    bar.SetText(text);
    status->repaint();
}

void CKmlSuite::RemoveProgress() {
    // Resetting to -1 makes the next ShowProgress rebuild the bar and the button.
    if (shownPercent_ < 0) return;
    shownPercent_ = -1;
    CProgressBar& bar = frame_.ProgressBar();
    // SetPos also shows the bar, so Clear must follow it; the bar is left at zero for the next
    // run.
    bar.SetPos(0);
    bar.Clear();
    if (cancel_ != nullptr) cancel_->hide();
    CStationStatusBar* status = frame_.StatusPanes();
    status->SetPaneWidth(kPane, kPlainPaneWidth);
    status->PaneLabel(kPane)->setFrameStyle(QFrame::NoFrame);
}

}  // namespace tarnwell::gui
