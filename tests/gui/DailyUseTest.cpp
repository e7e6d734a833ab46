// The station in daily use: file dialogs that find recordings and name saved
// files, a terminal that keeps the user's selection while lines arrive, Enter
// to send, windows that come back from the minimised state, status texts that
// come back after a tool tip, a workspace that scrolls, logs that hold whole
// lines, port messages that name the device, and the help window's keys.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <fstream>
#include <memory>
#include <sstream>

#include "GuiFixtures.h"
#include "StationRig.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/StatusBar.h"
#include "common/QtPrompts.h"
#include "link/LinkPorts.h"
#include "terminal/NmeaTerminalWindow.h"
#include "terminal/TerminalIds.h"
#include "terminal/TerminalSuite.h"

using namespace tarnwell;
using namespace tarnwell::gui;
using namespace tarnwell::test;

namespace {

struct Rig : TerminalRig {
    Rig() : TerminalRig({true, 5, 4800, false, 6, 38400}, {5, 6}) {}
    void Feed(std::string_view text) { StationRig::Feed(5, text); }
};

std::string Lines(int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += "$GPTXT,line " + std::to_string(i) + "\r\n";
    return text;
}

// The names a file dialog lists in its directory, once it has read it.
QStringList Listed(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) return {};
    const QModelIndex dir = model->index(dialog.directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(dir); ++row) {
        const QModelIndex i = model->index(row, 0, dir);
        if (model->flags(i) & Qt::ItemIsEnabled) names << model->fileName(i);
    }
    names.sort();
    return names;
}

}  // namespace

class DailyUseTest : public QObject {
    Q_OBJECT
private slots:
    void fileDialogsListEveryFileAndNameSavedFiles();
    void terminalKeepsSelectionAndPlaceWhileLinesArrive();
    void enterInTheCommandBoxSends();
    void minimisedWindowComesBackWhenAskedFor();
    void logsHoldWholeLinesAndReachTheFileEachSecond();
    void toolTipGivesPaneZeroBackToTheTick();
    void narrowWindowScrollsToItsChildren();
    void portMessagesNameTheDevice();
    void helpWindowKeysAndLinksWithoutABrowser();
};

void DailyUseTest::fileDialogsListEveryFileAndNameSavedFiles() {
    QTemporaryDir dir;
    for (const char* name : {"rec1", "old.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    CQtFileChooser chooser;
    QStringList listed;
    QString typed;
    int expectListed = 0;
    chooser.runDialog = [&](QFileDialog& d) {
        d.setDirectory(dir.path());
        d.show();
        // The directory is read on a thread; wait for the files expected (or the time-out).
        for (int i = 0; i < 100 && Listed(d).size() < expectListed; ++i) QTest::qWait(20);
        listed = Listed(d);
        // The name typed into the dialog, then its own accept, as its button does.
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return int(QDialog::Rejected);
        name->setText(typed);
        static_cast<QDialog&>(d).accept();
        return d.result();
    };

    // "Play Nmea" and "Send file..." list every file, also one without an extension.
    typed = QStringLiteral("rec1");
    expectListed = 2;
    std::optional<std::string> played = chooser.OpenFileName("Nmea File (*.*)|*.*||", "*.*");
    QCOMPARE(listed, (QStringList{"old.txt", "rec1"}));
    QCOMPARE(QString::fromStdString(played.value_or("")), dir.filePath(QStringLiteral("rec1")));
    expectListed = 0;

    // A name saved without an extension gets the filter's; one with its own keeps it.
    struct Case {
        const char* filter;
        const char* typed;
        const char* saved;
    };
    const Case cases[] = {
        {"NMEA Files (*.txt)|*.txt||", "rec2", "rec2.txt"},
        {"NMEA Files (*.txt)|*.txt||", "rec3.nmea", "rec3.nmea"},
        {"Sky View Files (*.sky)|*.sky||", "sky", "sky.sky"},
        {"KML Files (*.kml)|*.kml||", "track", "track.kml"},
        {"Nmea File (*.*)|*.*||", "plain", "plain"},
    };
    for (const Case& c : cases) {
        typed = QString::fromLatin1(c.typed);
        const std::optional<std::string> saved = chooser.SaveFileName(c.filter, "*.*");
        QCOMPARE(QString::fromStdString(saved.value_or("")), dir.filePath(QString::fromLatin1(c.saved)));
    }

    // The next dialog starts where the last file was chosen.
    QString startedIn;
    chooser.runDialog = [&](QFileDialog& d) {
        startedIn = d.directory().absolutePath();
        return int(QDialog::Rejected);
    };
    QVERIFY(!chooser.OpenFileName("Nmea File (*.*)|*.*||", "*.*").has_value());
    QCOMPARE(startedIn, QDir(dir.path()).absolutePath());

    // Through the station, as "Record Nmea" asks: the recording is rec4.txt.
    chooser.runDialog = [&](QFileDialog& d) {
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return int(QDialog::Rejected);
        name->setText(typed);
        static_cast<QDialog&>(d).accept();
        return d.result();
    };
    ScriptedMessages messages;
    FakePorts ports;
    CReceiver receiver;
    CStation station(receiver, ports, messages, chooser);
    typed = QStringLiteral("rec4");
    QCOMPARE(station.OpenNmeaLog(), kLogNew);
    QCOMPARE(station.NmeaLog().Path(), dir.filePath(QStringLiteral("rec4.txt")).toStdString());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("rec4.txt"))));
}

