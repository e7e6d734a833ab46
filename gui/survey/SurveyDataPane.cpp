/*
 * Builds a scrollable form of four group boxes whose value labels are registered by name in
 * fields_, plus a warning label above the deviation grid. Repaint asks the core pane for texts and
 * passes them to ShowTexts, which writes each field by name and then sets the warning. The names
 * given to AddField in the constructor and the names written in ShowTexts must match: a name with
 * no field is ignored.
 */
#include "survey/SurveyDataPane.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "common/Text.h"

namespace tarnwell::gui {
namespace {

// Captions sit right-aligned next to their values; the texts are ASCII literals, read as Latin-1.
QLabel* Caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Headings are centred over the value columns they label.
QLabel* Heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

CSurveyData::CSurveyData(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("SurveyData"));
    setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the form fill a larger pane, while its minimum size makes a smaller
    // pane scroll.
    setWidgetResizable(true);
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("SurveyDataForm"));
    // A dialog's 8-point type, so the four groups fit the form.
    QFont dialogFont = form->font();
    dialogFont.setPointSize(8);
    form->setFont(dialogFont);

    // Left: Precision above Evaluation. Right: Deviation above Accuracy.
    auto* outer = new QHBoxLayout(form);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(6);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    outer->addLayout(left);
    // Only the right column has a stretch factor, so any extra width goes to the Deviation and
    // Accuracy side.
    outer->addLayout(right, 1);
    // A caption and its value box, in columns `column` and `column + 1`.
    auto addCaptioned = [this](QGridLayout* g, QWidget* group, const char* caption, const char* name, int width,
                               int row, int column) {
        g->addWidget(Caption(caption, group), row, column);
        g->addWidget(AddField(name, width), row, column + 1);
    };

    auto* precision = new QGroupBox(QStringLiteral("Precision"), form);
    {
        auto* g = new QGridLayout(precision);
        g->setVerticalSpacing(2);
        // Counts sit in columns 0-1 and the HDOP bands in columns 2-3 of rows 1-3, which leaves
        // row 0 of the right half empty.
        addCaptioned(g, precision, "Samples:", "precisionSamples", 40, 0, 0);
        addCaptioned(g, precision, "PDOP", "pdop", 40, 1, 0);
        addCaptioned(g, precision, "HDOP", "hdop", 40, 2, 0);
        addCaptioned(g, precision, "VDOP", "vdop", 40, 3, 0);
        addCaptioned(g, precision, "HDOP <=1", "hdopUpTo1", 40, 1, 2);
        addCaptioned(g, precision, "1< HDOP <=2", "hdopUpTo2", 40, 2, 2);
        addCaptioned(g, precision, "HDOP >2", "hdopAbove2", 40, 3, 2);
    }
    left->addWidget(precision);

    auto* evaluation = new QGroupBox(QStringLiteral("Evaluation"), form);
    {
        auto* g = new QGridLayout(evaluation);
        g->setVerticalSpacing(2);
        addCaptioned(g, evaluation, "Samples:", "fixSamples", 40, 0, 0);
        // Each row pairs a count with its percentage; the second and fourth strings are the field
        // names that ShowTexts writes.
        const char* rows[][4] = {{"Invalid:", "invalid", "Invalid [%]:", "invalidShare"},
                                 {"Valid 2D:", "valid2D", "Valid 2D [%]:", "valid2DShare"},
                                 {"Valid 3D:", "valid3D", "Valid 3d [%]:", "valid3DShare"},
                                 {"DGPS/SBAS:", "dgps", "DGPS/SBAS [%]:", "dgpsShare"}};
        int row = 1;
        for (const auto& r : rows) {
            addCaptioned(g, evaluation, r[0], r[1], 40, row, 0);
            addCaptioned(g, evaluation, r[2], r[3], 40, row, 2);
            ++row;
        }
    }
    left->addWidget(evaluation);
    left->addStretch(1);

