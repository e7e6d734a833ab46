#pragma once
// The survey window's statistics pane (bottom): the group boxes "Precision",
// "Evaluation", "Deviation" and "Accuracy" with their labels and value fields,
// and the full-buffer warning above the Deviation columns. The figures and
// texts come from the core (survey/SurveyStats.h); this widget only shows them.
// A scroll area: the form keeps its size of 700 x 275 pixels and scrolls in a
// smaller pane.

#include <QScrollArea>
#include <QString>

#include <map>
#include <string>

#include "survey/SurveyStats.h"

class QLabel;

namespace tarnwell::gui {

class CSurveyData : public QScrollArea {
    Q_OBJECT
public:
    explicit CSurveyData(QWidget* parent = nullptr);

    // One repaint: the figures of `survey` with the current receiver values, in
    // the display settings; the warning label blinks on from repaint to repaint
    // once the buffer is full. Updates the series' mean and deviation caches.
    void Repaint(survey::CSurvey& survey, const survey::SurveyCurrentValues& current,
                 const survey::SurveyFormat& format);
    // Creation and "Reset measured values": the warning label empty on the
    // button face. (The series and the receiver's DOPs are reset by their owners.)
    void ResetPane();

    // Shows texts computed elsewhere.
    void ShowTexts(const survey::SurveyStatsTexts& texts);
    // The figures of the last Repaint.
    const survey::SurveyFigures& Figures() const { return pane_.Figures(); }

    // A value field by name: the members of survey::SurveyStatsTexts
    // ("precisionSamples", "pdop", ... "cep95"), the deviation columns as
    // "latitude.mean", "longitude.hemisphere", "altitude.delta" and so on.
    QLabel* Field(const std::string& name) const;
    QLabel* WarningLabel() const { return warning_; }
    survey::WarningLook WarningLookShown() const { return look_; }

    static constexpr int kFormWidth = 700;
    static constexpr int kFormHeight = 275;

private:
    QLabel* AddField(const std::string& name, int minimumWidth);
    void SetField(const std::string& name, const std::string& text);
    void ShowWarning(const std::string& text, survey::WarningLook look);

    survey::CSurveyStatsPane pane_;
    std::map<std::string, QLabel*> fields_;
    QLabel* warning_ = nullptr;
    survey::WarningLook look_ = survey::WarningLook::Hidden;
};

}  // namespace tarnwell::gui
