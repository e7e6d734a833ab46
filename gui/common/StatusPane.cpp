/*
 * Stacks a view above a borderless single-pane status bar inside a frame widget.
 */
#include "common/StatusPane.h"

#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

namespace tarnwell::gui {

void LayOutWithStatusPane(QWidget* frame, QWidget* view, QStatusBar* statusBar, QWidget* pane) {
    auto* layout = new QVBoxLayout(frame);
    // No margins or spacing, so the view and the status bar meet edge to edge; stretch 1 gives the
    // view all spare height.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view, 1);
    statusBar->setSizeGripEnabled(false);
    statusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    statusBar->addWidget(pane, 1);
    layout->addWidget(statusBar);
}

}  // namespace tarnwell::gui
