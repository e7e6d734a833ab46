// The survey window in the station: opening, caption, pane layout kept in the
// settings, the map's context menu and pinpoint, the cached map layers against
// a full repaint, and "Reset measured values".

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "common/QtCanvas.h"
#include "settings/WindowLayout.h"
#include "survey/PinpointDialog.h"
#include "survey/PixelCanvas.h"
#include "survey/SurveyPanes.h"
#include "survey/SurveySuite.h"
#include "survey/SurveyViewFrm.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// Builds a survey suite over the StationRig's frame, app settings, file picker and message sink,
// then shows the frame at 1100x800 so the child window, splitters and panes get real geometry to
// measure.
struct SurveyRig : StationRig {
    // No file exists at this path, and the first opening in the tests below expects the default
    // pane sizes of 230 and 100.
    CProfileFile profile{"/nonexistent/VELK.INI"};
    survey::CSurvey data;
    std::unique_ptr<CSurveySuite> suite;

    SurveyRig() {
        suite = std::make_unique<CSurveySuite>(*frame, app, profile, data, files, messages);
        frame->resize(1100, 800);
        frame->show();
    }
    // The suite was handed the frame by reference, so it is destroyed first, while that frame
    // still exists.
    ~SurveyRig() {
        suite.reset();
        frame.reset();
    }
    // Runs the Survey View command and returns the content widget of the SurveyFrame child.
    // Returns null if no such child exists or if its widget is not a CSurveyViewFrm, because
    // qobject_cast yields null in that case.
    CSurveyViewFrm* Open() {
        frame->Action(ids::kSurveyView)->trigger();
        QMdiSubWindow* sub = frame->ChildFrame(ViewKind::SurveyFrame);
        return sub != nullptr ? qobject_cast<CSurveyViewFrm*>(sub->widget()) : nullptr;
    }
    // Builds n fixes whose positions repeat with periods of 37 and 53 samples and hands each
    // snapshot to every survey view the station has registered. fixQuality is 0 on each 29th
    // sample (i = 0, 29, 58, …). Otherwise it is 2 when (i / 50) % 3 == 0 and 1 elsewhere, so i =
    // 1 gives 2, i = 50 gives 1 and i = 150 gives 2.
    void Feed(int n, double metresApart) {
        for (int i = 0; i < n; ++i) {
            GpsState s;
            s.latitude = 48.1173 + (i % 37) * metresApart * 9e-6;
            // The longitude offset changes sign every 7 samples: i = 0..6 adds it, i = 7..13
            // subtracts it.
            s.longitude = 11.516667 + (i % 53) * metresApart * 1.3e-5 * ((i / 7) % 2 == 0 ? 1 : -1);
            s.altitude = 545.0 + (i % 11) * 0.1;
            s.fixQuality = static_cast<uint8_t>(i % 29 == 0 ? 0 : (i / 50) % 3 == 0 ? 2 : 1);
            s.fixType = 3;
            const EpochSnapshot e = EpochSnapshot::Of(s);
            // Views that are not registered return null and are skipped, so Feed also works with
            // only some panes open.
            for (ViewKind k : {ViewKind::SurveyAltitude, ViewKind::SurveyMap, ViewKind::SurveyStats}) {
                if (IStationView* v = station.Views().Get(k)) v->TakeSample(e);
            }
        }
    }
};

// Searches the menu depth first, including submenus, for an exact text match. Returns the first
// match, or null when no item has that text.
QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text) return a;
        if (a->menu() != nullptr) {
            if (QAction* inner = FindAction(a->menu(), text)) return inner;
        }
    }
    return nullptr;
}

}  // namespace

class SurveyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithCaptionPanesAndDefaultLayout();
    void keepsThePaneSizesBetweenOpenings();
    void cachedLayersShowExactlyTheFullRepaint();
    void contextMenuCommandsAndCheckMarks();
    void pinpointDialogValidatesAndAnchors();
    void resetMeasuredValuesEmptiesThePanes();
    void pixelCanvasLinesBoxesAndClipping();
};

