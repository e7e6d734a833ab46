/*
 * Qt Test cases that drive a CMainFrame against scripted ports, message boxes, file prompts and
 * in-memory settings, then check what the user would see. Each test builds a fresh Rig, which
 * wires a receiver and station into the frame. TestView widgets stand in for real child windows,
 * so the station's view registry shows which kinds are open. Modal dialogs never block, because
 * each test swaps in a runDialog callable that inspects or edits the dialog and returns its
 * result. RunMainFrameTests runs every slot through QTest.
 */
#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/CommandIds.h"
#include "GuiFixtures.h"
#include "app/MainFrame.h"
#include "controls/ProgressBar.h"
#include "app/SettingsDialogs.h"
#include "app/StatusBar.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// Raw NMEA text with CRLF line ends, fed as bytes on port 5. statusTextsAndLamps expects the UTC
// and fix panes to be filled from it. linesAfterCloseDoNotReachTheClosedLog expects a log file to
// hold exactly one copy of it.
constexpr const char* kEpoch =
    "$GPGGA,132008.00,4804.4024,N,01139.0064,E,1,07,0.9,520.3,M,47.0,M,,*6F\r\n"
    "$GPGSA,A,3,03,06,09,12,17,22,31,,,,,,1.8,0.9,1.5*3D\r\n"
    "$GPRMC,132000.00,V,4804.4019,N,01138.9968,E,0.8,84.4,121226,,,N*73\r\n";

// A window kind for the tests: it registers itself while it exists.
class TestView : public QWidget, public IStationView {
public:
    // The view registers itself under its kind when built. This makes IsOpen in the tests follow
    // the widget's lifetime.
    TestView(CStation& station, ViewKind kind) : station_(station), kind_(kind) { station_.Views().Set(kind_, this); }
    // Passes itself as well as the kind, so the registry entry is cleared for this particular
    // widget when the MDI child holding it is destroyed.
    ~TestView() override { station_.Views().Clear(kind_, this); }

private:
    // A reference, so the station must outlive every view; Rig meets this by owning both.
    CStation& station_;
    ViewKind kind_;
};

// Members are built in declaration order, so the fakes and receiver exist before the station takes
// references to them. The frame is built last, and it is destroyed first because destruction runs
// in reverse order.
struct Rig {
    FakePorts ports;
    ScriptedMessages messages;
    ScriptedFiles files;
    MemorySettings settings;
    CReceiver receiver;
    CStation station{receiver, ports, messages, files};
    std::unique_ptr<CMainFrame> frame;

    // Defaults to NMEA switched on at port 5 and 4800 baud, and output switched off at port 6 and
    // 38400 baud. With the first flag true, the NMEA port is already open once the frame is built,
    // as connectionDialogCancelChangesNothing relies on.
    explicit Rig(PortValues values = {true, 5, 4800, false, 6, 38400}) {
        settings.ports = values;
        // Three probed ports, which the connection dialog lists as three entries, such as "5
        // /dev/fake5".
        ports.existing = {1, 5, 6};
        frame = std::make_unique<CMainFrame>(station, settings, ports, messages);
        // Removes the pause before reconnecting, so the reconnected signal arrives well within the
        // tests' 2000 ms wait.
        frame->reconnectPauseMs = 0;
    }
    // Until a factory is registered for a kind, that kind's window command stays disabled, as
    // commandStatesFollowPortsAndWindows checks.
    void RegisterAllKinds() {
        for (ViewKind k : {ViewKind::NmeaTerminal, ViewKind::OutputTerminal, ViewKind::SatSignal, ViewKind::GpsInfo,
                           ViewKind::Ttff, ViewKind::SkyView, ViewKind::SurveyFrame}) {
            // Each factory builds a TestView bound to the Rig's station, which lets the registry
            // track open windows.
            frame->RegisterWindowKind(k, [this, k] { return new TestView(station, k); });
        }
    }
    void Feed(int32_t port, const char* text) {
        // Passes the bytes without the terminating null, as if they had arrived on that port.
        station.OnPortBytes(port, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
};

// Gives submenus by their title and skips separators, so a menu's entries compare as one flat
// list.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        texts << (a->menu() != nullptr ? a->menu()->title() : a->text());
    }
    return texts;
}

}  // namespace

