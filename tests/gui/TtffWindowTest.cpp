// The TTFF window and its report on the offscreen platform: a clock that moves
// only when told, a port that records the restarts, a receiver model that
// sends one epoch a second, and scripted prompts. One scenario runs the real
// port layer against the simulator at a raised time scale.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <sstream>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "common/ScaledClock.h"
#include "link/LinkPorts.h"
#include "ttff/FirstFixTestWindow.h"
#include "ttff/TtffChartWidget.h"
#include "ttff/TtffIds.h"
#include "ttff/TtffPort.h"
#include "ttff/TtffReportDialog.h"
#include "ttff/TtffRig.h"
#include "ttff/TtffSuite.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// One epoch of GGA, GSA and RMC, with or without a 3D fix, at UTC hhmmss.
std::string Epoch(bool fix, const std::string& hhmmss = "123456") {
    // Without a fix the sentences carry empty position fields, GGA fix quality 0, GSA mode 1 and
    // RMC status V, as a receiver sends before its first fix.
    if (!fix) {
        return WithChecksum("GPGGA," + hhmmss + ".00,,,,,0,00,99.9,,M,,M,,") +
               WithChecksum("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9") +
               WithChecksum("GPRMC," + hhmmss + ".00,V,,,,,,,121226,,,N");
    }
    // With a fix GGA reports quality 1 with 8 satellites, GSA mode 3 (3D) and RMC status A; hhmmss
    // goes into both the GGA and RMC time fields, so the window's UTC column comes from it.
    return WithChecksum("GPGGA," + hhmmss + ".00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,") +
           WithChecksum("GPGSA,A,3,04,05,09,12,24,25,,,,,,,2.5,1.3,2.1") +
           WithChecksum("GPRMC," + hhmmss + ".00,A,4807.0380,N,01131.0000,E,0.0,0.0,121226,,,A");
}

// Widgets are found by object name, the decimal command id; findChild searches all descendants and
// gives null when nothing of type W carries that name.
template <typename W>
W* Find(QWidget* parent, int id) {
    return parent->findChild<W*>(QString::number(id));
}

// Test fixture: the suite runs over the frame, the scripted messages and files, a clock moved only
// by Tick, and a port that counts restarts. A small receiver model decides from the cycle number
// whether each epoch carries a fix.
struct Rig : StationRig {
    FakeClock clock;
    FakePort port;  // the restarts, as they go out
    std::unique_ptr<CTtffSuite> suite;

    // Receiver model: seconds from a restart to the fix of each cycle (-1 never);
    // the last entry holds for the cycles after it.
    std::vector<int> fixAfter = {-1};
    // UTC time written into every epoch, fix or not.
    std::string fixUtc = "123456";
    // Clock time of the latest restart seen; -1 until the first, so no epoch carries a fix before
    // the test has restarted the receiver.
    int64_t lastRestart = -1;
    // Number of restarts seen so far; Tick uses it to pick the fixAfter entry.
    int cycle = 0;

    // runDialog accepts every modal dialog at once, so nothing blocks; the suite is built last
    // because it takes the frame, clock, port, messages and files the rig already holds.
    Rig() : StationRig({true, 5, 4800, false, 6, 38400}, {5}) {
        frame->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
        suite = std::make_unique<CTtffSuite>(*frame, clock, port, messages, files);
    }
    // The suite goes first, then the frame, while clock and port, which the suite was built over,
    // still exist; left to member order, the frame in the base would be destroyed after them.
    ~Rig() {
        suite.reset();
        frame.reset();
    }

    // Triggers the menu command, which opens the TTFF window or reuses the open one; gives null
    // when no TTFF child frame exists afterwards.
    CFirstFixTestView* Open() {
        frame->Action(ids::kTtffTest)->trigger();
        QMdiSubWindow* sub = frame->ChildFrame(ViewKind::Ttff);
        return sub != nullptr ? qobject_cast<CFirstFixTestFrm*>(sub->widget())->View() : nullptr;
    }

    // A second passes and the receiver sends one epoch.
    void Tick() {
        // One call is one simulated second: the clock moves first, so the epoch and any restart it
        // triggers are stamped with the new time.
        clock.t += 1;
        const int sendsBefore = port.sends;
        // The entry is chosen by cycle-1, clamped to the list: with {35, 41, 62}, cycle 1 uses 35,
        // cycle 2 uses 41, cycles 3 and later use 62; cycle 0 uses the first entry, but
        // lastRestart is still -1 then.
        const int after = fixAfter[std::min(static_cast<size_t>(std::max(cycle - 1, 0)), fixAfter.size() - 1)];
        // The fix appears once enough seconds have passed: restart at t=100 with after=35 gives
        // the first fixed epoch at t=135; after=-1 never fixes.
        const bool fix = lastRestart >= 0 && after >= 0 && clock.t - lastRestart >= after;
        const std::string epoch = Epoch(fix, fixUtc);
        // The epoch goes in on port 5, the NMEA port the rig was built with; anything the suite
        // sends in reply is counted by port.sends during this call.
        Feed(5, epoch);
        // A restart sent in reply to this epoch starts the next cycle now, so the epoch just fed
        // still belongs to the cycle before.
        if (port.sends != sendsBefore) {
            lastRestart = clock.t;
            ++cycle;
        }
    }
    // Ticks until pred holds or limit seconds have passed, then returns pred's value, so a run
    // that never gets there fails the check instead of looping on.
    template <typename Pred>
    bool TickUntil(Pred pred, int limit = 20000) {
        for (int i = 0; i < limit && !pred(); ++i) Tick();
        return pred();
    }
    // The test is over when the engine stops running, whether every cycle is done or it was
    // stopped.
    bool RunToEnd(CFirstFixTestView* view) {
        return TickUntil([&] { return !view->Controller().Engine().Running(); });
    }
};