    auto* deviation = new QGroupBox(QStringLiteral("Deviation"), form);
    {
        auto* box = new QVBoxLayout(deviation);
        box->setSpacing(2);
        // warning_ must exist before the ShowWarning call at the end of the constructor; the
        // background fill is what makes its palette's Window colour visible.
        warning_ = new QLabel(deviation);
        warning_->setObjectName(QStringLiteral("warning"));
        warning_->setAlignment(Qt::AlignCenter);
        warning_->setAutoFillBackground(true);
        QFont bold(QStringLiteral("Arial"));
        bold.setPixelSize(12);
        bold.setBold(true);
        warning_->setFont(bold);
        box->addWidget(warning_);

        auto* g = new QGridLayout;
        g->setVerticalSpacing(2);
        box->addLayout(g);
        // The latitude and longitude headings span two columns, the value and its hemisphere
        // letter, while altitude has a single column.
        g->addWidget(Heading("Latitude", deviation), 0, 1, 1, 2);
        g->addWidget(Heading("Longitude", deviation), 0, 3, 1, 2);
        g->addWidget(Heading("Altitude", deviation), 0, 5);
        const char* rows[][2] = {{"Samples:", "samples"},       {"Measure:", "measure"}, {"Mean Average:", "mean"},
                                 {"Std. Deviation:", "stdDeviation"}, {"Max:", "max"},       {"Min:", "min"},
                                 {"Delta:", "delta"}};
        int row = 1;
        for (const auto& r : rows) {
            g->addWidget(Caption(r[0], deviation), row, 0);
            const std::string key = r[1];
            // The names are built as "latitude.samples", "longitude.delta" and so on, the same
            // prefix-plus-member pattern that ShowTexts uses.
            g->addWidget(AddField("latitude." + key, 84), row, 1);
            g->addWidget(AddField("longitude." + key, 84), row, 3);
            g->addWidget(AddField("altitude." + key, 70), row, 5);
            // Only the measure row has hemisphere boxes, in columns 2 and 4; altitude has none.
            if (key == "measure") {
                // One-letter boxes keep their width; the value columns take the rest.
                const std::pair<const char*, int> letters[] = {{"latitude.hemisphere", 2}, {"longitude.hemisphere", 4}};
                for (const auto& [name, column] : letters) {
                    QLabel* letter = AddField(name, 18);
                    letter->setFixedWidth(18);
                    letter->setAlignment(Qt::AlignCenter);
                    g->addWidget(letter, row, column);
                }
            }
            ++row;
        }
        // Columns 2 and 4 get no stretch, so the fixed 18-pixel letter boxes keep their width.
        for (int column : {1, 3, 5}) g->setColumnStretch(column, 1);
    }
    right->addWidget(deviation);

    auto* accuracy = new QGroupBox(QStringLiteral("Accuracy"), form);
    {
        auto* g = new QGridLayout(accuracy);
        addCaptioned(g, accuracy, "CEP50:", "cep50", 60, 0, 0);
        addCaptioned(g, accuracy, "CEP95:", "cep95", 60, 0, 2);
        addCaptioned(g, accuracy, "2DRMS:", "drms2", 60, 0, 4);
    }
    right->addWidget(accuracy);
    right->addStretch(1);

    // The form's own size, or more when the fonts need it: never squeezed, the
    // pane scrolls instead.
    form->setMinimumSize(outer->minimumSize().expandedTo(QSize(kFormWidth, kFormHeight)));
    setWidget(form);
    // The label starts empty and drawn on the button colour.
    ShowWarning({}, survey::WarningLook::Hidden);
}

QLabel* CSurveyData::AddField(const std::string& name, int minimumWidth) {
    // The label has no parent until a layout adds it, and then it belongs to that layout's widget.
    auto* field = new QLabel;
    field->setObjectName(QString::fromStdString(name));
    field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    field->setMinimumWidth(minimumWidth);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A later field with the same name would replace the earlier one in the lookup; the names used
    // here are distinct.
    fields_[name] = field;
    return field;
}

