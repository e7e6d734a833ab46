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
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "link/LinkPorts.h"
#include "nmea/StateJson.h"
#include "terminal/PortSender.h"
#include "terminal/TerminalSuite.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

struct SteadyClock : IClock {
    int64_t Now() const override { return 1'781'000'000; }
    CivilTime LocalTime() const override { return {2026, 12, 12, 14, 0, 0, 0, 6}; }
    CivilTime UtcTime() const override { return LocalTime(); }
};

std::string ReadWhole(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class RecordPlayTest : public QObject {
    Q_OBJECT
private slots:
    void recordLiveDataThenPlayItBack();
};

void RecordPlayTest::recordLiveDataThenPlayItBack() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QProcess sim;
    sim.start(QStringLiteral(TARNWELL_CLI), {QStringLiteral("sim"), QStringLiteral("--link"), link,
                                              QStringLiteral("--baud"), QStringLiteral("115200"),
                                              QStringLiteral("--rate"), QStringLiteral("10"),
                                              QStringLiteral("--seed"), QStringLiteral("4")});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(link), 20000);

    ScriptedMessages messages;
    ScriptedFiles files;
    MemorySettings settings;
    settings.ports = {true, 1, 115200, false, 2, 38400};
    AppSettings app;
    SteadyClock clock;
    CQtHandOver handOver;
    CLinkPorts ports(handOver, messages, CDeviceMap({{1, link.toStdString()}}));
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);
    auto frame = std::make_unique<CMainFrame>(station, settings, ports, messages);
    std::string received;
    ports.SetByteSink([&](int32_t port, const uint8_t* bytes, size_t count) {
        received.append(reinterpret_cast<const char*>(bytes), count);
        frame->OnPortBytes(port, bytes, count);
    });
    CComPortSender sender(ports.Port(PortRole::Nmea));
    auto suite = std::make_unique<CTerminalSuite>(*frame, app, ports, sender, files, messages, clock);
    QVERIFY(station.nmeaOpen);
    QTRY_VERIFY_WITH_TIMEOUT(received.find("$GPRMC") != std::string::npos, 20000);

    const QString recording = dir.filePath(QStringLiteral("live.nmea"));
    files.answers = {recording.toStdString()};
    frame->Action(ids::kRecordNmea)->trigger();
    const size_t startedAt = received.size();
    QTRY_VERIFY_WITH_TIMEOUT(received.size() > startedAt + 20000, 30000);
    frame->Action(ids::kStopRecordPlayer)->trigger();
    const std::string tail = received.substr(startedAt > 4096 ? startedAt - 4096 : 0);

    // Complete lines only, CR LF included, exactly as they came off the line.
    const std::string recorded = ReadWhole(recording);
    QVERIFY(recorded.size() > 20000);
    QVERIFY(recorded.size() >= 2 && recorded.compare(recorded.size() - 2, 2, "\r\n") == 0);
    QVERIFY2(tail.find(recorded) != std::string::npos, "the recording is not a run of the received bytes");
    QVERIFY(recorded.rfind("$GP", 0) == 0);
    QCOMPARE(sim.state(), QProcess::Running);

    QProcess cli;
    cli.start(QStringLiteral(TARNWELL_CLI), {QStringLiteral("decode"), QStringLiteral("--lines"), recording});
    QVERIFY(cli.waitForFinished(60000));
    const QByteArray expected = cli.readAllStandardOutput().trimmed();
    QVERIFY(!expected.isEmpty());

    QSignalSpy ended(&suite->Playback(), &CPlaybackController::playbackEnded);
    frame->Action(ids::kSpeedFast)->trigger();
    files.answers = {recording.toStdString()};
    frame->Action(ids::kPlayNmea)->trigger();
    QVERIFY(!station.nmeaOpen);  // closed before playing, and left off
    QVERIFY(ended.wait(60000));
    QCOMPARE(QByteArray::fromStdString(GpsStateToJson(station.Receiver().state)), expected);
    QVERIFY(!station.nmeaOpen && !station.live.nmeaConnect);
    QVERIFY2(messages.shown.empty(), messages.shown.empty() ? "" : messages.shown[0].c_str());

    suite.reset();
    ports.SetByteSink({});
    frame.reset();
    sim.terminate();
    QVERIFY(sim.waitForFinished(20000));
}

int RunRecordPlayTests(int argc, char** argv) {
    RecordPlayTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecordPlayTest.moc"