void SurveyWindowTest::opensWithCaptionPanesAndDefaultLayout() {
    SurveyRig rig;
    // This flag selects the caption suffix that is compared next.
    rig.station.surveySampleAll = true;
    CSurveyViewFrm* w = rig.Open();
    QVERIFY(w != nullptr);
    QCOMPARE(w->windowTitle(), QStringLiteral("Survey View - Sampling all valid and invalid data"));
    QVERIFY(rig.station.Views().Get(ViewKind::SurveyMap) != nullptr);
    QVERIFY(rig.station.Views().Get(ViewKind::SurveyAltitude) != nullptr);
    // The splitter sizes are applied only after layout, so this polls until the first pane reaches
    // 230.
    QTRY_COMPARE(w->Outer()->sizes().value(0), 230);
    QCOMPARE(w->Inner()->sizes().value(0), 100);
    QCOMPARE(rig.frame->ChildFrame(ViewKind::SurveyFrame)->size(), QSize(750, 550));
    // Status texts are refreshed only on request, so this call must come before the status bar is
    // read.
    rig.frame->UpdateStatusTexts();
    QCOMPARE(w->StatusBar()->currentMessage(), QStringLiteral("Auto Zoom"));
    // A second command brings the same window to the top.
    QCOMPARE(rig.Open(), w);
    // Destroying the MDI child directly must also remove the map and altitude views from the
    // station's registry.
    delete rig.frame->ChildFrame(ViewKind::SurveyFrame);
    QVERIFY(rig.station.Views().Get(ViewKind::SurveyMap) == nullptr);
    QVERIFY(rig.station.Views().Get(ViewKind::SurveyAltitude) == nullptr);
}

void SurveyWindowTest::keepsThePaneSizesBetweenOpenings() {
    SurveyRig rig;
    CSurveyViewFrm* w = rig.Open();
    QTRY_COMPARE(w->Outer()->sizes().value(0), 230);
    // The first size of Outer is saved as heightAlt and the first size of Inner as widthAlt, which
    // the profile read below checks.
    w->Outer()->setSizes({180, 300});
    w->Inner()->setSizes({140, 500});
    // Closing can defer the deletion, so the absence of the child is polled rather than checked at
    // once.
    rig.frame->ChildFrame(ViewKind::SurveyFrame)->close();
    QTRY_VERIFY(rig.frame->ChildFrame(ViewKind::SurveyFrame) == nullptr);
    const SurveyPaneSizes saved = ReadSurveyPaneSizes(rig.suite->Profile());
    QCOMPARE(saved.heightAlt, 180);
    QCOMPARE(saved.widthAlt, 140);
    // The window placement is stored under the key "SurveyView".
    QVERIFY(rig.settings.Placement("SurveyView").has_value());

    w = rig.Open();
    QTRY_COMPARE(w->Outer()->sizes().value(0), 180);
    QCOMPARE(w->Inner()->sizes().value(0), 140);
}

void SurveyWindowTest::cachedLayersShowExactlyTheFullRepaint() {
    SurveyRig rig;
    CSurveyViewFrm* w = rig.Open();
    // Gives the new window time to lay itself out before the pane is resized.
    QTest::qWait(50);
    CSurveyMapPane* pane = w->MapPane();
    // Fixes the pane size so that the reference bitmap built below has exactly the same dimensions
    // as the cached one.
    pane->resize(520, 400);
    rig.Feed(3000, 1.0);
    // Both drawing modes are checked: line with no sigma ellipse, then points with the sigma
    // ellipse.
    for (bool line : {true, false}) {
        rig.app.surveyLine = line;
        rig.app.surveySigma = !line;
        pane->Redraw(false);
        pane->Redraw(false);  // the view has settled
        const QPoint a(200, 150);
        // The click at a turns measuring on. The two moves that follow make the pane redraw a
        // measure line over an earlier one.
        QTest::mouseClick(pane, Qt::LeftButton, {}, a);
        QTest::mouseMove(pane, QPoint(260, 210));
        QTest::mouseMove(pane, QPoint(261, 212));
        QVERIFY(pane->Map().MeasureOn());

        // The reference image is a full repaint of every layer with PerSample track drawing. The
        // canvas is scoped so that it is destroyed before the images are compared.
        QImage full = CQtCanvas::MakeBitmap(pane->size());
        {
            CPixelCanvas canvas(full);
            pane->Map().Paint(canvas, rig.suite->MapOptions(), survey::TrackDrawing::PerSample);
        }
        QVERIFY2(full == pane->Bitmap(), line ? "line mode" : "points mode");
        // The next loop pass clicks again and expects measuring to turn on, so it has to start
        // from off.
        pane->Map().LeftButtonDown({a.x(), a.y()});  // measurement off again
    }
}

