#pragma once
// The survey window plugged into the main window: it registers the window kind
// and hands the panes what outlives them (the survey's data, the settings, the
// prompts). The application owns the survey; every newly opened window starts
// it empty again.

#include <QObject>

#include <functional>

#include "app/Station.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsAccessor.h"
#include "survey/Survey.h"
#include "survey/SurveyAlt.h"
#include "survey/SurveyMap.h"
#include "survey/SurveyStats.h"

class QWidget;

namespace tarnwell::gui {

class CMainFrame;

class CSurveySuite : public QObject {
    Q_OBJECT
public:
    CSurveySuite(CMainFrame& frame, AppSettings& settings, CProfileFile& profile, survey::CSurvey& survey,
                 IFileChooser& files, IMessageBox& messages);
    // Closes the survey window, which refers to this suite.
    ~CSurveySuite() override;

    CMainFrame& Frame() { return frame_; }
    CStation& Station();
    AppSettings& Settings() { return settings_; }
    CSettingsAccessor& Profile() { return access_; }
    survey::CSurvey& Survey() { return survey_; }
    IFileChooser& Files() { return files_; }
    IMessageBox& Messages() { return messages_; }

    // What the map reads of the settings now.
    survey::SurveyMapOptions MapOptions() const;
    survey::SurveyAltOptions AltOptions() const;
    survey::SurveyFormat StatsFormat() const;

    // The window's caption for the sampling switch.
    static const char* Caption(bool sampleAll);

    // "Open..." and "Save as..." of the map's context menu.
    void OpenSurveyFile();
    void SaveSurveyFile();
    // Repaints the three panes that are open (after a file was read, a setting changed).
    void RedrawPanes();

private:
    CMainFrame& frame_;
    AppSettings& settings_;
    CSettingsAccessor access_;
    survey::CSurvey& survey_;
    IFileChooser& files_;
    IMessageBox& messages_;
};

}  // namespace tarnwell::gui
