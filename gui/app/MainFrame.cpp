/*
 * Builds the station's main MDI window and routes all of its commands. Menu items and toolbar
 * buttons carry their command id; triggering one runs RunHandler, which looks the id up in
 * handlers_ (falling back to a toolbar/menu twin) and then refreshes enabled states. Plug-ins
 * attach later through SetCommandHandler, RegisterWindowKind and AddShutdownHook; child windows
 * come from registered factories, at most one per kind, and are tracked in frames_ with their
 * normal rectangles in normalRects_. Two repeating timers drive the station's lamp and per-second
 * ticks, a single-shot one ends the TTFF pause, and SaveState writes placements, window order,
 * ports and settings once when the program closes.
 */
#include "app/MainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtSvgWidgets/QSvgWidget>

#include "app/CommandIds.h"
#include "app/Links.h"
#include "controls/ProgressBar.h"
#include "app/SettingsDialogs.h"
#include "app/StatusBar.h"
#include "common/Text.h"
#include "app/StatusTexts.h"

// The resources live in the static library, so they are registered by hand.
static void InitStationResources() { Q_INIT_RESOURCE(tarnwell); }

namespace tarnwell::gui {

namespace {

// Grey and any value not listed fall through to light grey (192, 192, 192).
QColor LampColour(Lamp lamp) {
    switch (lamp) {
        case Lamp::BrightGreen: return {0, 255, 0};
        case Lamp::DarkGreen: return {0, 128, 0};
        case Lamp::DarkRed: return {128, 0, 0};
        case Lamp::Red: return {255, 0, 0};
        case Lamp::Grey: break;
    }
    return {192, 192, 192};
}

// The manual's window closes with Escape and Ctrl+W, as such windows do.
class CHelpBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    // Escape, the platform's close shortcut or plain Ctrl+W close the window; every other key gets
    // the browser's default handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close) ||
            (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier)) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

constexpr const char* kTtffWarning = "Serial port connection is missing,\nwon't be able to execute TTFF test";

struct WindowCommand {
    int id;
    ViewKind kind;
};
// Two ids open GpsInfo; each id's enabled state follows whether a factory for its kind has been
// registered.
constexpr WindowCommand kWindowCommands[] = {
    {ids::kNmeaTerminal, ViewKind::NmeaTerminal}, {ids::kOutputTerminal, ViewKind::OutputTerminal},
    {ids::kSatSignal, ViewKind::SatSignal},       {ids::kSurveyView, ViewKind::SurveyFrame},
    {ids::kSkyView, ViewKind::SkyView},           {ids::kGpsInfoTb, ViewKind::GpsInfo},
    {ids::kGpsInfo, ViewKind::GpsInfo},
};

// Commands whose work belongs to windows and dialogs that plug in later.
constexpr int kPluggedCommands[] = {ids::kPlayNmea,   ids::kRecordNmea,     ids::kStopRecordPlayer, ids::kSpeedFast,
                                    ids::kSpeedMedium, ids::kSpeedSlow,     ids::kSpeedVerySlow,    ids::kSendFile,
                                    ids::kKeyPad,      ids::kSnrLevel,      ids::kConvertNmeaToKml, ids::kTbPlay,
                                    ids::kTbStop,      ids::kTbRecord,      ids::kTbKeypad,         ids::kSendMacro,
                                    ids::kSampledSeconds};

// Toolbar buttons that do what a menu command does: a handler set for either serves both.
constexpr std::pair<int, int> kTwins[] = {
    {ids::kTbConnection, ids::kPortNumber}, {ids::kTbDisconnect, ids::kDisconnect},
    {ids::kTbPlay, ids::kPlayNmea},         {ids::kTbStop, ids::kStopRecordPlayer},
    {ids::kTbRecord, ids::kRecordNmea},     {ids::kTbKeypad, ids::kKeyPad},
    {ids::kGpsInfoTb, ids::kGpsInfo},
};

}  // namespace