void SurveyWindowTest::contextMenuCommandsAndCheckMarks() {
    SurveyRig rig;
    // With zoom factor 1, the first menu shows Auto checked and 200% unchecked.
    rig.app.surveyZoomFactor = 1;
    rig.app.surveyLine = true;
    rig.app.surveySigma = false;
    CSurveyViewFrm* w = rig.Open();
    rig.Feed(20, 1.0);
    CSurveyMapPane* pane = w->MapPane();
    pane->Redraw(false);
    pane->Redraw(false);
    // Keeps the view chosen by auto zoom, so the effect of 200% can be measured against it.
    const survey::SurveyMapView autoView = rig.data.mapView;

    // The caller owns the returned menu; a null parent leaves it unattached.
    std::unique_ptr<QMenu> menu(pane->BuildContextMenu(nullptr));
    QVERIFY(FindAction(menu.get(), QStringLiteral("Auto"))->isChecked());
    QVERIFY(!FindAction(menu.get(), QStringLiteral("200%"))->isChecked());
    QVERIFY(FindAction(menu.get(), QStringLiteral("Line"))->isChecked());
    QVERIFY(!FindAction(menu.get(), QStringLiteral("Points"))->isChecked());
    QVERIFY(!FindAction(menu.get(), QStringLiteral("Sigma Ellipse"))->isChecked());
    QVERIFY(!FindAction(menu.get(), QStringLiteral("Pinpoint"))->isChecked());
    QVERIFY(FindAction(menu.get(), QStringLiteral("Open...")) != nullptr);
    QVERIFY(FindAction(menu.get(), QStringLiteral("Save as...")) != nullptr);
    FindAction(menu.get(), QStringLiteral("200%"))->trigger();
    FindAction(menu.get(), QStringLiteral("Points"))->trigger();
    FindAction(menu.get(), QStringLiteral("Sigma Ellipse"))->trigger();
    QCOMPARE(rig.app.surveyZoomFactor, 200);
    // Zooming to 200% halves the auto view's longitude span, for example 0.0004 becomes 0.0002.
    QCOMPARE(rig.data.mapView.spanLon, autoView.spanLon / 2);
    QVERIFY(!rig.app.surveyLine);
    QVERIFY(rig.app.surveySigma);

    // The check marks are set when the menu is built, so a new menu is needed to see the changed
    // options.
    menu.reset(pane->BuildContextMenu(nullptr));
    QVERIFY(FindAction(menu.get(), QStringLiteral("200%"))->isChecked());
    QVERIFY(!FindAction(menu.get(), QStringLiteral("Auto"))->isChecked());
    QVERIFY(FindAction(menu.get(), QStringLiteral("Points"))->isChecked());
    QVERIFY(FindAction(menu.get(), QStringLiteral("Sigma Ellipse"))->isChecked());
    // Arrow keys pan in a fixed zoom.
    const double lon = rig.data.mapView.centreLon;
    QTest::keyClick(pane, Qt::Key_Left);
    // At this fixed zoom, one Left key press moves centreLon down by exactly 0.00001.
    QCOMPARE(rig.data.mapView.centreLon, lon - 0.00001);

    // A zoom the menu does not list shows as Auto.
    rig.app.surveyZoomFactor = 120;
    menu.reset(pane->BuildContextMenu(nullptr));
    QVERIFY(FindAction(menu.get(), QStringLiteral("Auto"))->isChecked());
}

