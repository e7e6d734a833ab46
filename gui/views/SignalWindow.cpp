/*
 * Paints the signal quality chart into bitmap_ on every repaint from the receiver's satellites,
 * the suite's scale and its shared C/N0 statistics, then copies it to the screen. The painter may
 * return a status line, which the view pushes to its frame's one-label status pane. A right click
 * opens a menu whose one item runs the suite's SNR Level dialog. ResetMeasured clears the
 * statistics and rewrites the pane at once.
 */
#include "views/SignalWindow.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

#include "app/MainFrame.h"
#include "common/QtCanvas.h"
#include "common/StatusPane.h"
#include "common/Text.h"
#include "terminal/TerminalEdit.h"
#include "views/InfoSignalSuite.h"
#include "views/SignalQuality.h"

namespace tarnwell::gui {

CSatSignal::CSatSignal(CInfoSignalSuite& suite, CSatSignalFrm& frame)
    : QWidget(&frame), suite_(suite), frame_(frame) {
    setObjectName(QString::number(kTemplate));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Registers as the station's signal view; the destructor clears that entry with the same
    // pointer.
    suite_.Station().Views().Set(ViewKind::SatSignal, this);
}

CSatSignal::~CSatSignal() { suite_.Station().Views().Clear(ViewKind::SatSignal, this); }

void CSatSignal::Redraw(bool /*eraseBackground*/) {
    // Every repaint covers the whole client area, so erasing first changes nothing.
    update();
}

void CSatSignal::ResetMeasured() {
    suite_.Cn0().Reset();
    // The chart after a reset has no satellites and leaves the pane alone; it
    // must not go on showing the statistics just thrown away.
    frame_.SetPaneText(FromCp1252(views::SignalStatusText(suite_.Scale().validThreshold, suite_.Cn0())));
}

void CSatSignal::paintEvent(QPaintEvent* /*event*/) {
    const GpsState& state = suite_.Station().Receiver().state;
    bitmap_ = CQtCanvas::MakeBitmap(size());
    std::optional<std::string> status;
    {
        CQtCanvas canvas(bitmap_);
        // The status stays empty when the painter gives no text, and the pane then keeps what it
        // showed before.
        status = views::PaintSignalQuality(canvas, state.sats, state.satsInView, suite_.Scale(), suite_.Cn0());
    }
    QPainter(this).drawImage(0, 0, bitmap_);
    if (status) frame_.SetPaneText(FromCp1252(*status));
}

QMenu* CSatSignal::BuildPopupMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* threshold = menu->addAction(QStringLiteral("Min. valid threshold "));
    threshold->setObjectName(QString::number(kMinValidThreshold));
    connect(threshold, &QAction::triggered, this, [this] { suite_.OnSnrLevel(); });
    return menu;
}

void CSatSignal::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepted here so the right click is not passed on to the parent.
    event->accept();
    QMenu* menu = BuildPopupMenu(this);
    // popup() returns at once, so the menu deletes itself on closing instead of piling up under
    // the view with each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPosition().toPoint());
}

CSatSignalFrm::CSatSignalFrm(CInfoSignalSuite& suite, QWidget* parent)
    : QWidget(parent),
      suite_(suite),
      statusBar_(new QStatusBar(this)),
      pane_(new QLabel(statusBar_)),
      view_(new CSatSignal(suite, *this)) {
    setWindowTitle(QStringLiteral("Signal Quality"));
    LayOutWithStatusPane(this, view_, statusBar_, pane_);
}

QString CSatSignalFrm::PaneText() const { return pane_->text(); }

void CSatSignalFrm::SetPaneText(const QString& text) {
    // Unchanged text is not set again, since paintEvent reports on every repaint.
    if (pane_->text() != text) pane_->setText(text);
}

QSize CSatSignalFrm::sizeHint() const { return ChildFrameContentHint(this, {400, 200}); }

void CSatSignalFrm::closeEvent(QCloseEvent* event) {
    suite_.Frame().RecordChildFrame(ViewKind::SatSignal, false);
    QWidget::closeEvent(event);
}

}  // namespace tarnwell::gui
