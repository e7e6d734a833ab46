// The terminal windows, command keys and sending, and recording/playback, on
// the offscreen platform with stand-in ports, prompts and sender.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/CommandIds.h"
#include "GuiFixtures.h"
#include "StationRig.h"
#include "link/LinkPorts.h"
#include "terminal/KeypadDialog.h"
#include "app/MainFrame.h"
#include "terminal/NmeaTerminalWindow.h"
#include "terminal/OutputTerminalWindow.h"
#include "terminal/PortSender.h"
#include "app/StatusBar.h"
#include "terminal/TerminalIds.h"
#include "terminal/TerminalSuite.h"
#include "nmea/StateJson.h"
#include "terminal/TerminalText.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

// Accepts every dialog without showing it, so commands that ask for confirmation go ahead unless a
// test installs its own runDialog.
struct Rig : TerminalRig {
    Rig() : TerminalRig({true, 5, 4800, true, 6, 38400}, {5, 6}) {
        frame->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    }
    // Opens the output terminal child and returns the view inside its CDebugFrm.
    CDebug* OpenOutput() {
        QMdiSubWindow* sub = frame->OpenChildWindow(ViewKind::OutputTerminal);
        return sub != nullptr ? qobject_cast<CDebugFrm*>(sub->widget())->View() : nullptr;
    }
    // Reports whether the frame's action for this command id is currently enabled.
    bool Enabled(int id) const { return frame->Action(id)->isEnabled(); }
};

// Builds one string per menu action in menu order, so a whole menu state can be compared as a
// single list.
QStringList ItemTexts(QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions()) texts << a->text() + (a->isEnabled() ? "" : "~") + (a->isChecked() ? "*" : "");
    return texts;
}

// Finds the action whose objectName is the decimal command id; findChild searches recursively and
// returns null if there is none.
QAction* Item(QMenu& menu, int id) { return menu.findChild<QAction*>(QString::number(id)); }

}  // namespace

class TerminalTest : public QObject {
    Q_OBJECT
private slots:
    void paneSwallowsTypedCharacters();
    void appendsAreBatchedAndFollowTheRules();
    void holdKeepsLinesFromThePaneOnly();
    void nmeaWindowLayoutAndCaption();
    void contextMenuStates();
    void startLogAsksBeforeOverwriting();
    void commandBoxAndKeysSendTheRightBytes();
    void sendOptionsOutliveTheWindow();
    void keypadDialogAppliesAndRelabels();
    void macroFileGoesOutInPieces();
    void commandsReachTheSimulator();
    void playbackMatchesTheDecoder();
    void progressSurvivesACommandUpdateBeforeTheEndIsHandled();
    void stopDuringPlaybackKeepsStampsAndRecordWaits();
    void playedBackspacesAreShownAsTheyAre();
    void collectorHandsOverTheStateWithoutWaitingForARedraw();
    void collectorKeepsEveryGgaSecondInOrder();
};

void TerminalTest::paneSwallowsTypedCharacters() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    QVERIFY(view != nullptr);
    rig.Feed(5, "$GPGGA,1\r\n");
    // Flush pushes batched text into the widget at once instead of waiting for the repaint timer.
    view->Pane()->Flush();
    const QString before = view->Pane()->toPlainText();
    view->Pane()->setFocus();
    QTest::keyClicks(view->Pane(), QStringLiteral("abc"));
    QTest::keyClick(view->Pane(), Qt::Key_Backspace);
    QTest::keyClick(view->Pane(), Qt::Key_Return);
    QTest::keyClick(view->Pane(), Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(view->Pane(), Qt::Key_V, Qt::ControlModifier);
    // Typing, Backspace, Return, Ctrl+H and Ctrl+V must all leave both the widget text and the
    // shown buffer as they were.
    QCOMPARE(view->Pane()->toPlainText(), before);
    QCOMPARE(view->Pane()->Shown(), std::string("$GPGGA,1\r\n"));
}

