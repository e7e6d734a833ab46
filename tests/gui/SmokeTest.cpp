// The real program under a virtual X server against the receiver simulator:
// it connects, shows live data (a green port lamp, a ticking UTC pane), leaves
// a screenshot as a test artefact, and ends with the severe-error status when
// the simulated receiver is unplugged, with its settings saved.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainFrame.h"
#include "settings/ProfileFile.h"

#ifdef TARNWELL_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

using namespace tarnwell;

namespace {

// A private X server on a free display number; stopped with the object.
struct VirtualDisplay {
    QProcess server;
    QString name;
    bool Start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x700x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        if (!server.waitForStarted()) return false;
        while (!server.canReadLine()) {
            if (!server.waitForReadyRead(10000)) return false;
        }
        name = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
        return true;
    }
    ~VirtualDisplay() {
        server.terminate();
        server.waitForFinished(5000);
    }
};

bool Screenshot(const QString& display, const QString& path) {
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                            QStringLiteral("root"), path});
    return import.waitForFinished(20000) && import.exitCode() == 0;
}

// The left-most pixel of the lit port lamp, if the lamp is green.
std::optional<QPoint> GreenLamp(const QImage& image) {
    for (int y = image.height() - 1; y >= image.height() / 2; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) == 0 && qBlue(c) == 0 && (qGreen(c) == 255 || qGreen(c) == 128)) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Presses Return in the window that has the keyboard focus (a message box
// waiting for its "OK"), as a person at the display would.
bool PressReturn(const QString& display) {
#ifdef TARNWELL_HAVE_XCB
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_keycode_t code = 0;
    if (map != nullptr) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int length = xcb_get_keyboard_mapping_keysyms_length(map);
        for (int i = 0; i < length && code == 0; ++i) {
            if (syms[i] == 0xff0d) code = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
        }
    }
    const bool ok = focus != nullptr && code != 0;
    if (ok) {
        for (const uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
            xcb_key_press_event_t e;
            std::memset(&e, 0, sizeof e);
            e.response_type = type;
            e.detail = code;
            e.root = screen->root;
            e.event = focus->focus;
            e.same_screen = 1;
            xcb_send_event(c, 1, focus->focus,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&e));
        }
        xcb_flush(c);
    }
    std::free(map);
    std::free(focus);
    xcb_disconnect(c);
    return ok;
#else
    Q_UNUSED(display);
    return false;
#endif
}

}  // namespace

class SmokeTest : public QObject {
    Q_OBJECT
private slots:
    void liveSimulatorDataThenUnplug() {
        VirtualDisplay display;
        if (!display.Start()) QSKIP("no Xvfb on this machine");
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) QSKIP("no ImageMagick import");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("receiver"));
        QProcess sim;
        sim.start(QStringLiteral(TARNWELL_CLI), {QStringLiteral("sim"), QStringLiteral("--link"), link,
                                                  QStringLiteral("--baud"), QStringLiteral("9600")});
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(link), 20000);

        QFile ini(dir.filePath(QStringLiteral("VELK.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Port]\nNmeaConnect=True\nNmeaPort=1\nNmeaBd=9600\n[Devices]\nCOM1=%1\n")
                      .arg(link)
                      .toUtf8());
        ini.close();

        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" TARNWELL_LSAN_X11));
        station.setProcessEnvironment(env);
        station.setWorkingDirectory(dir.path());
        station.setProcessChannelMode(QProcess::ForwardedChannels);
        station.start(QStringLiteral(TARNWELL_GUI), {});
        QVERIFY(station.waitForStarted());

        // Live data: the port lamp is lit and the status texts left of it change as the UTC time ticks.
        const QString shotPath = dir.filePath(QStringLiteral("shot.png"));
        QImage first;
        std::optional<QPoint> lamp;
        for (int i = 0; i < 60 && !lamp; ++i) {
            QTest::qWait(500);
            if (Screenshot(display.name, shotPath)) {
                first = QImage(shotPath);
                lamp = GreenLamp(first);
            }
        }
        QVERIFY2(lamp.has_value(), "the port lamp never turned green");
        const QRect texts(0, lamp->y() - 6, std::max(1, lamp->x() - 40), 12);
        bool ticking = false;
        for (int i = 0; i < 20 && !ticking; ++i) {
            QTest::qWait(500);
            QVERIFY(Screenshot(display.name, shotPath));
            ticking = QImage(shotPath).copy(texts) != first.copy(texts);
        }
        QVERIFY2(ticking, "the status texts did not change");
        QTest::qWait(1500);  // a fix and a full status bar for the picture
        QDir().mkpath(QStringLiteral(TARNWELL_ARTIFACTS));
        QVERIFY(Screenshot(display.name, QStringLiteral(TARNWELL_ARTIFACTS "/station-live.png")));

        // Unplug: the simulator ends and takes its device with it. The station
        // says so, and ends once the message is acknowledged.
        sim.terminate();
        QVERIFY(sim.waitForFinished(20000));
        bool pressed = false;
        for (int i = 0; i < 60 && !station.waitForFinished(500); ++i) pressed = PressReturn(display.name) || pressed;
        if (station.state() != QProcess::NotRunning) {
            station.kill();
            station.waitForFinished();
            QVERIFY2(pressed, "could not acknowledge the message (no XCB)");
            QFAIL("the station did not end after the receiver was unplugged");
        }
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), gui::CMainFrame::kSevereExitCode & 0xFF);

        CProfileFile saved(dir.filePath(QStringLiteral("VELK.INI")).toStdString());
        QVERIFY(saved.Load());
        QCOMPARE(saved.Get("Port", "NmeaConnect").value_or(""), std::string("True"));
        QCOMPARE(saved.Get("Devices", "COM1").value_or(""), link.toStdString());
        QVERIFY(saved.Get("KeyPad20", "Caption").has_value());
    }
};

int RunSmokeTests(int argc, char** argv) {
    SmokeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SmokeTest.moc"
