// The sky view window in the station: opening, its menu and titles, the data
// file through its menu, and a recording played at Fast leaving the same data
// file as `tarnwell-cli sky` on that recording.

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "link/LinkPorts.h"
#include "terminal/PortSender.h"
#include "terminal/TerminalSuite.h"
#include "views/SkyFile.h"
#include "views/SkyViewWindow.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// The temporary stream is closed at the end of the statement, so the file is complete before
// anyone reads it.
void WriteWhole(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Menu actions are found by their object name, which is the decimal command id.
QAction* MenuAction(QMenu* menu, int id) { return menu->findChild<QAction*>(QString::number(id)); }

// The station with the terminals and the sky view plugged in, no ports.
struct Station {
    // Members are built in declaration order, so the station, frame, sender and suites each find
    // their dependencies already built above them.
    ScriptedMessages messages;
    ScriptedFiles files;
    MemorySettings settings;
    AppSettings app;
    StillClock clock{CivilTime{2026, 12, 12, 14, 0, 0, 0, 6}};
    CQtHandOver handOver;
    CLinkPorts ports{handOver, messages, CDeviceMap(std::map<int, std::string>{})};
    CReceiver receiver;
    CStation station{receiver, ports, messages, files};
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>(station, settings, ports, messages);
    CComPortSender sender{ports.Port(PortRole::Nmea)};
    std::unique_ptr<CTerminalSuite> terminals =
        std::make_unique<CTerminalSuite>(*frame, app, ports, sender, files, messages, clock);
    std::unique_ptr<CSkyViewSuite> sky = std::make_unique<CSkyViewSuite>(*frame, app, files, messages);

    // The sky view, then the terminals, then the frame are destroyed before the remaining members,
    // because both suites were built on `*frame`.
    ~Station() {
        sky.reset();
        terminals.reset();
        frame.reset();
    }
    // The command opens the window or raises the existing one; the suite's current view is
    // returned.
    CSkyView* Open() {
        frame->Action(ids::kSkyView)->trigger();
        return sky->View();
    }
    QString Title() const { return frame->ChildFrame(ViewKind::SkyView)->widget()->windowTitle(); }
    // The save writes to the scripted path, and any message during the save is answered Ignore.
    // The answers are cleared afterwards so that later prompts are not answered by accident.
    std::string SavedBytes(const QString& path) {
        files.answers = {path.toStdString()};
        messages.answers = {MsgAnswer::Ignore};
        sky->View()->OnSaveAs();
        messages.answers.clear();
        return ReadWhole(path);
    }
};

// This is a 1200-second run at time scale 30 from a fixed UTC start; each caller's options are
// appended.
QString MakeRecording(const QTemporaryDir& dir, const QString& name, const QStringList& extra) {
    return RecordSimulator(
        dir, name,
        QStringList{QStringLiteral("--duration"), QStringLiteral("1200"), QStringLiteral("--time-scale"),
                    QStringLiteral("30"), QStringLiteral("--utc-start"), QStringLiteral("2026-06-01T10:00:00")} +
            extra);
}

}  // namespace

class SkyViewWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnceWithItsTitleSizeAndStatusPane();
    void menuTogglesFlagsAndRetrackReturnsToTracking();
    void damagedFileIsRefusedAndTheViewKeepsWhatItShowed();
    void trailPixelsLandWhereTheModelProjectsThem();
    void fastPlaybackLeavesTheSameFileAsTheCommandLine_data();
    void fastPlaybackLeavesTheSameFileAsTheCommandLine();
};

void SkyViewWindowTest::opensOnceWithItsTitleSizeAndStatusPane() {
    Station s;
    s.frame->show();
    CSkyView* view = s.Open();
    QVERIFY(view != nullptr);
    // The opened view is registered with the station as its sky view.
    QCOMPARE(s.station.Views().Get(ViewKind::SkyView), static_cast<IStationView*>(view));
    QVERIFY(s.settings.WindowOpen(ViewKind::SkyView));
    QMdiSubWindow* sub = s.frame->ChildFrame(ViewKind::SkyView);
    QCOMPARE(s.Title(), QStringLiteral("Sky View"));
    QCOMPARE(sub->size(), QSize(500, 350));
    QCOMPARE(sub->minimumSize(), QSize(175, 175));
    QVERIFY(view->ShowsLiveData());
    // A second command brings the same window up.
    QCOMPARE(s.Open(), view);

    // The status pane reads the threshold when the view repaints, so the check retries until the
    // asynchronous update has run.
    s.app.snrValidThreshold = 27;
    view->update();
    auto* frm = qobject_cast<CSkyViewFrm*>(sub->widget());
    QTRY_COMPARE(frm->StatusPane()->text(), QStringLiteral("SNR threshold: 27 "));

    // Closing the subwindow unregisters the view, marks the window closed and stores one placement
    // under "SkyView".
    sub->close();
    QTRY_VERIFY(s.sky->View() == nullptr);
    QVERIFY(s.station.Views().Get(ViewKind::SkyView) == nullptr);
    QVERIFY(!s.settings.WindowOpen(ViewKind::SkyView));
    QVERIFY(s.settings.placements.count("SkyView") == 1);
}

