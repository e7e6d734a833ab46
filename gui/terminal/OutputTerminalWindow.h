#pragma once
// The output terminal: the lines of the output port in one text pane that fills
// the window. `CDebug` is the view, `CDebugFrm` its frame.

#include <QWidget>

#include "terminal/TerminalEdit.h"
#include "app/StationViews.h"

class QMenu;

namespace tarnwell::gui {

class CTerminalSuite;

class CDebug : public QWidget, public IStationView {
    Q_OBJECT
public:
    CDebug(CTerminalSuite& suite, QWidget* parent);
    ~CDebug() override;

    CTerminalEdit* Pane() const { return pane_; }
    void AppendText(std::string_view text) override { pane_->Append(text); }
    void SetCaption(const std::string& caption) override;
    // The context menu with its states as of now; the caller owns it.
    QMenu* BuildContextMenu(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTerminalSuite& suite_;
    CTerminalEdit* pane_;
};

class CDebugFrm : public QWidget {
    Q_OBJECT
public:
    CDebugFrm(CTerminalSuite& suite, QWidget* parent = nullptr);
    CDebug* View() const { return view_; }
    QSize sizeHint() const override { return ChildFrameContentHint(this, {550, 300}); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTerminalSuite& suite_;
    CDebug* view_;
};

}  // namespace tarnwell::gui