// BuildMenus runs before BuildToolBar because AddToolButton keeps a menu action already stored
// under the same id; live port values come from the settings before ConnectPorts opens them.
CMainFrame::CMainFrame(CStation& station, IFrameSettings& settings, IStationPorts& ports, IMessageBox& messages,
                       QWidget* parent)
    : QMainWindow(parent),
      station_(station),
      settings_(settings),
      ports_(ports),
      messages_(messages),
      mdi_(new QMdiArea(this)),
      status_(new CStationStatusBar(this)),
      progress_(new CProgressBar(this)) {
    // Registered before the icons below are loaded from ":/" paths.
    InitStationResources();
    // runDialog and openUrl are replaceable members; by default a dialog runs modally.
    runDialog = [](QDialog& dialog) { return dialog.exec(); };
    setWindowTitle(QStringLiteral("GPSTarnwell"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/station.svg")));
    setCentralWidget(mdi_);
    // A child beyond the edge of a narrow window stays within reach.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStatusBar(status_);
    BuildMenus();
    BuildToolBar();
    setMinimumSize(100, 115);
    resize(1000, 700);

    // Both open flags stay false until the station's ConnectPorts opens the ports.
    station_.live = settings_.Ports();
    station_.nmeaOpen = station_.outputOpen = false;

    connect(&timer6_, &QTimer::timeout, this, &CMainFrame::LampTick);
    connect(&timer7_, &QTimer::timeout, this, &CMainFrame::SecondTick);
    // Timers 6 and 7 run on; the TTFF engine's pause timer fires once per start.
    timer10_.setSingleShot(true);
    // Guarded because the TTFF engine exists only while its window does.
    connect(&timer10_, &QTimer::timeout, this, [this] {
        if (station_.ttff != nullptr) station_.ttff->ClearWaiting();
    });
    // Timer 7 ticks every 1000 ms, timer 6 every 500 ms.
    StartTimer(7);
    StartTimer(6);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });
    // Done last so the first state refresh sees the ports it opened.
    ConnectPorts();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    // Child windows go first, while this frame can still hear of it.
    station_.closing = true;
    // The children are deleted here, so each destroyed signal reaches OnChildDestroyed, which
    // clears frames_ and the station's view; with closing already set their Open settings are
    // kept.
    delete progress_;
    for (QMdiSubWindow* frame : mdi_->subWindowList()) delete frame;
    timer6_.stop();
    timer7_.stop();
    timer10_.stop();
    station_.CloseNmeaLog();
    station_.CloseOutputLog();
}

// Null for an id that no menu or toolbar added.
QAction* CMainFrame::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// The object name is the id in decimal, which EnableCommand matches toolbar buttons by.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QString& tip) {
    auto* action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    action->setStatusTip(tip);
    actions_[id] = action;
    // Every command goes through RunHandler, so enabled states are refreshed after each one.
    connect(action, &QAction::triggered, this, [this, id] { RunHandler(id); });
    return action;
}

