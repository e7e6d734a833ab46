#pragma once
// The text pane of both terminals: read-only for typing, a right-button press
// opens its window's context menu, and received text is applied in batches, at
// most one edit of the widget per repaint interval, by the terminal append rules.

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/TerminalLayout.h"

class QMenu;

namespace tarnwell::gui {

class CTerminalEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kRepaintMs = 50;

    explicit CTerminalEdit(int controlId, QWidget* parent = nullptr);

    // Queues text for the next repaint interval. Played-back text is taken
    // without interpreting its backspaces.
    void Append(std::string_view text, bool interpretBackspaces = true);
    // Applies what is queued now.
    void Flush();
    // "Clear buffer": drops the shown and the queued text.
    void ClearBuffer();
    // The shown text as the append rules count it (CR LF line ends, Windows-1252), after Flush.
    const std::string& Shown() const { return shown_; }
    bool HasSelection() const { return textCursor().hasSelection(); }
    void SetPointSize(int points);

    // Called with the global cursor position on a right-button press.
    std::function<void(const QPoint&)> onContextMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string shown_;
    struct Piece {
        std::string text;
        bool interpretBackspaces;
    };
    std::vector<Piece> pending_;
    size_t pendingBytes_ = 0;
    QTimer flushTimer_;
    int points_ = 0;
    // The left button is down in the pane: a selection is being made, so the view holds still.
    bool selecting_ = false;
};

// What a terminal's context menu items do; an empty function leaves the item out.
struct TerminalMenuActions {
    std::function<void()> pause, connect, disconnect, startLog, stopLog, clear, selectAll, copy;
};

// Fills a terminal context menu in its fixed order with the given states.
void FillTerminalMenu(QMenu& menu, const TerminalMenuState& state, const TerminalMenuActions& actions);

// The size hint of a terminal frame's content that makes its whole child
// window (title bar and borders included) `whole` in size.
QSize ChildFrameContentHint(const QWidget* content, QSize whole);

}  // namespace tarnwell::gui