// Sets the restart mode and cycle count as a user would; findText gives -1 for a text the list
// lacks, which leaves the combo with no selection.
void Choose(CFirstFixTestView* view, int modeId, const QString& count) {
    Find<QRadioButton>(view, modeId)->setChecked(true);
    QComboBox* counts = Find<QComboBox>(view, ids::kTtffCycleList);
    counts->setCurrentIndex(counts->findText(count));
}

// A real mouse click, so the button's clicked signal runs the same path as for the user.
void Click(QWidget* view, int id) { QTest::mouseClick(Find<QPushButton>(view, id), Qt::LeftButton); }

// All column texts of one top-level row, indexed like the header: 4 is Elapsed, 6 Stat, 7 Mode.
QStringList RowTexts(QTreeWidget* list, int row) {
    QStringList texts;
    QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; c < list->columnCount(); ++c) texts << item->text(c);
    return texts;
}

// The report recomputes whenever it paints; grabbing it paints it.
QString ReportValue(CTtffReportDialog* report, const QString& name) {
    // Rendering into a pixmap runs the paint, which refreshes the labels read next.
    report->grab();
    return report->findChild<QLabel*>(name)->text();
}

}  // namespace

// QTest runs each private slot as one test function, in declaration order.
class TtffWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutAndStartValues();
    void startWithoutModeKeepsTheRows();
    void warmFiveTimeOutAtTwoMinutes();
    void reportFiguresChartAndExport();
    void unsuccessfulCyclesAreListedAndExportedInvalid();
    void runningRowTicks();
    void pauseRunsOnTheFramesTimer();
    void exportFailureIsReported();
    void loggingBoxAndItsQuestions();
    void closingDuringATestEndsIt();
    void hotCyclesOnTheSimulator();
    void picturesOfACampaign();
    void manualShowsThePictures();
};

void TtffWindowTest::layoutAndStartValues() {
    Rig rig;
    // With the ports disconnected, opening the window must warn once and still open.
    rig.station.DisconnectPorts();
    CFirstFixTestView* view = rig.Open();
    QVERIFY(view != nullptr);
    // The port is closed: the warning, and the window opens anyway.
    QCOMPARE(rig.messages.shown.size(), size_t(1));
    QCOMPARE(rig.messages.shown[0],
             std::string("GPSTarnwell: Serial port connection is missing,\nwon't be able to execute TTFF test"));
    QMdiSubWindow* sub = rig.frame->ChildFrame(ViewKind::Ttff);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Time To First Fix Test"));
    QCOMPARE(sub->size(), QSize(580, 380));
    // One window at a time.
    rig.Open();
    QCOMPARE(rig.frame->MdiArea()->subWindowList().size(), 1);
    QCOMPARE(rig.station.Views().Get(ViewKind::Ttff), static_cast<IStationView*>(view));

    QComboBox* receivers = Find<QComboBox>(view, ids::kTtffReceiverList);
    // Six receivers with PetrelD preselected; Wren is index 5, which the warm test picks by index.
    QCOMPARE(receivers->count(), 6);
    QCOMPARE(receivers->itemText(5), QStringLiteral("Wren"));
    QCOMPARE(receivers->currentText(), QStringLiteral("PetrelD"));
    QComboBox* counts = Find<QComboBox>(view, ids::kTtffCycleList);
    // Nine cycle counts from 1 to 500, starting at 1.
    QCOMPARE(counts->count(), 9);
    QCOMPARE(counts->currentText(), QStringLiteral("1"));
    QCOMPARE(counts->itemText(8), QStringLiteral("500"));
    // No restart mode is preselected, so starting before choosing one is refused.
    for (int id : {ids::kTtffCold, ids::kTtffWarm, ids::kTtffHot}) QVERIFY(!Find<QRadioButton>(view, id)->isChecked());
    QCOMPARE(Find<QRadioButton>(view, ids::kTtffWarm)->text(), QStringLiteral("Warm"));
    QCheckBox* timeout = Find<QCheckBox>(view, ids::kTtffTimeout);
    QComboBox* minutes = Find<QComboBox>(view, ids::kTtffTimeoutMinutes);
    QVERIFY(!timeout->isChecked());
    // 61 minute entries starting at "0"; the list is enabled only while the timeout box is ticked.
    QCOMPARE(minutes->count(), 61);
    QCOMPARE(minutes->currentText(), QStringLiteral("0"));
    QVERIFY(!minutes->isEnabled());
    // Clicks near the left edge, on the indicator, because the middle of a wide check box can lie
    // outside its hit area.
    QTest::mouseClick(timeout, Qt::LeftButton, {}, QPoint(5, timeout->height() / 2));
    QVERIFY(minutes->isEnabled());
    QTest::mouseClick(timeout, Qt::LeftButton, {}, QPoint(5, timeout->height() / 2));
    QVERIFY(!minutes->isEnabled());
    QComboBox* offset = Find<QComboBox>(view, ids::kTtffOffset);
    // 31 offset entries: "Random" at index 1 and "29" at index 30.
    QCOMPARE(offset->count(), 31);
    QCOMPARE(offset->itemText(1), QStringLiteral("Random"));
    QCOMPARE(offset->itemText(30), QStringLiteral("29"));
    QCOMPARE(Find<QLabel>(view, ids::kTtffPauseText)->text(), QStringLiteral("[s]"));
    QCOMPARE(Find<QCheckBox>(view, ids::kTtffNmeaLog)->text(), QStringLiteral("NmeaLog"));
    QStringList buttons;
    for (int id : {ids::kTtffStart, ids::kTtffStopCurrent, ids::kTtffStopAll, ids::kTtffReport}) {
        buttons << Find<QPushButton>(view, id)->text();
    }
    QCOMPARE(buttons, (QStringList{"Start test", "Stop Current", "Stop All", "Report"}));

    QTreeWidget* list = view->List();
    const QStringList titles = {"TNo", "Date", "Reset", "End", "Elapsed", "UTC", "Stat", "Mode"};
    const int widths[] = {35, 70, 55, 55, 55, 55, 40, 40};
    QCOMPARE(list->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(list->headerItem()->text(c), titles[c]);
        // At least the given width, wider where the font in use needs it.
        QVERIFY(list->columnWidth(c) >= widths[c]);
        QVERIFY(list->columnWidth(c) < widths[c] + 40);
    }
    // A full date must fit in the Date column.
    QVERIFY(list->fontMetrics().horizontalAdvance("2026/12/12") < list->columnWidth(1));
    // Headers cannot be clicked, so the rows cannot be re-sorted.
    QVERIFY(!list->header()->sectionsClickable());
    QVERIFY(Find<QLineEdit>(view, ids::kTtffEndText)->isReadOnly());
}