void CMainFrame::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    AddCommand(file, ids::kPlayNmea, QStringLiteral("Play Nmea"), QStringLiteral("Play a recorded NMEA file"));
    AddCommand(file, ids::kRecordNmea, QStringLiteral("Record Nmea"), QStringLiteral("Record the NMEA stream"));
    AddCommand(file, ids::kStopRecordPlayer, QStringLiteral("Stop record/player"),
               QStringLiteral("Stop recording or playback"));
    QMenu* speed = file->addMenu(QStringLiteral("Speed"));
    // The group is exclusive by default, so only one speed stays checked.
    auto* speeds = new QActionGroup(this);
    for (auto [id, text] : {std::pair{ids::kSpeedFast, "Fast"}, std::pair{ids::kSpeedMedium, "Medium"},
                            std::pair{ids::kSpeedSlow, "Slow"}, std::pair{ids::kSpeedVerySlow, "Very Slow"}}) {
        QAction* a = AddCommand(speed, id, QString::fromLatin1(text), QStringLiteral("Playback speed"));
        a->setCheckable(true);
        speeds->addAction(a);
    }
    AddCommand(file, ids::kSendFile, QStringLiteral("Send file..."),
               QStringLiteral("Send a macro file to the receiver"));
    AddCommand(file, ids::kSampledSeconds, QStringLiteral("# of sampled sec.."),
               QStringLiteral("Number of sampled seconds"));
    file->addSeparator();
    AddCommand(file, ids::kAppExit, QStringLiteral("E&xit"), QStringLiteral("Quit the station"));

    QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
    AddCommand(settings, ids::kPortNumber, QStringLiteral("Port Number"), QStringLiteral("Serial port connection"));
    AddCommand(settings, ids::kDisconnect, QStringLiteral("Disconnect"), QStringLiteral("Disconnect all COM ports"));
    AddCommand(settings, ids::kKeyPad, QStringLiteral("Key Pad"), QStringLiteral("Keypad definition"));
    AddCommand(settings, ids::kSnrLevel, QStringLiteral("SNR Level"), QStringLiteral("SNR level settings"));
    AddCommand(settings, ids::kGeneralSettings, QStringLiteral("General Settings"),
               QStringLiteral("Units, position format and survey sampling"));

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    AddCommand(tools, ids::kConvertNmeaToKml, QStringLiteral("Convert Nmea to KML"),
               QStringLiteral("Convert a recorded NMEA file to KML"));
    AddCommand(tools, ids::kTtffTest, QStringLiteral("Time To First Fix Test"),
               QStringLiteral("Open the time-to-first-fix test"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QAction* showToolbar = AddCommand(view, ids::kViewToolbar, QStringLiteral("&Toolbar"),
                                      QStringLiteral("Show or hide the toolbar"));
    QAction* showStatus = AddCommand(view, ids::kViewStatusBar, QStringLiteral("&Status Bar"),
                                     QStringLiteral("Show or hide the status bar"));
    showToolbar->setCheckable(true);
    showToolbar->setChecked(true);
    showStatus->setCheckable(true);
    showStatus->setChecked(true);

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    AddCommand(window, ids::kWindowCascade, QStringLiteral("&Cascade"), QStringLiteral("Cascade the windows"));
    AddCommand(window, ids::kWindowTile, QStringLiteral("&Tile"), QStringLiteral("Tile the windows"));
    AddCommand(window, ids::kWindowArrange, QStringLiteral("&Arrange Icons"),
               QStringLiteral("Arrange the minimised windows"));
    // Below the commands, one entry per open child window, as an MDI window menu has.
    window->addSeparator();
    connect(window, &QMenu::aboutToShow, this, [this, window] { ListChildWindows(*window); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    AddCommand(help, ids::kHelp, QStringLiteral("Help"), QStringLiteral("Open the user manual"));
    AddCommand(help, ids::kHomepage, QStringLiteral("Visit our Homepage"), QStringLiteral("Open our home page"));
    AddCommand(help, ids::kContactUs, QStringLiteral("Contact us"), QStringLiteral("Write to us"));
    AddCommand(help, ids::kAppAbout, QStringLiteral("&About VELK..."), QStringLiteral("Program version"));

    handlers_[ids::kAppExit] = [this] { close(); };
    handlers_[ids::kPortNumber] = [this] { OnConnectionDialog(); };
    handlers_[ids::kDisconnect] = [this] { DisconnectPorts(); };
    handlers_[ids::kGeneralSettings] = [this] { OnGeneralSettings(); };
    handlers_[ids::kTtffTest] = [this] { OnTtffWindow(); };
    // triggered fires after the check has toggled, so the new checked state decides the
    // visibility.
    handlers_[ids::kViewToolbar] = [this, showToolbar] { toolBar_->setVisible(showToolbar->isChecked()); };
    handlers_[ids::kViewStatusBar] = [this, showStatus] { status_->setVisible(showStatus->isChecked()); };
    handlers_[ids::kWindowCascade] = [this] { mdi_->cascadeSubWindows(); };
    handlers_[ids::kWindowTile] = [this] { mdi_->tileSubWindows(); };
    // Example: two minimised windows 160 wide sit at x 0 and x 160, bottom-aligned to the
    // viewport.
    handlers_[ids::kWindowArrange] = [this] {
        // Minimised windows line up along the bottom edge of the area.
        int x = 0;
        for (QMdiSubWindow* w : mdi_->subWindowList()) {
            if (!w->isMinimized()) continue;
            w->move(x, mdi_->viewport()->height() - w->height());
            x += w->width();
        }
    };
    handlers_[ids::kHelp] = [this] { OnHelp(); };
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    handlers_[ids::kHomepage] = [this] { OpenLink(kHomepageUrl, "No web browser could be started to open\n"); };
    handlers_[ids::kContactUs] = [this] { OpenLink(kContactUrl, "No e-mail program could be started to open\n"); };
    handlers_[ids::kAppAbout] = [this] { OnAbout(); };
    // The kind is captured by value, one handler per command id.
    for (const WindowCommand& c : kWindowCommands) {
        handlers_[c.id] = [this, kind = c.kind] { OpenChildWindow(kind); };
    }
}

// The icon is looked up by command id, e.g. ":/icons/<id>.svg".
QAction* CMainFrame::AddToolButton(int id, const QString& tip, const std::function<void()>& handler) {
    QAction* a = toolBar_->addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(id)), tip);
    a->setObjectName(QString::number(id));
    a->setToolTip(tip);
    a->setStatusTip(tip);
    // A button sharing a menu command's id is not stored; the menu action stays in actions_ and
    // the button is reached by EnableCommand's name scan.
    if (actions_.find(id) == actions_.end()) actions_[id] = a;
    // An empty handler leaves any handler set for the same id, so window buttons run the menu's
    // OpenChildWindow handler.
    if (handler) handlers_[id] = handler;
    connect(a, &QAction::triggered, this, [this, id] { RunHandler(id); });
    return a;
}

void CMainFrame::BuildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setMovable(false);
    // Buttons given none rely on a handler under their own id or their twin's.
    const std::function<void()> none;
    AddToolButton(ids::kTbConnection, QStringLiteral("COM port connection"), [this] { OnConnectionDialog(); });
    AddToolButton(ids::kTbDisconnect, QStringLiteral("Disconnect all COM ports"), [this] { DisconnectPorts(); });
    toolBar_->addSeparator();
    AddToolButton(ids::kTbPlay, QStringLiteral("Play NMEA file"), none);
    AddToolButton(ids::kTbStop, QStringLiteral("Stop player/recorder"), none);
    AddToolButton(ids::kTbRecord, QStringLiteral("Record Nmea"), none);
    toolBar_->addSeparator();
    AddToolButton(ids::kNmeaTerminal, QStringLiteral("NMEA Terminal"), none);
    AddToolButton(ids::kOutputTerminal, QStringLiteral("Output Terminal"), none);
    toolBar_->addSeparator();
    AddToolButton(ids::kSatSignal, QStringLiteral("Sat signal"), none);
    AddToolButton(ids::kSurveyView, QStringLiteral("Survey View"), none);
    AddToolButton(ids::kSkyView, QStringLiteral("Sky View"), none);
    AddToolButton(ids::kGpsInfoTb, QStringLiteral("Clock and general GPS Information"), none);
    toolBar_->addSeparator();
    AddToolButton(ids::kTbKeypad, QStringLiteral("Keypad definition"), none);
    toolBar_->addSeparator();
    AddToolButton(ids::kResetMeasured, QStringLiteral("Reset measured values"), [this] { OnResetMeasured(); });
    // The View menu follows the toolbar however it was hidden (its context menu too).
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // Hiding the main window also hides the toolbar; ignoring that keeps the View menu check
        // as it was.
        if (!isVisible()) return;
        if (QAction* a = Action(ids::kViewToolbar)) a->setChecked(visible);
    });
}