// Each private slot is one test case run by QTest::qExec. The class sits in a .cpp file, so the
// moc include at the end is required.
class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void captionMenusAndToolbar();
    void commandStatesFollowPortsAndWindows();
    void statusTextsAndLamps();
    void connectionDialogListsPortsAndReconnects();
    void connectionDialogCancelChangesNothing();
    void generalSettingsStoreBackAndRetitleSurvey();
    void ttffWindowWarnsWithoutPortAndOpensAnyway();
    void secondOpenBringsWindowToTop();
    void windowsReopenFromOrderAndAreRecordedAtClose();
    void closingByHandClearsOpenSetting();
    void minimisedChildKeepsItsNormalPlace();
    void linesAfterCloseDoNotReachTheClosedLog();
    void toolbarDocksLeftWhenNarrow();
    void progressBarInStatusPane();
    void progressBarNeedsAStatusBar();
    void aboutBoxAndManual();
};

void MainFrameTest::captionMenusAndToolbar() {
    Rig rig;
    QCOMPARE(rig.frame->windowTitle(), QStringLiteral("GPSTarnwell"));
    QStringList menus;
    for (QAction* a : rig.frame->menuBar()->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "&Settings", "&Tools", "&View", "&Window", "&Help"}));
    // Index 0 to 5 follows the menu bar order checked just above.
    auto menu = [&](int i) { return rig.frame->menuBar()->actions()[i]->menu(); };
    QCOMPARE(MenuTexts(menu(0)), (QStringList{"Play Nmea", "Record Nmea", "Stop record/player", "Speed",
                                              "Send file...", "# of sampled sec..", "E&xit"}));
    QCOMPARE(MenuTexts(menu(1)), (QStringList{"Port Number", "Disconnect", "Key Pad", "SNR Level", "General Settings"}));
    QCOMPARE(MenuTexts(menu(2)), (QStringList{"Convert Nmea to KML", "Time To First Fix Test"}));
    QCOMPARE(MenuTexts(menu(3)), (QStringList{"&Toolbar", "&Status Bar"}));
    QCOMPARE(MenuTexts(menu(4)), (QStringList{"&Cascade", "&Tile", "&Arrange Icons"}));
    QCOMPARE(MenuTexts(menu(5)), (QStringList{"Help", "Visit our Homepage", "Contact us", "&About VELK..."}));

    // 13 buttons with their tips; "|" marks a separator.
    QStringList bar;
    // Separators become "|", so the order of groups is checked along with the tips.
    for (QAction* a : rig.frame->ToolBar()->actions()) bar << (a->isSeparator() ? QStringLiteral("|") : a->toolTip());
    QCOMPARE(bar, (QStringList{"COM port connection", "Disconnect all COM ports", "|", "Play NMEA file",
                               "Stop player/recorder", "Record Nmea", "|", "NMEA Terminal", "Output Terminal", "|",
                               "Sat signal", "Survey View", "Sky View", "Clock and general GPS Information", "|",
                               "Keypad definition", "|", "Reset measured values"}));
    for (QAction* a : rig.frame->ToolBar()->actions()) {
        // The objectName is given as the failure message, to show which button lacks an icon.
        if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
    }
}

void MainFrameTest::commandStatesFollowPortsAndWindows() {
    // NMEA switched off, so nothing is connected at the start.
    Rig rig({false, 5, 4800, false, 6, 38400});
    QVERIFY(!rig.frame->Action(ids::kDisconnect)->isEnabled());
    QVERIFY(!rig.frame->Action(ids::kNmeaTerminal)->isEnabled());  // no window kind yet
    QVERIFY(!rig.frame->Action(ids::kKeyPad)->isEnabled());

    // ConnectPorts reads the live switch, so it is set first; Disconnect and its toolbar twin then
    // become enabled.
    rig.station.live.nmeaConnect = true;
    rig.frame->ConnectPorts();
    QVERIFY(rig.frame->Action(ids::kDisconnect)->isEnabled());
    QVERIFY(rig.frame->Action(ids::kTbDisconnect)->isEnabled());

    rig.RegisterAllKinds();
    int keypadRuns = 0;
    rig.frame->SetCommandHandler(ids::kKeyPad, [&] { ++keypadRuns; });
    // Only after the kinds are registered and a keypad handler is set do these commands become
    // enabled.
    QVERIFY(rig.frame->Action(ids::kNmeaTerminal)->isEnabled());
    QVERIFY(rig.frame->Action(ids::kKeyPad)->isEnabled());
    rig.frame->Action(ids::kKeyPad)->trigger();
    rig.frame->Action(ids::kTbKeypad)->trigger();  // the toolbar twin shares the handler
    QCOMPARE(keypadRuns, 2);

    // Disconnect clears the live NMEA switch and disables itself again.
    rig.frame->Action(ids::kDisconnect)->trigger();
    QVERIFY(!rig.frame->Action(ids::kDisconnect)->isEnabled());
    QVERIFY(!rig.station.live.nmeaConnect);
}

