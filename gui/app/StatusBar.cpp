/*
 * Builds the six-pane status bar from labels: plain text panes, sunken text panes, and two lamp
 * panes that paint a coloured block over their label. The constructor creates the panes in Pane
 * order and adds all but the version pane as permanent widgets, so that order is their
 * left-to-right order.
 */
#include "app/StatusBar.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/StatusTexts.h"
#include "common/Text.h"

namespace tarnwell::gui {

CLampPane::CLampPane(const QString& text, int rightInset, QWidget* parent)
    : QLabel(text, parent), rightInset_(rightInset) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CLampPane::SetColour(const QColor& colour) {
    // Repaints only when the colour changes.
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void CLampPane::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter p(this);
    // The lamp is the label's area less 3 px at the left, top and bottom and rightInset_ at the
    // right, painted over the text; the log lamp's 25 px inset leaves room for its right-aligned
    // text. A pane too small for the lamp paints none.
    const QRect r = rect().adjusted(3, 3, -rightInset_, -3);
    if (r.width() > 0 && r.height() > 0) p.fillRect(r, colour_);
}

CStationStatusBar::CStationStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    const QFontMetrics fm(font());
    auto textPane = [&](const QString& text, bool sunken) {
        auto* label = new QLabel(text, this);
        if (sunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Each text pane is at least as wide as its first text plus 8 px.
        label->setMinimumWidth(fm.horizontalAdvance(text) + 8);
        return label;
    };
    panes_[kVersion] = textPane(FromCp1252(VersionPaneText()), false);
    // The 45 spaces are overridden below by a fixed width of 200 px.
    panes_[kProgress] = textPane(QString(45, QLatin1Char(' ')), false);
    panes_[kUtc] = textPane(FromCp1252(kInitialUtcText), true);
    panes_[kFix] = textPane(FromCp1252(kInitialFixText), true);
    panes_[kPortLamp] = new CLampPane(QString(), 3, this);
    panes_[kLogLamp] = new CLampPane(QStringLiteral("    Rec"), 25, this);
    for (int i : {kPortLamp, kLogLamp}) {
        panes_[static_cast<size_t>(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    panes_[kPortLamp]->setFixedWidth(28);
    // Room for the text plus the 25 px inset and a small margin.
    panes_[kLogLamp]->setFixedWidth(fm.horizontalAdvance(QStringLiteral("    Rec")) + 30);
    SetPaneWidth(kProgress, 200);

    // Only the version pane stretches, taking the space the fixed panes leave.
    addWidget(panes_[kVersion], 1);
    for (int i = kProgress; i < kPaneCount; ++i) addPermanentWidget(panes_[static_cast<size_t>(i)]);
}

QString CStationStatusBar::PaneText(int pane) const { return panes_[static_cast<size_t>(pane)]->text(); }

void CStationStatusBar::SetPaneText(int pane, const QString& text) {
    panes_[static_cast<size_t>(pane)]->setText(text);
}

QRect CStationStatusBar::PaneRect(int pane) const { return panes_[static_cast<size_t>(pane)]->geometry(); }

void CStationStatusBar::SetPaneWidth(int pane, int width) {
    panes_[static_cast<size_t>(pane)]->setFixedWidth(width);
}

CLampPane* CStationStatusBar::Lamp(int pane) const {
    // Null for panes that are not lamps.
    return qobject_cast<CLampPane*>(panes_[static_cast<size_t>(pane)]);
}

}  // namespace tarnwell::gui