// Replaces any handler, built-in ones too; an empty function lets Handler fall back to the twin.
void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
    UpdateCommandStates();
}

// The id's own non-empty handler wins; otherwise the twin's is used in either direction, e.g.
// kTbPlay with no handler runs kPlayNmea's once one is set.
const std::function<void()>* CMainFrame::Handler(int id) const {
    auto it = handlers_.find(id);
    if (it != handlers_.end() && it->second) return &it->second;
    for (auto [a, b] : kTwins) {
        const int twin = id == a ? b : id == b ? a : 0;
        if (twin == 0) continue;
        it = handlers_.find(twin);
        if (it != handlers_.end() && it->second) return &it->second;
    }
    return nullptr;
}

void CMainFrame::RunHandler(int id) {
    if (const auto* handler = Handler(id)) (*handler)();
    UpdateCommandStates();
}

void CMainFrame::AddShutdownHook(std::function<void()> hook) { shutdownHooks_.push_back(std::move(hook)); }

void CMainFrame::RegisterWindowKind(ViewKind kind, WindowFactory factory) {
    factories_[static_cast<size_t>(kind)] = std::move(factory);
    UpdateCommandStates();
}

// Menu actions are found by id; toolbar buttons whose id is already taken are found by their
// object name.
void CMainFrame::EnableCommand(int id, bool on) {
    auto it = actions_.find(id);
    if (it != actions_.end()) it->second->setEnabled(on);
    // Toolbar twins of menu commands share the number only in the toolbar.
    if (toolBar_ != nullptr) {
        for (QAction* a : toolBar_->actions()) {
            if (a->objectName() == QString::number(id)) a->setEnabled(on);
        }
    }
}

