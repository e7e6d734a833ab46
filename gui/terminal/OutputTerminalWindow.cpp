/*
 * A text pane fills the output terminal view, and the view registers itself in the station's view
 * registry for its lifetime. A right click on the pane builds a fresh context menu whose states
 * are read from the station's output flags at that moment. Its actions either toggle the output
 * hold flag, clear the pane, or call the suite's connect and log methods. The frame wraps the view
 * in a margin-free layout and records in the main frame when it is closed.
 */
#include "terminal/OutputTerminalWindow.h"

#include <QMenu>
#include <QVBoxLayout>

#include "app/MainFrame.h"
#include "terminal/TerminalIds.h"
#include "terminal/TerminalSuite.h"
#include "common/Text.h"
#include "terminal/TerminalLayout.h"

namespace tarnwell::gui {

CDebug::CDebug(CTerminalSuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite), pane_(new CTerminalEdit(ids::kOutputPane, this)) {
    setObjectName(QStringLiteral("123"));
    pane_->onContextMenu = [this](const QPoint& at) {
        QMenu* menu = BuildContextMenu(this);
        // The menu is built anew on every right click and parented to the view, so deleting it on
        // close keeps menus from piling up until the view is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    };
    suite_.Station().Views().Set(ViewKind::OutputTerminal, this);
}

// Pairs with the registration in the constructor, passing this view so the registry can tell which
// view is leaving.
CDebug::~CDebug() { suite_.Station().Views().Clear(ViewKind::OutputTerminal, this); }

void CDebug::SetCaption(const std::string& caption) {
    // The caption goes to the enclosing frame window when there is one, and is set only when it
    // differs from the current title.
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    const QString title = FromCp1252(caption);
    if (frame->windowTitle() != title) frame->setWindowTitle(title);
}

void CDebug::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pane_->setGeometry(0, 0, width(), height());
    // The font size follows the width on every resize; SetPointSize returns at once when the size
    // is unchanged.
    pane_->SetPointSize(OutputPaneFontPoints(width()));
}

QMenu* CDebug::BuildContextMenu(QWidget* parent) {
    CStation& st = suite_.Station();
    auto* menu = new QMenu(parent);
    TerminalMenuActions actions;
    actions.pause = [this] {
        CStation& s = suite_.Station();
        s.outputHold = !s.outputHold;
    };
    actions.connect = [this] { suite_.ConnectOutput(); };
    actions.disconnect = [this] { suite_.DisconnectOutput(); };
    actions.startLog = [this] { suite_.StartOutputLog(); };
    actions.stopLog = [this] { suite_.StopOutputLog(); };
    actions.clear = [this] { pane_->ClearBuffer(); };
    FillTerminalMenu(*menu, OutputTerminalMenu(st.outputLogging, st.outputOpen, st.outputHold), actions);
    return menu;
}

CDebugFrm::CDebugFrm(CTerminalSuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite), view_(new CDebug(suite, this)) {
    setWindowTitle(QStringLiteral("Output Terminal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void CDebugFrm::closeEvent(QCloseEvent* event) {
    suite_.Frame().RecordChildFrame(ViewKind::OutputTerminal, false);
    QWidget::closeEvent(event);
}

}  // namespace tarnwell::gui
