// The window layout through VELK.INI: windows open at exit come back at the
// next start in their saved order; a window closed by hand does not.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include "GuiFixtures.h"
#include "app/IniFrameSettings.h"
#include "app/MainFrame.h"
#include "settings/ProfileFile.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

class KindView : public QWidget, public IStationView {
public:
    KindView(CStation& station, ViewKind kind) : station_(station), kind_(kind) { station_.Views().Set(kind_, this); }
    ~KindView() override { station_.Views().Clear(kind_, this); }

private:
    CStation& station_;
    ViewKind kind_;
};

// One run of the station on the settings file `path`: `during` acts on the open window.
template <typename During>
void RunOnce(const std::string& path, During&& during) {
    FakePorts ports;
    ScriptedMessages messages;
    ScriptedFiles files;
    CIniFrameSettings settings(path);
    std::string error;
    QVERIFY(settings.Load(error));
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);
    CMainFrame frame(station, settings, ports, messages);
    for (ViewKind k : {ViewKind::NmeaTerminal, ViewKind::SkyView, ViewKind::GpsInfo}) {
        frame.RegisterWindowKind(k, [&station, k] { return new KindView(station, k); });
    }
    frame.show();
    during(frame, station);
    frame.close();
}

}  // namespace

class IniSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void windowsOpenAtExitComeBackAndClosedOnesDoNot() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("VELK.INI")).toStdString();

        RunOnce(path, [](CMainFrame& frame, CStation&) {
            frame.OpenChildWindow(ViewKind::GpsInfo);
            frame.OpenChildWindow(ViewKind::NmeaTerminal);
            frame.OpenChildWindow(ViewKind::SkyView);
            frame.ChildFrame(ViewKind::GpsInfo)->close();  // by hand: not to be reopened
            QTRY_VERIFY(frame.ChildFrame(ViewKind::GpsInfo) == nullptr);
        });
        CProfileFile file(path);
        QVERIFY(file.Load());
        QCOMPARE(file.Get("NmeaWnd", "Open").value_or(""), std::string("True"));
        QCOMPARE(file.Get("SkyView", "Open").value_or(""), std::string("True"));
        QCOMPARE(file.Get("InfoWnd", "Open").value_or(""), std::string("False"));
        QVERIFY(file.Get("NmeaWnd", "Placement").has_value());
        QVERIFY(file.Get("WndSeq", "1").has_value());
        QVERIFY(file.Get("WndSeq", "2").has_value());
        QCOMPARE(file.Get("WndSeq", "3").value_or("undef"), std::string("undef"));

        RunOnce(path, [](CMainFrame& frame, CStation& station) {
            QVERIFY(station.Views().IsOpen(ViewKind::NmeaTerminal));
            QVERIFY(station.Views().IsOpen(ViewKind::SkyView));
            QVERIFY(!station.Views().IsOpen(ViewKind::GpsInfo));
            QCOMPARE(frame.MdiArea()->subWindowList().size(), 2);
            // The window that was on top at exit is on top again.
            QCOMPARE(frame.MdiArea()->subWindowList(QMdiArea::StackingOrder).last(),
                     frame.ChildFrame(ViewKind::SkyView));
        });
    }
};

int RunIniSettingsTests(int argc, char** argv) {
    IniSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "IniSettingsTest.moc"