void TerminalTest::appendsAreBatchedAndFollowTheRules() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    // Mixed line ends and a backspace reaching into what is shown.
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) lines.push_back("$GPGSV,3,1,12,line " + std::to_string(i) + "\r\n");
    // The two backspaces reach back into text that is already shown, and "\n\r" mixes line-end
    // orders.
    lines.push_back("\b\bX\n\r");
    std::string expected;
    for (const std::string& line : lines) {
        rig.station.AppendNmeaTerminalText(line);
        // The expected text is built by the same planning and editing functions, so this checks
        // that the widget agrees with them rather than with hand-written text.
        ApplyTerminalEdit(expected, PlanTerminalAppend(expected.size(), line));
    }
    // Nothing reaches the widget until the repaint interval ends.
    QVERIFY(view->Pane()->toPlainText().isEmpty());
    QTRY_VERIFY(!view->Pane()->toPlainText().isEmpty());
    QCOMPARE(view->Pane()->Shown(), expected);
    // After 600 lines, the shown text must have been trimmed to less than kTrimAt + 64 bytes.
    QVERIFY(expected.size() < TerminalEdit::kTrimAt + 64);
    // fromLatin1 maps each byte to one character. The widget shows "\r\n" as a single line break,
    // so the expected text is converted the same way.
    QString display = QString::fromLatin1(expected.c_str());
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(view->Pane()->toPlainText(), display);

    // The output terminal shows only while its port is open.
    CDebug* output = rig.OpenOutput();
    rig.Feed(6, "diag 1\r\n");
    output->Pane()->Flush();
    QCOMPARE(output->Pane()->Shown(), std::string("diag 1\r\n"));
    // After the output port is disconnected, new diagnostics are dropped rather than queued.
    rig.terminals->DisconnectOutput();
    rig.Feed(6, "diag 2\r\n");
    output->Pane()->Flush();
    QCOMPARE(output->Pane()->Shown(), std::string("diag 1\r\n"));
}

void TerminalTest::holdKeepsLinesFromThePaneOnly() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
    Item(*menu, ids::kMenuPause)->trigger();
    QVERIFY(rig.station.nmeaHold);
    rig.Feed(5, "$GPGGA,132008.00,4804.4024,N,01139.0064,E,1,07,0.9,520.3,M,47.0,M,,*6F\r\n");
    view->Pane()->Flush();
    QVERIFY(view->Pane()->Shown().empty());
    // Held lines stay out of the pane, but the receiver still decodes them, so the sentence count
    // rises.
    QCOMPARE(rig.receiver.state.sentenceCount, 1);
    // Disconnect clears the hold, so lines show again after Connect.
    menu.reset(view->BuildContextMenu(nullptr));
    Item(*menu, ids::kMenuDisconnect)->trigger();
    // Disconnect clears three flags: the hold, the open state and the live connect request.
    QVERIFY(!rig.station.nmeaHold && !rig.station.nmeaOpen && !rig.station.live.nmeaConnect);
    menu.reset(view->BuildContextMenu(nullptr));
    Item(*menu, ids::kMenuConnect)->trigger();
    QVERIFY(rig.station.nmeaOpen);
    rig.Feed(5, "$GPGSA,A,3*00\r\n");
    view->Pane()->Flush();
    QCOMPARE(view->Pane()->Shown(), std::string("$GPGSA,A,3*00\r\n"));
}

