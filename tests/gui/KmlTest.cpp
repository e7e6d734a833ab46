// The colour button and its pop-up, "KML Settings", and the conversion in the
// station, on the offscreen platform with stand-in prompts and viewer.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <sstream>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/StatusBar.h"
#include "controls/ColourPicker.h"
#include "kml/KmlSettingsDialog.h"
#include "kml/KmlSuite.h"
#include "kml/KmlViewer.h"
#include "terminal/PortSender.h"
#include "terminal/TerminalSuite.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;
using palette::kAutomatic;
using palette::kAutomaticColour;
using palette::kCustom;

namespace {

// TARNWELL_TEST_DATA comes from the build and names the directory of the sample NMEA files.
const std::string kData = std::string(TARNWELL_TEST_DATA) + "/kml/";

// Stands in for the external viewer: it records each path it is asked to open instead of starting
// anything.
struct RecordingViewer : IKmlViewer {
    std::vector<std::string> opened;
    void Open(const std::string& path) override { opened.push_back(path); }
};

// Truncates any earlier file and writes the bytes unchanged, in binary mode.
void WriteWhole(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The station with the terminals (for playback) and the KML export plugged in.
struct Rig : TerminalRig {
    RecordingViewer viewer;
    std::unique_ptr<CKmlSuite> kml;
    // What the dialog is to look like when the command opens it; then OK.
    std::function<void(CKmlSettingsDialog&)> fill;

    // Every dialog other than KML Settings is accepted untouched. The KML dialog is filled by fill
    // and then accepted, and its result is returned, which stays Rejected when accept's own checks
    // refuse the values.
    Rig() : TerminalRig({false, 5, 4800, false, 6, 38400}, {}, false) {
        frame->runDialog = [this](QDialog& d) {
            auto* dialog = dynamic_cast<CKmlSettingsDialog*>(&d);
            if (dialog == nullptr) return int(QDialog::Accepted);
            if (fill) fill(*dialog);
            dialog->accept();
            return dialog->result();
        };
        // The suite refers to the frame, the file prompts, the message box and the recording
        // viewer, so all of them must outlive it.
        kml = std::make_unique<CKmlSuite>(*frame, files, messages, viewer);
    }
    // Destroyed in reverse order of dependence: the KML suite, then the terminals, then the frame.
    ~Rig() {
        kml.reset();
        terminals.reset();
        frame.reset();
    }
    // fill keeps copies of the paths and runs when the command opens the dialog, which then gets
    // OK.
    void Convert(const std::string& in, const std::string& out, bool startViewer) {
        fill = [=](CKmlSettingsDialog& d) {
            d.NmeaPath()->setText(QString::fromStdString(in));
            d.KmlPath()->setText(QString::fromStdString(out));
            d.StartViewer()->setChecked(startViewer);
        };
        frame->Action(ids::kConvertNmeaToKml)->trigger();
    }
};

// Answers the system colour dialog for the picker.
struct ColourDialogScript {
    // An empty answer stands for Cancel in the colour dialog. asked records the colour each call
    // started from.
    std::optional<uint32_t> answer;
    std::vector<uint32_t> asked;
    void Attach(CColourPicker& picker) {
        // The hook replaces the system colour dialog, so no window waits for a person.
        picker.chooseCustomColour = [this](uint32_t start, QWidget*) {
            asked.push_back(start);
            return answer;
        };
    }
};

// One spy per picker signal, created before the popup opens so that no emission is missed.
struct PickerSpies {
    QSignalSpy sel, drop, close, ok, cancel;
    explicit PickerSpies(CColourPicker* p)
        : sel(p, &CColourPicker::selChange),
          drop(p, &CColourPicker::dropDown),
          close(p, &CColourPicker::closeUp),
          ok(p, &CColourPicker::selEndOk),
          cancel(p, &CColourPicker::selEndCancel) {}
};

// The first argument of the i-th emission, read as a colour.
uint32_t Arg(const QSignalSpy& spy, qsizetype i) { return spy.at(i).at(0).value<uint32_t>(); }

}  // namespace

class KmlTest : public QObject {
    Q_OBJECT
private slots:
    void popupMarksTheStartingColour();
    void arrowKeysEnterAndEscape();
    void moreColoursOpensTheColourDialog();
    void mouseChoosesAndPopupOpensAboveNearTheBottom();
    void dialogShowsTheCurrentValues();
    void fieldsRevertOnLeavingAndOkChecksRanges();
    void browseAsksBeforeOverwriting();
    void okWithAnEmptyPathConvertsNothing();
    void dialogWritesWhatTheCliWrites();
    void failuresStartNoViewer();
    void largeFileConvertsOffTheUiThreadAndCancels();
    void screenshots();
};

void KmlTest::popupMarksTheStartingColour() {
    QWidget host;
    auto* picker = new CColourPicker(&host);
    picker->setText(QStringLiteral("3D"));
    host.resize(200, 80);
    host.show();

    // A colour found in no palette cell marks the "More Colours..." area as chosen, and nothing is
    // hovered yet.
    picker->SetColour(palette::Rgb(1, 2, 3));  // in no cell
    QTest::mouseClick(picker, Qt::LeftButton);
    QVERIFY(picker->Popup() != nullptr && picker->Active());
    QCOMPARE(picker->Popup()->Chosen(), kCustom);
    QCOMPARE(picker->Popup()->Hovered(), palette::kNone);
    QTest::keyClick(picker->Popup(), Qt::Key_Escape);
    QVERIFY(!picker->Active());

    // Automatic: its area marked, the swatch in the button face colour.
    picker->SetColour(kAutomaticColour);
    const QImage face = picker->grab().toImage();
    // A point 6 px in from the left at mid height lies inside the swatch drawn on the button.
    const QPoint inside(6, picker->height() / 2);
    QCOMPARE(face.pixelColor(inside), picker->palette().color(QPalette::Button));
    picker->SetColour(palette::Rgb(255, 0, 0));
    QCOMPARE(picker->grab().toImage().pixelColor(inside), QColor(255, 0, 0));
    picker->SetColour(kAutomaticColour);
    QTest::mouseClick(picker, Qt::LeftButton);
    QCOMPARE(picker->Popup()->Chosen(), kAutomatic);
    QTest::keyClick(picker->Popup(), Qt::Key_Escape);

    // A picker without the two areas marks nothing for a foreign colour.
    picker->SetDefaultText(QString());
    picker->SetCustomText(QString());
    picker->SetColour(palette::Rgb(1, 2, 3));
    QTest::mouseClick(picker, Qt::LeftButton);
    QCOMPARE(picker->Popup()->Chosen(), palette::kNone);
    QVERIFY(picker->Popup()->Layout().customArea.width == 0);
    QTest::keyClick(picker->Popup(), Qt::Key_Escape);
}

void KmlTest::arrowKeysEnterAndEscape() {
    QWidget host;
    auto* picker = new CColourPicker(&host);
    host.show();
    // Cell 39 is white, the last cell in the grid.
    const uint32_t white = palette::kColours[39].rgb;
    picker->SetColour(white);
    PickerSpies spies(picker);

    // From the chosen cell 39, Right goes to "More Colours...", Right again to
    // "Automatic", then cell 0; Left on cell 0 goes back to "Automatic".
    QTest::mouseClick(picker, Qt::LeftButton);
    CColourPalettePopup* popup = picker->Popup();
    QCOMPARE(spies.drop.count(), 1);
    QCOMPARE(popup->Chosen(), 39);
    // The first arrow key with nothing hovered only lands on the chosen cell; it does not move.
    QTest::keyClick(popup, Qt::Key_Down);  // nothing hovered yet: lands on the chosen cell
    QCOMPARE(popup->Hovered(), 39);
    QTest::keyClick(popup, Qt::Key_Right);
    QCOMPARE(popup->Hovered(), kCustom);
    QTest::keyClick(popup, Qt::Key_Right);
    QCOMPARE(popup->Hovered(), kAutomatic);
    QTest::keyClick(popup, Qt::Key_Right);
    QCOMPARE(popup->Hovered(), 0);
    QTest::keyClick(popup, Qt::Key_Left);
    QCOMPARE(popup->Hovered(), kAutomatic);
    // Down from Automatic goes to cell 0, and Down again to cell 8, one row of eight lower.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(popup->Hovered(), 8);
    QCOMPARE(Arg(spies.sel, spies.sel.count() - 1), palette::kColours[8].rgb);
    QCOMPARE(picker->Colour(), white);  // without track-selection hovering leaves the button alone

    // Escape after hovering over several cells: the starting colour, close-up and cancel.
    QTest::keyClick(popup, Qt::Key_Escape);
    QCOMPARE(picker->Colour(), white);
    QCOMPARE(spies.close.count(), 1);
    QCOMPARE(spies.cancel.count(), 1);
    QCOMPARE(Arg(spies.cancel, 0), white);
    QCOMPARE(spies.ok.count(), 0);
    QTRY_VERIFY(picker->Popup() == nullptr);

    // Track-selection follows the hover; Enter takes the cell and reports the change.
    picker->SetTrackSelection(true);
    // Emissions from the first round are dropped so the count below covers only this round.
    spies.sel.clear();
    QTest::mouseClick(picker, Qt::LeftButton);
    // The first Up lands on the chosen cell 39, and the second moves one row up: 39 - 8 = 31.
    QTest::keyClick(picker->Popup(), Qt::Key_Up);    // from 39 (chosen) ...
    QTest::keyClick(picker->Popup(), Qt::Key_Up);    // ... to 31
    QCOMPARE(picker->Colour(), palette::kColours[31].rgb);
    QTest::keyClick(picker->Popup(), Qt::Key_Return);
    QCOMPARE(picker->Colour(), palette::kColours[31].rgb);
    // Return takes the hovered cell, reports it once through selEndOk, and closes the popup.
    QCOMPARE(spies.ok.count(), 1);
    QCOMPARE(Arg(spies.ok, 0), palette::kColours[31].rgb);
    QCOMPARE(spies.close.count(), 2);
    // Two hovers; the end brings no further change, since tracking set the colour already.
    QCOMPARE(spies.sel.count(), 2);
}

void KmlTest::moreColoursOpensTheColourDialog() {
    QWidget host;
    auto* picker = new CColourPicker(&host);
    host.show();
    ColourDialogScript dialog;
    dialog.Attach(*picker);
    const uint32_t start = palette::Rgb(10, 20, 30);
    picker->SetColour(start);
    PickerSpies spies(picker);

    dialog.answer = palette::Rgb(200, 100, 50);
    QTest::mouseClick(picker, Qt::LeftButton);
    // The starting colour is in no cell, so the first Up lands on the chosen "More Colours..."
    // area.
    QTest::keyClick(picker->Popup(), Qt::Key_Up);  // the chosen "More Colours..."
    QCOMPARE(picker->Popup()->Hovered(), kCustom);
    // Space activates the area. The colour dialog starts from the button's colour, and its answer
    // becomes the new colour.
    QTest::keyClick(picker->Popup(), Qt::Key_Space);
    QCOMPARE(dialog.asked, std::vector<uint32_t>{start});
    QCOMPARE(picker->Colour(), palette::Rgb(200, 100, 50));
    QCOMPARE(spies.ok.count(), 1);
    QCOMPARE(spies.sel.count(), 2);  // the hover (the starting colour), then the new colour
    QTRY_VERIFY(picker->Popup() == nullptr);

    // Cancelling the colour dialog cancels the whole choice.
    dialog.answer.reset();
    QTest::mouseClick(picker, Qt::LeftButton);
    QTest::keyClick(picker->Popup(), Qt::Key_Up);
    QTest::keyClick(picker->Popup(), Qt::Key_Enter);
    QCOMPARE(picker->Colour(), palette::Rgb(200, 100, 50));
    // Cancelling the colour dialog ends the choice with selEndCancel, and the colour from the last
    // round stays.
    QCOMPARE(spies.cancel.count(), 1);
    QCOMPARE(spies.ok.count(), 1);
}

void KmlTest::mouseChoosesAndPopupOpensAboveNearTheBottom() {
    QWidget host;
    host.setWindowFlag(Qt::FramelessWindowHint);
    auto* picker = new CColourPicker(&host);
    host.resize(120, picker->sizeHint().height());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The host sits 5 px above the bottom of the screen, so the popup has no room below the
    // button.
    host.move(screen.left() + 20, screen.bottom() - host.height() - 5);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PickerSpies spies(picker);

    QTest::mouseClick(picker, Qt::LeftButton);
    CColourPalettePopup* popup = picker->Popup();
    // The popup's bottom edge lies above the button's top, so the popup opened above it.
    QVERIFY(popup->geometry().bottom() < picker->mapToGlobal(QPoint(0, 0)).y());

    const QPoint cell = popup->ItemRect(13).center();
    QTest::mouseMove(popup, cell);
    QCOMPARE(popup->Hovered(), 13);
    // Releasing the button over a cell takes that cell; no separate press is needed.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, cell);
    QCOMPARE(picker->Colour(), palette::kColours[13].rgb);
    QCOMPARE(spies.ok.count(), 1);
}

void KmlTest::dialogShowsTheCurrentValues() {
    ScriptedMessages messages;
    ScriptedFiles files;
    KmlSettings settings;
    settings.trackWidth = 7;
    settings.tickScale = 29 * 0.01f;  // kept as 0.2899999...
    settings.tilt = 27;
    settings.range = 1200;
    settings.altitudeMode = KmlAltitudeMode::Absolute;
    settings.trackColour = palette::Rgb(255, 0, 0);
    CKmlSettingsDialog dialog(settings, files, messages);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("KML Settings"));
    QCOMPARE(dialog.Width()->value(), 7);  // the width in use, not a fixed one
    // The scale is shown rounded: 0.28999 × 100 cut to an integer would give 28, but the field
    // shows 29.
    QCOMPARE(dialog.Scale()->value(), 29);
    QCOMPARE(dialog.Angle()->value(), 27);
    QCOMPARE(dialog.AngleText()->text(), QStringLiteral("27"));
    QVERIFY(dialog.AngleText()->isReadOnly());
    QCOMPARE(dialog.Range()->value(), 1200);
    QVERIFY(dialog.Absolute()->isChecked() && !dialog.ClampToGround()->isChecked());
    QCOMPARE(dialog.TrackColour()->Colour(), palette::Rgb(255, 0, 0));
    QCOMPARE(dialog.Fix2dColour()->Colour(), palette::Rgb(0, 0, 255));
    QCOMPARE(dialog.Angle()->maximum(), 90);
    // An angle of 0..90 with ticks every 9 gives ten intervals.
    QCOMPARE(dialog.Angle()->tickInterval(), 9);

