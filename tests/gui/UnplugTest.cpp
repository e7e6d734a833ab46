// A receiver unplugged while the station records its NMEA port and logs its
// output port (a pseudo-terminal whose other side closes): the station says
// so, and before it ends every complete line received is in its file, byte
// for byte, and the files are closed.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "GuiFixtures.h"
#include "app/IniFrameSettings.h"
#include "app/MainFrame.h"
#include "link/LinkPorts.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// One complete GGA line ending in CR LF. The recording must hold exactly kLines copies of it.
constexpr const char* kGga = "$GPGGA,132008.00,4804.4024,N,01139.0064,E,1,07,0.9,520.3,M,47.0,M,,*6F\r\n";
constexpr const char* kOutput = "output port: 0123456789 abcdefghij\r\n";
constexpr int kLines = 300;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so the
// comparison fails instead of throwing.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loops because a pseudo-terminal may accept fewer bytes than asked. On an error or a zero write
// it stops silently, and the short write then shows up as a mismatch in the recorded file.
void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The parent's side of a pseudo-terminal. The station opens the other side by its path as a serial
// port, and closing this side is the unplug.
struct Pty {
    int controller = -1;
    std::string path;
    Pty() {
        int device = -1;
        char name[256] = {};
        if (::openpty(&controller, &device, name, nullptr, nullptr) == 0) {
            path = name;
            ::close(device);  // the station opens it by name
            ::fcntl(controller, F_SETFD, FD_CLOEXEC);
        }
    }
    ~Pty() { Close(); }
    // Resetting to -1 lets the destructor run after an explicit Close without closing the
    // descriptor twice.
    void Close() {
        if (controller >= 0) ::close(controller);
        controller = -1;
    }
};

}  // namespace

// The station on real ports: COM5 (NMEA, recorded) and COM6 (output, logged).
int UnplugChild(const char* setup) {
    // setup is "dir|nmeaDevice|outputDevice", the text after "unplug:" in TARNWELL_GUI_CHILD. Any
    // other shape returns 2, which the parent sees as a wrong exit code.
    const QStringList parts = QString::fromLocal8Bit(setup).split(QLatin1Char('|'));
    if (parts.size() != 3) return 2;
    const std::string dir = parts[0].toStdString();
    ScriptedMessages messages;
    ScriptedFiles files;
    CIniFrameSettings settings(dir + "/VELK.INI");
    settings.SetPorts({true, 5, 9600, true, 6, 9600});
    CQtHandOver handOver;
    // Ports 5 and 6 here are the numbers used in the settings above and in the message the test
    // expects.
    CLinkPorts ports(handOver, messages, CDeviceMap({{5, parts[1].toStdString()}, {6, parts[2].toStdString()}}));
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);
    int status = 0;
    {
        // The frame lives only in this block, so it is destroyed before messages.txt is written
        // below.
        CMainFrame frame(station, settings, ports, messages);
        ports.SetByteSink([&frame](int32_t port, const uint8_t* bytes, size_t count) {
            frame.OnPortBytes(port, bytes, count);
        });
        if (!station.nmeaOpen || !station.outputOpen) return 3;
        // The two names are listed in the order of the two Open calls below: the NMEA log first,
        // then the output log.
        files.answers = {dir + "/recording.nmea", dir + "/output.txt"};
        if (station.OpenNmeaLog() != kLogNew || station.OpenOutputLog() != kLogNew) return 4;
        station.nmeaLogging = station.outputLogging = true;
        // The parent polls for this file. Because it is written only after both logs are on, every
        // byte the parent sends afterwards should be recorded.
        std::ofstream(dir + "/ready") << "ready";
        // Runs until the station ends the application. Its return value is the exit code the
        // parent compares with kSevereExitCode.
        status = QApplication::exec();
        ports.SetByteSink({});
        ports.CloseDevice(PortRole::Nmea);
        ports.CloseDevice(PortRole::Output);
    }
    // Each shown message is followed by "\n--\n", which lets the parent count the messages.
    std::ofstream said(dir + "/messages.txt", std::ios::binary);
    for (const std::string& text : messages.shown) said << text << "\n--\n";
    return status;
}

class UnplugTest : public QObject {
    Q_OBJECT
private slots:
    void unplugDuringRecordingAndLogging_data() {
        QTest::addColumn<bool>("unplugNmea");
        QTest::newRow("NMEA port, recording") << true;
        QTest::newRow("output port, logging") << false;
    }

    void unplugDuringRecordingAndLogging() {
        QFETCH(bool, unplugNmea);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Pty nmea, output;
        QVERIFY(nmea.controller >= 0 && output.controller >= 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWELL_GUI_CHILD"), QStringLiteral("unplug:") + dir.path() + "|" +
                                                             QString::fromStdString(nmea.path) + "|" +
                                                             QString::fromStdString(output.path));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same program, whose main sees TARNWELL_GUI_CHILD and runs UnplugChild
        // instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("ready"))) ||
                                     child.state() == QProcess::NotRunning,
                                 60000);
        QCOMPARE(child.state(), QProcess::Running);

        std::string nmeaLines, outputLines;
        for (int i = 0; i < kLines; ++i) {
            nmeaLines += kGga;
            outputLines += kOutput;
        }
        // Each port gets complete lines and then a partial one. Only the complete lines may reach
        // the file.
        WriteAll(nmea.controller, nmeaLines + "$GPGGA,1320");  // the unplug cuts the last line short
        WriteAll(output.controller, outputLines + "cut sho");
        // Gives the child time to read and log the bytes before one side is closed.
        QTest::qWait(300);
        (unplugNmea ? nmea : output).Close();

        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // 1001; a POSIX parent sees its low eight bits.
        QCOMPARE(child.exitCode(), CMainFrame::kSevereExitCode & 0xFF);
        // Byte-for-byte equality means nothing was lost, doubled or reordered, and the partial
        // line was dropped.
        QVERIFY(ReadAll(dir.filePath(QStringLiteral("recording.nmea")).toStdString()) == nmeaLines);
        QVERIFY(ReadAll(dir.filePath(QStringLiteral("output.txt")).toStdString()) == outputLines);
        // One message, naming the port and its device.
        const std::string said = ReadAll(dir.filePath(QStringLiteral("messages.txt")).toStdString());
        const std::string start = "Application Error: Severe Error: ReadFile() Failed on Port: " +
                                  std::string(unplugNmea ? "5" : "6") + "\nApplication will be closed";
        // rfind at position 0 tests that the text starts with the expected message.
        QVERIFY2(said.rfind(start, 0) == 0, said.c_str());
        QVERIFY2(said.find(unplugNmea ? nmea.path : output.path) != std::string::npos, said.c_str());
        // The first separator sits at the very end, so exactly one message was shown.
        QVERIFY2(said.find("\n--\n") == said.size() - 4, said.c_str());
    }
};

// Returns the number of failed test functions, which main adds to its total.
int RunUnplugTests(int argc, char** argv) {
    UnplugTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UnplugTest.moc"