void MainFrameTest::statusTextsAndLamps() {
    Rig rig;
    CStationStatusBar* bar = rig.frame->StatusPanes();
    // Before any data arrives the panes show zero placeholders; note the trailing blanks in the
    // expected text.
    QCOMPARE(bar->PaneText(CStationStatusBar::kUtc), QStringLiteral("UTC Date: 0000-00-00 | UTC Time: 00:00:00 "));
    QCOMPARE(bar->PaneText(CStationStatusBar::kFix), QStringLiteral("No Fix "));
    rig.Feed(5, kEpoch);
    // SecondTick refreshes the panes from the receiver state filled by the fed epoch.
    rig.frame->SecondTick();
    QCOMPARE(bar->PaneText(CStationStatusBar::kVersion), QStringLiteral("GPS Tarnwell 3.1B1b"));
    QCOMPARE(bar->PaneText(CStationStatusBar::kUtc), QStringLiteral("UTC Date: 2026-12-12 | UTC Time: 13:20:08"));
    QCOMPARE(bar->PaneText(CStationStatusBar::kFix), QStringLiteral("3D Fix"));
    // A fix type of 0 shows "Unknown", which differs from the initial "No Fix ".
    rig.receiver.state.fixType = 0;
    rig.frame->SecondTick();
    QCOMPARE(bar->PaneText(CStationStatusBar::kFix), QStringLiteral("Unknown"));

    // In the default rig the port is open, so each LampTick alternates the port lamp between
    // bright and dark green. The log lamp stays grey because no log is running.
    rig.frame->LampTick();
    QCOMPARE(bar->Lamp(CStationStatusBar::kPortLamp)->Colour(), QColor(0, 255, 0));
    QCOMPARE(bar->Lamp(CStationStatusBar::kLogLamp)->Colour(), QColor(192, 192, 192));
    rig.frame->LampTick();
    QCOMPARE(bar->Lamp(CStationStatusBar::kPortLamp)->Colour(), QColor(0, 128, 0));
}

void MainFrameTest::connectionDialogListsPortsAndReconnects() {
    Rig rig({false, 5, 4800, false, 6, 38400});
    QStringList seen;
    // Stands in for the modal run. It records the dialog's initial state, then changes the port,
    // baud and output switch before accepting.
    rig.frame->runDialog = [&seen](QDialog& d) -> int {
        auto& dialog = dynamic_cast<CConnectionDialog&>(d);
        QComboBox* port = dialog.NmeaPortList();
        seen << QString::number(port->count()) << port->itemText(1) << port->currentText()
             << dialog.NmeaBaudList()->currentText() << QString::number(dialog.NmeaConnectBox()->isChecked())
             << QString::number(dialog.OutputConnectBox()->isChecked());
        port->setCurrentIndex(0);  // "1  /dev/fake1": the leading number counts
        dialog.NmeaBaudList()->setCurrentText(QStringLiteral("9600"));
        dialog.OutputConnectBox()->setChecked(true);
        return QDialog::Accepted;
    };
    QSignalSpy reconnected(rig.frame.get(), &CMainFrame::reconnected);
    // Reconnecting is deferred: a reconnect is pending, and the command stays disabled until the
    // reconnected signal arrives.
    rig.frame->Action(ids::kPortNumber)->trigger();
    QVERIFY(rig.frame->ReconnectPending());
    QVERIFY(!rig.frame->Action(ids::kPortNumber)->isEnabled());
    QVERIFY(reconnected.wait(2000));
    // Probed ports with their devices; the stored number stays in the field; the
    // NMEA switch is offered on.
    QCOMPARE(seen, (QStringList{"3", "5  /dev/fake5", "5", "4800", "1", "0"}));
    // NMEA opens and starts before output. It uses the port number chosen in the dialog (1) at
    // 9600, and output at its stored 6 and 38400.
    QCOMPARE(rig.ports.calls,
             (std::vector<std::string>{"nmea open 1 9600", "nmea start", "output open 6 38400", "output start"}));
    QVERIFY(rig.frame->Action(ids::kPortNumber)->isEnabled());
}

