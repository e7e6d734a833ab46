#pragma once
// The window kinds beyond the terminals, wired to the main frame in one place,
// so the station and the soak driver open the same windows.

#include "app/IniFrameSettings.h"
#include "app/MainFrame.h"
#include "common/Clock.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "common/SystemTime.h"
#include "kml/KmlSuite.h"
#include "kml/KmlViewer.h"
#include "link/LinkPorts.h"
#include "survey/Survey.h"
#include "survey/SurveySuite.h"
#include "ttff/TtffPort.h"
#include "ttff/TtffSuite.h"
#include "views/InfoSignalSuite.h"
#include "views/SkyViewWindow.h"

namespace tarnwell::gui {

struct CWindowSuites {
    CWindowSuites(CMainFrame& frame, CIniFrameSettings& settings, CLinkPorts& ports, const CStation& station,
                  IFileChooser& files, IMessageBox& messages, const IClock& clock)
        : ttffPort(ports.Port(PortRole::Nmea), station),
          ttff(frame, clock, ttffPort, messages, files),
          survey(frame, settings.Values(), settings.Profile(), surveyData, files, messages),
          infoSignal(frame, settings.Values(), messages, clock, systemTime),
          kml(frame, files, messages, kmlViewer),
          sky(frame, settings.Values(), files, messages) {}

    CTtffComPort ttffPort;
    CTtffSuite ttff;
    survey::CSurvey surveyData;
    CSurveySuite survey;
    CSystemTime systemTime;
    CInfoSignalSuite infoSignal;
    CDesktopKmlViewer kmlViewer;
    CKmlSuite kml;
    CSkyViewSuite sky;
};

}  // namespace tarnwell::gui