// Returns null for a name that was never added.
QLabel* CSurveyData::Field(const std::string& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

// Unknown names are skipped; for example, ShowTexts sets "altitude.hemisphere", but no such field
// exists.
void CSurveyData::SetField(const std::string& name, const std::string& text) {
    if (QLabel* f = Field(name)) f->setText(FromCp1252(text));
}

// look_ keeps the look for WarningLookShown.
void CSurveyData::ShowWarning(const std::string& text, survey::WarningLook look) {
    look_ = look;
    warning_->setText(FromCp1252(text));
    // Each call starts from the pane's own palette, not the label's, so the colours of an earlier
    // look do not carry over.
    QPalette p = palette();
    switch (look) {
        case survey::WarningLook::Hidden:
            // Only the background changes here, to the button colour, so an empty warning blends
            // into the button face.
            p.setColor(QPalette::Window, palette().color(QPalette::Button));
            break;
        case survey::WarningLook::RedOnYellow:
            p.setColor(QPalette::Window, QColor(255, 255, 0));
            p.setColor(QPalette::WindowText, QColor(255, 0, 0));
            break;
        case survey::WarningLook::YellowOnBlack:
            p.setColor(QPalette::Window, QColor(0, 0, 0));
            p.setColor(QPalette::WindowText, QColor(255, 255, 0));
            break;
    }
    warning_->setPalette(p);
}

void CSurveyData::ShowTexts(const survey::SurveyStatsTexts& t) {
    SetField("precisionSamples", t.precisionSamples);
    SetField("pdop", t.pdop);
    SetField("hdop", t.hdop);
    SetField("vdop", t.vdop);
    SetField("hdopUpTo1", t.hdopUpTo1);
    SetField("hdopUpTo2", t.hdopUpTo2);
    SetField("hdopAbove2", t.hdopAbove2);
    SetField("fixSamples", t.fixSamples);
    SetField("invalid", t.invalid);
    SetField("valid2D", t.valid2D);
    SetField("valid3D", t.valid3D);
    SetField("dgps", t.dgps);
    SetField("invalidShare", t.invalidShare);
    SetField("valid2DShare", t.valid2DShare);
    SetField("valid3DShare", t.valid3DShare);
    SetField("dgpsShare", t.dgpsShare);
    // The three deviation columns share the same member names, so one loop writes all of them with
    // a prefix.
    const std::pair<const char*, const survey::SurveyStatsTexts::Column*> columns[] = {
        {"latitude.", &t.latitude}, {"longitude.", &t.longitude}, {"altitude.", &t.altitude}};
    for (const auto& [prefix, c] : columns) {
        const std::string p = prefix;
        SetField(p + "samples", c->samples);
        SetField(p + "measure", c->measure);
        SetField(p + "hemisphere", c->hemisphere);
        SetField(p + "mean", c->mean);
        SetField(p + "stdDeviation", c->stdDeviation);
        SetField(p + "max", c->max);
        SetField(p + "min", c->min);
        SetField(p + "delta", c->delta);
    }
    SetField("cep50", t.cep50);
    SetField("cep95", t.cep95);
    SetField("drms2", t.drms2);
    // The warning is set last, after all the figures.
    ShowWarning(t.warning, t.warningLook);
}

void CSurveyData::Repaint(survey::CSurvey& survey, const survey::SurveyCurrentValues& current,
                          const survey::SurveyFormat& format) {
    // The core pane computes the texts and keeps the figures that Figures later returns.
    ShowTexts(pane_.Repaint(survey, current, format));
}

void CSurveyData::ResetPane() {
    // Clears the core pane's state first, then empties the warning label.
    pane_.Reset();
    ShowWarning({}, survey::WarningLook::Hidden);
}

}  // namespace tarnwell::gui
