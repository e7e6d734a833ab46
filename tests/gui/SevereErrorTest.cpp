// An unplugged receiver ends the station with exit code 1001; before that the
// log file is complete and the settings are saved.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

#include "GuiFixtures.h"
#include "app/IniFrameSettings.h"
#include "app/MainFrame.h"
#include "settings/ProfileFile.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// These are two complete sentences, each with CR LF; they are fed 2000 times below.
constexpr const char* kLines =
    "$GPGGA,132008.00,4804.4024,N,01139.0064,E,1,07,0.9,520.3,M,47.0,M,,*6F\r\n"
    "$GPGSA,A,3,03,06,09,12,17,22,31,,,,,,1.8,0.9,1.5*3D\r\n";

// Binary mode keeps the CR LF pairs as written.
std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The body of the child process: it returns 3 if the log cannot be opened as a new file; otherwise
// it runs the event loop until the severe error ends the program.
int SevereErrorChild(const char* directory) {
    const std::string dir = directory;
    FakePorts ports;
    ScriptedMessages messages;
    ScriptedFiles files;
    CIniFrameSettings settings(dir + "/VELK.INI");
    // Port 5 here is the port the bytes arrive on below, and the one the saved settings must still
    // name.
    settings.SetPorts({true, 5, 4800, false, 6, 38400});
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);
    CMainFrame frame(station, settings, ports, messages);
    // The scripted answer is the file name that `OpenNmeaLog` receives.
    files.answers.push_back(dir + "/nmea.txt");
    if (station.OpenNmeaLog() != kLogNew) return 3;
    station.nmeaLogging = true;
    // Many lines, so that unflushed buffered data would show as a short file.
    for (int i = 0; i < 2000; ++i) station.OnPortBytes(5, reinterpret_cast<const uint8_t*>(kLines), std::strlen(kLines));
    // The severe condition is raised only after all lines are fed, so the whole log is written
    // before the program has to end.
    ports.severe = true;
    return QApplication::exec();
}

class SevereErrorTest : public QObject {
    Q_OBJECT
private slots:
    void endsWith1001AndLosesNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable makes this same executable run as the severe-error child in the temporary
        // directory.
        env.insert(QStringLiteral("TARNWELL_GUI_CHILD"), QStringLiteral("severe:") + dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // The program exits with 1001; a POSIX parent sees its low eight bits.
        QCOMPARE(child.exitCode(), CMainFrame::kSevereExitCode & 0xFF);

        std::string expected;
        for (int i = 0; i < 2000; ++i) expected += kLines;
        // Sizes are compared first so that a short file reports both lengths before the full
        // comparison.
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("nmea.txt"))).size(), expected.size());
        QVERIFY(ReadAll(dir.filePath(QStringLiteral("nmea.txt"))) == expected);
        // The connection stays configured for the receiver's return.
        CProfileFile saved(dir.filePath(QStringLiteral("VELK.INI")).toStdString());
        // The settings file must exist and load after the forced exit.
        QVERIFY(saved.Load());
        QCOMPARE(saved.Get("Port", "NmeaConnect").value_or(""), std::string("True"));
        QCOMPARE(saved.Get("Port", "NmeaPort").value_or(""), std::string("5"));
    }
};

int RunSevereErrorTests(int argc, char** argv) {
    SevereErrorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SevereErrorTest.moc"