void TtffWindowTest::startWithoutModeKeepsTheRows() {
    Rig rig;
    // Every cycle fixes 5 s after its restart.
    rig.fixAfter = {5};
    CFirstFixTestView* view = rig.Open();
    // Starting with no mode chosen gives the prompt and starts nothing.
    Click(view, ids::kTtffStart);
    QCOMPARE(rig.messages.shown.back(), std::string("GPSTarnwell: Please select the test option first"));
    QVERIFY(!view->Controller().Engine().Running());

    Choose(view, ids::kTtffHot, "5");
    Click(view, ids::kTtffStart);
    QVERIFY(rig.RunToEnd(view));
    QCOMPARE(view->List()->topLevelItemCount(), 5);
    // The option cannot be taken back by hand; here it is, to start without one.
    QButtonGroup* group = Find<QRadioButton>(view, ids::kTtffHot)->group();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is dropped
    // just for the uncheck and then restored.
    group->setExclusive(false);
    Find<QRadioButton>(view, ids::kTtffHot)->setChecked(false);
    group->setExclusive(true);
    const size_t shown = rig.messages.shown.size();
    Click(view, ids::kTtffStart);
    // The refused second start only prompts: the five rows, the results, the end text and the five
    // restarts are all kept.
    QCOMPARE(rig.messages.shown.size(), shown + 1);
    QCOMPARE(view->List()->topLevelItemCount(), 5);
    QCOMPARE(view->Controller().Results().size(), size_t(5));
    QVERIFY(Find<QLineEdit>(view, ids::kTtffEndText)->text().startsWith("End Of Test - "));
    QCOMPARE(rig.port.sends, 5);
}