void CMainFrame::UpdateCommandStates() {
    auto enable = [this](int id, bool on) { EnableCommand(id, on); };
    const bool anyOpen = station_.AnyPortOpen();
    enable(ids::kDisconnect, anyOpen);
    enable(ids::kTbDisconnect, anyOpen);
    // The connection commands stay disabled during the reconnect pause, so a second dialog cannot
    // start.
    enable(ids::kPortNumber, !reconnectPending_);
    enable(ids::kTbConnection, !reconnectPending_);
    for (const WindowCommand& c : kWindowCommands) enable(c.id, factories_[static_cast<size_t>(c.kind)] != nullptr);
    enable(ids::kTtffTest, factories_[static_cast<size_t>(ViewKind::Ttff)] != nullptr);
    // Plugged commands become enabled only once a handler, own or twin, is set.
    for (int id : kPluggedCommands) enable(id, Handler(id) != nullptr);
    if (onCommandStates) onCommandStates();
    station_.UpdateTerminalCaptions();
}

// Any progress display is cleared and hidden and its pane set to 100 wide before the station
// reopens its ports.
void CMainFrame::ConnectPorts() {
    if (onRemoveProgress) onRemoveProgress();
    progress_->Clear();
    if (progress_->Bar() != nullptr) progress_->Bar()->hide();
    status_->SetPaneWidth(CStationStatusBar::kProgress, 100);
    station_.ConnectPorts();
    UpdateCommandStates();
}

void CMainFrame::DisconnectPorts() {
    station_.DisconnectPorts();
    UpdateCommandStates();
}

// Only ids 6, 7 and 10 have timers; any other id is ignored. Starting a running timer restarts its
// interval.
void CMainFrame::StartTimer(int id) {
    switch (id) {
        case 6: timer6_.start(500); break;
        case 7: timer7_.start(1000); break;
        case 10: timer10_.start(1000); break;
        default: break;
    }
}

void CMainFrame::KillTimer(int id) {
    switch (id) {
        case 6: timer6_.stop(); break;
        case 7: timer7_.stop(); break;
        case 10: timer10_.stop(); break;
        default: break;
    }
}

void CMainFrame::OnPortBytes(int32_t port, const uint8_t* bytes, size_t count) {
    station_.OnPortBytes(port, bytes, count);
}

// After a severe shutdown begins every tick is ignored; a false tick starts it and skips the
// status update.
void CMainFrame::SecondTick() {
    if (severe_) return;
    if (!station_.SecondTick()) {
        BeginSevereShutdown();
        return;
    }
    UpdateStatusTexts();
}

void CMainFrame::UpdateStatusTexts() {
    const GpsState& s = station_.Receiver().state;
    // A command's tip stays only while the pointer is on the command; after
    // that the tick's texts are shown again.
    if (!status_->currentMessage().isEmpty() && !PointerOnCommand()) status_->clearMessage();
    status_->SetPaneText(CStationStatusBar::kVersion, FromCp1252(VersionPaneText()));
    status_->SetPaneText(CStationStatusBar::kUtc, FromCp1252(UtcPaneText(s)));
    status_->SetPaneText(CStationStatusBar::kFix, FromCp1252(FixPaneText(s.fixType)));
    // The zoom text goes to the survey window's own status bar, when its widget has one.
    if (QMdiSubWindow* survey = ChildFrame(ViewKind::SurveyFrame)) {
        if (auto* bar = survey->widget()->findChild<QStatusBar*>()) {
            bar->showMessage(FromCp1252(SurveyZoomText(settings_.SurveyZoomFactor())));
        }
    }
}