void DailyUseTest::terminalKeepsSelectionAndPlaceWhileLinesArrive() {
    Rig rig;
    rig.frame->show();
    CNmea* view = rig.OpenNmea();
    CTerminalEdit* pane = view->Pane();
    QScrollBar* bar = pane->verticalScrollBar();
    rig.Feed(Lines(0, 100));
    pane->Flush();
    QCOMPARE(bar->value(), bar->maximum());

    // Select all, then lines arrive: the selection, Copy and the view stay.
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
    menu->findChild<QAction*>(QString::number(ids::kMenuSelectAll))->trigger();
    const QString selected = pane->textCursor().selectedText();
    const int at = bar->value();
    rig.Feed(Lines(100, 5));
    pane->Flush();
    QVERIFY(pane->HasSelection());
    QCOMPARE(pane->textCursor().selectedText(), selected);
    QCOMPARE(bar->value(), at);
    menu.reset(view->BuildContextMenu(nullptr));
    QAction* copy = menu->findChild<QAction*>(QString::number(ids::kMenuCopy));
    QVERIFY(copy->isEnabled());
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QString(selected).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));

    // Scrolled up without a selection: the view stays where the user put it.
    pane->moveCursor(QTextCursor::End);
    bar->setValue(10);
    rig.Feed(Lines(105, 5));
    pane->Flush();
    QCOMPARE(bar->value(), 10);
    // Back at the end, the view follows again.
    bar->setValue(bar->maximum());
    rig.Feed(Lines(110, 5));
    pane->Flush();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(pane->toPlainText().endsWith(QStringLiteral("line 114\n")));
    // While the left button is down for a selection, the text stays under the pointer.
    const int held = bar->value();
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    rig.Feed(Lines(115, 5));
    pane->Flush();
    QCOMPARE(bar->value(), held);
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    pane->moveCursor(QTextCursor::End);
    bar->setValue(bar->maximum());

    // Trimming keeps a selection below the trimmed head, on the same text and
    // the same lines on screen; a selection in the head goes with it.
    rig.Feed(Lines(120, 695));
    pane->Flush();
    QVERIFY(pane->Shown().size() > 13000 && pane->Shown().rfind("$GPTXT,line 0\r\n", 0) == 0);
    QTextCursor mid = pane->document()->find(QStringLiteral("$GPTXT,line 700"));
    QVERIFY(!mid.isNull());
    pane->setTextCursor(mid);
    bar->setValue(bar->maximum() - 40);
    const int firstShown = bar->value();
    const QString firstLine = pane->document()->findBlockByNumber(firstShown).text();
    rig.Feed(Lines(815, 200));  // past 16384 characters: the head is dropped
    pane->Flush();
    QCOMPARE(pane->textCursor().selectedText(), QStringLiteral("$GPTXT,line 700"));
    QCOMPARE(pane->document()->findBlockByNumber(bar->value()).text(), firstLine);
    QVERIFY(bar->value() < firstShown);
    QCOMPARE(pane->toPlainText(),
             QString::fromLatin1(pane->Shown()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    QTextCursor head(pane->document());
    head.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    pane->setTextCursor(head);
    QVERIFY(pane->HasSelection());
    rig.Feed(Lines(1015, 200));
    pane->Flush();
    QVERIFY(!pane->HasSelection());
}

void DailyUseTest::enterInTheCommandBoxSends() {
    Rig rig;
    rig.terminals->SetSendCrLf(true);
    rig.terminals->SetSendChecksum(false);
    rig.frame->show();
    CNmea* view = rig.OpenNmea();
    // Keys go to the box, which hands them to its edit field, as with a person typing.
    QComboBox* edit = view->CommandBox();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("$PSRF100"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(rig.sender.sent.size(), size_t{1});
    QCOMPARE(QString::fromStdString(rig.sender.sent[0]), QStringLiteral("$PSRF100\r\n"));
    QCOMPARE(view->CommandBox()->count(), 1);
    QCOMPARE(view->CommandBox()->itemText(0), QStringLiteral("$PSRF100"));
    QTest::keyClick(edit, Qt::Key_Enter);  // the keypad's Enter too
    QCOMPARE(rig.sender.sent.size(), size_t{2});
    QCOMPARE(view->CommandBox()->count(), 1);
}

void DailyUseTest::minimisedWindowComesBackWhenAskedFor() {
    Rig rig;
    rig.frame->show();
    rig.OpenNmea();
    QMdiSubWindow* child = rig.frame->ChildFrame(ViewKind::NmeaTerminal);
    const QSize normal = child->size();

    child->showMinimized();
    QVERIFY(child->isMinimized());
    for (QAction* a : rig.frame->ToolBar()->actions()) {
        if (a->objectName() == QString::number(ids::kNmeaTerminal)) a->trigger();
    }
    QVERIFY(!child->isMinimized());
    QCOMPARE(child->size(), normal);
    QCOMPARE(rig.frame->MdiArea()->activeSubWindow(), child);

    // The Window menu lists the open windows; its entry brings one back too.
    child->showMinimized();
    QMenu* window = nullptr;
    for (QAction* a : rig.frame->menuBar()->actions()) {
        if (a->menu() != nullptr && a->menu()->title() == QStringLiteral("&Window")) window = a->menu();
    }
    QVERIFY(window != nullptr);
    emit window->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* a : window->actions()) {
        if (a->text() == QStringLiteral("&1 NMEA Terminal - COM5")) entry = a;
    }
    QVERIFY(entry != nullptr);
    entry->trigger();
    QVERIFY(!child->isMinimized());
    QCOMPARE(child->size(), normal);
    // Listed once, however often the menu opens.
    emit window->aboutToShow();
    int entries = 0;
    for (QAction* a : window->actions()) entries += a->text().contains(QStringLiteral("NMEA Terminal")) ? 1 : 0;
    QCOMPARE(entries, 1);
}

void DailyUseTest::logsHoldWholeLinesAndReachTheFileEachSecond() {
    Rig rig;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("rec.txt")).toStdString();
    rig.files.answers = {path};
    rig.terminals->StartNmeaLog();
    QVERIFY(rig.station.nmeaLogging);

    // Within a second nothing need be written, but whatever is, is whole lines.
    const std::string lines = Lines(0, 5000);  // over 100 KB
    rig.Feed(lines);
    rig.Feed("$GPTXT,half a li");
    const std::string early = ReadWhole(path);
    QVERIFY(!early.empty());
    QVERIFY(lines.compare(0, early.size(), early) == 0);
    QVERIFY(early.size() >= 2 && early.compare(early.size() - 2, 2, "\r\n") == 0);

    // The second tick writes out every complete line, and only those.
    rig.frame->SecondTick();
    QCOMPARE(ReadWhole(path), lines);
    rig.Feed("ne\r\n");
    rig.frame->SecondTick();
    QCOMPARE(ReadWhole(path), lines + "$GPTXT,half a line\r\n");
    QVERIFY(rig.messages.shown.empty());
}