void TtffWindowTest::warmFiveTimeOutAtTwoMinutes() {
    Rig rig;
    CFirstFixTestView* view = rig.Open();
    Choose(view, ids::kTtffWarm, "5");
    QCheckBox* timeout = Find<QCheckBox>(view, ids::kTtffTimeout);
    QTest::mouseClick(timeout, Qt::LeftButton, {}, QPoint(5, timeout->height() / 2));
    // Index 2 is the "2" minutes entry; with the default fixAfter of -1, each cycle ends at the
    // timeout after 120 ticks.
    Find<QComboBox>(view, ids::kTtffTimeoutMinutes)->setCurrentIndex(2);
    Find<QComboBox>(view, ids::kTtffReceiverList)->setCurrentIndex(5);
    Click(view, ids::kTtffStart);
    QVERIFY(rig.station.ttffByteHook && rig.station.ttffLineHook);
    QVERIFY(rig.RunToEnd(view));

    QTreeWidget* list = view->List();
    QCOMPARE(list->topLevelItemCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const QStringList texts = RowTexts(list, row);
        // Test numbers are zero-padded to three digits: 001, 002 and so on.
        QCOMPARE(texts[0], QString::asprintf("%03d", row + 1));
        QCOMPARE(texts[4], QStringLiteral("00:02:00"));
        QCOMPARE(texts[6], QStringLiteral("TO"));
        QCOMPARE(texts[7], QStringLiteral(" - "));
        QCOMPARE(list->topLevelItem(row)->textAlignment(4), int(Qt::AlignCenter));
    }
    QCOMPARE(rig.port.sends, 5);
    std::vector<std::string> expected;
    // Each restart is wrapped: the port is suspended, the warm restart command goes out, then the
    // port resumes.
    for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {"suspend", std::string(kWarmRestart), "resume"});
    QCOMPARE(rig.port.events, expected);
    for (const TtffResult& r : view->Controller().Results()) QCOMPARE(r.receiver, std::string("Wren"));
    QVERIFY(!rig.station.ttffByteHook && !rig.station.ttffLineHook);
    // The end text takes the clock's local time at the moment the last cycle ended.
    const CivilTime end = rig.clock.LocalTime();
    QCOMPARE(Find<QLineEdit>(view, ids::kTtffEndText)->text(),
             QString::asprintf("End Of Test - %04d/%02d/%02d - %02d:%02d:%02d", end.year, end.month, end.day, end.hour,
                               end.minute, end.second));
}

void TtffWindowTest::reportFiguresChartAndExport() {
    Rig rig;
    // Cycles 1 to 3 fix at 35, 41 and 62 s; any later cycle would use 62.
    rig.fixAfter = {35, 41, 62};
    CFirstFixTestView* view = rig.Open();
    Choose(view, ids::kTtffCold, "5");
    Click(view, ids::kTtffStart);
    // Cycle 4 is reached once its restart has gone out, so StopAll ends it unfinished, as AU.
    QVERIFY(rig.TickUntil([&] { return rig.cycle == 4; }));
    view->Controller().StopAll();
    QVERIFY(rig.RunToEnd(view));
    // Cycles 1-3 at 35, 41 and 62 s; the fourth stopped by the user.
    QCOMPARE(RowTexts(view->List(), 3)[6], QStringLiteral("AU"));

    Click(view, ids::kTtffReport);
    CTtffReportDialog* report = view->Report();
    QVERIFY(report != nullptr);
    QCOMPARE(report->windowTitle(), QStringLiteral("TTFF Report"));
    QVERIFY(!report->isModal());
    QCOMPARE(ReportValue(report, "1087"), QStringLiteral("PetrelD"));
    QCOMPARE(ReportValue(report, "1108"), QStringLiteral("Cold Start"));
    // Four cycles, three with a fix; the expected 46.0 is (35+41+62)/3 = 138/3, and 41.0 is the
    // middle of the three sorted times.
    QCOMPARE(ReportValue(report, "1109"), QStringLiteral("4"));
    QCOMPARE(ReportValue(report, "1110"), QStringLiteral("3"));
    QCOMPARE(ReportValue(report, "1113"), QStringLiteral("62"));
    QCOMPARE(ReportValue(report, "1111"), QStringLiteral("35"));
    QCOMPARE(ReportValue(report, "1112"), QStringLiteral("46.0"));
    QCOMPARE(ReportValue(report, "median"), QStringLiteral("41.0"));
    QCOMPARE(ReportValue(report, "percentile95"), QStringLiteral("62"));
    // A second Report replaces the first.
    QPointer<CTtffReportDialog> first = report;
    Click(view, ids::kTtffReport);
    QVERIFY(first.isNull());
    report = view->Report();
    QVERIFY(report != nullptr);
    // The chart must render to a non-empty image with these results.
    const QImage chart = report->Chart()->grab().toImage();
    QVERIFY(!chart.isNull());

    // Export twice: the second file exists, No asks again, Yes overwrites it.
    QTemporaryDir dir;
    // a is written by the Export button; b is a copy cut down to 3 bytes, so it exists but differs
    // from a.
    const QString a = dir.filePath("a.csv"), b = dir.filePath("b.csv");
    rig.files.answers = {a.toStdString()};
    QTest::mouseClick(report->findChild<QPushButton*>("1107"), Qt::LeftButton);
    QFile(a).copy(b);
    QFile::resize(b, 3);
    rig.files.answers = {b.toStdString(), b.toStdString()};
    // Both answers go to the overwrite question: No asks for a file again, and the second answer
    // of b is then overwritten with Yes, so two messages appear.
    rig.messages.answers = {MsgAnswer::No, MsgAnswer::Yes};
    const size_t shown = rig.messages.shown.size();
    report->ExportToCsv();
    QCOMPARE(rig.messages.shown.size(), shown + 2);
    QCOMPARE(rig.messages.shown.back(), std::string("SaveAs: Overwrite existing file?"));
    const std::string first_csv = ReadWhole(a);
    // b equal to a shows the old 3 bytes were replaced, not kept or appended to.
    QCOMPARE(ReadWhole(b), first_csv);
    // Byte for byte what tarnwell-cli ttff --csv writes for these results.
    QCOMPARE(QString::fromStdString(first_csv),
             QString::fromStdString(ReadWhole(QStringLiteral(TARNWELL_TEST_DATA "/ttff/cold-35-41-62-au.csv"))));
    QCOMPARE(first_csv, FormatTtffCsv(view->Controller().Results()));
}

