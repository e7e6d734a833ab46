// The survey statistics pane as a widget: every field filled from the core's
// texts, the warning label's look, the form size.
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <QMdiSubWindow>

#include <memory>

#include "GuiFixtures.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "survey/SurveyDataPane.h"
#include "survey/SurveyPanes.h"
#include "survey/SurveySuite.h"
#include "survey/SurveyViewFrm.h"

using namespace tarnwell;

// Widget-level checks of the survey statistics pane, from a bare pane up to the pane inside the
// survey window of a full main frame; each slot builds its own objects, so the slots don't depend
// on each other.
class SurveyDataTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryFigure();
    void warningBlinksOnceTheBufferIsFull();
    void keepsItsFormSizeAndScrolls();
    void isTheSurveyWindowsStatisticsView();
};

namespace {

// Builds one survey epoch from the six fields the statistics read; every other field keeps its
// default.
survey::SurveySampleInput Epoch(uint8_t quality, uint8_t type, double hdop, double lat, double lon, double alt) {
    survey::SurveySampleInput in;
    in.fixQuality = quality;
    in.fixType = type;
    in.ggaHdop = hdop;
    in.latitude = lat;
    in.longitude = lon;
    in.altitude = alt;
    return in;
}

// A missing field yields a text that names it, so a failing QCOMPARE shows which field is absent
// rather than crashing on null.
QString Text(const gui::CSurveyData& pane, const char* name) {
    QLabel* f = pane.Field(name);
    return f != nullptr ? f->text() : QStringLiteral("<no field %1>").arg(QString::fromLatin1(name));
}

}  // namespace

void SurveyDataTest::showsEveryFigure() {
    survey::CSurvey s;
    // Two epochs chosen so the shares come out even: HDOP 1.0 and 2.5 give 50.0% above 2, fix
    // types 3 and 2 give one valid 2D, and qualities 1 and 2 give the 50.0% DGPS share.
    s.SamplePlayed(Epoch(1, 3, 1.0, -12.5, -45.5, 100), false);
    s.SamplePlayed(Epoch(2, 2, 2.5, -12.5001, -45.5002, 101), false);
    gui::CSurveyData pane;
    survey::SurveyCurrentValues current;
    current.latitude = -12.5;
    current.longitude = -45.5002;
    current.altitude = 101;
    current.pdop = 2.2;
    // The last argument picks units and coordinate format: with {1,1}, -12.5 reads 12°30.00000 S
    // (0.5° is 30 minutes), and the altitudes 100 and 101 average to 100.50 m.
    pane.Repaint(s, current, {1, 1});
    QCOMPARE(Text(pane, "precisionSamples"), QStringLiteral("2"));
    QCOMPARE(Text(pane, "pdop"), QStringLiteral("2.20"));
    QCOMPARE(Text(pane, "hdopAbove2"), QStringLiteral("50.0%"));
    QCOMPARE(Text(pane, "valid2D"), QStringLiteral("1"));
    QCOMPARE(Text(pane, "dgpsShare"), QStringLiteral("50.0%"));
    QCOMPARE(Text(pane, "latitude.measure"), QString::fromUtf8("12°30.00000"));
    QCOMPARE(Text(pane, "latitude.hemisphere"), QStringLiteral("S"));
    QCOMPARE(Text(pane, "longitude.hemisphere"), QStringLiteral("W"));
    QCOMPARE(Text(pane, "altitude.mean"), QStringLiteral("100.50 m"));
    QCOMPARE(Text(pane, "altitude.samples"), QStringLiteral("2"));
    QVERIFY(Text(pane, "cep95").endsWith(QStringLiteral(" m")));
    QVERIFY(Text(pane, "latitude.delta").endsWith(QStringLiteral(" m")));
    // Every field of the core's texts has a place.
    for (const char* name : {"hdopUpTo1", "hdopUpTo2", "vdop", "hdop", "fixSamples", "invalid", "valid3D", "dgps",
                             "invalidShare", "valid2DShare", "valid3DShare", "longitude.measure", "longitude.mean",
                             "latitude.stdDeviation", "longitude.max", "altitude.min", "altitude.delta", "cep50",
                             "drms2"}) {
        QVERIFY2(pane.Field(name) != nullptr, name);
        QVERIFY2(!pane.Field(name)->text().isEmpty(), name);
    }
    // Sized to the form before grabbing, so the saved picture shows the whole form and not the
    // default widget size.
    pane.resize(gui::CSurveyData::kFormWidth, gui::CSurveyData::kFormHeight);
    QDir().mkpath(QStringLiteral(TARNWELL_ARTIFACTS));
    pane.grab().save(QStringLiteral(TARNWELL_ARTIFACTS "/survey-data.png"));
    // With {2,2}, the same mean of 100.50 m reads 329.72 ft (100.5 / 0.3048), and the latitude
    // switches to decimal degrees.
    pane.Repaint(s, current, {2, 2});
    QCOMPARE(Text(pane, "altitude.mean"), QStringLiteral("329.72 ft"));
    QCOMPARE(Text(pane, "latitude.measure"), QString::fromUtf8("12.500000°"));
}