    dialog.Angle()->setValue(63);
    QCOMPARE(dialog.AngleText()->text(), QStringLiteral("63"));
    // OK without touching the rest keeps every value, however often.
    dialog.accept();
    // Load refills the controls from the settings, so a second OK must produce the same values
    // again.
    dialog.Load();
    dialog.accept();
    QCOMPARE(settings.trackWidth, 7);
    QCOMPARE(static_cast<int>(std::lround(settings.tickScale * 100)), 29);
    QCOMPARE(dialog.Scale()->value(), 29);
    QCOMPARE(settings.tilt, 63);

    // Cancel leaves the settings as they were.
    dialog.Load();
    dialog.Width()->SetValue(50);
    // Cancel writes nothing back, so the width of 50 never reaches the settings.
    dialog.reject();
    QCOMPARE(settings.trackWidth, 7);
}

void KmlTest::fieldsRevertOnLeavingAndOkChecksRanges() {
    ScriptedMessages messages;
    ScriptedFiles files;
    KmlSettings settings;
    CKmlSettingsDialog dialog(settings, files, messages);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The window is made active so that focus changes, and with them the checks on leaving a
    // field, take effect.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // Each case depends on the one before it: a rejected entry restores the field's last good
    // value, starting from the defaults 15, 1 and 5000.
    const struct {
        CRangeSpinField* field;
        const char* typed;
        int after;
    } cases[] = {
        {dialog.Scale(), "150", 15},  // outside 1..100: the value from before
        {dialog.Scale(), "0", 15},
        {dialog.Scale(), "42", 42},
        {dialog.Width(), "101", 1},
        {dialog.Range(), "99", 5000},
        {dialog.Range(), "30001", 5000},
        {dialog.Range(), "100", 100},
    };
    for (const auto& c : cases) {
        c.field->setFocus();
        QTRY_VERIFY(c.field->hasFocus());
        c.field->selectAll();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        // Moving the focus away is what makes the field check and, if needed, restore its text.
        dialog.NmeaPath()->setFocus();  // leaving the field
        QTRY_VERIFY(!c.field->hasFocus());
        QCOMPARE(c.field->value(), c.after);
    }
    // The altitude's arrows go down to 0, which OK does not take.
    dialog.Range()->SetValue(100);
    // The arrows clamp at the spin box's minimum of 0, which lies below the 100 that OK takes.
    dialog.Range()->stepBy(-1000);
    QCOMPARE(dialog.Range()->value(), 0);
    dialog.accept();
    // OK refuses the out-of-range altitude: the dialog stays open, rejected, with its message, and
    // settings.range stays 5000.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(messages.shown.back(), std::string("GPSTarnwell: Please enter an integer between 100 and 30000."));
    QCOMPARE(settings.range, 5000);
}