void CMainFrame::LampTick() {
    // Runs every 500 ms and also refreshes command states, so they follow port changes made
    // without a command.
    const LampState lamps = station_.LampTick();
    status_->Lamp(CStationStatusBar::kPortLamp)->SetColour(LampColour(lamps.port));
    status_->Lamp(CStationStatusBar::kLogLamp)->SetColour(LampColour(lamps.logging));
    UpdateCommandStates();
}

// Kinds without a section, such as Ttff, are neither placed from the settings nor recorded.
const char* CMainFrame::SettingsSection(ViewKind kind) {
    switch (kind) {
        case ViewKind::NmeaTerminal: return "NmeaWnd";
        case ViewKind::OutputTerminal: return "DebugWnd";
        case ViewKind::SatSignal: return "SatSignal";
        case ViewKind::GpsInfo: return "InfoWnd";
        case ViewKind::SkyView: return "SkyView";
        case ViewKind::SurveyFrame: return "SurveyView";
        default: return nullptr;
    }
}

// True while any popup is open or the pointer is over a tool button of this toolbar.
bool CMainFrame::PointerOnCommand() const {
    if (QApplication::activePopupWidget() != nullptr) return true;  // a menu is open
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    return under != nullptr && qobject_cast<const QToolButton*>(under) != nullptr && toolBar_ != nullptr &&
           toolBar_->isAncestorOf(under);
}

void CMainFrame::ActivateChild(QMdiSubWindow* frame) {
    // A minimised window asked for comes back at its normal size.
    if (frame->isMinimized()) frame->showNormal();
    mdi_->setActiveSubWindow(frame);
    frame->raise();
}

// Entries from the last opening are removed first (marked by the childWindow property), then open
// windows are numbered from 1; the QPointer lets an entry do nothing once its window is gone.
void CMainFrame::ListChildWindows(QMenu& menu) {
    for (QAction* a : menu.actions()) {
        if (a->property("childWindow").toBool()) delete a;
    }
    int n = 0;
    for (QMdiSubWindow* frame : mdi_->subWindowList()) {
        ++n;
        QAction* a = menu.addAction(QStringLiteral("&%1 %2").arg(n).arg(frame->windowTitle()));
        a->setProperty("childWindow", true);
        a->setCheckable(true);
        a->setChecked(frame == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame != nullptr) ActivateChild(frame);
        });
    }
}