void SurveyWindowTest::pinpointDialogValidatesAndAnchors() {
    SurveyRig rig;
    CSurveyViewFrm* w = rig.Open();
    rig.Feed(20, 1.0);
    CSurveyMapPane* pane = w->MapPane();
    pane->Redraw(false);
    pane->Redraw(false);
    // The stored pinpoint strings fill the dialog's edits before it is shown.
    rig.app.pinpointLat = "48.07336567";
    rig.app.pinpointLon = "11.64994616";

    // A latitude of 91 is rejected, so the first round ends with one message, pinpoint off and the
    // stored latitude unchanged.
    QString lat = QStringLiteral("91"), lon = QStringLiteral("11.5");
    QStringList shownLat, titles;
    // Runs in place of the modal dialog: it records what the dialog showed, enters the current lat
    // and lon, and accepts.
    rig.frame->runDialog = [&](QDialog& d) -> int {
        auto& dialog = dynamic_cast<CPinpointDialog&>(d);
        shownLat << dialog.LatitudeEdit()->text();
        titles << dialog.windowTitle();
        dialog.LatitudeEdit()->setText(lat);
        dialog.LongitudeEdit()->setText(lon);
        return static_cast<int>(QDialog::Accepted);
    };
    pane->OnPinpoint();
    QCOMPARE(shownLat.value(0), QStringLiteral("48.07336567"));
    QCOMPARE(titles.value(0), QStringLiteral("Pinpoint position"));
    QCOMPARE(rig.messages.shown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(rig.messages.shown[0]), QStringLiteral("GPSTarnwell: Wrong input value"));
    QVERIFY(!pane->Map().PinpointOn());
    QCOMPARE(rig.app.pinpointLat, std::string("48.07336567"));

    lat = QStringLiteral("48.1173");
    lon = QStringLiteral("11.516667");
    pane->OnPinpoint();
    QCOMPARE(rig.messages.shown.size(), size_t{1});
    QVERIFY(pane->Map().PinpointOn());
    QVERIFY(pane->Map().MeasureOn());
    // Accepted values are stored reformatted with a leading space and nine decimals: "48.1173"
    // becomes " 48.117300000".
    QCOMPARE(rig.app.pinpointLat, std::string(" 48.117300000"));
    QCOMPARE(rig.app.pinpointLon, std::string(" 11.516667000"));
    // ToPixel takes longitude first, then latitude.
    QCOMPARE(pane->Map().AnchorPixel(), pane->Map().ToPixel(11.516667, 48.1173));
    std::unique_ptr<QMenu> menu(pane->BuildContextMenu(nullptr));
    QVERIFY(FindAction(menu.get(), QStringLiteral("Pinpoint"))->isChecked());
    FindAction(menu.get(), QStringLiteral("Pinpoint"))->trigger();  // off again, without the dialog
    // Two recorded latitudes mean the dialog ran only for the two OnPinpoint calls and not for the
    // menu toggle.
    QCOMPARE(shownLat.size(), 2);
    QVERIFY(!pane->Map().PinpointOn());
    QVERIFY(!pane->Map().MeasureOn());
}

void SurveyWindowTest::resetMeasuredValuesEmptiesThePanes() {
    SurveyRig rig;
    CSurveyViewFrm* w = rig.Open();
    // Feeding and redrawing first makes the counts and the altitude span non-zero, so the reset
    // has something to clear.
    rig.Feed(50, 1.0);
    w->MapPane()->Redraw(false);
    w->AltPane()->Redraw(false);
    QVERIFY(rig.data.longitude.Count() > 0);
    QVERIFY(rig.data.altitudeView.altSpan > 0);
    // The reset is reached through the frame's command, not through the suite directly.
    rig.frame->Action(ids::kResetMeasured)->trigger();
    QCOMPARE(rig.data.longitude.Count(), 0);
    QCOMPARE(rig.data.altitude.Count(), 0);
    QCOMPARE(rig.data.validSampleCount, 0);
    QVERIFY(!w->MapPane()->Map().PinpointOn());
    // Repainted after the reset: the empty view again.
    QCOMPARE(rig.data.altitudeView.altCentre, 0.0);
}