void TtffWindowTest::unsuccessfulCyclesAreListedAndExportedInvalid() {
    Rig rig;
    // Only cycle 1 fixes, after 10 s; the 1-minute timeout set below ends cycle 3.
    rig.fixAfter = {10, -1, -1};
    rig.fixUtc = "123400";  // second 0: an incomplete UTC time
    CFirstFixTestView* view = rig.Open();
    Choose(view, ids::kTtffHot, "5");
    QCheckBox* timeout = Find<QCheckBox>(view, ids::kTtffTimeout);
    QTest::mouseClick(timeout, Qt::LeftButton, {}, QPoint(5, timeout->height() / 2));
    Find<QComboBox>(view, ids::kTtffTimeoutMinutes)->setCurrentIndex(1);
    Click(view, ids::kTtffStart);
    // Cycle 2 runs 5 s and is stopped by hand (AU); cycle 3 times out (TO); cycle 4 is ended by
    // Stop All (AU).
    QVERIFY(rig.TickUntil([&] { return rig.cycle == 2; }));
    for (int i = 0; i < 5; ++i) rig.Tick();
    Click(view, ids::kTtffStopCurrent);
    QVERIFY(rig.TickUntil([&] { return rig.cycle == 4; }));
    Click(view, ids::kTtffStopAll);
    QVERIFY(rig.RunToEnd(view));

    const QStringList stats = {"IM", "AU", "TO", "AU"};
    QCOMPARE(view->List()->topLevelItemCount(), 4);
    // The cycle-1 fix has a UTC second of 0, so it is listed as IM, not as a fix.
    for (int row = 0; row < 4; ++row) QCOMPARE(RowTexts(view->List(), row)[6], stats[row]);
    QCOMPARE(RowTexts(view->List(), 2)[4], QStringLiteral("00:01:00"));

    QTemporaryDir dir;
    rig.files.answers = {dir.filePath("s.csv").toStdString()};
    Click(view, ids::kTtffReport);
    view->Report()->ExportToCsv();
    const std::string csv = ReadWhole(dir.filePath("s.csv"));
    for (const char* row : {"\n001,", "\n002,", "\n003,", "\n004,"}) {
        const size_t at = csv.find(row);
        QVERIFY2(at != std::string::npos, csv.c_str());
        // Every row, the IM one included, ends with ",0"; the two characters before the row's
        // newline are checked.
        QCOMPARE(csv.substr(csv.find('\n', at + 1) - 2, 2), std::string(",0"));
    }
    // IM and TO rows carry the " - " mode and a 0 in the last field.
    QVERIFY(csv.find(",IM, - ,0\n") != std::string::npos);
    QVERIFY(csv.find(",TO, - ,0\n") != std::string::npos);
    // With no counted fix, every figure falls back to zero.
    QCOMPARE(ReportValue(view->Report(), "1110"), QStringLiteral("0"));
    QCOMPARE(ReportValue(view->Report(), "1113"), QStringLiteral("0"));
    QCOMPARE(ReportValue(view->Report(), "1111"), QStringLiteral("0"));
    QCOMPARE(ReportValue(view->Report(), "1112"), QStringLiteral("0.0"));
}

void TtffWindowTest::runningRowTicks() {
    Rig rig;
    CFirstFixTestView* view = rig.Open();
    Choose(view, ids::kTtffCold, "1");
    Click(view, ids::kTtffStart);
    // The first tick triggers the restart and adds the running row.
    rig.Tick();
    QCOMPARE(view->List()->topLevelItemCount(), 1);
    for (int i = 0; i < 9; ++i) rig.Tick();
    // Restart at t=1, now t=10: 9 s elapsed.
    QCOMPARE(RowTexts(view->List(), 0)[4], QStringLiteral("00:00:09"));
    // Also while the receiver is quiet: the window's own refresh.
    rig.clock.t += 30;
    QTRY_COMPARE(RowTexts(view->List(), 0)[4], QStringLiteral("00:00:39"));
    // The status stays empty while the cycle runs.
    QCOMPARE(RowTexts(view->List(), 0)[6], QString());
    // The export shows the running cycle as it is: empty fields.
    QCOMPARE(FormatTtffCsv(view->Controller().Results()).substr(0, 1), std::string("#"));
    QVERIFY(FormatTtffCsv(view->Controller().Results()).find(",,,,,,0\n") != std::string::npos);
}

