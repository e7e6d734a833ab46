#include "survey/SurveyViewFrm.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/MainFrame.h"
#include "settings/WindowLayout.h"
#include "survey/SurveyPanes.h"
#include "survey/SurveySuite.h"

namespace tarnwell::gui {

namespace {

// The other child of a splitter gets whatever is left.
void SetFirstSize(QSplitter* splitter, int first, int total) {
    const int rest = std::max(0, total - first - splitter->handleWidth());
    splitter->setSizes({first, rest});
}

}  // namespace

CSurveyViewFrm::CSurveyViewFrm(CSurveySuite& suite, QWidget* parent)
    : QWidget(parent),
      suite_(suite),
      outer_(new QSplitter(Qt::Vertical, this)),
      inner_(new QSplitter(Qt::Horizontal, outer_)),
      alt_(nullptr),
      map_(nullptr),
      stats_(nullptr),
      status_(new QStatusBar(this)) {
    setObjectName(QStringLiteral("122"));
    setWindowTitle(QString::fromLatin1(CSurveySuite::Caption(suite.Station().surveySampleAll)));
    // Created in the order of their resets: map, altitude, statistics.
    map_ = new CSurveyMapPane(suite, inner_);
    alt_ = new CSurveyAltPane(suite, inner_);
    inner_->insertWidget(0, alt_);
    inner_->setFrameShape(QFrame::StyledPanel);
    stats_ = new CSurveyDataView(suite, outer_);
    outer_->addWidget(inner_);
    outer_->addWidget(stats_);
    // Like static splitters: the first row and column keep their size when the window is resized.
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);
    inner_->setStretchFactor(0, 0);
    inner_->setStretchFactor(1, 1);
    outer_->setChildrenCollapsible(false);
    inner_->setChildrenCollapsible(false);
    status_->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(outer_, 1);
    layout->addWidget(status_);
    connect(outer_, &QSplitter::splitterMoved, this, [this] { SaveLayout(); });
    connect(inner_, &QSplitter::splitterMoved, this, [this] { SaveLayout(); });
    resize(kWidth, kHeight);
}

CSurveyViewFrm::~CSurveyViewFrm() = default;

void CSurveyViewFrm::RestoreLayout() {
    const auto placement = suite_.Frame().Settings().Placement("SurveyView");
    int height = 230, width = 100;
    int minimum = 10;
    if (placement) {
        const SurveyPaneSizes sizes = ReadSurveyPaneSizes(suite_.Profile());
        height = sizes.heightAlt;
        width = sizes.widthAlt;
        minimum = 0;
    } else if (QWidget* sub = parentWidget()) {
        // The window's first size; a saved placement sets its own.
        sub->resize(kWidth, kHeight);
    }
    alt_->setMinimumWidth(minimum);
    inner_->setMinimumHeight(minimum);
    // Once the window has its size, so the splitters share out the real space.
    QTimer::singleShot(0, this, [this, height, width, minimum] {
        SetFirstSize(outer_, std::max(minimum, height), outer_->height());
        SetFirstSize(inner_, std::max(minimum, width), inner_->width());
        layoutSettled_ = true;
        SaveLayout();
    });
}

void CSurveyViewFrm::SaveLayout() {
    // A minimised window's panes are hidden, not the sizes to keep.
    if (!layoutSettled_ || !isVisible()) return;
    // Kept current in the settings, so whichever way the program ends they are saved.
    const QList<int> rows = outer_->sizes();
    const QList<int> columns = inner_->sizes();
    if (rows.size() < 2 || columns.size() < 2) return;
    WriteSurveyPaneSizes(suite_.Profile(), SurveyPaneSizes{columns[0], rows[0]});
}

void CSurveyViewFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (layoutRestored_) return;
    layoutRestored_ = true;
    RestoreLayout();
}

void CSurveyViewFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SaveLayout();
}

void CSurveyViewFrm::closeEvent(QCloseEvent* event) {
    SaveLayout();
    suite_.Frame().RecordChildFrame(ViewKind::SurveyFrame, false);
    QWidget::closeEvent(event);
}

}  // namespace tarnwell::gui