void TerminalTest::nmeaWindowLayoutAndCaption() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    auto* sub = rig.frame->ChildFrame(ViewKind::NmeaTerminal);
    QVERIFY(rig.settings.WindowOpen(ViewKind::NmeaTerminal));
    QCOMPARE(sub->windowTitle(), QStringLiteral("NMEA Terminal - COM5"));
    // Sizes of the whole child window, as asked for.
    QCOMPARE(sub->size(), QSize(550, 350));
    QCOMPARE(sub->minimumSize(), QSize(200, 200));
    QCOMPARE(view->Key(20)->objectName(), QStringLiteral("1025"));
    QCOMPARE(view->Key(7)->text(), QStringLiteral("7"));
    {
        // The layout in pixels, on a view of its own size.
        CNmea alone(*rig.terminals, nullptr);
        alone.show();
        // The font steps with the width: below 500 it is 8 points, from 500 to 649 it is 9, and at
        // 650 it is 10. The pane keeps the full width and 270 pixels of height at a height of 400.
        for (auto [width, points] : {std::pair{499, 8}, std::pair{500, 9}, std::pair{649, 9}, std::pair{650, 10}}) {
            alone.resize(width, 400);
            QCOMPARE(alone.Pane()->font().pointSize(), points);
            QCOMPARE(alone.Pane()->geometry(), QRect(0, 0, width, 270));
        }
        // At width 650 a key is c = 650 / 10 - 2 = 63 wide. Key 2 then starts at x = 1 + 63 + 3 =
        // 67, and its top is at 400 - 125 = 275.
        const int c = 650 / 10 - 2;
        QCOMPARE(alone.Key(2)->geometry(), QRect(1 + c + 3, 400 - 125, c, alone.Key(1)->height()));
        // Key 11 is on the next row, one pixel below the bottom of the first row.
        QCOMPARE(alone.Key(11)->y(), 400 - 125 + alone.Key(1)->height() + 1);
    }
    // Registers view again as the NMEA terminal, so the later close must remove it from the
    // registry.
    rig.station.Views().Set(ViewKind::NmeaTerminal, view);

    rig.OpenOutput();
    QCOMPARE(rig.frame->ChildFrame(ViewKind::OutputTerminal)->windowTitle(), QStringLiteral("Output Terminal - COM6"));
    QCOMPARE(rig.frame->ChildFrame(ViewKind::OutputTerminal)->size(), QSize(550, 300));
    {
        CDebug alone(*rig.terminals, nullptr);
        alone.show();
        // The output terminal steps its font at different widths (5, 7 and 10 points here), and
        // its pane fills the full height because it has no keys.
        for (auto [width, points] : {std::pair{400, 5}, std::pair{401, 7}, std::pair{601, 10}}) {
            alone.resize(width, 300);
            QCOMPARE(alone.Pane()->font().pointSize(), points);
            QCOMPARE(alone.Pane()->geometry(), QRect(0, 0, width, 300));
        }
    }
    rig.frame->ChildFrame(ViewKind::OutputTerminal)->close();
    rig.terminals->StartOutputLog();  // cancelled: no file chosen
    QVERIFY(!rig.station.outputLogging);

    // Closing by hand keeps the placement; logging goes on without the window.
    QTemporaryDir dir;
    // The file picker returns the queued answers in order; this one names the log file.
    rig.files.answers = {dir.filePath("rec.txt").toStdString()};
    rig.terminals->StartNmeaLog();
    QVERIFY(rig.station.nmeaLogging);
    sub->close();
    // Runs pending deleteLater deletions, so the effects of destroying the window can be seen
    // right away.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.settings.placements.count("NmeaWnd") == 1);
    QVERIFY(!rig.settings.WindowOpen(ViewKind::NmeaTerminal));
    QVERIFY(rig.station.Views().Get(ViewKind::NmeaTerminal) == nullptr);
    rig.Feed(5, "$GPGSA,A,1*00\r\n");
    // Writes buffered log data, so the file read below holds the fed line.
    rig.station.FlushLogs();
    QCOMPARE(ReadWhole(dir.filePath("rec.txt")), std::string("$GPGSA,A,1*00\r\n"));
}

void TerminalTest::contextMenuStates() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    rig.Feed(5, "$GPGGA,1\r\n");
    view->Pane()->Flush();
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
    // "~" gray, "*" checked.
    QCOMPARE(ItemTexts(*menu), (QStringList{"Pause", "Connect~", "Disconnect", "Start Log", "Stop Log~",
                                            "Clear buffer", "Select all", "Copy~"}));
    // Selecting text is what enables Copy in the next menu.
    Item(*menu, ids::kMenuSelectAll)->trigger();
    menu.reset(view->BuildContextMenu(nullptr));
    QVERIFY(Item(*menu, ids::kMenuCopy)->isEnabled());
    // Clear buffer empties both the widget and the shown buffer.
    Item(*menu, ids::kMenuClearBuffer)->trigger();
    QVERIFY(view->Pane()->toPlainText().isEmpty() && view->Pane()->Shown().empty());

    // While playback runs, both Connect and Disconnect are gray.
    rig.station.playbackRunning = true;
    rig.terminals->DisconnectNmea();
    menu.reset(view->BuildContextMenu(nullptr));
    QCOMPARE(ItemTexts(*menu), (QStringList{"Pause", "Connect~", "Disconnect~", "Start Log", "Stop Log~",
                                            "Clear buffer", "Select all", "Copy~"}));
    rig.station.playbackRunning = false;

    CDebug* output = rig.OpenOutput();
    // A held output terminal shows Pause checked. Its menu ends at Clear buffer, with no Select
    // all or Copy.
    rig.station.outputHold = true;
    menu.reset(output->BuildContextMenu(nullptr));
    QCOMPARE(ItemTexts(*menu), (QStringList{"Pause*", "Connect~", "Disconnect", "Start Log", "Stop Log~",
                                            "Clear buffer"}));
}

