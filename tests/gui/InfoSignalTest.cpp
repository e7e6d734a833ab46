// The GPS information window, the signal quality view and the SNR Level
// dialog on the offscreen platform, with a fixed clock and a stand-in for the
// system clock (no test sets the real one).

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "views/GpsInfo.h"
#include "views/GpsInfoWindow.h"
#include "views/InfoSignalSuite.h"
#include "views/SignalWindow.h"
#include "views/SnrLevelDialog.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// Station fixture for the info and signal views: a clock frozen at 15:30 local time, a system
// clock that records what it is told to set, and the suite under test wired to the frame.
struct Rig : StationRig {
    // The info view prints this clock's local time as "PC Time 15:30"; a test moves it on by
    // changing local.minute.
    StillClock clock{CivilTime{2026, 12, 12, 15, 30, 0, 0, 6}};
    // The sync test expects the written time to keep this clock's day (12) and milliseconds (250)
    // and take only the hour, minute and second from the GPS.
    FakeSystemTime systemTime{CivilTime{2026, 12, 12, 23, 59, 58, 250, 6}};
    std::unique_ptr<CInfoSignalSuite> suite;
    // What a test does with a dialog before it is answered.
    std::function<int(QDialog&)> onDialog;

    Rig() : StationRig({true, 5, 4800, false, 6, 38400}, {5}) {
        // Dialogs never block: with no onDialog set, every dialog the frame runs counts as
        // rejected.
        frame->runDialog = [this](QDialog& d) { return onDialog ? onDialog(d) : int(QDialog::Rejected); };
        // The suite holds a reference to the frame, so it is built after the frame and its dialog
        // hook exist.
        suite = std::make_unique<CInfoSignalSuite>(*frame, app, messages, clock, systemTime);
    }
    void Show() {
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    // The suite goes first because it refers to the frame; the frame then goes before the members
    // StationRig owns.
    ~Rig() {
        suite.reset();
        frame.reset();
    }
    // Returns nullptr when the action opened no window. The widget is assumed to be a CClockFrm.
    CClockView* OpenInfo() {
        frame->Action(ids::kGpsInfoTb)->trigger();
        QMdiSubWindow* sub = frame->ChildFrame(ViewKind::GpsInfo);
        return sub != nullptr ? qobject_cast<CClockFrm*>(sub->widget())->View() : nullptr;
    }
    CSatSignalFrm* OpenSignal() {
        frame->Action(ids::kSatSignal)->trigger();
        QMdiSubWindow* sub = frame->ChildFrame(ViewKind::SatSignal);
        return sub != nullptr ? qobject_cast<CSatSignalFrm*>(sub->widget()) : nullptr;
    }
    // The list is rewritten from slot 0, so satsInView ends at the list's length. The sentence
    // count is bumped so the station sees new data.
    void SetSats(std::initializer_list<SatInfo> sats) {
        GpsState& s = station.Receiver().state;
        s.satsInView = 0;
        for (const SatInfo& sat : sats) s.sats[s.satsInView++] = sat;
        ++s.sentenceCount;
    }
};

// used defaults to 1, so a satellite counts as used unless 0 is passed.
SatInfo Sat(uint16_t prn, uint16_t snr, int32_t used = 1) {
    SatInfo s;
    s.prn = prn;
    s.snr = snr;
    s.used = used;
    return s;
}

// Counts exact colour matches over the whole image; a near match is not counted.
int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

}  // namespace

class InfoSignalTest : public QObject {
    Q_OBJECT
private slots:
    void infoWindowShowsTheStateAndItsClock();
    void infoWindowFollowsTheSecondTick();
    void syncPcTimeSetsTheClockOrSaysWhyNot();
    void signalViewBarsStatusAndReset();
    void snrLevelDialogFromPopupAndMenu();
    void windowsTakeTheirPlaceInTheOrder();
};