void MainFrameTest::connectionDialogCancelChangesNothing() {
    Rig rig;
    // The opens made while the frame was built are cleared, so only calls caused by the dialog
    // would show.
    rig.ports.calls.clear();
    rig.frame->runDialog = [](QDialog&) -> int { return QDialog::Rejected; };
    // The toolbar twin of Port Number runs the same dialog; rejecting it must leave the open NMEA
    // port alone.
    rig.frame->Action(ids::kTbConnection)->trigger();
    QVERIFY(!rig.frame->ReconnectPending());
    QVERIFY(rig.ports.calls.empty());
    QVERIFY(rig.station.nmeaOpen);
}

void MainFrameTest::generalSettingsStoreBackAndRetitleSurvey() {
    Rig rig;
    rig.RegisterAllKinds();
    // The survey window is opened first so that its retitle can be seen.
    rig.frame->OpenChildWindow(ViewKind::SurveyFrame);
    QStringList seen;
    rig.frame->runDialog = [&seen](QDialog& d) -> int {
        auto& dialog = dynamic_cast<CGeneralSettingsDialog&>(d);
        seen << dialog.MeasureList()->currentText() << dialog.PositionList()->currentText();
        dialog.MeasureList()->setCurrentIndex(1);
        dialog.PositionList()->setCurrentIndex(0);
        dialog.SampleAllBox()->setChecked(true);
        return QDialog::Accepted;
    };
    rig.frame->Action(ids::kGeneralSettings)->trigger();
    QCOMPARE(seen, (QStringList{"Meter", QString::fromUtf8("ddd.dddddd\u00B0")}));
    // List index 1 is stored as 2 and index 0 as 1, so here each stored value is one above its
    // list index.
    QCOMPARE(rig.settings.measure, 2);
    QCOMPARE(rig.settings.position, 1);
    QVERIFY(rig.station.surveySampleAll);
    // Sampling all data is reflected in the survey window's caption.
    QCOMPARE(rig.frame->ChildFrame(ViewKind::SurveyFrame)->windowTitle(),
             QStringLiteral("Survey View - Sampling all valid and invalid data"));
}

void MainFrameTest::ttffWindowWarnsWithoutPortAndOpensAnyway() {
    // Ports switched off, so the TTFF test has no connection.
    Rig rig({false, 5, 4800, false, 6, 38400});
    rig.RegisterAllKinds();
    rig.frame->Action(ids::kTtffTest)->trigger();
    // One warning box is shown, yet the TTFF window still opens.
    QCOMPARE(rig.messages.shown.size(), size_t(1));
    QCOMPARE(QString::fromStdString(rig.messages.shown[0]),
             QStringLiteral("GPSTarnwell: Serial port connection is missing,\nwon't be able to execute TTFF test"));
    QVERIFY(rig.station.Views().IsOpen(ViewKind::Ttff));
}

void MainFrameTest::secondOpenBringsWindowToTop() {
    Rig rig;
    rig.RegisterAllKinds();
    // The frame is shown so that sub windows can become active.
    rig.frame->show();
    rig.frame->Action(ids::kSkyView)->trigger();
    rig.frame->Action(ids::kSatSignal)->trigger();
    QMdiSubWindow* sky = rig.frame->ChildFrame(ViewKind::SkyView);
    // A second request for an open kind creates no new sub window; the existing one is activated
    // instead.
    rig.frame->Action(ids::kSkyView)->trigger();
    QCOMPARE(rig.frame->MdiArea()->subWindowList().size(), 2);
    QCOMPARE(rig.frame->MdiArea()->activeSubWindow(), sky);
    QVERIFY(rig.settings.WindowOpen(ViewKind::SkyView));
}

