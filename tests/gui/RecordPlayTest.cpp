// Live simulator data recorded through the station and played back at Fast:
// the recording is exactly the complete lines received, and playing it leaves
// the receiver state that `tarnwell-cli decode --lines` gives for the file.

#include <QAction>
#include <QFile>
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
#include "nmea/StateJson.h"
#include "terminal/PortSender.h"
#include "terminal/TerminalSuite.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

class RecordPlayTest : public QObject {
    Q_OBJECT
private slots:
    void recordLiveDataThenPlayItBack();
};

void RecordPlayTest::recordLiveDataThenPlayItBack() {
    // The temporary directory holds both the simulator's link and the recording, and removes them
    // when the test ends.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QProcess sim;
    // The simulator runs at the same 115200 baud that the station opens at, with a fixed seed so
    // its output repeats from run to run.
    QVERIFY(StartSimulator(sim, link, {QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("--rate"),
                                       QStringLiteral("10"), QStringLiteral("--seed"), QStringLiteral("4")}));

    StillClock clock{CivilTime{2026, 12, 12, 14, 0, 0, 0, 6}};
    std::string received;
    LiveStation live(link, 115200);
    // Every byte the station reads is appended here, so `received` is the reference that the
    // recording must be a run of.
    live.tap = [&received](int32_t, const uint8_t* bytes, size_t count) {
        received.append(reinterpret_cast<const char*>(bytes), count);
    };
    CComPortSender sender(live.ports.Port(PortRole::Nmea));
    auto suite =
        std::make_unique<CTerminalSuite>(*live.frame, live.app, live.ports, sender, live.files, live.messages, clock);
    QVERIFY(live.station.nmeaOpen);
    // Recording only starts once an RMC sentence has arrived, so live data is already flowing.
    QTRY_VERIFY_WITH_TIMEOUT(received.find("$GPRMC") != std::string::npos, 20000);

    const QString recording = dir.filePath(QStringLiteral("live.nmea"));
    // The scripted file answer is the path that the record command writes to.
    live.files.answers = {recording.toStdString()};
    live.frame->Action(ids::kRecordNmea)->trigger();
    // This marks the point in the received stream where recording was started.
    const size_t startedAt = received.size();
    QTRY_VERIFY_WITH_TIMEOUT(received.size() > startedAt + 20000, 30000);
    live.frame->Action(ids::kStopRecordPlayer)->trigger();
    // The tail reaches 4096 bytes back before that point (or to the start), so a recording whose
    // first line began arriving before the command is still found inside it.
    const std::string tail = received.substr(startedAt > 4096 ? startedAt - 4096 : 0);

    // Complete lines only, CR LF included, exactly as they came off the line.
    const std::string recorded = ReadWhole(recording);
    QVERIFY(recorded.size() > 20000);
    QVERIFY(recorded.size() >= 2 && recorded.compare(recorded.size() - 2, 2, "\r\n") == 0);
    // The recording must appear as one contiguous slice of the received bytes, with nothing
    // dropped, added or reordered.
    QVERIFY2(tail.find(recorded) != std::string::npos, "the recording is not a run of the received bytes");
    // `rfind` at position 0 tests only the prefix, so the file must begin with a whole sentence.
    QVERIFY(recorded.rfind("$GP", 0) == 0);
    // The simulator is still running, so the link was never lost during recording.
    QCOMPARE(sim.state(), QProcess::Running);

    QProcess cli;
    // The command line's decode of the same file gives the receiver state that playback must
    // reproduce.
    cli.start(QStringLiteral(TARNWELL_CLI), {QStringLiteral("decode"), QStringLiteral("--lines"), recording});
    QVERIFY(cli.waitForFinished(60000));
    const QByteArray expected = cli.readAllStandardOutput().trimmed();
    QVERIFY(!expected.isEmpty());

    // The spy is attached before play starts, so an end signal that comes quickly is not missed.
    QSignalSpy ended(&suite->Playback(), &CPlaybackController::playbackEnded);
    live.frame->Action(ids::kSpeedFast)->trigger();
    live.files.answers = {recording.toStdString()};
    live.frame->Action(ids::kPlayNmea)->trigger();
    QVERIFY(!live.station.nmeaOpen);  // closed before playing, and left off
    QVERIFY(ended.wait(60000));
    // After playback ends, the receiver state as JSON must equal the command line's output byte
    // for byte.
    QCOMPARE(QByteArray::fromStdString(GpsStateToJson(live.station.Receiver().state)), expected);
    QVERIFY(!live.station.nmeaOpen && !live.station.live.nmeaConnect);
    QVERIFY2(live.messages.shown.empty(), live.messages.shown.empty() ? "" : live.messages.shown[0].c_str());

    // The suite is destroyed before the station closes, and the simulator is stopped last.
    suite.reset();
    live.Close(false);
    sim.terminate();
    QVERIFY(sim.waitForFinished(20000));
}

int RunRecordPlayTests(int argc, char** argv) {
    RecordPlayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecordPlayTest.moc"
