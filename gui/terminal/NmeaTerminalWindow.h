#pragma once
// The NMEA terminal: the received stream above, the command keys, the command
// box with its history and checksum, and the two send options below. `CNmea`
// is the view; `CNmeaFrm` holds it with the frame's own one-pane status bar.

#include <QWidget>

#include <array>

#include "terminal/TerminalEdit.h"
#include "app/StationViews.h"
#include "terminal/CommandSend.h"
#include "terminal/KeyPad.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

namespace tarnwell::gui {

class CTerminalSuite;

class CNmea : public QWidget, public IStationView {
    Q_OBJECT
public:
    CNmea(CTerminalSuite& suite, QWidget* parent);
    ~CNmea() override;

    CTerminalEdit* Pane() const { return pane_; }
    QComboBox* CommandBox() const { return commandBox_; }
    QLineEdit* ChecksumField() const { return checksum_; }
    QPushButton* Key(int key) const { return keys_[static_cast<size_t>(key - 1)]; }
    const CCommandHistory& History() const { return history_; }

    void AppendText(std::string_view text) override;
    void SetCaption(const std::string& caption) override;

    // The context menu with its states as of now; the caller owns it.
    QMenu* BuildContextMenu(QWidget* parent);
    void RelabelKeys();
    void SendCommandBox();
    void SendKey(int key);
    // The checksum of the command box's current text goes to the checksum field.
    void UpdateChecksum();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void ShowContextMenu(const QPoint& at);

    CTerminalSuite& suite_;
    CTerminalEdit* pane_;
    QComboBox* commandBox_;
    QPushButton* send_;
    QCheckBox* crLf_;
    QLineEdit* checksum_;
    QCheckBox* sendChecksum_;
    std::array<QPushButton*, kKeyCount> keys_{};
    CCommandHistory history_;
};

class CNmeaFrm : public QWidget {
    Q_OBJECT
public:
    CNmeaFrm(CTerminalSuite& suite, QWidget* parent = nullptr);
    CNmea* View() const { return view_; }
    QSize sizeHint() const override { return ChildFrameContentHint(this, {550, 350}); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CTerminalSuite& suite_;
    CNmea* view_;
    QStatusBar* statusBar_;
};

}  // namespace tarnwell::gui