void SkyViewWindowTest::menuTogglesFlagsAndRetrackReturnsToTracking() {
    Station s;
    CSkyView* view = s.Open();
    // The returned menu is owned by the unique pointer and rebuilt after each change.
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
    const int toggles[] = {skyids::kTrails, skyids::kDetails, skyids::kMaskAngle};
    for (int id : toggles) {
        QVERIFY(MenuAction(menu.get(), id)->isCheckable());
        QVERIFY(!MenuAction(menu.get(), id)->isChecked());
        MenuAction(menu.get(), id)->trigger();
    }
    QVERIFY(s.app.skyViewTrails && s.app.skyViewDetails && s.app.skyViewMaskAngle);
    // Retrack is disabled while the view already shows live data.
    QVERIFY(!MenuAction(menu.get(), skyids::kRetrack)->isEnabled());
    menu.reset(view->BuildContextMenu(nullptr));
    // A rebuilt menu reflects the current flags, so Details is now checked.
    QVERIFY(MenuAction(menu.get(), skyids::kDetails)->isChecked());
    MenuAction(menu.get(), skyids::kDetails)->trigger();
    QVERIFY(!s.app.skyViewDetails);

    // A loaded file: non-tracking, its title, retrack enabled.
    QTemporaryDir dir;
    // The trail for satellite 4 has two points, and the file's satellite table comes from an empty
    // state.
    views::SkyTrails trails;
    trails.trails[4] = {SatInfo{4, 40, 1, 100, 30}, SatInfo{4, 40, 1, 101, 31}};
    GpsState none;
    const std::vector<uint8_t> bytes =
        views::WriteSkyFile(trails, 1, std::span<const SatInfo, kSatRows>(none.sats, kSatRows));
    const QString path = dir.filePath(QStringLiteral("a.sky"));
    WriteWhole(path, std::string(bytes.begin(), bytes.end()));
    s.files.answers = {path.toStdString()};
    view->OnOpen();
    QVERIFY(!view->ShowsLiveData());
    QCOMPARE(s.Title(), QStringLiteral("Sky View - non-tracking mode"));
    QCOMPARE(view->Model().data.trails[4].size(), size_t{2});
    // Loading a file also sets the receiver state, which now shows one satellite in view.
    QCOMPARE(s.station.Receiver().state.satsInView, uint16_t{1});
    s.files.answers = {path.toStdString()};
    view->OnOpen();
    // A second load while already non-tracking gives the doubled suffix checked here.
    QCOMPARE(s.Title(), QStringLiteral("Sky View - non-tracking mode - non-tracking mode"));
    menu.reset(view->BuildContextMenu(nullptr));
    QVERIFY(MenuAction(menu.get(), skyids::kRetrack)->isEnabled());
    MenuAction(menu.get(), skyids::kRetrack)->trigger();
    QVERIFY(view->ShowsLiveData());
    // Retrack drops the loaded trails and sets the title shown here.
    QCOMPARE(s.Title(), QStringLiteral("SkyView"));
    QVERIFY(view->Model().data.trails[4].empty());

    // "Reset measured values" also returns a loaded view to tracking, title as it was.
    s.files.answers = {path.toStdString()};
    view->OnOpen();
    QVERIFY(!view->ShowsLiveData());
    // Resetting measured values also leaves non-tracking mode and clears the loaded trails.
    s.frame->Action(ids::kResetMeasured)->trigger();
    QVERIFY(view->ShowsLiveData());
    QVERIFY(view->Model().data.trails[4].empty());
    QCOMPARE(s.Title(), QStringLiteral("SkyView - non-tracking mode"));
    QVERIFY2(s.messages.shown.empty(), s.messages.shown.empty() ? "" : s.messages.shown[0].c_str());
}

void SkyViewWindowTest::damagedFileIsRefusedAndTheViewKeepsWhatItShowed() {
    Station s;
    CSkyView* view = s.Open();
    // The model and the receiver are seeded by hand with satellite 9, so the render and the save
    // have content to compare.
    view->Model().data.trails[9] = {SatInfo{9, 45, 1, 10, 10}, SatInfo{9, 45, 1, 11, 10}};
    s.station.Receiver().state.satsInView = 1;
    s.station.Receiver().state.sats[0] = SatInfo{9, 45, 1, 11, 10};
    view->resize(300, 300);
    const QImage before = view->Render();
    QTemporaryDir dir;
    const std::string saved = s.SavedBytes(dir.filePath(QStringLiteral("before.sky")));
    QCOMPARE(saved.size(), size_t{4106 + 24 + 2 * 24});

    const QString damaged = dir.filePath(QStringLiteral("damaged.sky"));
    // The copy is the saved file with its last 5 bytes cut off.
    WriteWhole(damaged, saved.substr(0, saved.size() - 5));
    s.messages.shown.clear();
    s.files.answers = {damaged.toStdString()};
    view->OnOpen();
    // The refused file gives one "Cannot open" message. The view stays live with its title, render
    // and saved bytes unchanged.
    QCOMPARE(s.messages.shown.size(), size_t{1});
    QVERIFY(s.messages.shown[0].find("Cannot open " + damaged.toStdString()) != std::string::npos);
    QVERIFY(view->ShowsLiveData());
    QCOMPARE(s.Title(), QStringLiteral("Sky View"));
    QCOMPARE(view->Render(), before);
    QCOMPARE(s.SavedBytes(dir.filePath(QStringLiteral("after.sky"))), saved);
}