// The message is the failure text followed by the URL.
void CMainFrame::OpenLink(const char* url, const char* failure) {
    if (openUrl(QUrl(QString::fromLatin1(url)))) return;
    messages_.Show(std::string(failure) + url, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
}

// At most one frame per kind: a second request activates the existing one.
QMdiSubWindow* CMainFrame::OpenChildWindow(ViewKind kind) {
    const auto k = static_cast<size_t>(kind);
    if (frames_[k] != nullptr) {
        ActivateChild(frames_[k]);
        return frames_[k];
    }
    // An unregistered kind returns null without a message.
    if (!factories_[k]) return nullptr;
    QWidget* view = factories_[k]();
    if (view == nullptr) {
        messages_.Show("Error creating window object", "GPSTarnwell", MsgIcon::Error, MsgButtons::Ok);
        return nullptr;
    }
    QMdiSubWindow* frame = mdi_->addSubWindow(view);
    // Closing destroys the frame; OnChildDestroyed then clears its slot.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frames_[k] = frame;
    bool minimise = false;
    const char* section = SettingsSection(kind);
    if (section != nullptr) {
        // Marked open at once, so a run ending with the window open reopens it next time.
        settings_.SetWindowOpen(kind, true);
        if (auto placement = settings_.Placement(section)) {
            // A maximised placement keeps the default geometry; the flag is used and cleared just
            // below.
            if (placement->showState == 3) {
                maximise_[k] = true;
            } else {
                // The stored right and bottom are exclusive while QRect's corner is inclusive:
                // left 10, right 410 gives width 400.
                frame->setGeometry(QRect(QPoint(placement->left, placement->top),
                                         QPoint(placement->right - 1, placement->bottom - 1)));
                minimise = placement->showState == 2;
            }
        }
    }
    // The normal rectangle is taken before showing; the event filter keeps it current afterwards.
    normalRects_[k] = frame->geometry();
    frame->installEventFilter(this);
    connect(frame, &QObject::destroyed, this, [this, kind] { OnChildDestroyed(kind); });
    if (maximise_[k]) {
        frame->showMaximized();
        maximise_[k] = false;
    } else {
        frame->show();
        if (minimise) frame->showMinimized();
    }
    UpdateCommandStates();
    return frame;
}

// A top-level window gives its normal geometry, so a maximised main window saves its restored
// rectangle; right = left + width.
FramePlacement CMainFrame::CurrentPlacement(const QWidget* window) const {
    FramePlacement p;
    p.showState = window->isMaximized() ? 3 : window->isMinimized() ? 2 : 1;
    const QRect r = window->isWindow() ? window->normalGeometry() : window->geometry();
    p.left = r.left();
    p.top = r.top();
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    return p;
}

// The frame's rectangle is replaced by the tracked normal one, since a minimised or maximised
// child's geometry is not its normal size.
void CMainFrame::RecordChildFrame(ViewKind kind, bool addToOrder) {
    QMdiSubWindow* frame = frames_[static_cast<size_t>(kind)];
    const char* section = SettingsSection(kind);
    if (frame == nullptr || section == nullptr) return;
    FramePlacement placement = CurrentPlacement(frame);
    const QRect& normal = normalRects_[static_cast<size_t>(kind)];
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    settings_.WritePlacement(section, placement);
    if (addToOrder) settings_.RecordWindowClosed(kind);
}

// While closing, the Open setting stays true, so the window is reopened next run.
void CMainFrame::OnChildDestroyed(ViewKind kind) {
    const auto k = static_cast<size_t>(kind);
    frames_[k] = nullptr;
    station_.Views().Set(kind, nullptr);
    if (!station_.closing && SettingsSection(kind) != nullptr) settings_.SetWindowOpen(kind, false);
    UpdateCommandStates();
}

// Runs on every show; kinds already open are skipped.
void CMainFrame::ReopenWindows() {
    for (ViewKind kind : settings_.WindowsToReopen()) {
        if (ChildFrame(kind) == nullptr) OpenChildWindow(kind);
    }
}

void CMainFrame::OnConnectionDialog() {
    if (reconnectPending_) return;
    CConnectionDialog dialog(station_.live, ports_, this);
    if (runDialog(dialog) != QDialog::Accepted) return;
    // The choice is applied to the station before the pause; the ports reopen when it ends.
    station_.ApplyConnectionChoice(dialog.Values());
    // Give the devices time to settle before reopening, without freezing the window.
    reconnectPending_ = true;
    UpdateCommandStates();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // reconnectPauseMs sets the pause; the busy cursor and pending flag are undone before
    // reconnecting.
    QTimer::singleShot(reconnectPauseMs, this, [this] {
        QApplication::restoreOverrideCursor();
        reconnectPending_ = false;
        ConnectPorts();
        emit reconnected();
    });
}

void CMainFrame::OnGeneralSettings() {
    // Measure and position format live in the settings; survey sampling lives in the station.
    CGeneralSettingsDialog dialog({settings_.Measure(), settings_.PositionFormat(), station_.surveySampleAll}, this);
    if (runDialog(dialog) != QDialog::Accepted) return;
    const GeneralValues v = dialog.Values();
    settings_.SetMeasure(v.measure);
    settings_.SetPositionFormat(v.positionFormat);
    station_.surveySampleAll = v.sampleAll;
    if (QMdiSubWindow* survey = ChildFrame(ViewKind::SurveyFrame)) {
        survey->setWindowTitle(v.sampleAll ? QStringLiteral("Survey View - Sampling all valid and invalid data")
                                           : QStringLiteral("Survey View"));
    }
}

void CMainFrame::OnResetMeasured() { station_.ResetMeasuredValues(); }

void CMainFrame::OnTtffWindow() {
    // Only a warning: the window opens either way.
    if (!station_.nmeaOpen) messages_.Show(kTtffWarning, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    OpenChildWindow(ViewKind::Ttff);
}

void CMainFrame::OnHelp() {
    // One browser is made and reused; each request shows and raises it.
    if (helpWindow_ == nullptr) {
        auto* browser = new CHelpBrowser(this);
        browser->setWindowFlag(Qt::Window);
        browser->setAttribute(Qt::WA_DeleteOnClose);
        browser->setWindowTitle(QStringLiteral("GPS Tarnwell Help"));
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl(QStringLiteral("qrc:/help/manual.html")));
        browser->resize(760, 640);
        helpWindow_ = browser;
    }
    helpWindow_->show();
    helpWindow_->raise();
}

void CMainFrame::OnAbout() {
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("About VELK"));
    auto* layout = new QVBoxLayout(&box);
    auto* picture = new QSvgWidget(QStringLiteral(":/icons/about.svg"), &box);
    picture->setFixedSize(96, 96);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("VELK Version ") + QString::fromLatin1(kVersionText), &box));
    // The date the file was compiled.
    layout->addWidget(new QLabel(QString::fromLatin1(__DATE__), &box));
    // The working directory line appears only when its text was set.
    if (!workingDirectoryText.isEmpty()) layout->addWidget(new QLabel(workingDirectoryText, &box));
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(ok, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(ok);
    runDialog(box);
}

