// The real program: started in an empty directory and ended by SIGTERM (as a
// session logout ends it), it closes as "Exit" does and writes every setting
// with its default.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"

using namespace tarnwell;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void emptyDirectoryGetsEveryDefaultAtExit() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        station.setProcessEnvironment(env);
        station.setWorkingDirectory(dir.path());
        station.start(QStringLiteral(TARNWELL_GUI), {});
        QVERIFY(station.waitForStarted());
        QTest::qWait(1500);  // a signal during start-up waits anyway; this lets the window come up
        station.terminate();
        QVERIFY(station.waitForFinished(60000));
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);

        CProfileFile written(dir.filePath(QStringLiteral("VELK.INI")).toStdString());
        QVERIFY(written.Load());
        for (const SettingKey& key : SettingKeys()) {
            const auto value = written.Get(key.section, key.key);
            QVERIFY2(value.has_value(), (key.section + "/" + key.key).c_str());
            QCOMPARE(*value, key.defaultText);
        }
        QVERIFY(written.Get("MainWnd", "Placement").has_value());
    }
};

int RunStartupTests(int argc, char** argv) {
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