void DailyUseTest::toolTipGivesPaneZeroBackToTheTick() {
    Rig rig;
    rig.frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.frame.get()));
    CStationStatusBar* status = rig.frame->StatusPanes();
    QWidget* button = rig.frame->ToolBar()->widgetForAction(rig.frame->ToolBar()->actions().at(1));
    QVERIFY(button != nullptr);

    // While the pointer is on the button its tip stays, also over a tick.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QStatusTipEvent tip(QStringLiteral("Disconnect all COM ports"));
    QApplication::sendEvent(rig.frame.get(), &tip);
    QCOMPARE(status->currentMessage(), QStringLiteral("Disconnect all COM ports"));
    rig.frame->SecondTick();
    QCOMPARE(status->currentMessage(), QStringLiteral("Disconnect all COM ports"));

    // Once it has left the button, the tick's text wins.
    QCursor::setPos(rig.frame->MdiArea()->mapToGlobal(rig.frame->MdiArea()->rect().center()));
    rig.frame->SecondTick();
    QVERIFY(status->currentMessage().isEmpty());
    QVERIFY(status->PaneLabel(CStationStatusBar::kVersion)->isVisible());
    QCOMPARE(status->PaneText(CStationStatusBar::kVersion), QStringLiteral("GPS Tarnwell 3.1B1b"));
}

