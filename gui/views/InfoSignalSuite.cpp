/*
 * Registers factories for the GPS information and signal quality windows, each built over this
 * suite, and takes over the SNR Level command. Scale() gathers the SNR settings the signal view
 * paints with. OnSnrLevel writes the dialog's threshold back to those settings.
 */
#include "views/InfoSignalSuite.h"

#include <QMdiSubWindow>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "views/GpsInfoWindow.h"
#include "views/SignalWindow.h"
#include "views/SnrLevelDialog.h"

namespace tarnwell::gui {

CInfoSignalSuite::CInfoSignalSuite(CMainFrame& frame, AppSettings& settings, IMessageBox& messages,
                                   const IClock& clock, ISystemTime& systemTime)
    : frame_(frame), settings_(settings), messages_(messages), clock_(clock), systemTime_(systemTime) {
    frame_.RegisterWindowKind(ViewKind::GpsInfo, [this] { return new CClockFrm(*this); });
    frame_.RegisterWindowKind(ViewKind::SatSignal, [this] { return new CSatSignalFrm(*this); });
    frame_.SetCommandHandler(ids::kSnrLevel, [this] { OnSnrLevel(); });
}

CInfoSignalSuite::~CInfoSignalSuite() {
    for (ViewKind kind : {ViewKind::GpsInfo, ViewKind::SatSignal}) {
        // Each window refers to the suite, so it is deleted before its factory and the command
        // handler are replaced with empty ones. A kind with no open window yields null, which
        // delete ignores.
        delete frame_.ChildFrame(kind);
        frame_.RegisterWindowKind(kind, {});
    }
    frame_.SetCommandHandler(ids::kSnrLevel, {});
}

CStation& CInfoSignalSuite::Station() { return frame_.Station(); }

views::SignalScale CInfoSignalSuite::Scale() const {
    return views::SignalScale{settings_.snrValidThreshold, settings_.snrMaxLevel, settings_.snrMinLevel,
                              settings_.satSignalAutoSearch};
}

void CInfoSignalSuite::OnSnrLevel() {
    CSnrLevelDialog dialog(settings_.snrMinLevel, settings_.snrMaxLevel, settings_.snrValidThreshold, messages_,
                           &frame_);
    // Cancel or close leaves the threshold unchanged; the dialog only reads the minimum and
    // maximum levels.
    if (frame_.runDialog(dialog) != QDialog::Accepted) return;
    // Shown by the views at their next repaint.
    settings_.snrValidThreshold = static_cast<int32_t>(dialog.Value());
}

}  // namespace tarnwell::gui