void TtffWindowTest::pauseRunsOnTheFramesTimer() {
    Rig rig;
    // Each cycle fixes 3 s after its restart; the 2 s offset is a pause between cycles.
    rig.fixAfter = {3};
    CFirstFixTestView* view = rig.Open();
    Choose(view, ids::kTtffHot, "5");
    QComboBox* offset = Find<QComboBox>(view, ids::kTtffOffset);
    offset->setCurrentIndex(offset->findText("2"));
    Click(view, ids::kTtffStart);
    // Waits until cycle 1 has a status, so the pause has begun.
    QVERIFY(rig.TickUntil([&] {
        const auto& results = view->Controller().Results();
        return !results.empty() && !results[0].status.empty();
    }));
    QLabel* pause = Find<QLabel>(view, ids::kTtffPauseText);
    QCOMPARE(pause->text(), QStringLiteral("0 of 2 [s]"));
    // Lines alone do not shorten the pause: each second waits for timer 10.
    for (int i = 0; i < 5; ++i) rig.Tick();
    QCOMPARE(pause->text(), QStringLiteral("0 of 2 [s]"));
    QCOMPARE(rig.cycle, 1);
    // Each poll feeds one epoch, and the condition holds only after the frame's timer has counted
    // a second; both timeouts are wall-clock milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT((rig.Tick(), pause->text() == QStringLiteral("1 of 2 [s]")), 3000);
    QTRY_VERIFY_WITH_TIMEOUT((rig.Tick(), rig.cycle == 2), 4000);
    Click(view, ids::kTtffStopAll);
    QVERIFY(rig.RunToEnd(view));
    // Cycle 2 was stopped by Stop All during acquisition and is listed as AU.
    QCOMPARE(RowTexts(view->List(), 1)[6], QStringLiteral("AU"));
}

void TtffWindowTest::exportFailureIsReported() {
    Rig rig;
    rig.fixAfter = {3};
    CFirstFixTestView* view = rig.Open();
    Choose(view, ids::kTtffHot, "1");
    Click(view, ids::kTtffStart);
    QVERIFY(rig.RunToEnd(view));
    Click(view, ids::kTtffReport);
    // A path in a directory that does not exist, so creating the file fails.
    rig.files.answers = {std::string("/nonexistent-dir/ttff.csv")};
    view->Report()->ExportToCsv();
    // rfind with position 0 checks only that the message starts with this text; the system's
    // reason follows it.
    QVERIFY(rig.messages.shown.back().rfind("Application Error: Exporting the TTFF results failed:\n"
                                            "cannot create '/nonexistent-dir/ttff.csv': ",
                                            0) == 0);
    // Cancelling says nothing.
    const size_t shown = rig.messages.shown.size();
    // No scripted file answer is left, so this second export is the cancel case and shows nothing.
    view->Report()->ExportToCsv();
    QCOMPARE(rig.messages.shown.size(), shown);
}

void TtffWindowTest::loggingBoxAndItsQuestions() {
    QTemporaryDir dir;
    Rig rig;
    // Logging started elsewhere: the new window asks; No keeps it and ticks the box.
    rig.files.answers = {dir.filePath("other.nmea").toStdString()};
    // Logging is started through the station itself, outside the TTFF window.
    QCOMPARE(rig.station.OpenNmeaLog(), kLogNew);
    // Sets the flag the window checks when it opens.
    rig.station.nmeaLogging = true;
    rig.messages.answers = {MsgAnswer::No};
    CFirstFixTestView* view = rig.Open();
    QCOMPARE(rig.messages.shown.back(), std::string("GPSTarnwell: Nmea logging is in progress, stop data logging"));
    QCheckBox* box = Find<QCheckBox>(view, ids::kTtffNmeaLog);
    QVERIFY(box->isChecked());
    // The caption blinks with the logging lamp.
    rig.frame->LampTick();
    rig.frame->LampTick();
    QStringList captions;
    rig.frame->LampTick();
    captions << box->text();
    rig.frame->LampTick();
    captions << box->text();
    captions.sort();
    QCOMPARE(captions, (QStringList{"", "Logging"}));
    // A click stops it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(!rig.station.nmeaLogging);
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("NmeaLog"));
    rig.frame->ChildFrame(ViewKind::Ttff)->close();
    // Closing only schedules deletion; flushing DeferredDelete removes the window, so the next
    // Open builds a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Yes on opening stops it.
    rig.files.answers = {dir.filePath("again.nmea").toStdString()};
    // Takes the one file answer, so the later tick of the box finds none and is cancelled.
    rig.station.OpenNmeaLog();
    rig.station.nmeaLogging = true;
    rig.messages.answers = {MsgAnswer::Yes};
    view = rig.Open();
    // Yes at opening stops logging before the window shows, and the box stays unticked.
    QVERIFY(!rig.station.nmeaLogging);
    QVERIFY(!Find<QCheckBox>(view, ids::kTtffNmeaLog)->isChecked());

    // Cancelling the file choice leaves the box unticked.
    box = Find<QCheckBox>(view, ids::kTtffNmeaLog);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(!box->isChecked());
    QVERIFY(!rig.station.nmeaLogging);
}