void TerminalTest::startLogAsksBeforeOverwriting() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    QTemporaryDir dir;
    const QString old = dir.filePath("old.txt");
    const QString fresh = dir.filePath("new.txt");
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    rig.files.answers = {old.toStdString(), fresh.toStdString()};
    // Answering No to the overwrite question makes the command ask for a file again, and it takes
    // the second queued path.
    rig.messages.answers = {MsgAnswer::No};
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
    Item(*menu, ids::kMenuStartLog)->trigger();
    QCOMPARE(rig.messages.shown, (std::vector<std::string>{"SaveAs: Overwrite existing file?"}));
    QVERIFY(rig.station.nmeaLogging);
    // Recording NMEA is disabled while a log is being written.
    QVERIFY(!rig.Enabled(ids::kRecordNmea));
    // The text after the last line end is missing from the file below, which holds only the
    // complete line.
    rig.Feed(5, "$GPGGA,1\r\npartial");
    menu.reset(view->BuildContextMenu(nullptr));
    Item(*menu, ids::kMenuStopLog)->trigger();
    QVERIFY(!rig.station.nmeaLogging);
    QVERIFY(rig.Enabled(ids::kRecordNmea));
    QCOMPARE(ReadWhole(old), std::string("keep"));
    QCOMPARE(ReadWhole(fresh), std::string("$GPGGA,1\r\n"));

    // A file that cannot be created is named in a message and logging stays off.
    rig.messages.shown.clear();
    // The directory does not exist, so the file cannot be created.
    rig.files.answers = {dir.filePath("no/such/dir/x.txt").toStdString()};
    rig.terminals->StartNmeaLog();
    QVERIFY(!rig.station.nmeaLogging);
    QCOMPARE(rig.messages.shown.size(), size_t{1});
    QVERIFY(rig.messages.shown[0].find("x.txt") != std::string::npos);
}

void TerminalTest::commandBoxAndKeysSendTheRightBytes() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    // The key text holds a literal backslash-n. It is sent as "\r\n", and the text after it does
    // not appear in the sent bytes.
    rig.terminals->Keys().Set(1, {"Hot", "$PX\\nrest"});
    rig.terminals->Keys().Set(2, {"Plain", "$PSRF101"});
    struct Case {
        bool crLf, checksum;
        const char* box;
        const char* boxBytes;
        const char* key1Bytes;
    };
    // Each row gives the CR/LF and checksum settings, the text typed in the box, and the exact
    // bytes expected from the Send button and from key 1.
    const Case cases[] = {
        {true, true, "$GPGGA", "$GPGGA*56\r\n", "$PX\r\n*2A\r\n"},
        {true, false, "$GPGGA", "$GPGGA\r\n", "$PX\r\n\r\n"},
        {false, true, "$AA", "$AA", "$PX\r\n*2A"},
        {false, false, "$AA", "$AA", "$PX\r\n"},
    };
    for (const Case& c : cases) {
        view->findChild<QCheckBox*>(QString::number(ids::kCrLfBox))->setChecked(c.crLf);
        view->findChild<QCheckBox*>(QString::number(ids::kChecksumBox))->setChecked(c.checksum);
        rig.sender.sent.clear();
        // Clearing first means each round sets its box text as a change, so the checksum field is
        // recomputed from the box rather than left at the last key's value.
        view->CommandBox()->setEditText(QString());
        view->CommandBox()->setEditText(QString::fromLatin1(c.box));
        // The field shows a checksum for "$GPGGA" but stays empty for "$AA".
        QCOMPARE(view->ChecksumField()->text(), QString::fromLatin1(std::string(c.box) == "$AA" ? "" : "*56"));
        QTest::mouseClick(view->findChild<QPushButton*>(QString::number(ids::kSendButton)), Qt::LeftButton);
        QTest::mouseClick(view->Key(1), Qt::LeftButton);
        QCOMPARE(rig.sender.sent, (std::vector<std::string>{c.boxBytes, c.key1Bytes}));
        // Sending a key leaves that key's checksum in the field.
        QCOMPARE(view->ChecksumField()->text(), QStringLiteral("*2A"));
    }
    // The history holds each text once; a prefix selects the longer item.
    QCOMPARE(view->CommandBox()->count(), 2);
    // Lower-case "$gpg" matches the history item "$GPGGA" as a prefix, and no new entry is added.
    view->CommandBox()->setEditText(QStringLiteral("$gpg"));
    view->SendCommandBox();
    QCOMPARE(view->CommandBox()->count(), 2);
    QCOMPARE(view->CommandBox()->currentText(), QStringLiteral("$GPGGA"));

    // Nothing goes out while the station has the port closed, whatever the device says.
    rig.sender.sent.clear();
    rig.terminals->DisconnectNmea();
    view->CommandBox()->setEditText(QStringLiteral("$PSRF100"));
    view->SendCommandBox();
    view->SendKey(2);
    QVERIFY(rig.sender.sent.empty());
}

