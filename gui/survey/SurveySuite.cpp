/*
 * Connects the survey window to the main frame and gives its panes the shared survey, settings and
 * prompts. The constructor registers a factory that builds a CSurveyViewFrm bound to this suite,
 * and the destructor deletes any open survey frame before unregistering that factory. The option
 * getters build fresh structs on each call from the suite's settings and the frame's measure and
 * position format, so a pane that asks again sees the latest values. Opening a file writes it into
 * the receiver state, marks the map's layers stale, then redraws the open panes.
 */
#include "survey/SurveySuite.h"

#include <QMdiSubWindow>

#include "app/MainFrame.h"
#include "survey/SurveyFile.h"
#include "survey/SurveyPanes.h"
#include "survey/SurveyViewFrm.h"

namespace tarnwell::gui {

CSurveySuite::CSurveySuite(CMainFrame& frame, AppSettings& settings, CProfileFile& profile, survey::CSurvey& survey,
                           IFileChooser& files, IMessageBox& messages)
    : frame_(frame), settings_(settings), access_(profile), survey_(survey), files_(files), messages_(messages) {
    // The factory captures this, so every survey window it creates refers back to this suite.
    frame_.RegisterWindowKind(ViewKind::SurveyFrame, [this] { return new CSurveyViewFrm(*this); });
}

CSurveySuite::~CSurveySuite() {
    // The open frame is deleted before the factory is cleared, so no window is left holding a
    // reference to a destroyed suite.
    delete frame_.ChildFrame(ViewKind::SurveyFrame);
    frame_.RegisterWindowKind(ViewKind::SurveyFrame, {});
}

CStation& CSurveySuite::Station() { return frame_.Station(); }

const char* CSurveySuite::Caption(bool sampleAll) {
    return sampleAll ? "Survey View - Sampling all valid and invalid data" : "Survey View";
}

survey::SurveyMapOptions CSurveySuite::MapOptions() const {
    survey::SurveyMapOptions o;
    o.zoomFactor = settings_.surveyZoomFactor;
    o.line = settings_.surveyLine;
    o.sigma = settings_.surveySigma;
    o.measure = frame_.Settings().Measure();
    o.position = frame_.Settings().PositionFormat();
    return o;
}

survey::SurveyAltOptions CSurveySuite::AltOptions() const {
    return {settings_.surveySigma, frame_.Settings().Measure()};
}

survey::SurveyFormat CSurveySuite::StatsFormat() const {
    return {frame_.Settings().Measure(), frame_.Settings().PositionFormat()};
}

void CSurveySuite::RedrawPanes() {
    CViewRegistry& views = Station().Views();
    for (ViewKind kind : {ViewKind::SurveyMap, ViewKind::SurveyAltitude, ViewKind::SurveyStats}) {
        // Only panes that are currently registered are redrawn; a closed pane is skipped, and
        // false asks for no background erase.
        if (IStationView* v = views.Get(kind)) v->Redraw(false);
    }
}

void CSurveySuite::OpenSurveyFile() {
    const auto opened = survey::OpenSurveyFileChosen(survey_, files_, messages_);
    // A cancelled or failed open returns nothing, and then receiver state and panes are left
    // untouched.
    if (!opened) return;
    opened->ApplyTo(Station().Receiver().state);
    // The map is told first so that the redraw below rebuilds its layers; if no map pane is
    // registered, the cast yields null and this step is skipped.
    if (auto* map = dynamic_cast<CSurveyMapPane*>(Station().Views().Get(ViewKind::SurveyMap))) map->SurveyReplaced();
    RedrawPanes();
}

void CSurveySuite::SaveSurveyFile() {
    // The DOPs saved are the receiver's at the moment of saving.
    survey::SaveSurveyAs(survey_, survey::DopsFrom(Station().Receiver().state), files_, messages_);
}

}  // namespace tarnwell::gui
