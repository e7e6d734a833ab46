#pragma once
// The TTFF test, plugged into the main window: it registers the TTFF window
// kind (opened by "Time To First Fix Test") and holds what outlives a TTFF
// window: the mark that NMEA logging was started from one.

#include <QObject>

#include "app/Station.h"
#include "common/Clock.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "ttff/TtffWindow.h"

namespace tarnwell::gui {

class CMainFrame;

class CTtffSuite : public QObject {
    Q_OBJECT
public:
    // `clock` times the cycles; `port` is the NMEA port the restarts go to.
    CTtffSuite(CMainFrame& frame, const IClock& clock, ITtffPort& port, IMessageBox& messages, IFileChooser& files);
    // Closes the TTFF window, which refers to this suite.
    ~CTtffSuite() override;

    CMainFrame& Frame() { return frame_; }
    CStation& Station();
    IMessageBox& Messages() { return messages_; }
    IFileChooser& Files() { return files_; }
    CTtffController::Services Services();

private:
    CMainFrame& frame_;
    const IClock& clock_;
    ITtffPort& port_;
    IMessageBox& messages_;
    IFileChooser& files_;
    TtffLoggingMark mark_;
};

}  // namespace tarnwell::gui