void TerminalTest::sendOptionsOutliveTheWindow() {
    Rig rig;
    rig.app.sendCR = true;
    CNmea* view = rig.OpenNmea();
    auto* crLf = view->findChild<QCheckBox*>(QString::number(ids::kCrLfBox));
    // The checkbox starts from the app setting sendCR.
    QVERIFY(crLf->isChecked());
    // Clicking writes the new state straight back to the app settings, which then decide the box's
    // state in the reopened window.
    crLf->click();
    QVERIFY(!rig.app.sendCR);
    rig.frame->ChildFrame(ViewKind::NmeaTerminal)->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view = rig.OpenNmea();
    QVERIFY(!view->findChild<QCheckBox*>(QString::number(ids::kCrLfBox))->isChecked());
    QVERIFY(!rig.terminals->Options().sendCrLf);
}

void TerminalTest::keypadDialogAppliesAndRelabels() {
    Rig rig;
    rig.app.keyPad[4] = {"Cold", "$PSRF101,0,0,0,0,0,0,12,4"};
    Rig fresh;  // the table comes from the settings given at start
    (void)fresh;
    CNmea* view = rig.OpenNmea();
    std::vector<QString> labels;
    rig.frame->runDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<CKeypadDialog&>(d);
        // Positions in the key list count from 0 while Key() counts from 1, so position 3 is
        // Key(4) and keyPad[3].
        dialog.KeyList()->setCurrentIndex(2);
        dialog.CaptionEdit()->setText(QStringLiteral("Lost"));
        // Moving to another entry before applying discards the edit, so key 3 keeps its caption
        // "3".
        dialog.KeyList()->setCurrentIndex(3);  // not applied: lost
        dialog.CaptionEdit()->setText(QStringLiteral("Four"));
        dialog.CommandEdit()->setText(QStringLiteral("$P4"));
        // Apply relabels the key while the dialog is still open, which is what labels records.
        dialog.Apply();
        labels.push_back(view->Key(4)->text());
        dialog.KeyList()->setCurrentIndex(5);
        dialog.CaptionEdit()->setText(QStringLiteral("Six"));
        // Accepting applies the edit still pending for key 6.
        dialog.accept();
        return int(QDialog::Accepted);
    };
    rig.frame->Action(ids::kKeyPad)->trigger();
    QCOMPARE(labels, (std::vector<QString>{QStringLiteral("Four")}));
    QCOMPARE(rig.terminals->Keys().Get(3).caption, std::string("3"));
    QCOMPARE(rig.terminals->Keys().Get(6).caption, std::string("Six"));
    QCOMPARE(view->Key(6)->text(), QStringLiteral("Six"));
    QCOMPARE(rig.app.keyPad[3], (KeyPadKey{"Four", "$P4"}));
    QCOMPARE(rig.app.keyPad[5].caption, std::string("Six"));
}

void TerminalTest::macroFileGoesOutInPieces() {
    Rig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath("macro.txt");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each line is 10 bytes; the sent form of each line is "$PCMD,123\n\r\n", 13 bytes, 1300
        // in all.
        for (int i = 0; i < 100; ++i) f.write("$PCMD,123\n");  // 1000 characters
    }
    rig.files.answers = {path.toStdString()};
    rig.frame->Action(ids::kSendFile)->trigger();
    QVERIFY(rig.sender.sent.size() >= 2);
    // The file goes out in pieces, and the first piece is exactly 512 bytes.
    QCOMPARE(rig.sender.sent[0].size(), size_t{512});
    std::string all;
    for (const std::string& piece : rig.sender.sent) all += piece;
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "$PCMD,123\n\r\n";
    QCOMPARE(all, expected);

    // A closed port asks for no file at all.
    rig.sender.sent.clear();
    rig.files.answers = {path.toStdString()};
    rig.terminals->DisconnectNmea();
    rig.frame->Action(ids::kSendFile)->trigger();
    QVERIFY(rig.sender.sent.empty());
    // The answer is still queued, which shows that no file dialog ran while the port was closed.
    QCOMPARE(rig.files.answers.size(), size_t{1});
}