void MainFrameTest::windowsReopenFromOrderAndAreRecordedAtClose() {
    Rig rig;
    rig.RegisterAllKinds();
    // The reopen order puts SkyView first, and creation order at show follows it.
    rig.settings.reopen = {ViewKind::SkyView, ViewKind::NmeaTerminal};
    rig.frame->show();
    QVERIFY(rig.station.Views().IsOpen(ViewKind::NmeaTerminal));
    QVERIFY(rig.station.Views().IsOpen(ViewKind::SkyView));
    QVERIFY(!rig.station.Views().IsOpen(ViewKind::GpsInfo));
    QCOMPARE(rig.frame->MdiArea()->subWindowList(QMdiArea::CreationOrder).first(),
             rig.frame->ChildFrame(ViewKind::SkyView));

    // Closing saves settings once and records the closed order for both windows. It also records
    // the placements of the main window and each open child.
    rig.frame->close();
    QCOMPARE(rig.settings.saves, 1);
    QCOMPARE(rig.settings.closedOrder.size(), size_t(2));
    QVERIFY(rig.settings.WindowOpen(ViewKind::NmeaTerminal));  // saved while still open
    QVERIFY(rig.settings.placements.count("MainWnd") == 1);
    QVERIFY(rig.settings.placements.count("NmeaWnd") == 1);
}

void MainFrameTest::closingByHandClearsOpenSetting() {
    Rig rig;
    rig.RegisterAllKinds();
    rig.frame->show();
    rig.frame->OpenChildWindow(ViewKind::NmeaTerminal);
    QVERIFY(rig.settings.WindowOpen(ViewKind::NmeaTerminal));
    rig.frame->ChildFrame(ViewKind::NmeaTerminal)->close();
    // QTRY_VERIFY keeps the event loop running until the sub window has really gone.
    QTRY_VERIFY(rig.frame->ChildFrame(ViewKind::NmeaTerminal) == nullptr);
    // Closing a child by hand clears its open setting, unlike closing the whole frame.
    QVERIFY(!rig.settings.WindowOpen(ViewKind::NmeaTerminal));
    QVERIFY(!rig.station.Views().IsOpen(ViewKind::NmeaTerminal));
}

void MainFrameTest::minimisedChildKeepsItsNormalPlace() {
    const QRect normal(20, 30, 300, 200);
    gui::FramePlacement saved;
    {
        Rig rig;
        rig.RegisterAllKinds();
        rig.frame->show();
        QMdiSubWindow* child = rig.frame->OpenChildWindow(ViewKind::NmeaTerminal);
        child->setGeometry(normal);
        child->showMinimized();
        rig.frame->close();
        saved = rig.settings.placements.at("NmeaWnd");
    }
    // A minimised child is saved with show state 2 and still keeps its normal rectangle.
    QCOMPARE(saved.showState, 2);
    // Right and bottom are stored one past the edge. For example, left 20 and right 320 give a
    // QRect whose right is 319, so its width is 300.
    QCOMPARE(QRect(QPoint(saved.left, saved.top), QPoint(saved.right - 1, saved.bottom - 1)), normal);

    Rig rig;
    rig.RegisterAllKinds();
    rig.settings.placements["NmeaWnd"] = saved;
    // The placement is set before show, so opening the child restores both the minimised state and
    // its normal rectangle.
    rig.frame->show();
    QMdiSubWindow* child = rig.frame->OpenChildWindow(ViewKind::NmeaTerminal);
    QVERIFY(child->isMinimized());
    child->showNormal();
    QCOMPARE(child->geometry(), normal);
}

void MainFrameTest::linesAfterCloseDoNotReachTheClosedLog() {
    // The ports stay open until the event loop has ended, so lines can still
    // arrive after the logs were closed at exit.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("nmea.txt")).toStdString();
    Rig rig;
    // The scripted file prompt answers with this path.
    rig.files.answers.push_back(path);
    QCOMPARE(rig.station.OpenNmeaLog(), kLogNew);
    rig.station.nmeaLogging = true;
    rig.Feed(5, kEpoch);
    // Closing the frame stops NMEA logging.
    rig.frame->close();
    // This second epoch must neither be written to the log nor raise a message box.
    rig.Feed(5, kEpoch);
    QVERIFY(rig.messages.shown.empty());
    QVERIFY(!rig.station.nmeaLogging);
    std::ifstream in(path, std::ios::binary);
    std::stringstream logged;
    logged << in.rdbuf();
    QCOMPARE(logged.str(), std::string(kEpoch));
}