void SurveyDataTest::warningBlinksOnceTheBufferIsFull() {
    survey::CSurvey s;
    gui::CSurveyData pane;
    // Exactly kMaxSamples epochs, the count at which the warning text must appear.
    for (int i = 0; i < survey::kMaxSamples; ++i) s.SampleStatistics(Epoch(1, 3, 1.0, 0, 0, 0), false);
    pane.Repaint(s, {}, {});
    QCOMPARE(pane.WarningLabel()->text(), QStringLiteral("max number of samples has been reached"));
    // The first repaint after the buffer fills shows red text on yellow.
    QCOMPARE(pane.WarningLabel()->palette().color(QPalette::Window), QColor(255, 255, 0));
    QCOMPARE(pane.WarningLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(pane.WarningLabel()->font().pixelSize(), 12);
    QVERIFY(pane.WarningLabel()->font().bold());
    // A second repaint with nothing new swaps the look to yellow text on black, so the label
    // alternates on each repaint.
    pane.Repaint(s, {}, {});
    QCOMPARE(pane.WarningLabel()->palette().color(QPalette::Window), QColor(0, 0, 0));
    QCOMPARE(pane.WarningLabel()->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    s.ResetStatistics();
    // Resetting only the data is not enough here; the pane must also be reset to drop the text and
    // return the look to Hidden.
    pane.ResetPane();
    QVERIFY(pane.WarningLabel()->text().isEmpty());
    QCOMPARE(pane.WarningLookShown(), survey::WarningLook::Hidden);
    // After a reset, the empty data must not bring the warning back.
    pane.Repaint(s, {}, {});
    QVERIFY(pane.WarningLabel()->text().isEmpty());
}

void SurveyDataTest::keepsItsFormSizeAndScrolls() {
    gui::CSurveyData pane;
    // A viewport of 300x120 is smaller than the form, so the inner widget must keep the form size
    // and the scroll bars gain a range.
    pane.resize(300, 120);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QVERIFY(pane.widget()->width() >= gui::CSurveyData::kFormWidth);
    QVERIFY(pane.widget()->height() >= gui::CSurveyData::kFormHeight);
    QVERIFY(pane.horizontalScrollBar()->maximum() > 0);
    QVERIFY(pane.verticalScrollBar()->maximum() > 0);
}

void SurveyDataTest::isTheSurveyWindowsStatisticsView() {
    test::ScriptedMessages messages;
    test::ScriptedFiles files;
    test::MemorySettings settings;
    // Measure 2 selects feet, so 100 m later reads 328.08 ft.
    settings.measure = 2;
    AppSettings app;
    CProfileFile profile{"/nonexistent/VELK.INI"};
    test::FakePorts ports;
    CReceiver receiver;
    CStation station{receiver, ports, messages, files};
    survey::CSurvey data;
    // Left over from an earlier window: a new one starts empty.
    data.SampleStatistics(Epoch(1, 3, 1.0, 0, 0, 0), false);
    auto frame = std::make_unique<gui::CMainFrame>(station, settings, ports, messages);
    auto suite = std::make_unique<gui::CSurveySuite>(*frame, app, profile, data, files, messages);
    frame->show();

    frame->Action(gui::ids::kSurveyView)->trigger();
    QMdiSubWindow* sub = frame->ChildFrame(ViewKind::SurveyFrame);
    QVERIFY(sub != nullptr);
    auto* window = qobject_cast<gui::CSurveyViewFrm*>(sub->widget());
    auto* pane = qobject_cast<gui::CSurveyDataView*>(window->StatisticsPane());
    QVERIFY(pane != nullptr);
    // The window registers its statistics pane with the station as the SurveyStats view; the
    // samples below go through that interface.
    QCOMPARE(station.Views().Get(ViewKind::SurveyStats), static_cast<IStationView*>(pane));
    QCOMPARE(data.fixType.Count(), 0);

    GpsState state;
    state.fixType = 2;
    state.ggaHdop = 1.5;
    state.altitude = 100;
    IStationView* view = station.Views().Get(ViewKind::SurveyStats);
    view->TakeSample(EpochSnapshot::Of(state));
    // The second epoch, with fixType 1, is taken with surveySampleAll set; the count of 2 then
    // shows both epochs reached the data.
    station.surveySampleAll = true;
    state.fixType = 1;
    view->TakeSample(EpochSnapshot::Of(state));
    QCOMPARE(data.hdop.Count(), 2);
    receiver.state.pdop = 3.25;
    receiver.state.altitude = 100;
    // PDOP and altitude are read from the receiver state at redraw, not from the samples.
    view->Redraw(false);
    QCOMPARE(pane->Field("fixSamples")->text(), QStringLiteral("2"));
    QCOMPARE(pane->Field("pdop")->text(), QStringLiteral("3.25"));
    QCOMPARE(pane->Field("altitude.measure")->text(), QStringLiteral("328.08 ft"));

    // Reset Measured must clear the survey data and the receiver's PDOP, and the pane must show it
    // at once.
    frame->Action(gui::ids::kResetMeasured)->trigger();
    QCOMPARE(data.fixType.Count(), 0);
    QCOMPARE(data.hdop.Count(), 0);
    QCOMPARE(receiver.state.pdop, 0.0);
    QCOMPARE(pane->Field("pdop")->text(), QStringLiteral("0.00"));
    QCOMPARE(pane->WarningLookShown(), survey::WarningLook::Hidden);

    sub->close();
    // Waits, because the view is only unregistered after the close has been processed.
    QTRY_VERIFY(station.Views().Get(ViewKind::SurveyStats) == nullptr);
    // The suite is built on the frame, so it is destroyed before the frame.
    suite.reset();
    frame.reset();
}

// Runs this class's slots; the result is zero only when every slot passes.
int RunSurveyDataTests(int argc, char** argv) {
    SurveyDataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SurveyDataTest.moc"
