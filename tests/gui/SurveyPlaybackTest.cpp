// A simulator recording played at Fast into the survey window, saved with
// "Save as...", against `tarnwell-cli survey` on the same recording: the same
// .svy bytes. A recording of up to 16 GGA seconds is repainted once, at its end,
// as the command-line tool does, so every byte agrees; a longer one is also
// repainted while it plays (every 17th second), which moves the map's and the
// altitude pane's view, so there the series records must agree and the views
// may not.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "survey/SurveyPanes.h"
#include "survey/SurveySuite.h"
#include "survey/SurveyViewFrm.h"
#include "terminal/TerminalSuite.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// The offset of the map and altitude views (six doubles after the first five series records).
size_t ViewOffset(const std::string& svy) {
    size_t at = 0;
    for (int record = 0; record < 5 && at + 4 <= svy.size(); ++record) {
        int32_t n = 0;
        std::memcpy(&n, svy.data() + at, 4);
        at += 56 + 8 * static_cast<size_t>(n);
    }
    return at;
}

}  // namespace

class SurveyPlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void fastPlaybackSavesWhatTheCommandLineWrites_data();
    void fastPlaybackSavesWhatTheCommandLineWrites();
};

void SurveyPlaybackTest::fastPlaybackSavesWhatTheCommandLineWrites_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("repaintedWhilePlaying");
    QTest::newRow("16 s: one repaint at the end") << 16 << false;
    QTest::newRow("10 min: repainted while playing") << 600 << true;
}

void SurveyPlaybackTest::fastPlaybackSavesWhatTheCommandLineWrites() {
    QFETCH(int, seconds);
    QFETCH(bool, repaintedWhilePlaying);
    QTemporaryDir dir;
    const QString recording = RecordSimulator(
        dir, QStringLiteral("still.nmea"),
        {QStringLiteral("--duration"), QString::number(seconds), QStringLiteral("--seed"), QStringLiteral("11"),
         QStringLiteral("--utc-start"), QStringLiteral("2026-12-12T10:00:00")},
        120000);
    QVERIFY(!recording.isEmpty());
    const QByteArray nmea = QByteArray::fromStdString(ReadWhole(recording));
    QVERIFY(nmea.count("$GPGGA") >= seconds - 1);
    QVERIFY(repaintedWhilePlaying || nmea.count("$GPGGA") <= 16);
    const QString fromCli = dir.filePath(QStringLiteral("cli.svy"));
    QVERIFY(RunCli({QStringLiteral("survey"), recording, QStringLiteral("--svy"), fromCli}, dir.path()));

    TerminalRig rig(false, CivilTime{2026, 12, 12, 14, 0, 0, 0, 6});
    CProfileFile profile(dir.filePath(QStringLiteral("VELK.INI")).toStdString());
    survey::CSurvey data;
    auto surveys = std::make_unique<CSurveySuite>(*rig.frame, rig.app, profile, data, rig.files, rig.messages);
    rig.frame->resize(1100, 800);
    rig.frame->show();
    rig.frame->Action(ids::kSurveyView)->trigger();
    QVERIFY(rig.frame->ChildFrame(ViewKind::SurveyFrame) != nullptr);
    QTest::qWait(50);

    QSignalSpy ended(&rig.terminals->Playback(), &CPlaybackController::playbackEnded);
    rig.frame->Action(ids::kSpeedFast)->trigger();
    rig.files.answers = {recording.toStdString()};
    rig.frame->Action(ids::kPlayNmea)->trigger();
    QVERIFY(ended.wait(120000));

    const QString fromGui = dir.filePath(QStringLiteral("gui.svy"));
    rig.files.answers = {fromGui.toStdString()};
    auto* view = qobject_cast<CSurveyViewFrm*>(rig.frame->ChildFrame(ViewKind::SurveyFrame)->widget());
    std::unique_ptr<QMenu> menu(view->MapPane()->BuildContextMenu(nullptr));
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("Save as...")) a->trigger();
    }
    QVERIFY2(rig.messages.shown.empty(), rig.messages.shown.empty() ? "" : rig.messages.shown[0].c_str());

    const std::string cli = ReadWhole(fromCli), gui = ReadWhole(fromGui);
    QVERIFY(cli.size() > 504);
    QCOMPARE(gui.size(), cli.size());
    if (!repaintedWhilePlaying) {
        QVERIFY(gui == cli);
    } else {
        const size_t views = ViewOffset(cli);
        QCOMPARE(ViewOffset(gui), views);
        QVERIFY(gui.compare(0, views, cli, 0, views) == 0);
        const size_t after = views + 6 * 8;
        QVERIFY(gui.compare(after, std::string::npos, cli, after, std::string::npos) == 0);
    }

    surveys.reset();
    rig.terminals.reset();
    rig.frame.reset();
}

int RunSurveyPlaybackTests(int argc, char** argv) {
    SurveyPlaybackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SurveyPlaybackTest.moc"