void TerminalTest::commandsReachTheSimulator() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QProcess sim;
    // Starts the simulator process on this link path; with --verbose it reports received commands
    // on standard error.
    QVERIFY(StartSimulator(sim, link, {QStringLiteral("--verbose")}));

    LiveStation live(link, 4800);
    // Both options are on, so the key and box commands go out with a checksum and CR/LF.
    live.app.sendCR = live.app.sendCSum = true;
    live.app.keyPad[0] = {"Cold", "$PSRF101,0,0,0,0,0,0,12,4"};
    StillClock clock;
    CComPortSender sender(live.ports.Port(PortRole::Nmea));
    auto suite =
        std::make_unique<CTerminalSuite>(*live.frame, live.app, live.ports, sender, live.files, live.messages, clock);
    QVERIFY(live.station.nmeaOpen);
    CNmea* view = qobject_cast<CNmeaFrm*>(live.frame->OpenChildWindow(ViewKind::NmeaTerminal)->widget())->View();
    // Waits up to 20 seconds for the first GGA sentence, which shows the port is live before
    // anything is sent.
    QTRY_VERIFY_WITH_TIMEOUT(view->Pane()->Shown().find("$GPGGA") != std::string::npos, 20000);

    const QString macro = dir.filePath(QStringLiteral("macro.txt"));
    {
        QFile f(macro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("$PMAC,1\n$PMAC,2\n");
    }
    // Key 1 sends keyPad[0].
    QTest::mouseClick(view->Key(1), Qt::LeftButton);
    view->CommandBox()->setEditText(QStringLiteral("$PTEST,7"));
    view->SendCommandBox();
    live.files.answers = {macro.toStdString()};
    live.frame->Action(ids::kSendFile)->trigger();

    QByteArray reported;
    const QByteArrayList expected = {"cold restart: $PSRF101,0,0,0,0,0,0,12,4*10", "ignored: $PTEST,7*5D",
                                     "ignored: $PMAC,1", "$PMAC,2"};
    auto allReported = [&] {
        // readAllStandardError drains the stream, so the output is collected across polls until
        // every expected report has been seen.
        reported += sim.readAllStandardError();
        for (const QByteArray& e : expected) {
            if (!reported.contains(e)) return false;
        }
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(allReported(), reported.constData(), 20000);
    QVERIFY2(live.messages.shown.empty(), live.messages.shown.empty() ? "" : live.messages.shown[0].c_str());

    // The suite is destroyed before the station closes its ports, and the simulator is stopped
    // last.
    suite.reset();
    live.Close(true);
    sim.terminate();
    QVERIFY(sim.waitForFinished(20000));
}

void TerminalTest::playbackMatchesTheDecoder() {
    const QString sample = QStringLiteral(TARNWELL_TEST_DATA "/../../samples/walk-90s.nmea");
    QProcess cli;
    cli.start(QStringLiteral(TARNWELL_CLI), {QStringLiteral("decode"), QStringLiteral("--lines"), sample});
    QVERIFY(cli.waitForFinished(60000));
    // trimmed drops the final line end from the decoder's output so it can be compared with the
    // state's JSON text.
    const QByteArray expected = cli.readAllStandardOutput().trimmed();
    QVERIFY(!expected.isEmpty());

    Rig rig;
    CNmea* view = rig.OpenNmea();
    QStringList progress;
    QObject::connect(&rig.terminals->Playback(), &CPlaybackController::progressText,
                     [&](const QString& t) { progress << t; });
    QSignalSpy ended(&rig.terminals->Playback(), &CPlaybackController::playbackEnded);
    // Fast speed keeps the playback short; the action becomes the checked speed.
    rig.frame->Action(ids::kSpeedFast)->trigger();
    QVERIFY(rig.frame->Action(ids::kSpeedFast)->isChecked());
    rig.files.answers = {sample.toStdString()};
    rig.frame->Action(ids::kPlayNmea)->trigger();
    // The port is closed first and left off.
    QVERIFY(!rig.station.nmeaOpen && !rig.station.live.nmeaConnect);
    // The rig's port log must contain an NMEA close made by the playback command.
    QVERIFY(std::find(rig.ports.calls.begin(), rig.ports.calls.end(), "nmea close") != rig.ports.calls.end());
    QVERIFY(ended.wait(60000));

    QCOMPARE(QByteArray::fromStdString(GpsStateToJson(rig.station.Receiver().state)), expected);
    QStringList steps;
    // The expected progress runs 0%, 5% … 100%, which is 21 steps.
    for (int p = 0; p <= 100; p += 5) steps << QStringLiteral("%1%").arg(p);
    QCOMPARE(progress, steps);
    view->Pane()->Flush();
    const std::string& shown = view->Pane()->Shown();
    // The pane must end with the Begin and End stamps, here with the same time text in both.
    const std::string stamps = "\r\nBegin:\t2026-12-12  13:45:07\r\nEnd:\t2026-12-12  13:45:07";
    QVERIFY(shown.size() > stamps.size());
    QCOMPARE(shown.substr(shown.size() - stamps.size()), stamps);
    QVERIFY(!rig.station.playbackRunning && !rig.station.nmeaOpen);
    QVERIFY(rig.Enabled(ids::kPlayNmea) && rig.Enabled(ids::kRecordNmea));
    // The progress display went with the next command-state update.
    QVERIFY(!rig.terminals->Playback().Progress().Shown());
    QCOMPARE(rig.frame->ChildFrame(ViewKind::NmeaTerminal)->windowTitle(),
             QStringLiteral("NMEA Terminal - Disconnected"));
}

void TerminalTest::progressSurvivesACommandUpdateBeforeTheEndIsHandled() {
    // A short recording at Fast can end on the player's thread before the window
    // has taken its steps; a command-state update in between must not take the
    // progress display away, or the steps up to 100% never show.
    Rig rig;
    rig.OpenNmea();
    QStringList progress;
    QObject::connect(&rig.terminals->Playback(), &CPlaybackController::progressText,
                     [&](const QString& t) { progress << t; });
    QSignalSpy ended(&rig.terminals->Playback(), &CPlaybackController::playbackEnded);
    rig.frame->Action(ids::kSpeedFast)->trigger();
    rig.files.answers = {TARNWELL_TEST_DATA "/../../samples/walk-90s.nmea"};
    rig.frame->Action(ids::kPlayNmea)->trigger();
    while (rig.terminals->Playback().Player().Continuing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rig.frame->UpdateCommandStates();
    QVERIFY(ended.wait(60000));
    // All 21 steps, from 0% to 100%, must still arrive.
    QCOMPARE(progress.size(), 21);
    QCOMPARE(progress.back(), QStringLiteral("100%"));
    QVERIFY(!rig.terminals->Playback().Progress().Shown());
}

void TerminalTest::stopDuringPlaybackKeepsStampsAndRecordWaits() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    QSignalSpy ended(&rig.terminals->Playback(), &CPlaybackController::playbackEnded);
    const std::string sample = TARNWELL_TEST_DATA "/../../samples/walk-90s.nmea";
    // At the slowest speed the playback is still running while the checks below are made.
    rig.frame->Action(ids::kSpeedVerySlow)->trigger();
    rig.files.answers = {sample};
    rig.frame->Action(ids::kPlayNmea)->trigger();
    QVERIFY(!rig.Enabled(ids::kPlayNmea));
    // Playback disables Play and both Record commands and enables Stop.
    QVERIFY(!rig.Enabled(ids::kRecordNmea) && !rig.Enabled(ids::kTbRecord));
    QVERIFY(rig.Enabled(ids::kStopRecordPlayer));
    QCOMPARE(rig.frame->StatusPanes()->PaneText(CStationStatusBar::kProgress), QStringLiteral("0%"));
    QCOMPARE(rig.frame->ChildFrame(ViewKind::NmeaTerminal)->windowTitle(),
             QStringLiteral("NMEA Terminal - ") + QString::fromStdString(sample));
    // A connect takes the progress display away for the rest of the playback.
    rig.frame->ConnectPorts();
    QVERIFY(!rig.terminals->Playback().Progress().Shown());
    QVERIFY(!rig.station.nmeaOpen);

    // Record stops the player and starts logging once its end is shown; the window keeps running.
    QTemporaryDir dir;
    rig.files.answers = {dir.filePath("rec.txt").toStdString()};
    // Playback disabled the toolbar Record action, so it is enabled again here before Record is
    // called.
    rig.frame->Action(ids::kTbRecord)->setEnabled(true);
    rig.terminals->Playback().Record();
    QVERIFY(ended.wait(10000));
    QVERIFY(rig.station.nmeaLogging);
    view->Pane()->Flush();
    QVERIFY(view->Pane()->Shown().find("\r\nBegin:\t") != std::string::npos);
    QVERIFY(view->Pane()->Shown().find("\r\nEnd:\t") != std::string::npos);

    // Stop ends logging too.
    rig.frame->Action(ids::kStopRecordPlayer)->trigger();
    QVERIFY(!rig.station.nmeaLogging);
}

void TerminalTest::playedBackspacesAreShownAsTheyAre() {
    Rig rig;
    CNmea* view = rig.OpenNmea();
    QSignalSpy ended(&rig.terminals->Playback(), &CPlaybackController::playbackEnded);
    QTemporaryDir dir;
    const QString path = dir.filePath("bs.nmea");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << "$GPTXT,AB\b\bC\r\n";
    }
    rig.frame->Action(ids::kSpeedFast)->trigger();
    rig.files.answers = {path.toStdString()};
    rig.frame->Action(ids::kPlayNmea)->trigger();
    QVERIFY(ended.wait(10000));
    view->Pane()->Flush();
    // The string is exactly 14 bytes, so this compares the played line in full with its backspaces
    // kept, unlike the appended text above, where backspaces edit what is shown.
    QCOMPARE(view->Pane()->Shown().substr(0, 14), std::string("$GPTXT,AB\b\bC\r\n"));
}