void KmlTest::browseAsksBeforeOverwriting() {
    QTemporaryDir dir;
    const std::string existing = dir.filePath(QStringLiteral("old.kml")).toStdString();
    const std::string fresh = dir.filePath(QStringLiteral("new.kml")).toStdString();
    WriteWhole(existing, "earlier");
    ScriptedMessages messages;
    ScriptedFiles files;
    KmlSettings settings;
    CKmlSettingsDialog dialog(settings, files, messages);

    // "No" shows the file dialog again; a new name is taken at once.
    files.answers = {existing, fresh};
    messages.answers = {MsgAnswer::No};
    dialog.BrowseKmlButton()->click();
    QCOMPARE(files.asked, 2);
    QCOMPARE(messages.shown, std::vector<std::string>{"SaveAs: Overwrite existing file?"});
    QCOMPARE(dialog.KmlPath()->text().toStdString(), fresh);

    // "Yes" takes the existing file; Cancel in the file dialog changes nothing.
    files.answers = {existing};
    messages.answers = {MsgAnswer::Yes};
    dialog.BrowseKmlButton()->click();
    QCOMPARE(dialog.KmlPath()->text().toStdString(), existing);
    // An empty answer stands for Cancel in the file dialog.
    files.answers = {std::nullopt};
    dialog.BrowseKmlButton()->click();
    QCOMPARE(dialog.KmlPath()->text().toStdString(), existing);

    files.answers = {std::string("/data/walk.txt")};
    dialog.BrowseNmeaButton()->click();
    QCOMPARE(dialog.NmeaPath()->text(), QStringLiteral("/data/walk.txt"));

    // A typed name that exists is asked about at OK; "No" keeps the dialog open.
    dialog.KmlPath()->setText(dir.filePath(QStringLiteral("typed.kml")));
    WriteWhole(dir.filePath(QStringLiteral("typed.kml")).toStdString(), "earlier");
    messages.answers = {MsgAnswer::No};
    messages.shown.clear();
    dialog.accept();
    QCOMPARE(messages.shown, std::vector<std::string>{"SaveAs: Overwrite existing file?"});
    // "No" to overwriting leaves no conversion requested.
    QVERIFY(!dialog.ConvertRequested());
    // The browsed one was asked about already.
    dialog.KmlPath()->setText(QString::fromStdString(existing));
    dialog.accept();
    QVERIFY(dialog.ConvertRequested());
    QCOMPARE(settings.outputPath, existing);
    // outputFileName is the last part of the path, and inputPath is the NMEA file picked with
    // Browse.
    QCOMPARE(settings.outputFileName, std::string("old.kml"));
    QCOMPARE(settings.inputPath, std::string("/data/walk.txt"));
}