void TtffWindowTest::closingDuringATestEndsIt() {
    QTemporaryDir dir;
    Rig rig;
    CFirstFixTestView* view = rig.Open();
    QCheckBox* box = Find<QCheckBox>(view, ids::kTtffNmeaLog);
    rig.files.answers = {dir.filePath("ttff.nmea").toStdString()};
    // Ticking the box with a file answer starts logging into ttff.nmea.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(rig.station.nmeaLogging);
    QVERIFY(box->isChecked());

    Choose(view, ids::kTtffCold, "10");
    Click(view, ids::kTtffStart);
    for (int i = 0; i < 5; ++i) rig.Tick();
    // After 5 s only the first cold restart has been sent.
    QCOMPARE(rig.port.sends, 1);
    Click(view, ids::kTtffReport);
    QPointer<CTtffReportDialog> report = view->Report();

    rig.messages.answers = {MsgAnswer::Yes};
    // Closing mid-test with logging on asks once; Yes stops logging, then the window, its report,
    // the station's TTFF pointer and the hooks all go.
    rig.frame->ChildFrame(ViewKind::Ttff)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.messages.shown.back(),
             std::string("GPSTarnwell: Data logging is still in progress, stop data logging"));
    QVERIFY(!rig.station.nmeaLogging);
    QVERIFY(rig.frame->ChildFrame(ViewKind::Ttff) == nullptr);
    QVERIFY(report.isNull());
    QVERIFY(rig.station.ttff == nullptr);
    QVERIFY(!rig.station.ttffByteHook && !rig.station.ttffLineHook);
    // Epochs that would fix at once bring no further restart, which shows the engine is really
    // stopped.
    rig.fixAfter = {1};
    for (int i = 0; i < 10; ++i) rig.Tick();
    QCOMPARE(rig.port.sends, 1);
    // The whole log is on disk.
    QVERIFY(ReadWhole(dir.filePath("ttff.nmea")).find("$GPRMC") != std::string::npos);

    // A new window starts afresh; while the program closes, no question is asked.
    view = rig.Open();
    // The new window has no rows and no running test from the closed one.
    QVERIFY(!view->Controller().Engine().Running());
    QCOMPARE(view->List()->topLevelItemCount(), 0);
    rig.files.answers = {dir.filePath("second.nmea").toStdString()};
    box = Find<QCheckBox>(view, ids::kTtffNmeaLog);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    const size_t shown = rig.messages.shown.size();
    // Closing and destroying the program with logging on asks nothing, so the message count stays
    // the same.
    rig.frame->close();
    rig.suite.reset();
    rig.frame.reset();
    QCOMPARE(rig.messages.shown.size(), shown);
}

// End to end: the real port layer against the simulator, both at a time
// scale of 10, five hot restarts from the window.
void TtffWindowTest::hotCyclesOnTheSimulator() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QProcess sim;
    // The simulator runs ten times faster than real time, and CScaledClock(10) keeps the window's
    // elapsed times in simulated seconds.
    QVERIFY(StartSimulator(sim, link,
                           {"--baud", "115200", "--rate", "10", "--time-scale", "10", "--utc-start",
                            "2026-12-12T10:20:01", "--seed", "7", "--verbose"}));

    CScaledClock clock(10);
    LiveStation live(link, 115200);
    // The TTFF port writes restarts through the real NMEA port opened by the station.
    CTtffComPort ttffPort(live.ports.Port(PortRole::Nmea), live.station);
    auto suite = std::make_unique<CTtffSuite>(*live.frame, clock, ttffPort, live.messages, live.files);
    QVERIFY(live.station.nmeaOpen);
    live.frame->Action(ids::kTtffTest)->trigger();
    CFirstFixTestView* view = qobject_cast<CFirstFixTestFrm*>(live.frame->ChildFrame(ViewKind::Ttff)->widget())->View();
    Choose(view, ids::kTtffHot, "5");
    Click(view, ids::kTtffStart);
    // The wait is in wall-clock milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT(!view->Controller().Engine().Running(), 60000);

    QCOMPARE(view->List()->topLevelItemCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const QStringList texts = RowTexts(view->List(), row);
        QCOMPARE(texts[6], QStringLiteral("Fix"));
        // The elapsed text is parsed back into seconds for the range check.
        const int ttff = TtffSeconds(texts[4].toStdString());
        // The simulator's 1-5 s; a fix within the settle time counts once it is over.
        QVERIFY2(ttff >= 1 && ttff <= 7, qPrintable(texts.join(' ')));
    }
    QByteArray reported;
    // With --verbose the simulator reports each command it receives on stderr; exactly five hot
    // restarts are expected.
    const QByteArray command = "hot restart: $PSRF101,0,0,0,0,0,0,12,0*14\n";
    // readAllStandardError drains the buffer, so the output is accumulated across polls.
    QTRY_VERIFY_WITH_TIMEOUT((reported += sim.readAllStandardError()).count(command) == 5, 10000);
    // No command may be reported as ignored by the simulator.
    QVERIFY2(!reported.contains("ignored:"), reported.constData());

    Click(view, ids::kTtffReport);
    live.files.answers = {dir.filePath("hot.csv").toStdString()};
    view->Report()->ExportToCsv();
    const std::string csv = ReadWhole(dir.filePath("hot.csv"));
    QCOMPARE(csv, FormatTtffCsv(view->Controller().Results()));
    // The header is two lines of 60 '#' around the title lines, then the column names and exactly
    // five rows, each a Fix in 3D with a final 1.
    QVERIFY(QString::fromStdString(csv).contains(QRegularExpression(
        "^#{60}\nGPS Tarnwell 3.1B1b\nTTFF Test - PetrelD - Hot Start\n#{60}\n"
        "TNo,Date,Start,End,Elapsed,UTC,Status,Mode,TStat\n(\\d{3},\\d{4}/\\d\\d/\\d\\d,[\\d:]{8},[\\d:]{8},"
        "[\\d:]{8},[\\d:]{8},Fix, 3D ,1\n){5}$")));
    QVERIFY2(live.messages.shown.empty(), live.messages.shown.empty() ? "" : live.messages.shown[0].c_str());

    // The suite goes before the station closes, and the simulator last, so nothing writes to a
    // closed port.
    suite.reset();
    live.Close(true);
    sim.terminate();
    sim.waitForFinished(5000);
}