void CMainFrame::SaveState() {
    // closeEvent and a severe shutdown both call this; only the first call does the work.
    if (stateSaved_) return;
    stateSaved_ = true;
    station_.closing = true;
    // Top window first: the next start opens the last recorded first, so the
    // top window is opened last and is on top again.
    const QList<QMdiSubWindow*> stack = mdi_->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists bottom first; with A, B, C (top) the record order is C, B, A, so next
    // start opens A first and C last, on top.
    for (auto frame = stack.crbegin(); frame != stack.crend(); ++frame) {
        for (size_t k = 0; k < frames_.size(); ++k) {
            if (frames_[k] == *frame) RecordChildFrame(static_cast<ViewKind>(k), true);
        }
    }
    // The main window's placement and the live ports are written before the single Save.
    settings_.WritePlacement("MainWnd", CurrentPlacement(this));
    settings_.SetPorts(station_.live);
    std::string error;
    if (!settings_.Save(error)) {
        messages_.Show("The settings could not be saved:\n" + error, "GPSTarnwell", MsgIcon::Error, MsgButtons::Ok);
    }
    // Hooks run after the settings are saved and before the logs close.
    for (const auto& hook : shutdownHooks_) hook();
    station_.FlushLogs();
    station_.CloseNmeaLog();
    station_.CloseOutputLog();
    // The ports are still open until the event loop ends; their last lines must
    // not be written to the closed files.
    station_.nmeaLogging = false;
    station_.outputLogging = false;
}

// Timers stop first so no tick runs during the shutdown; the exit with kSevereExitCode follows
// after one second.
void CMainFrame::BeginSevereShutdown() {
    if (severe_) return;
    severe_ = true;
    timer6_.stop();
    timer7_.stop();
    timer10_.stop();
    // Keep the configured connection: the receiver is expected back next time.
    SaveState();
    station_.DisconnectPorts();
    QTimer::singleShot(1000, qApp, [] { QCoreApplication::exit(kSevereExitCode); });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    SaveState();
    QMainWindow::closeEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event) {
    if (firstShow_) {
        firstShow_ = false;
        // Placement is applied only on the first show; the stored right and bottom are exclusive,
        // hence minus one.
        if (auto p = settings_.Placement("MainWnd")) {
            setGeometry(QRect(QPoint(p->left, p->top), QPoint(p->right - 1, p->bottom - 1)));
            if (p->showState == 3) setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
    QMainWindow::showEvent(event);
    // Called on every show, but windows already open are not reopened.
    ReopenWindows();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        for (size_t k = 0; k < frames_.size(); ++k) {
            QMdiSubWindow* frame = frames_[k];
            if (frame != watched) continue;
            // Only moves and resizes in the normal state update the saved rectangle.
            if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
                normalRects_[k] = frame->geometry();
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Below 550 wide the toolbar moves to the left edge; adding an existing toolbar to an area
    // moves it there.
    const Qt::ToolBarArea wanted = width() < 550 ? Qt::LeftToolBarArea : Qt::TopToolBarArea;
    if (toolBar_ != nullptr && toolBarArea(toolBar_) != wanted) addToolBar(wanted, toolBar_);
}

}  // namespace tarnwell::gui