void KmlTest::okWithAnEmptyPathConvertsNothing() {
    Rig rig;
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("out.kml")).toStdString();
    rig.fill = [&](CKmlSettingsDialog& d) {
        d.NmeaPath()->setText(QString::fromStdString(kData + "small.nmea"));
        // The KML path is emptied while the other values still change, to show that OK takes them
        // without converting.
        d.KmlPath()->clear();
        d.Width()->SetValue(9);
    };
    rig.frame->Action(ids::kConvertNmeaToKml)->trigger();
    QVERIFY(!rig.kml->Converting());
    QVERIFY(rig.messages.shown.empty());
    // The dialog's values reach the settings even though no conversion starts.
    QCOMPARE(rig.kml->Settings().trackWidth, 9);  // the values are taken all the same
    // The dialog is the same object next time: its path fields kept their texts.
    QCOMPARE(rig.kml->Dialog().NmeaPath()->text().toStdString(), kData + "small.nmea");
}

void KmlTest::dialogWritesWhatTheCliWrites() {
    Rig rig;
    QTemporaryDir dir;
    // The same file name in two directories: the document is named after it.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dialog")) && QDir(dir.path()).mkpath(QStringLiteral("cli")));
    const std::string out = dir.filePath(QStringLiteral("dialog/drive.kml")).toStdString();
    const std::string cliOut = dir.filePath(QStringLiteral("cli/drive.kml")).toStdString();
    rig.fill = [&](CKmlSettingsDialog& d) {
        d.NmeaPath()->setText(QString::fromStdString(kData + "small.nmea"));
        d.KmlPath()->setText(QString::fromStdString(out));
        d.TrackColour()->SetColour(palette::Rgb(255, 0, 0));
        d.NoFixColour()->SetColour(palette::Rgb(17, 34, 51));
        // Palette cell 9 is given to the CLI below as 255,104,32, so both runs must write the same
        // colour.
        d.Fix2dColour()->SetColour(palette::kColours[9].rgb);
        d.Fix3dColour()->SetColour(palette::Rgb(1, 2, 3));
        d.Width()->SetValue(12);
        d.Scale()->SetValue(37);
        d.Range()->SetValue(1200);
        d.Angle()->setValue(45);
        d.Absolute()->setChecked(true);
        d.StartViewer()->setChecked(true);
    };
    // The spy is attached before the command, because the command starts the conversion and the
    // signal must not be missed.
    QSignalSpy ended(rig.kml.get(), &CKmlSuite::conversionEnded);
    rig.frame->Action(ids::kConvertNmeaToKml)->trigger();
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.at(0).at(0).toInt(), static_cast<int>(KmlStatus::Written));
    QVERIFY2(rig.messages.shown.empty(), rig.messages.shown.empty() ? "" : rig.messages.shown[0].c_str());
    QCOMPARE(rig.viewer.opened, std::vector<std::string>{out});
    // The progress pane still names the written document after the conversion.
    QVERIFY(rig.frame->StatusPanes()->PaneText(CStationStatusBar::kProgress).contains(QStringLiteral("drive.kml")));

    QProcess cli;
    // TARNWELL_CLI comes from the build and names the command-line tool run as a separate process.
    cli.start(QStringLiteral(TARNWELL_CLI),
              {QStringLiteral("kml"), QString::fromStdString(kData + "small.nmea"), QString::fromStdString(cliOut),
               QStringLiteral("--track-colour=255,0,0"), QStringLiteral("--nofix-colour=17,34,51"),
               QStringLiteral("--2d-colour=255,104,32"), QStringLiteral("--3d-colour=1,2,3"),
               QStringLiteral("--track-width=12"), QStringLiteral("--tick-scale=0.37"), QStringLiteral("--range=1200"),
               QStringLiteral("--tilt=45"), QStringLiteral("--altitude-mode=absolute")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const std::string expected = ReadWhole(cliOut);
    QVERIFY(expected.find("<name>drive.kml</name>") != std::string::npos);
    // In aabbggrr order, 255,104,32 becomes FF (alpha), 20 (blue, 32), 68 (green, 104), FF (red).
    QVERIFY(expected.find("<color>FF2068FF</color>") != std::string::npos);  // Orange for 2D, as aabbggrr
    // The dialog's document must match the CLI's byte for byte, including the name taken from the
    // shared file name.
    QCOMPARE(ReadWhole(out), expected);
}

void KmlTest::failuresStartNoViewer() {
    Rig rig;
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("out.kml")).toStdString();
    QSignalSpy ended(rig.kml.get(), &CKmlSuite::conversionEnded);

    // A missing input: its message, the earlier document left alone and not opened.
    WriteWhole(out, "earlier");
    const std::string absent = dir.filePath(QStringLiteral("absent.nmea")).toStdString();
    // The output already exists, so OK asks first; the scripted "Yes" lets the conversion go
    // ahead.
    rig.messages.answers = {MsgAnswer::Yes};  // overwrite the typed, existing output
    rig.Convert(absent, out, true);
    QVERIFY(ended.wait(30000));
    QCOMPARE(rig.messages.shown, (std::vector<std::string>{"SaveAs: Overwrite existing file?",
                                                            "GPS Tarnwell: File '" + absent + "' not found"}));
    QVERIFY(rig.viewer.opened.empty());
    QCOMPARE(ReadWhole(out), std::string("earlier"));

    // Nothing decoded.
    const std::string rmcOnly = dir.filePath(QStringLiteral("rmc.nmea")).toStdString();
    // A file with only an RMC sentence, which the checks below expect to yield no track.
    WriteWhole(rmcOnly, WithChecksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"));
    rig.messages.shown.clear();
    rig.messages.answers = {MsgAnswer::Yes};
    rig.Convert(rmcOnly, out, true);
    QVERIFY(ended.wait(30000));
    QCOMPARE(rig.messages.shown.back(), std::string("GPS Tarnwell: Failed converting KML file"));
    QVERIFY(rig.viewer.opened.empty());
    // The earlier content is gone and the file is left empty, since overwriting was accepted
    // before the conversion failed.
    QCOMPARE(ReadWhole(out), std::string());
}

void KmlTest::largeFileConvertsOffTheUiThreadAndCancels() {
    Rig rig;
    QTemporaryDir dir;
    const std::string big = dir.filePath(QStringLiteral("big.nmea")).toStdString();
    const std::string out = dir.filePath(QStringLiteral("big.kml")).toStdString();
    {
        // 200 MB of one-second epochs, written a megabyte at a time.
        std::string block;
        int second = 0;
        // Each pass adds one epoch, a GGA and a GSA sentence, until the block reaches 1 << 20 =
        // 1,048,576 bytes. The seconds wrap to hours, minutes and seconds, modulo 24 hours.
        while (block.size() < (size_t{1} << 20)) {
            char body[120];
            std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                          second / 3600 % 24, second / 60 % 60, second % 60);
            block += WithChecksum(body) + WithChecksum("GPGSA,A,3,04,05,09,12,,,,,,,,,1.8,0.9,1.5");
            ++second;
        }
        std::ofstream file(big, std::ios::binary);
        // 200 copies of the block give about 200 MiB. The same times repeat in each copy.
        for (int i = 0; i < 200; ++i) file.write(block.data(), static_cast<std::streamsize>(block.size()));
        QVERIFY(file.good());
    }

    // A window that repaints all the time; its paints are counted while the file converts.
    QWidget probe;
    int paints = 0;
    // Counts paint events and returns false, so each paint still goes through.
    struct Painted : QObject {
        int& n;
        explicit Painted(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } counter(paints);
    probe.installEventFilter(&counter);
    probe.resize(100, 100);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, &probe, [&probe] { probe.update(); });
    // Asks for a repaint every 10 ms. Paints keep arriving only while the UI thread is free during
    // the conversion.
    repaint.start(10);

    QSignalSpy ended(rig.kml.get(), &CKmlSuite::conversionEnded);
    rig.Convert(big, out, true);
    QVERIFY(rig.kml->Converting());
    QVERIFY(rig.kml->CancelButton() != nullptr && !rig.kml->CancelButton()->isHidden());
    // Paints are counted from the start of the conversion, so earlier ones do not count.
    const int paintsAtStart = paints;
    QTRY_VERIFY_WITH_TIMEOUT(rig.kml->ShownPercent() > 0, 60000);
    // More than five paints while the conversion runs show that it does not hold the UI thread.
    QTRY_VERIFY(paints > paintsAtStart + 5);
    // The later checks need a conversion still running, so a finished one fails here.
    QVERIFY2(rig.kml->Converting(), "the conversion ended before the test could look at it");
    QVERIFY(rig.frame->StatusPanes()->PaneText(CStationStatusBar::kProgress).startsWith(QStringLiteral("KML ")));

    // A second conversion and a playback are refused, naming the running conversion.
    rig.Convert(kData + "small.nmea", dir.filePath(QStringLiteral("second.kml")).toStdString(), false);
    QCOMPARE(rig.messages.shown.size(), size_t{1});
    QVERIFY(rig.messages.shown[0].find("'" + big + "' to '" + out + "'") != std::string::npos);
    // The file prompt would answer with a sample file, yet playback is refused before it starts.
    rig.files.answers = {kData + "small.nmea"};
    rig.frame->Action(ids::kPlayNmea)->trigger();
    QCOMPARE(rig.messages.shown.size(), size_t{2});
    QVERIFY(rig.messages.shown[1].find("'" + big + "'") != std::string::npos);
    QVERIFY(!rig.station.playbackRunning);

    // Cancel: an empty output, no message, no viewer, the pane back as it was.
    rig.kml->CancelButton()->click();
    // Cancelling ends with the Cancelled status. There is no message, no viewer, and the output is
    // left empty.
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.at(0).at(0).toInt(), static_cast<int>(KmlStatus::Cancelled));
    QCOMPARE(rig.messages.shown.size(), size_t{2});
    QVERIFY(rig.viewer.opened.empty());
    QCOMPARE(ReadWhole(out), std::string());
    QVERIFY(rig.kml->CancelButton()->isHidden());
    // The station's record of the running conversion is cleared, so a new one may start.
    QVERIFY(rig.station.kmlConversion.empty());

    // While a playback runs, no conversion starts.
    rig.station.playbackRunning = true;
    rig.station.playbackFile = "/data/drive.txt";
    rig.Convert(kData + "small.nmea", dir.filePath(QStringLiteral("third.kml")).toStdString(), false);
    QVERIFY(!rig.kml->Converting());
    QVERIFY(rig.messages.shown.back().find("'/data/drive.txt'") != std::string::npos);
    rig.station.playbackRunning = false;
}

