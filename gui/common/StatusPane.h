#pragma once
// The child windows with a status line: the view above a status bar that has
// one stretching pane without a border.

class QStatusBar;
class QWidget;

namespace tarnwell::gui {

// Lays `view` out in `frame` above `statusBar`, which shows `pane` across its width.
void LayOutWithStatusPane(QWidget* frame, QWidget* view, QStatusBar* statusBar, QWidget* pane);

}  // namespace tarnwell::gui