void InfoSignalTest::infoWindowShowsTheStateAndItsClock() {
    Rig rig;
    rig.Show();
    CClockView* view = rig.OpenInfo();
    QVERIFY(view != nullptr);
    QMdiSubWindow* sub = rig.frame->ChildFrame(ViewKind::GpsInfo);
    QCOMPARE(sub->windowTitle(), QStringLiteral("GPS Information"));
    QCOMPARE(sub->size(), QSize(340, 250));
    QVERIFY(rig.settings.WindowOpen(ViewKind::GpsInfo));
    QCOMPARE(rig.station.Views().Get(ViewKind::GpsInfo), static_cast<IStationView*>(view));
    rig.frame->Action(ids::kGpsInfoTb)->trigger();  // a second click brings the same window up
    QCOMPARE(rig.frame->MdiArea()->subWindowList().size(), 1);

    GpsState& s = rig.station.Receiver().state;
    s.latitude = -33.25;
    s.longitude = 151.5;
    s.altitude = 100;
    s.fixQuality = 1;
    s.fixType = 3;
    s.utcHour = 4;
    s.utcMinute = 5;
    s.utcSecond = 6;
    // Measure 2 shows the altitude in feet: 100 m / 0.3048 = 328.08 ft.
    rig.settings.measure = 2;
    view->repaint();
    QCOMPARE(view->ControlText(views::info::kLatitudeLabel), QStringLiteral("Latitude:"));
    // The southern latitude -33.25 is shown without its sign, as decimal degrees with six places.
    QCOMPARE(view->ControlText(views::info::kLatitude), QStringLiteral("33.250000°"));
    QCOMPARE(view->ControlText(views::info::kLongitude), QStringLiteral("151.500000°"));
    QCOMPARE(view->ControlText(views::info::kAltitude), QStringLiteral("328.08 ft"));
    QCOMPARE(view->ControlText(views::info::kQuality), QStringLiteral("GPS sps mode"));
    QCOMPARE(view->ControlText(views::info::kMode), QStringLiteral("3D Fix"));
    QCOMPARE(view->ControlText(views::info::kUtc), QStringLiteral("04:05:06"));
    QCOMPARE(view->ControlText(views::info::kPcTime), QStringLiteral("PC Time 15:30"));
    QCOMPARE(view->ControlText(views::info::kSyncButton), QStringLiteral("Sync PC time"));
    // Position format 1 gives degrees and decimal minutes: 0.25° × 60 = 15 minutes, so
    // "33°15.00000".
    rig.settings.position = 1;
    view->repaint();
    QCOMPARE(view->ControlText(views::info::kLatitude), QStringLiteral("33°15.00000"));

    // The clock's face in dark green, the background in the button face colour.
    const QImage& bitmap = view->Bitmap();
    QCOMPARE(bitmap.size(), view->size());
    // The pixels are sampled relative to the clock's centre, so the checks hold at any view width.
    const int x = views::ClockCentreX(view->width());
    // 40 px left of the centre on row 60 is expected on the dark green face, clear of the yellow
    // hands.
    QCOMPARE(bitmap.pixel(x - 40, 60), qRgb(0, 128, 64));
    QCOMPARE(bitmap.pixel(x, 118), qRgb(240, 240, 240));
    QVERIFY(CountPixels(bitmap, qRgb(255, 255, 0)) > 100);  // rim, ticks and hands

    // The layout at every resize: columns from the right edge.
    sub->resize(500, 300);
    // The columns hang from the view's centre. If the view were 480 wide, c = 210, so the labels
    // start at 210, the values at 295 and the button at 170.
    const int c = view->width() / 2 - 30;
    QCOMPARE(view->Control(views::info::kLatitudeLabel)->geometry(), QRect(c, 5, 80, 20));
    QCOMPARE(view->Control(views::info::kUtc)->geometry(), QRect(c + 85, 115, 110, 20));
    QCOMPARE(view->Control(views::info::kSyncButton)->geometry(), QRect(c - 40, 150, 110, 20));
    QCOMPARE(qobject_cast<QLabel*>(view->Control(views::info::kLatitudeLabel))->alignment() & Qt::AlignRight,
             Qt::AlignRight);
}

void InfoSignalTest::infoWindowFollowsTheSecondTick() {
    Rig rig;
    rig.Show();
    CClockView* view = rig.OpenInfo();
    // QTRY waits because the view may update its text only on a later paint.
    QTRY_COMPARE(view->ControlText(views::info::kPcTime), QStringLiteral("PC Time 15:30"));
    // The tick redraws the window even without new sentences: the PC time moves on.
    rig.clock.local.minute = 31;
    rig.frame->SecondTick();
    QTRY_COMPARE(view->ControlText(views::info::kPcTime), QStringLiteral("PC Time 15:31"));
    // New sentences redraw it through RefreshViews.
    rig.station.Receiver().state.utcSecond = 42;
    ++rig.station.Receiver().state.sentenceCount;
    // The port is marked open before RefreshViews, which is the path the station takes when
    // sentences arrive.
    rig.station.nmeaOpen = true;
    rig.station.RefreshViews();
    // The hour and minute were never set in this test and stay 0, hence "00:00:42".
    QTRY_COMPARE(view->ControlText(views::info::kUtc), QStringLiteral("00:00:42"));
}

