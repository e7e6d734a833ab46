/*
 * Plugs the TTFF test into the main frame: a registered factory builds each CFirstFixTestFrm over
 * this suite, and Services() hands its controller the station, clock, port, messages, logging mark
 * and two frame callbacks.
 */
#include "ttff/TtffSuite.h"

#include <QMdiSubWindow>

#include "app/MainFrame.h"
#include "ttff/FirstFixTestWindow.h"

namespace tarnwell::gui {

CTtffSuite::CTtffSuite(CMainFrame& frame, const IClock& clock, ITtffPort& port, IMessageBox& messages,
                       IFileChooser& files)
    : frame_(frame), clock_(clock), port_(port), messages_(messages), files_(files) {
    frame_.RegisterWindowKind(ViewKind::Ttff, [this]() -> QWidget* {
        auto* window = new CFirstFixTestFrm(*this);
        window->View()->InitialUpdate();
        return window;
    });
}

CTtffSuite::~CTtffSuite() {
    // The window refers to this suite, so it goes first; deleting a null child frame does nothing.
    delete frame_.ChildFrame(ViewKind::Ttff);
    frame_.RegisterWindowKind(ViewKind::Ttff, {});
}

CStation& CTtffSuite::Station() { return frame_.Station(); }

CTtffController::Services CTtffSuite::Services() {
    return {frame_.Station(), clock_,   port_, messages_, mark_, [this] { frame_.StartTimer(10); },
            [this] { frame_.UpdateCommandStates(); }};
}

}  // namespace tarnwell::gui
