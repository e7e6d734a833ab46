#pragma once
// The station's main window: menus, toolbar, status bar and the MDI area for
// the child windows. The live data logic sits in CStation; this window drives
// it from its timers and commands and shows what it says.

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "app/FrameSettings.h"
#include "app/Station.h"

class QAction;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QUrl;

namespace tarnwell::gui {

class CProgressBar;
class CStationStatusBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CStation& station, IFrameSettings& settings, IStationPorts& ports, IMessageBox& messages,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    CStation& Station() { return station_; }
    IFrameSettings& Settings() { return settings_; }
    QMdiArea* MdiArea() const { return mdi_; }
    CStationStatusBar* StatusPanes() const { return status_; }
    CProgressBar& ProgressBar() { return *progress_; }
    QToolBar* ToolBar() const { return toolBar_; }
    // The menu or toolbar action of a command number; null if there is none.
    QAction* Action(int id) const;

    void ConnectPorts();
    void DisconnectPorts();
    void StartTimer(int id);
    void KillTimer(int id);
    // Received bytes of a port, on the user-interface thread, handled in order.
    void OnPortBytes(int32_t port, const uint8_t* bytes, size_t count);

    // Window kinds plug in here: the factory makes the window's widget (which
    // registers its view with the station). Commands of kinds without a
    // factory stay disabled.
    using WindowFactory = std::function<QWidget*()>;
    void RegisterWindowKind(ViewKind kind, WindowFactory factory);
    QMdiSubWindow* OpenChildWindow(ViewKind kind);
    QMdiSubWindow* ChildFrame(ViewKind kind) const { return frames_[static_cast<size_t>(kind)]; }
    void SetMaximiseRequest(ViewKind kind) { maximise_[static_cast<size_t>(kind)] = true; }
    // Commands carried out by later windows and dialogs. A toolbar button and
    // the menu command it stands for share one handler.
    void SetCommandHandler(int id, std::function<void()> handler);
    // Work that must end before the logs close at exit (a playback thread).
    void AddShutdownHook(std::function<void()> hook);

    void ReopenWindows();
    void UpdateCommandStates();
    // Enables a command's menu item and its toolbar twin.
    void EnableCommand(int id, bool on);
    // Called at the end of UpdateCommandStates, for commands whose state
    // belongs to the windows and dialogs that plugged them in.
    std::function<void()> onCommandStates;
    // Takes the playback's progress display away; ConnectPorts calls it.
    std::function<void()> onRemoveProgress;
    // Stores a child window's placement, and its place in the window order if asked.
    void RecordChildFrame(ViewKind kind, bool addToOrder);
    void UpdateStatusTexts();
    void SecondTick();
    void LampTick();

    // Commands the frame carries out itself.
    void OnConnectionDialog();
    void OnGeneralSettings();
    void OnResetMeasured();
    void OnTtffWindow();
    void OnHelp();
    void OnAbout();

    // Dialogs run through here; tests replace it to fill in and answer them.
    std::function<int(QDialog&)> runDialog;
    // Hands a web or mail link to the desktop; false when nothing could be started.
    std::function<bool(const QUrl&)> openUrl;
    // How long the connection dialog waits before reconnecting.
    int reconnectPauseMs = 3000;
    // The About box's line on the working directory and why it is the one; none when empty.
    QString workingDirectoryText;
    bool ReconnectPending() const { return reconnectPending_; }

    // Records the window order and placements, saves the settings and closes
    // the logs; done once, by whichever way the program ends.
    void SaveState();
    // A port's reader lost its device: save what there is and end with 1001.
    void BeginSevereShutdown();

    // Passed to exit(); a POSIX parent sees its low eight bits, 233.
    static constexpr int kSevereExitCode = 1001;

signals:
    void reconnected();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const QString& text, const QString& tip);
    QAction* AddToolButton(int id, const QString& tip, const std::function<void()>& handler);
    void BuildMenus();
    void BuildToolBar();
    const std::function<void()>* Handler(int id) const;
    void RunHandler(int id);
    void OnChildDestroyed(ViewKind kind);
    void ActivateChild(QMdiSubWindow* frame);
    void ListChildWindows(QMenu& menu);
    bool PointerOnCommand() const;
    void OpenLink(const char* url, const char* failure);
    static const char* SettingsSection(ViewKind kind);
    FramePlacement CurrentPlacement(const QWidget* window) const;

    CStation& station_;
    IFrameSettings& settings_;
    IStationPorts& ports_;
    IMessageBox& messages_;
    QMdiArea* mdi_;
    CStationStatusBar* status_;
    CProgressBar* progress_;
    QToolBar* toolBar_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, std::function<void()>> handlers_;
    std::vector<std::function<void()>> shutdownHooks_;
    std::array<WindowFactory, static_cast<size_t>(ViewKind::Count)> factories_{};
    std::array<QMdiSubWindow*, static_cast<size_t>(ViewKind::Count)> frames_{};
    std::array<bool, static_cast<size_t>(ViewKind::Count)> maximise_{};
    // Each child frame's last place while neither minimised nor maximised: what its placement stores.
    std::array<QRect, static_cast<size_t>(ViewKind::Count)> normalRects_{};
    QTimer timer6_, timer7_, timer10_;
    QPointer<QWidget> helpWindow_;
    bool firstShow_ = true;
    bool stateSaved_ = false;
    bool severe_ = false;
    bool reconnectPending_ = false;
};

}  // namespace tarnwell::gui