void SkyViewWindowTest::trailPixelsLandWhereTheModelProjectsThem() {
    Station s;
    CSkyView* view = s.Open();
    view->resize(300, 300);
    // Two points 90 degrees apart (both stay unsmoothed), away from rings and spokes.
    view->Model().data.trails[6] = {SatInfo{6, 20, 1, 100, 40}, SatInfo{6, 20, 1, 190, 40}};
    s.app.skyViewTrails = true;
    const QImage shown = view->Render();
    QCOMPARE(shown.size(), QSize(300, 300));
    // The corner pixel is the view's black background.
    QCOMPARE(shown.pixel(0, 0), qRgb(0, 0, 0));
    for (double azimuth : {100.0, 190.0}) {
        const views::SkyPosition p = views::Project(view->Model().geometry, azimuth, 40);
        // Each trail point is white at the truncated position that the model's projection gives.
        QCOMPARE(shown.pixel(draw::Trunc(p.x), draw::Trunc(p.y)), qRgb(255, 255, 255));
    }
    s.app.skyViewTrails = false;
    const views::SkyPosition p = views::Project(view->Model().geometry, 100, 40);
    // With trails turned off, the same pixel stays background.
    QCOMPARE(view->Render().pixel(draw::Trunc(p.x), draw::Trunc(p.y)), qRgb(0, 0, 0));
}

void SkyViewWindowTest::fastPlaybackLeavesTheSameFileAsTheCommandLine_data() {
    QTest::addColumn<QStringList>("simOptions");
    QTest::newRow("clean sky") << QStringList{QStringLiteral("--seed"), QStringLiteral("11")};
    // This stream mixes checksum errors, truncated lines, garbage, other talkers and a loss of
    // fix, to compare both decoders on damaged input.
    QTest::newRow("hostile stream") << QStringList{QStringLiteral("--seed"),           QStringLiteral("5"),
                                                   QStringLiteral("--checksum-errors"), QStringLiteral("0.05"),
                                                   QStringLiteral("--truncate"),        QStringLiteral("0.05"),
                                                   QStringLiteral("--garbage"),         QStringLiteral("0.05"),
                                                   QStringLiteral("--other-talkers"),   QStringLiteral("--fix-loss"),
                                                   QStringLiteral("120")};
}

void SkyViewWindowTest::fastPlaybackLeavesTheSameFileAsTheCommandLine() {
    QFETCH(QStringList, simOptions);
    QTemporaryDir dir;
    const QString recording = MakeRecording(dir, QStringLiteral("sky.nmea"), simOptions);
    QVERIFY(!recording.isEmpty());

    QProcess cli;
    const QString cliSky = dir.filePath(QStringLiteral("cli.sky"));
    // The command line writes its sky file from the same recording, for a byte-for-byte
    // comparison.
    cli.start(QStringLiteral(TARNWELL_CLI), {QStringLiteral("sky"), recording, QStringLiteral("--sky"), cliSky});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const std::string expected = ReadWhole(cliSky);
    // This guards against a recording too thin to exercise the trails.
    QVERIFY(expected.size() > 4106 + 12 * 500);  // trails with arcs, not a few points

    Station s;
    s.frame->show();
    CSkyView* view = s.Open();
    // Whatever the view held before is dropped when the playback starts.
    view->Model().data.trails[200] = {SatInfo{200, 1, 1, 1, 1}};
    QSignalSpy ended(&s.terminals->Playback(), &CPlaybackController::playbackEnded);
    // Fast is selected before play; the spy is attached first so the end signal is caught.
    s.frame->Action(ids::kSpeedFast)->trigger();
    s.files.answers = {recording.toStdString()};
    s.frame->Action(ids::kPlayNmea)->trigger();
    QVERIFY(ended.wait(60000));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // The view is exposed and repainted before saving, so the save follows a paint of the played
    // data.
    view->repaint();
    QCOMPARE(s.SavedBytes(dir.filePath(QStringLiteral("gui.sky"))), expected);
}

int RunSkyViewWindowTests(int argc, char** argv) {
    SkyViewWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SkyViewWindowTest.moc"