void InfoSignalTest::syncPcTimeSetsTheClockOrSaysWhyNot() {
    Rig rig;
    rig.Show();
    CClockView* view = rig.OpenInfo();
    GpsState& s = rig.station.Receiver().state;
    s.utcHour = 0;
    s.utcMinute = 0;
    s.utcSecond = 1;
    auto* button = qobject_cast<QPushButton*>(view->Control(views::info::kSyncButton));
    QVERIFY(button != nullptr);
    button->click();
    QCOMPARE(rig.systemTime.set.size(), size_t(1));
    const CivilTime& t = rig.systemTime.set[0];
    // The system clock stood at 23:59:58 on day 12, and GPS says 00:00:01. The result is day 12 at
    // 00:00:01.250: the date is kept as it was, not rolled on.
    QCOMPARE((std::array{t.day, t.hour, t.minute, t.second, t.millisecond}), (std::array{12, 0, 0, 1, 250}));
    QVERIFY(rig.messages.shown.empty());

    // With refusal on, nothing is recorded; instead exactly one message appears, carrying the
    // error text.
    rig.systemTime.refuse = true;
    button->click();
    QCOMPARE(rig.systemTime.set.size(), size_t(1));
    QCOMPARE(rig.messages.shown.size(), size_t(1));
    const QString text = QString::fromStdString(rig.messages.shown[0]);
    QVERIFY2(text.contains(QStringLiteral("Operation not permitted")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("CAP_SYS_TIME")), qPrintable(text));
}

void InfoSignalTest::signalViewBarsStatusAndReset() {
    Rig rig;
    rig.Show();
    CSatSignalFrm* frm = rig.OpenSignal();
    QVERIFY(frm != nullptr);
    QMdiSubWindow* sub = rig.frame->ChildFrame(ViewKind::SatSignal);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Signal Quality"));
    QCOMPARE(sub->size(), QSize(400, 200));
    QVERIFY(rig.settings.WindowOpen(ViewKind::SatSignal));

    // Nothing in view: twelve placeholder bars, and the pane is left as it is.
    frm->View()->repaint();
    QCOMPARE(frm->PaneText(), QString());
    QVERIFY(CountPixels(frm->View()->Bitmap(), qRgb(255, 255, 64)) > 0);

    // PRN 22 is not used, so CN0 max and min come from 40 and 45 only, and its SNR of 38 is
    // ignored.
    rig.SetSats({Sat(3, 40), Sat(14, 45), Sat(22, 38, 0)});
    rig.station.nmeaOpen = true;
    rig.station.RefreshViews();
    QTRY_COMPARE(frm->PaneText(), QStringLiteral("SNR threshold: 30   CN0 max: 45   CN0 min: 40"));
    const QImage& bitmap = frm->View()->Bitmap();
    // Blue marks bars that are used and above the threshold of 30; grey marks the unused one.
    QVERIFY(CountPixels(bitmap, qRgb(0, 0, 255)) > 100);     // used and above the threshold
    QVERIFY(CountPixels(bitmap, qRgb(192, 192, 192)) > 100);  // not used

    // The statistics outlive the window: closed and opened again they are still there.
    sub->close();
    QTRY_VERIFY(rig.frame->ChildFrame(ViewKind::SatSignal) == nullptr);
    QVERIFY(!rig.settings.WindowOpen(ViewKind::SatSignal));
    // The CN0 statistics live in the suite, not the window, so closing the window keeps max at 45.
    QCOMPARE(rig.suite->Cn0().max, 45u);
    frm = rig.OpenSignal();

    rig.frame->Action(ids::kResetMeasured)->trigger();
    // After a reset, max 0 and min 100 are start values that the pane shows as "--".
    QCOMPARE(rig.suite->Cn0().max, 0u);
    QCOMPARE(rig.suite->Cn0().min, 100u);
    QCOMPARE(frm->PaneText(), QStringLiteral("SNR threshold: 30   CN0 max: --   CN0 min: --"));
    // A used satellite without signal keeps the dashes.
    rig.SetSats({Sat(5, 0)});
    frm->View()->repaint();
    QCOMPARE(frm->PaneText(), QStringLiteral("SNR threshold: 30   CN0 max: --   CN0 min: --"));
}

