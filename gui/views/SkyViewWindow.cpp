/*
 * Paints the sky into a fresh bitmap on each repaint from the view's own CSkyModel, the receiver's
 * current satellites, the SNR threshold and the display flags, and writes the threshold text into
 * the frame's status pane. The model follows the receiver while tracking. A successful open marks
 * the title, and Retrack clears the model and goes back to tracking. The right-click menu flips
 * display settings in AppSettings and runs save, open and retrack. CSkyViewSuite registers the
 * window kind, hands the view the shared settings and services, and finds the open view.
 */
#include "views/SkyViewWindow.h"

#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

#include "app/MainFrame.h"
#include "common/QtCanvas.h"
#include "common/StatusPane.h"
#include "common/Text.h"
#include "terminal/TerminalEdit.h"
#include "views/SkyFile.h"

namespace tarnwell::gui {

namespace {

constexpr const char* kNonTracking = " - non-tracking mode";

}  // namespace

CSkyView::CSkyView(CSkyViewSuite& suite, QWidget* parent) : QWidget(parent), suite_(suite) {
    setObjectName(QStringLiteral("111"));
    // The whole client area is painted from the bitmap every time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    suite_.Frame().Station().Views().Set(ViewKind::SkyView, this);
}

CSkyView::~CSkyView() { suite_.Frame().Station().Views().Clear(ViewKind::SkyView, this); }

void CSkyView::Redraw(bool /*eraseBackground*/) { update(); }

// Back to an empty model in tracking mode, the same state OnRetrack reaches but without its title
// change.
void CSkyView::ResetMeasured() {
    model_.ClearAll();
    model_.tracking = true;
}

QImage CSkyView::Render() {
    QImage bitmap = CQtCanvas::MakeBitmap(size());
    {
        CQtCanvas canvas(bitmap);
        const GpsState& state = suite_.Frame().Station().Receiver().state;
        const int32_t threshold = suite_.Settings().snrValidThreshold;
        views::PaintSky(canvas, model_, EpochSnapshot::Of(state).sats, threshold, suite_.Flags());
    }
    // The pane is written only when the parent is a CSkyViewFrm, and only when its text differs.
    if (auto* frame = qobject_cast<CSkyViewFrm*>(parentWidget())) {
        const QString text = FromCp1252(views::SkyStatusText(suite_.Settings().snrValidThreshold));
        if (frame->StatusPane()->text() != text) frame->StatusPane()->setText(text);
    }
    return bitmap;
}

void CSkyView::paintEvent(QPaintEvent* /*event*/) {
    const QImage bitmap = Render();
    QPainter(this).drawImage(0, 0, bitmap);
}

void CSkyView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QMenu* menu = BuildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPosition().toPoint());
}

QMenu* CSkyView::BuildContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The check mark shows the setting as it is when the menu is built; triggering flips the
    // setting itself rather than copying the action's checked state.
    auto toggle = [this, menu](int id, const char* text, bool AppSettings::*flag) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::number(id));
        a->setCheckable(true);
        a->setChecked(suite_.Settings().*flag);
        // The change shows at the next repaint.
        connect(a, &QAction::triggered, this, [this, flag] {
            bool& on = suite_.Settings().*flag;
            on = !on;
        });
    };
    toggle(skyids::kTrails, "Satellite Trails", &AppSettings::skyViewTrails);
    toggle(skyids::kDetails, "Satellite Details", &AppSettings::skyViewDetails);
    toggle(skyids::kMaskAngle, "Satellite Mask Angle", &AppSettings::skyViewMaskAngle);
    menu->addSeparator();
    auto command = [this, menu](int id, const char* text, void (CSkyView::*handler)(), bool enabled) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::number(id));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, handler);
    };
    command(skyids::kSaveAs, "Save as...", &CSkyView::OnSaveAs, true);
    command(skyids::kOpen, "Open...", &CSkyView::OnOpen, true);
    // Retrack is offered only while the model is not tracking.
    command(skyids::kRetrack, "Retrack data...", &CSkyView::OnRetrack, !model_.tracking);
    return menu;
}

void CSkyView::SetFrameTitle(const QString& title) {
    // With no parent the view titles itself; inside CSkyViewFrm the frame's title changes.
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    frame->setWindowTitle(title);
}

void CSkyView::OnSaveAs() {
    views::SaveSkyData(model_.data, suite_.Frame().Station().Receiver().state, suite_.Files(), suite_.Messages());
}

void CSkyView::OnOpen() {
    const views::SkyOpenOutcome outcome = views::OpenSkyData(model_, suite_.Frame().Station().Receiver().state,
                                                             suite_.Files(), suite_.Messages());
    // Any other outcome leaves the picture and title untouched.
    if (outcome != views::SkyOpenOutcome::Loaded) return;
    update();
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    // The suffix is added to whatever title is current, marking that the picture no longer follows
    // the receiver.
    SetFrameTitle(frame->windowTitle() + QString::fromLatin1(kNonTracking));
}

void CSkyView::OnRetrack() {
    // Nothing to do while already tracking; otherwise the model is emptied and tracking starts
    // again.
    if (model_.tracking) return;
    model_.ClearAll();
    model_.tracking = true;
    SetFrameTitle(QStringLiteral("SkyView"));
    update();
}

CSkyViewFrm::CSkyViewFrm(CSkyViewSuite& suite, QWidget* parent)
    : QWidget(parent),
      suite_(suite),
      view_(new CSkyView(suite, this)),
      statusBar_(new QStatusBar(this)),
      pane_(new QLabel(statusBar_)) {
    setWindowTitle(QStringLiteral("Sky View"));
    LayOutWithStatusPane(this, view_, statusBar_, pane_);
}

QSize CSkyViewFrm::sizeHint() const { return ChildFrameContentHint(this, {500, 350}); }

void CSkyViewFrm::showEvent(QShowEvent* event) {
    // Applied on show, when the frame sits in an MDI sub-window; with any other parent no minimum
    // is set.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setMinimumSize(175, 175);
    QWidget::showEvent(event);
}

void CSkyViewFrm::closeEvent(QCloseEvent* event) {
    suite_.Frame().RecordChildFrame(ViewKind::SkyView, false);
    QWidget::closeEvent(event);
}

CSkyViewSuite::CSkyViewSuite(CMainFrame& frame, AppSettings& settings, IFileChooser& files, IMessageBox& messages)
    : frame_(frame), settings_(settings), files_(files), messages_(messages) {
    // The factory captures this, so the destructor below deletes the window and registers an empty
    // factory.
    frame_.RegisterWindowKind(ViewKind::SkyView, [this] { return new CSkyViewFrm(*this); });
}

CSkyViewSuite::~CSkyViewSuite() {
    delete frame_.ChildFrame(ViewKind::SkyView);
    frame_.RegisterWindowKind(ViewKind::SkyView, {});
}

views::SkyDisplayFlags CSkyViewSuite::Flags() const {
    // Aggregate order is details, trails, mask angle, which differs from the menu's order; the
    // settings are all bools, so a swap would still compile.
    return views::SkyDisplayFlags{settings_.skyViewDetails, settings_.skyViewTrails, settings_.skyViewMaskAngle};
}

CSkyView* CSkyViewSuite::View() const {
    QMdiSubWindow* sub = frame_.ChildFrame(ViewKind::SkyView);
    // Null when no sky view is open or the sub-window holds some other widget.
    auto* frm = sub != nullptr ? qobject_cast<CSkyViewFrm*>(sub->widget()) : nullptr;
    return frm != nullptr ? frm->View() : nullptr;
}

}  // namespace tarnwell::gui