// Not a check: with TARNWELL_TTFF_PICTURES=DIR on an X display it runs a hot
// campaign at the simulator's own pace, with one cycle stopped by hand, and
// leaves pictures of the window during the campaign and of its report in DIR.
void TtffWindowTest::picturesOfACampaign() {
    const QString out = qEnvironmentVariable("TARNWELL_TTFF_PICTURES");
    // Only runs with the variable set on the xcb platform, because the capture reads the X root
    // window.
    if (out.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        QSKIP("set TARNWELL_TTFF_PICTURES and run on an X display");
    }
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QProcess sim;
    // No time scale: the simulator and SystemClock both run in real time.
    QVERIFY(StartSimulator(sim, link, {"--baud", "9600"}));

    SystemClock clock;
    LiveStation live(link, 9600);
    CTtffComPort ttffPort(live.ports.Port(PortRole::Nmea), live.station);
    auto suite = std::make_unique<CTtffSuite>(*live.frame, clock, ttffPort, live.messages, live.files);
    // A fixed geometry keeps the captured pictures the same size from run to run.
    live.frame->setGeometry(0, 0, 900, 560);
    live.frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(live.frame.get()));
    live.frame->Action(ids::kTtffTest)->trigger();
    QMdiSubWindow* sub = live.frame->ChildFrame(ViewKind::Ttff);
    sub->move(10, 10);
    CFirstFixTestView* view = qobject_cast<CFirstFixTestFrm*>(sub->widget())->View();
    Choose(view, ids::kTtffHot, "10");
    Find<QComboBox>(view, ids::kTtffOffset)->setCurrentIndex(Find<QComboBox>(view, ids::kTtffOffset)->findText("3"));
    Find<QComboBox>(view, ids::kTtffReceiverList)->setCurrentIndex(2);
    Click(view, ids::kTtffStart);
    auto filled = [&] {
        int n = 0;
        for (const TtffResult& r : view->Controller().Results()) n += r.status.empty() ? 0 : 1;
        return n;
    };
    // Five results means cycle 5 has started; after 1.5 s it is stopped by hand and listed as AU.
    QTRY_VERIFY_WITH_TIMEOUT(view->Controller().Results().size() == 5, 120000);
    QTest::qWait(1500);
    Click(view, ids::kTtffStopCurrent);
    // Seven finished cycles and the engine waiting for a fix: cycle 8 is acquiring when the
    // picture is taken.
    QTRY_VERIFY_WITH_TIMEOUT(filled() == 7 && view->Controller().Engine().AwaitingFix(), 120000);
    QTest::qWait(1200);
    // The external import command crops the root window to the widget's frame; it succeeds only if
    // import exits 0 within 20 s.
    auto shoot = [](const QWidget* w, const QString& path) {
        const QRect r = w->frameGeometry();
        QProcess import;
        import.start(QStringLiteral("import"),
                     {"-window", "root", "-crop",
                      QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()), path});
        return import.waitForFinished(20000) && import.exitCode() == 0;
    };
    QVERIFY(shoot(live.frame.get(), out + "/ttff-window.png"));
    QTRY_VERIFY_WITH_TIMEOUT(!view->Controller().Engine().Running(), 120000);
    Click(view, ids::kTtffReport);
    // The report is placed right of the 900-pixel-wide frame so the two do not overlap.
    view->Report()->move(live.frame->x() + 920, 0);
    QVERIFY(QTest::qWaitForWindowExposed(view->Report()));
    QTest::qWait(500);
    QVERIFY(shoot(view->Report(), out + "/ttff-report.png"));

    suite.reset();
    live.Close(true);
    sim.terminate();
    sim.waitForFinished(5000);
}

void TtffWindowTest::manualShowsThePictures() {
    Rig rig;
    // Opening help creates a text browser under the frame; its text must contain the export
    // section.
    rig.frame->OnHelp();
    auto* browser = rig.frame->findChild<QTextBrowser*>();
    QVERIFY(browser != nullptr);
    QVERIFY(browser->toPlainText().contains("Export to CSV"));
    for (const char* picture : {"images/ttff-window.png", "images/ttff-report.png"}) {
        // Each picture the campaign test writes must load as a non-empty resource from the manual.
        const QVariant image = browser->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(picture)));
        QVERIFY2(image.isValid() && !image.value<QByteArray>().isEmpty(), picture);
    }
    browser->close();
}

// Runs every test function of the class; qExec returns nonzero when any of them fails.
int RunTtffWindowTests(int argc, char** argv) {
    TtffWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TtffWindowTest.moc"