void TerminalTest::collectorKeepsEveryGgaSecondInOrder() {
    CPlaybackCollector collector;
    GpsState state{};
    state.satsInView = 2;
    state.ggaSecond = 1;
    collector.OnGgaSecondChanged(state);  // nobody wants epochs yet
    // Until epochs are wanted, a GGA second change does not add one to the batch.
    QVERIFY(collector.Take().epochs.empty());

    collector.SetEpochsWanted(true);
    for (int second = 1; second <= 5; ++second) {
        state.ggaSecond = static_cast<uint8_t>(second);
        state.latitude = second;
        // The satellite count cycles 1, 2, 0, 1, 2, which sets the size of each snapshot's
        // satellite list checked below.
        state.satsInView = static_cast<uint16_t>(second % 3);
        // The first PRN is 10 + second, so snapshot i has PRN 11 + i whenever it has satellites.
        state.sats[0].prn = static_cast<uint16_t>(10 + second);
        collector.OnGgaSecondChanged(state);
    }
    const CPlaybackCollector::Batch batch = collector.Take();
    QCOMPARE(batch.epochs.size(), size_t{5});
    for (size_t i = 0; i < 5; ++i) {
        const EpochSnapshot e = batch.Snapshot(i);
        QCOMPARE(e.latitude, double(i + 1));
        QCOMPARE(e.sats.size(), size_t((i + 1) % 3));
        if (!e.sats.empty()) QCOMPARE(int(e.sats[0].prn), int(11 + i));
    }

    // A full hand-over makes the player wait, not drop: the waiting second arrives after a Take.
    for (size_t i = 0; i < CPlaybackCollector::kMaxPendingEpochs; ++i) collector.OnGgaSecondChanged(state);
    std::atomic<bool> done{false};
    // This call has to block until a Take makes room; done stays false for the 50 ms wait.
    std::thread player([&] {
        state.latitude = -1.0;
        collector.OnGgaSecondChanged(state);
        done = true;
    });
    QTest::qWait(50);
    QVERIFY(!done);
    QCOMPARE(collector.Take().epochs.size(), CPlaybackCollector::kMaxPendingEpochs);
    player.join();
    const CPlaybackCollector::Batch last = collector.Take();
    QCOMPARE(last.epochs.size(), size_t{1});
    // The blocked epoch arrives after the full batch, with its latitude of -1.0 intact.
    QCOMPARE(last.epochs[0].latitude, -1.0);

    // Released (the playback is being joined): a full collector no longer blocks.
    for (size_t i = 0; i < CPlaybackCollector::kMaxPendingEpochs; ++i) collector.OnGgaSecondChanged(state);
    collector.Release();
    // After Release this call returns at once, and the batch below still holds only
    // kMaxPendingEpochs, so the extra epoch is not added.
    collector.OnGgaSecondChanged(state);
    QCOMPARE(collector.Take().epochs.size(), CPlaybackCollector::kMaxPendingEpochs);
}