void InfoSignalTest::snrLevelDialogFromPopupAndMenu() {
    Rig rig;
    rig.Show();
    CSatSignalFrm* frm = rig.OpenSignal();
    int asked = 0;
    rig.onDialog = [&](QDialog& d) {
        ++asked;
        auto* dialog = qobject_cast<CSnrLevelDialog*>(&d);
        // Only the SNR Level dialog is scripted; any other dialog is rejected.
        if (dialog == nullptr) return int(QDialog::Rejected);
        // QCOMPARE and QVERIFY end with a plain return on failure, which an int-returning lambda
        // cannot take, so the checks sit in an inner void lambda.
        [&] {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("SNR Level"));
            QCOMPARE(dialog->Slider()->minimum(), 0);
            QCOMPARE(dialog->Slider()->maximum(), 70);
            QCOMPARE(dialog->Slider()->value(), 30);
            QCOMPARE(dialog->Edit()->text(), QStringLiteral("30"));
            dialog->Slider()->setValue(44);
            QCOMPARE(dialog->Edit()->text(), QStringLiteral("44"));
            // 71 is above the slider's maximum of 70, so CheckEdit refuses it, restores 44 and
            // shows the range message.
            dialog->Edit()->setText(QStringLiteral("71"));
            QVERIFY(!dialog->CheckEdit());
            QCOMPARE(dialog->Edit()->text(), QStringLiteral("44"));
            QCOMPARE(rig.messages.shown.back(), std::string("GPSTarnwell: Level out of range"));
            // Typed and confirmed with OK: checked first, then taken.
            dialog->Edit()->setText(QStringLiteral("70"));
            dialog->accept();
            QCOMPARE(dialog->Slider()->value(), 70);
        }();
        // The dialog's own result is passed back, so the frame sees Accepted after the accept
        // above.
        return dialog->result();
    };
    // The menu has no parent, so the unique_ptr is its only owner.
    std::unique_ptr<QMenu> menu(frm->View()->BuildPopupMenu(nullptr));
    QCOMPARE(menu->actions().size(), 1);
    QAction* item = menu->actions().first();
    QCOMPARE(item->text(), QStringLiteral("Min. valid threshold "));
    QCOMPARE(item->objectName(), QStringLiteral("32824"));
    item->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(rig.app.snrValidThreshold, 70);
    // The only message is the earlier range complaint; a valid OK adds none.
    QCOMPARE(rig.messages.shown.size(), size_t(1));

    // The main menu's command opens the same dialog; Cancel changes nothing.
    rig.onDialog = [&](QDialog& d) {
        ++asked;
        // The slider moves to 12, but Rejected is returned, so the threshold must stay at 70.
        qobject_cast<CSnrLevelDialog*>(&d)->Slider()->setValue(12);
        return int(QDialog::Rejected);
    };
    QVERIFY(rig.frame->Action(ids::kSnrLevel)->isEnabled());
    rig.frame->Action(ids::kSnrLevel)->trigger();
    QCOMPARE(asked, 2);
    QCOMPARE(rig.app.snrValidThreshold, 70);
}

void InfoSignalTest::windowsTakeTheirPlaceInTheOrder() {
    Rig rig;
    rig.Show();
    rig.OpenInfo();
    rig.OpenSignal();
    // Closing the frame closes both child windows. They still count as open in the settings,
    // unlike a window closed by hand.
    rig.frame->close();
    QCOMPARE(rig.settings.closedOrder.size(), size_t(2));
    QVERIFY(rig.settings.WindowOpen(ViewKind::GpsInfo));
    QVERIFY(rig.settings.WindowOpen(ViewKind::SatSignal));
    // Each window's placement is stored under its own name, written when the frame closes.
    QCOMPARE(rig.settings.placements.count("InfoWnd"), size_t(1));
    QCOMPARE(rig.settings.placements.count("SatSignal"), size_t(1));
    // The manual shows both windows.
    QVERIFY(QFile::exists(QStringLiteral(":/help/images/gps-information.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/help/images/signal-quality.png")));
}

// Runs every slot of InfoSignalTest with the command-line arguments QTest understands.
int RunInfoSignalTests(int argc, char** argv) {
    InfoSignalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InfoSignalTest.moc"