void SurveyWindowTest::pixelCanvasLinesBoxesAndClipping() {
    QImage image(12, 8, QImage::Format_RGB32);
    // Lists the non-black pixels row by row (y, then x), so each expected list must follow that
    // order.
    auto set = [&] {
        QList<QPoint> out;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(0, 0, 0)) out << QPoint(x, y);
            }
        }
        return out;
    };
    struct Case {
        const char* name;
        draw::Point a, b;
        QList<QPoint> pixels;
    } cases[] = {
        {"one pixel short of the end", {1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}}},
        {"shallow, halves rounded up", {0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}}},
        {"steep, backwards", {2, 5}, {1, 2}, {{1, 3}, {2, 4}, {2, 5}}},
        {"zero length draws nothing", {5, 5}, {5, 5}, {}},
        {"clipped, far off both ends", {-10000000, 7}, {10000000, 7}, {}},
    };
    for (const Case& c : cases) {
        image.fill(Qt::black);
        {
            CPixelCanvas canvas(image);
            canvas.SetPen({draw::PenStyle::Solid, 1, {255, 0, 0}});
            canvas.Line(c.a, c.b);
        }
        QList<QPoint> expected = c.pixels;
        // The clipped case leaves its pixel list empty, and this step fills in all 12 pixels of
        // row 7. The zero-length case has a.y = 5, so its list stays empty.
        if (expected.isEmpty() && c.a.y == 7) {
            for (int x = 0; x < 12; ++x) expected << QPoint(x, 7);
        }
        QCOMPARE(set(), expected);
    }
    image.fill(Qt::black);
    {
        CPixelCanvas canvas(image);
        canvas.SetPen({draw::PenStyle::Solid, 1, {0, 0, 255}});
        canvas.SetBrush({draw::BrushStyle::Solid, {255, 255, 255}});
        // The right and bottom edges are exclusive. {2,2,4,4} covers only (2..3, 2..3), all of it
        // pen border, so (4,4) stays black.
        canvas.Rectangle({2, 2, 4, 4});
        // In {6,2,10,6}, (7,3) is interior and gets the white brush, (9,5) is on the border, and
        // (10,6) is outside.
        canvas.Rectangle({6, 2, 10, 6});
    }
    QCOMPARE(image.pixel(2, 2), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(3, 3), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(4, 4), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(9, 5), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(7, 3), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(10, 6), qRgb(0, 0, 0));

    // Up and down one column: rows painted once stay, another colour in between counts.
    image.fill(Qt::black);
    {
        CPixelCanvas canvas(image);
        canvas.SetPen({draw::PenStyle::Solid, 1, {255, 0, 0}});
        const draw::Point zigzag[] = {{3, 1}, {3, 6}, {3, 2}, {3, 7}};
        // The polyline paints rows 1–5, then 6 down to 3, then 2–6, all red; row 7 is each last
        // segment's excluded end.
        canvas.Polyline(zigzag);
        canvas.SetPen({draw::PenStyle::Solid, 1, {0, 0, 255}});
        // Blue over rows 4 and 5; the excluded end 6 stays red.
        canvas.Line({3, 4}, {3, 6});
        canvas.SetPen({draw::PenStyle::Solid, 1, {255, 0, 0}});
        // Red over row 5 only, since the end row 4 is excluded and keeps its blue.
        canvas.Line({3, 5}, {3, 4});
    }
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), none = qRgb(0, 0, 0);
    const QRgb column[] = {none, red, red, red, blue, red, red, none};
    for (int y = 0; y < 8; ++y) QCOMPARE(image.pixel(3, y), column[y]);
}

// Runs every private slot of SurveyWindowTest; QTest::qExec returns 0 when all of them pass.
int RunSurveyWindowTests(int argc, char** argv) {
    SurveyWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SurveyWindowTest.moc"