void DailyUseTest::narrowWindowScrollsToItsChildren() {
    Rig rig;
    rig.frame->show();
    rig.frame->resize(500, 500);
    QMdiSubWindow* child = rig.frame->OpenChildWindow(ViewKind::NmeaTerminal);
    child->move(380, 20);  // its right part lies beyond the workspace's edge
    QMdiArea* mdi = rig.frame->MdiArea();
    QTRY_VERIFY(mdi->horizontalScrollBar()->isVisible());
    mdi->horizontalScrollBar()->setValue(mdi->horizontalScrollBar()->maximum());
    QTRY_VERIFY(child->geometry().right() < mdi->viewport()->width());
}

void DailyUseTest::portMessagesNameTheDevice() {
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("ttyUSB0")).toStdString();
    ScriptedMessages messages;
    ScriptedFiles files;
    MemorySettings settings;
    settings.ports = {true, 1, 4800, true, 300, 38400};
    CQtHandOver handOver;
    CLinkPorts ports(handOver, messages, CDeviceMap({{1, missing}}));
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);
    CMainFrame frame(station, settings, ports, messages);
    QCOMPARE(messages.shown,
             (std::vector<std::string>{
                 "Application Error: Invalid port number\nCOM1: " + missing + ": No such file or directory",
                 "Application Error: Invalid port number\nCOM300: no device for this port number (COM1 to COM255)"}));
    QVERIFY(!station.nmeaOpen && !station.outputOpen);
}

void DailyUseTest::helpWindowKeysAndLinksWithoutABrowser() {
    Rig rig;
    rig.frame->show();
    for (QKeySequence key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        rig.frame->Action(ids::kHelp)->trigger();
        QPointer<QTextBrowser> help = rig.frame->findChild<QTextBrowser*>();
        QVERIFY(help != nullptr && help->isVisible());
        QTest::keySequence(help.data(), key);
        QTRY_VERIFY(help == nullptr || !help->isVisible());
    }

    std::vector<QUrl> asked;
    rig.frame->openUrl = [&](const QUrl& url) {
        asked.push_back(url);
        return false;
    };
    rig.frame->Action(ids::kHomepage)->trigger();
    rig.frame->Action(ids::kContactUs)->trigger();
    QCOMPARE(asked.size(), size_t{2});
    QCOMPARE(rig.messages.shown,
             (std::vector<std::string>{
                 "GPSTarnwell: No web browser could be started to open\n" + asked[0].toString().toStdString(),
                 "GPSTarnwell: No e-mail program could be started to open\n" + asked[1].toString().toStdString()}));
    rig.frame->openUrl = [](const QUrl&) { return true; };
    rig.frame->Action(ids::kHomepage)->trigger();
    QCOMPARE(rig.messages.shown.size(), size_t{2});
}

int RunDailyUseTests(int argc, char** argv) {
    DailyUseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DailyUseTest.moc"