// Pictures for the README and the manual, taken on a real X display when
// TARNWELL_SCREENSHOTS names a directory.
void KmlTest::screenshots() {
    const QByteArray target = qgetenv("TARNWELL_SCREENSHOTS");
    // Runs only on an X display and only when the variable is set; offscreen runs skip it.
    if (target.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        QSKIP("pictures only on a real display, when asked for");
    }
    const QString shots = QString::fromLocal8Bit(target);
    Rig rig;
    rig.frame->resize(900, 600);
    rig.frame->move(0, 0);
    rig.frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.frame.get()));
    CKmlSettingsDialog& dialog = rig.kml->Dialog();
    dialog.Load();
    dialog.NmeaPath()->setText(QStringLiteral("/home/survey/drive-2026-12-12.txt"));
    dialog.KmlPath()->setText(QStringLiteral("/home/survey/drive-2026-12-12.kml"));
    dialog.Width()->SetValue(3);
    dialog.Angle()->setValue(45);
    dialog.StartViewer()->setChecked(true);
    dialog.show();
    dialog.move(140, 90);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(300);
    dialog.grab().save(shots + QStringLiteral("/kml-settings.png"));

    QTest::mouseClick(dialog.Fix3dColour(), Qt::LeftButton);
    CColourPalettePopup* popup = dialog.Fix3dColour()->Popup();
    QVERIFY(popup != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Left);
    QTest::qWait(300);
    // The popup is a window of its own, so the grab takes the screen area covering the dialog and
    // the popup, plus 8 px on each side.
    QRect area = dialog.frameGeometry().united(popup->geometry()).adjusted(-8, -8, 8, 8);
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(shots + QStringLiteral("/kml-colour-popup.png"));
    QTest::keyClick(popup, Qt::Key_Escape);
    dialog.hide();

    // The conversion's progress in the status bar.
    QTemporaryDir dir;
    const std::string big = dir.filePath(QStringLiteral("big.nmea")).toStdString();
    std::string block;
    // 20000 epochs with one GGA sentence each, written 100 times, so the conversion runs long
    // enough to show at least 10% progress.
    for (int s = 0; s < 20000; ++s) {
        char body[120];
        std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                      s / 3600 % 24, s / 60 % 60, s % 60);
        block += WithChecksum(body);
    }
    {
        std::ofstream file(big, std::ios::binary);
        for (int i = 0; i < 100; ++i) file << block;
    }
    rig.Convert(big, dir.filePath(QStringLiteral("big.kml")).toStdString(), false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.kml->ShownPercent() >= 10, 120000);
    QStatusBar* status = rig.frame->StatusPanes();
    QTest::qWait(100);
    status->grab().save(shots + QStringLiteral("/kml-progress.png"));
    rig.kml->Cancel();
    QSignalSpy ended(rig.kml.get(), &CKmlSuite::conversionEnded);
    QVERIFY(ended.wait(60000));
}

// Runs every slot of KmlTest with the command-line arguments QTest understands.
int RunKmlTests(int argc, char** argv) {
    KmlTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KmlTest.moc"