void MainFrameTest::toolbarDocksLeftWhenNarrow() {
    Rig rig;
    rig.frame->show();
    // At this width the toolbar docks on the left; at 800 it goes back to the top. QTRY waits for
    // the resize to be handled.
    rig.frame->resize(500, 400);
    QTRY_COMPARE(rig.frame->toolBarArea(rig.frame->ToolBar()), Qt::LeftToolBarArea);
    rig.frame->resize(800, 400);
    QTRY_COMPARE(rig.frame->toolBarArea(rig.frame->ToolBar()), Qt::TopToolBarArea);
}

void MainFrameTest::progressBarInStatusPane() {
    Rig rig;
    rig.frame->show();
    CStationStatusBar* bar = rig.frame->StatusPanes();
    // The pane text set here is kept and restored later by Clear.
    bar->SetPaneText(CStationStatusBar::kProgress, QStringLiteral("before"));
    CProgressBar& progress = rig.frame->ProgressBar();
    QVERIFY(progress.Create(QString(), 100, 10, true, CStationStatusBar::kProgress));
    const QRect pane = bar->PaneRect(CStationStatusBar::kProgress);
    QCOMPARE(progress.Bar()->geometry().left(), pane.left());
    QCOMPARE(progress.Bar()->geometry().width(), pane.width());
    // The bar lies over the pane, lowered by a tenth of the pane height; a 20 px pane puts it 2 px
    // below the pane top.
    QCOMPARE(progress.Bar()->geometry().top(), pane.top() + pane.height() / 10);

    progress.SetText(QStringLiteral("Playing"));
    QCOMPARE(bar->PaneText(CStationStatusBar::kProgress), QStringLiteral("Playing"));
    // Once text is shown in the pane, the bar moves right to leave room for it.
    QVERIFY(progress.Bar()->geometry().left() > pane.left());
    progress.SetStep(3);
    progress.StepIt();
    // The value starts at 0, so one step of 3 gives 3.
    QCOMPARE(progress.Bar()->value(), 3);

    progress.Clear();
    QVERIFY(progress.Bar()->isHidden());
    // Clear hides the bar and restores the pane's previous text.
    QCOMPARE(bar->PaneText(CStationStatusBar::kProgress), QStringLiteral("before"));

    // The bar is created again, this time on the version pane, which has not been set in this rig.
    QVERIFY(progress.Create(QStringLiteral("x"), 50, 10, false, CStationStatusBar::kVersion));
    progress.Clear();
    // On Clear the version pane shows "Ready".
    QCOMPARE(bar->PaneText(CStationStatusBar::kVersion), QStringLiteral("Ready"));
}

void MainFrameTest::progressBarNeedsAStatusBar() {
    QMainWindow bare;
    CProgressBar progress(&bare);
    // A window without a status bar makes Create fail, and the bar stays uncreated.
    QVERIFY(!progress.Create(QString(), 100, 10, true, 1));
    QVERIFY(!progress.IsCreated());
}

void MainFrameTest::aboutBoxAndManual() {
    Rig rig;
    QString title;
    QStringList labels;
    // Captures the dialog's title and every label text instead of showing it.
    rig.frame->runDialog = [&](QDialog& d) -> int {
        title = d.windowTitle();
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        return QDialog::Accepted;
    };
    rig.frame->Action(ids::kAppAbout)->trigger();
    QCOMPARE(title, QStringLiteral("About VELK"));
    QVERIFY(labels.contains(QStringLiteral("VELK Version 3.1B1b")));
    // The build date as "Mmm dd yyyy", a blank before a one-digit day.
    QVERIFY(!labels.filter(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 123]\\d \\d{4}$"))).isEmpty());

    // Help opens the manual in a QTextBrowser owned by the frame.
    rig.frame->Action(ids::kHelp)->trigger();
    auto* manual = rig.frame->findChild<QTextBrowser*>();
    QVERIFY(manual != nullptr);
    QVERIFY(manual->toPlainText().contains(QStringLiteral("Ports and the port-number mapping")));
}

// Runs every test slot and returns qExec's result, which is zero when all pass.
int RunMainFrameTests(int argc, char** argv) {
    MainFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFrameTest.moc"
