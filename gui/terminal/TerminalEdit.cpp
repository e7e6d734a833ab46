#include "terminal/TerminalEdit.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

#include "common/Text.h"
#include "terminal/TerminalIds.h"
#include "terminal/TerminalText.h"

namespace tarnwell::gui {

namespace {

// A burst larger than this is applied at once rather than held for the timer.
constexpr size_t kMaxPending = 256 * 1024;

// The widget keeps one line break where the rules keep CR LF.
QString DisplayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return FromCp1252(out);
}

}  // namespace

CTerminalEdit::CTerminalEdit(int controlId, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QString::number(controlId));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::PreventContextMenu);
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kRepaintMs);
    connect(&flushTimer_, &QTimer::timeout, this, &CTerminalEdit::Flush);
}

void CTerminalEdit::Append(std::string_view text, bool interpretBackspaces) {
    if (text.empty()) return;
    pending_.push_back({std::string(text), interpretBackspaces});
    pendingBytes_ += text.size();
    if (pendingBytes_ > kMaxPending) {
        Flush();
    } else if (!flushTimer_.isActive()) {
        flushTimer_.start();
    }
}

void CTerminalEdit::Flush() {
    flushTimer_.stop();
    if (pending_.empty()) return;
    // Each piece is taken by the rules as if it had come alone; the widget
    // then gets one edit for the lot.
    const std::string before = shown_;
    size_t dropped = 0;
    bool rewrite = false;
    std::string added;
    for (const Piece& piece : pending_) {
        const TerminalEdit edit = PlanTerminalAppend(shown_.size(), piece.text, piece.interpretBackspaces);
        if (edit.dropFront != 0 || edit.replaceTail != 0) rewrite = true;
        dropped += edit.dropFront;
        ApplyTerminalEdit(shown_, edit);
        if (!rewrite) added += edit.insert;
    }
    pending_.clear();
    pendingBytes_ = 0;

    // The user reading back or holding a selection keeps both; the view
    // follows the end only while it was at the end with nothing selected.
    QScrollBar* bar = verticalScrollBar();
    // Positions as numbers: a cursor object would move with the edits below.
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    const bool follow = anchor == position && !selecting_ && bar->value() >= bar->maximum();
    const int firstLine = bar->value();
    const int horizontal = horizontalScrollBar()->value();
    // What the widget keeps of its text: it loses `removed` characters (and
    // `removedLines` lines) at the head and everything after `kept` at the end.
    int removed = 0;
    int removedLines = 0;
    int kept = document()->characterCount() - 1;

    const QString rest = rewrite && dropped < before.size() ? DisplayText(std::string_view(before).substr(dropped))
                                                             : QString();
    if (!rewrite) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(DisplayText(added));
    } else if (dropped >= before.size() || rest.size() > kept) {
        removed = kept;
        removedLines = document()->blockCount();
        kept = 0;
        setPlainText(DisplayText(shown_));
    } else {
        // Edited in place rather than replaced, so the lines the user reads
        // stay where they are in the document.
        removed = kept - static_cast<int>(rest.size());
        removedLines = document()->findBlock(removed).blockNumber();
        QTextCursor head(document());
        head.setPosition(removed, QTextCursor::KeepAnchor);
        head.removeSelectedText();
        const QString now = DisplayText(shown_);
        qsizetype same = 0;
        while (same < rest.size() && same < now.size() && rest[same] == now[same]) ++same;
        kept = static_cast<int>(same);
        if (same < rest.size() || same < now.size()) {
            QTextCursor tail(document());
            tail.setPosition(kept);
            tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            tail.insertText(now.mid(same));
        }
    }
    if (follow) {
        moveCursor(QTextCursor::End);
        bar->setValue(bar->maximum());
        return;
    }
    // A selection in the trimmed head is gone; one reaching into it keeps its rest.
    auto place = [&](int at) { return std::clamp(at - removed, 0, kept); };
    QTextCursor again(document());
    again.setPosition(place(anchor));
    again.setPosition(place(position), QTextCursor::KeepAnchor);
    setTextCursor(again);
    bar->setValue(std::max(0, firstLine - removedLines));
    horizontalScrollBar()->setValue(horizontal);
}

void CTerminalEdit::ClearBuffer() {
    pending_.clear();
    pendingBytes_ = 0;
    flushTimer_.stop();
    shown_.clear();
    clear();
}

void CTerminalEdit::SetPointSize(int points) {
    if (points == points_) return;
    points_ = points;
    QFont f(QString::fromLatin1(kTerminalFontFamily), points);
    f.setStyleHint(QFont::Monospace);
    setFont(f);
}

void CTerminalEdit::keyPressEvent(QKeyEvent* event) {
    // Selecting and copying by keyboard still work; typed characters go nowhere.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll) || event->text().isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CTerminalEdit::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

void CTerminalEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (onContextMenu) onContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) selecting_ = true;
    QPlainTextEdit::mousePressEvent(event);
}

void CTerminalEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) selecting_ = false;
    QPlainTextEdit::mouseReleaseEvent(event);
}

QSize ChildFrameContentHint(const QWidget* content, QSize whole) {
    const auto* frame = qobject_cast<const QMdiSubWindow*>(content->parentWidget());
    if (frame == nullptr) return whole;
    const QMargins m = frame->contentsMargins();
    return whole - QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FillTerminalMenu(QMenu& menu, const TerminalMenuState& state, const TerminalMenuActions& actions) {
    auto add = [&menu](int id, const char* text, bool enabled, const std::function<void()>& handler) {
        if (!handler) return static_cast<QAction*>(nullptr);
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setObjectName(QString::number(id));
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, &menu, handler);
        return a;
    };
    if (QAction* pause = add(ids::kMenuPause, "Pause", state.pauseEnabled, actions.pause)) {
        pause->setCheckable(true);
        pause->setChecked(state.pauseChecked);
    }
    add(ids::kMenuConnect, "Connect", state.connectEnabled, actions.connect);
    add(ids::kMenuDisconnect, "Disconnect", state.disconnectEnabled, actions.disconnect);
    add(ids::kMenuStartLog, "Start Log", state.startLogEnabled, actions.startLog);
    add(ids::kMenuStopLog, "Stop Log", state.stopLogEnabled, actions.stopLog);
    add(ids::kMenuClearBuffer, "Clear buffer", state.clearEnabled, actions.clear);
    add(ids::kMenuSelectAll, "Select all", state.selectAllEnabled, actions.selectAll);
    add(ids::kMenuCopy, "Copy", state.copyEnabled, actions.copy);
}

}  // namespace tarnwell::gui
