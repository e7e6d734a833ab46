/*
 * Shows a QProgressBar inside one pane of the main window's status bar, which it finds by type
 * among the window's children. Create records the text, the width percentage and the pane, and
 * saves the pane's current text; it makes the bar only once and watches the status bar for layout
 * changes. Resize writes the text into the pane and fits the bar into the part of the pane after
 * that text, and the event filter runs it again whenever the status bar resizes or lays out. Clear
 * hides the bar and puts back the pane's text, or "Ready" for pane 0.
 */
#include "controls/ProgressBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMainWindow>

#include "app/StatusBar.h"

namespace tarnwell::gui {

CProgressBar::CProgressBar(QMainWindow* mainWindow) : QObject(mainWindow), main_(mainWindow) {}

CProgressBar::~CProgressBar() {
    // Clear restores the pane before the bar goes; bar_ is a QPointer, so if the status bar has
    // already destroyed its child, data() is null and the delete does nothing.
    Clear();
    delete bar_.data();
}

bool CProgressBar::Create(const QString& text, int size, int maximum, bool smooth, int pane) {
    auto* status = main_->findChild<CStationStatusBar*>();
    if (status == nullptr) return false;
    statusBar_ = status;
    text_ = text;
    size_ = size;
    pane_ = pane;
    // Saved at every Create, so Clear restores what the pane showed before the latest Create.
    previousText_ = status->PaneText(pane);
    if (bar_ == nullptr) {
        bar_ = new QProgressBar(status);
        bar_->setObjectName(QStringLiteral("1"));
        bar_->setTextVisible(false);
        bar_->installEventFilter(this);
        status->installEventFilter(this);
        watchedBar_ = status;
    }
    // Qt draws one kind of bar; the smooth look is the default one.
    Q_UNUSED(smooth);
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    step_ = 1;
    // An empty rectangle makes the next Resize set the geometry even when the result equals the
    // last one.
    lastRect_ = QRect();
    bar_->setGeometry(status->PaneRect(pane));
    bar_->show();
    Resize();
    return true;
}

void CProgressBar::SetText(const QString& text) {
    text_ = text;
    Resize();
}

void CProgressBar::SetPos(int n) {
    if (bar_ == nullptr) return;
    bar_->show();
    bar_->setValue(n);
}

void CProgressBar::SetStep(int n) {
    if (bar_ == nullptr) return;
    bar_->show();
    step_ = n;
}

void CProgressBar::StepIt() {
    if (bar_ == nullptr) return;
    bar_->show();
    int next = bar_->value() + step_;
    // Like the native control, stepping past the end starts again from the start.
    if (next > bar_->maximum()) next = bar_->minimum() + (next - bar_->maximum());
    bar_->setValue(next);
}

void CProgressBar::Clear() {
    if (bar_ == nullptr || statusBar_ == nullptr) return;
    bar_->hide();
    statusBar_->SetPaneText(pane_, pane_ == 0 ? QStringLiteral("Ready") : previousText_);
    statusBar_->repaint();
}

void CProgressBar::Resize() {
    if (bar_ == nullptr || statusBar_ == nullptr) return;
    if (!bar_->isHidden()) {
        statusBar_->SetPaneText(pane_, text_);
        statusBar_->repaint();
    }
    const QFontMetrics fm(statusBar_->font());
    const int textWidth = fm.horizontalAdvance(text_);
    const int blank = fm.horizontalAdvance(QLatin1Char(' '));
    QRect r = statusBar_->PaneRect(pane_);
    int left = r.left();
    int right = r.left() + r.width();  // exclusive, as the native rectangle
    // Example: pane left 0, width 300, text 60 px, blank 4 px gives left = 0 + 60 + 16 = 76; with
    // size_ 50, right = 300 - 50 * 224 / 100 = 188.
    if (!text_.isEmpty()) left += textWidth + 4 * blank;
    right -= (100 - size_) * (right - left) / 100;
    if (right < left) right = left;
    // A tenth of the height is cut from the top and from the bottom: a 20 px pane gives a bar from
    // top+2 to top+17.
    const int cut = r.height() / 10;
    // A QRect built from two corners includes both of them, hence the -1 on the right and bottom
    // edges.
    const QRect placed(QPoint(left, r.top() + cut), QPoint(right - 1, r.top() + r.height() - cut - 1));
    if (placed != lastRect_) {
        bar_->setGeometry(placed);
        lastRect_ = placed;
    }
}

bool CProgressBar::eventFilter(QObject* watched, QEvent* event) {
    // The pane moves when the status bar is laid out again.
    if (watched == watchedBar_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        Resize();
    }
    // The base result is returned, so the status bar still receives the event.
    return QObject::eventFilter(watched, event);
}

}  // namespace tarnwell::gui
