/*
 * Shows a non-modal report on the TTFF results that deletes itself when closed: a grid of
 * captioned value labels, a chart and a CSV export button. Every paint recomputes all values from
 * the controller's current results. A label is written only when its text changes, so a repaint
 * does not keep causing another.
 */
#include "ttff/TtffReportDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Text.h"
#include "ttff/TtffChartWidget.h"
#include "ttff/TtffIds.h"

namespace tarnwell::gui {

namespace {

void SetIfChanged(QLabel* label, const std::string& text) {
    const QString t = FromCp1252(text);
    // Setting a label repaints it; only a change may, or painting would never settle.
    if (label->text() != t) label->setText(t);
}

}  // namespace

CTtffReportDialog::CTtffReportDialog(const CTtffController& controller, IFileChooser& files, IMessageBox& messages,
                                     QWidget* parent)
    : QDialog(parent), controller_(controller), files_(files), messages_(messages) {
    setObjectName(QStringLiteral("166"));
    setWindowTitle(QStringLiteral("TTFF Report"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(12);
    // Value adds a row with the caption and an empty value label, which carries the given object
    // name.
    receiver_ = Value(0, "Type of receiver :", QString::number(ids::kReportReceiver));
    restart_ = Value(1, "Restart mode :", QString::number(ids::kReportRestart));
    cycles_ = Value(2, "No. of recycle :", QString::number(ids::kReportCycles));
    valid_ = Value(3, "No. of valid meas :", QString::number(ids::kReportValid));
    max_ = Value(4, "Max. TTFF [s] :", QString::number(ids::kReportMax));
    min_ = Value(5, "Min. TTFF [s] :", QString::number(ids::kReportMin));
    average_ = Value(6, "Average [s] :", QString::number(ids::kReportAverage));
    // These two labels are named by words, not numbers.
    median_ = Value(7, "Median [s] :", QStringLiteral("median"));
    percentile_ = Value(8, "95th percentile [s] :", QStringLiteral("percentile95"));

    chart_ = new CTtffChart(controller_, this);
    auto* exportButton = new QPushButton(QStringLiteral("Export to CSV"), this);
    exportButton->setObjectName(QString::number(ids::kReportExport));
    connect(exportButton, &QPushButton::clicked, this, &CTtffReportDialog::ExportToCsv);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid_);
    layout->addWidget(chart_, 1);
    layout->addWidget(exportButton, 0, Qt::AlignHCenter);
    resize(380, 440);
    // Values are computed once before the first show, then again on each paint.
    Recompute();
}

QLabel* CTtffReportDialog::Value(int row, const char* label, const QString& name) {
    grid_->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    auto* value = new QLabel(this);
    grid_->addWidget(value, row, 1);
    value->setObjectName(name);
    value->setMinimumWidth(120);
    return value;
}

void CTtffReportDialog::Recompute() {
    // The report is computed from the results, then formatted into texts.
    const TtffReportTexts t = TtffReportFields(ComputeTtffReport(controller_.Results()));
    // With no results the first three keep what they showed.
    if (t.receiver) SetIfChanged(receiver_, *t.receiver);
    if (t.restart) SetIfChanged(restart_, *t.restart);
    if (t.cycles) SetIfChanged(cycles_, *t.cycles);
    SetIfChanged(valid_, t.valid);
    SetIfChanged(max_, t.maxTtff);
    SetIfChanged(min_, t.minTtff);
    SetIfChanged(average_, t.average);
    SetIfChanged(median_, t.median);
    SetIfChanged(percentile_, t.percentile95);
    // The chart repaints from the same results.
    chart_->update();
}

void CTtffReportDialog::paintEvent(QPaintEvent* event) {
    // ResultsChanged in the view calls update(), which brings the dialog here.
    Recompute();
    QDialog::paintEvent(event);
}

// The results are exported as they stand at the click.
void CTtffReportDialog::ExportToCsv() { ExportTtffCsv(files_, messages_, controller_.Results()); }

}  // namespace tarnwell::gui
