#pragma once
// The GPS information window and the signal quality view, plugged into the
// main window: it registers both window kinds and carries out "SNR Level". It
// owns what outlives the windows: the C/N0 statistics of the signal view.

#include <QObject>

#include "app/Station.h"
#include "common/Clock.h"
#include "common/MessageBox.h"
#include "common/SystemTime.h"
#include "settings/AppSettings.h"
#include "views/SignalQuality.h"

namespace tarnwell::gui {

class CMainFrame;

class CInfoSignalSuite : public QObject {
    Q_OBJECT
public:
    CInfoSignalSuite(CMainFrame& frame, AppSettings& settings, IMessageBox& messages, const IClock& clock,
                     ISystemTime& systemTime);
    // Closes both windows, which refer to this suite.
    ~CInfoSignalSuite() override;

    CMainFrame& Frame() { return frame_; }
    CStation& Station();
    AppSettings& Settings() { return settings_; }
    IMessageBox& Messages() { return messages_; }
    const IClock& Clock() const { return clock_; }
    ISystemTime& SystemTime() { return systemTime_; }

    views::SignalScale Scale() const;
    views::Cn0Stats& Cn0() { return cn0_; }

    // The "SNR Level" dialog; OK stores the valid threshold.
    void OnSnrLevel();

private:
    CMainFrame& frame_;
    AppSettings& settings_;
    IMessageBox& messages_;
    const IClock& clock_;
    ISystemTime& systemTime_;
    views::Cn0Stats cn0_;
};

}  // namespace tarnwell::gui