void TerminalTest::collectorHandsOverTheStateWithoutWaitingForARedraw() {
    // At Slow the views repaint on every 7th GGA second only; the station's
    // state (status bar, information window, trails, samples) must not wait for that.
    CPlaybackCollector collector;
    GpsState state{};
    state.ggaSecond = 1;
    collector.OnGgaSecondChanged(state);
    CPlaybackCollector::Batch batch = collector.Take();
    // A batch carries a copy of the state even when no redraw was asked for.
    QVERIFY(batch.state && batch.state->ggaSecond == 1);
    QVERIFY(!batch.redraw);
    QCOMPARE(batch.ggaSecondChanges, 1u);

    // One copy per hand-over: the first change after it.
    for (int second : {2, 3}) {
        state.ggaSecond = static_cast<uint8_t>(second);
        collector.OnGgaSecondChanged(state);
    }
    batch = collector.Take();
    // The copy comes from the first change after the last Take (second 2), while ggaSecondChanges
    // counts every change (2).
    QVERIFY(batch.state && batch.state->ggaSecond == 2);
    QCOMPARE(batch.ggaSecondChanges, 2u);

    state.ggaSecond = 4;
    // A redraw request also takes its own state and sets redraw in the batch.
    collector.OnRedrawViews(state);
    batch = collector.Take();
    QVERIFY(batch.state && batch.state->ggaSecond == 4);
    QVERIFY(batch.redraw);
    // Take empties the collector, so the next batch has no state.
    QVERIFY(!collector.Take().state);
}

// Runs every private slot of TerminalTest; QTest::qExec returns 0 when all of them pass.
int RunTerminalTests(int argc, char** argv) {
    TerminalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TerminalTest.moc"
