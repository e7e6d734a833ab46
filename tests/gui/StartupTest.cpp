// The real program: started from a directory without VELK.INI (as the
// desktop's menu starts it) and ended by SIGTERM (as a session logout ends
// it), it works in the per-user directory, closes as "Exit" does and writes
// every setting with its default there.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/Version.h"
#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"

using namespace tarnwell;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void emptyDirectoryGetsEveryDefaultAtExit() {
        QTemporaryDir dir;
        QTemporaryDir config;
        QVERIFY(dir.isValid() && config.isValid());
        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.filePath(QStringLiteral("cfg")));
        station.setProcessEnvironment(env);
        station.setWorkingDirectory(dir.path());
        station.start(QStringLiteral(TARNWELL_GUI), {});
        QVERIFY(station.waitForStarted());
        QTest::qWait(1500);  // a signal during start-up waits anyway; this lets the window come up
        station.terminate();
        QVERIFY(station.waitForFinished(60000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);

        QVERIFY(QDir(dir.path()).isEmpty());
        CProfileFile written(config.filePath(QStringLiteral("cfg/tarnwell/VELK.INI")).toStdString());
        QVERIFY(written.Load());
        for (const SettingKey& key : SettingKeys()) {
            const auto value = written.Get(key.section, key.key);
            QVERIFY2(value.has_value(), (key.section + "/" + key.key).c_str());
            QCOMPARE(*value, key.defaultText);
        }
        QVERIFY(written.Get("MainWnd", "Placement").has_value());
    }

    // Answered before any window exists: no display is needed.
    void versionAndHelpWithoutDisplay() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const struct {
            const char* option;
            QString startsWith;
        } cases[] = {
            {"--version", QStringLiteral("tarnwell %1\n").arg(QString::fromLatin1(kVersionText))},
            {"-V", QStringLiteral("tarnwell %1\n").arg(QString::fromLatin1(kVersionText))},
            {"--help", QStringLiteral("usage: tarnwell ")},
            {"-h", QStringLiteral("usage: tarnwell ")},
        };
        for (const auto& c : cases) {
            QProcess station;
            station.setProcessEnvironment(env);
            station.start(QStringLiteral(TARNWELL_GUI), {QString::fromLatin1(c.option)});
            QVERIFY2(station.waitForFinished(30000), c.option);
            QCOMPARE(station.exitCode(), 0);
            const QString out = QString::fromUtf8(station.readAllStandardOutput());
            QVERIFY2(out.startsWith(c.startsWith), qPrintable(out));
        }
    }
};

int RunStartupTests(int argc, char** argv) {
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
