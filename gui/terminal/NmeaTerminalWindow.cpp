/*
 * Builds the NMEA terminal. CNmea sets every child's geometry by hand from LayoutNmeaTerminal on
 * each resize and registers itself as the station's NMEA terminal view for as long as it exists.
 * Commands from the command box and from the keys go through the suite's sender with the suite's
 * options. Sends from the command box grow a history that the combo then mirrors. The checksum
 * field follows edits, focus changes and each send. CNmeaFrm wraps the view with a status bar,
 * gives its MDI sub-window a minimum size, and reports its closing to the main frame.
 */
#include "terminal/NmeaTerminalWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "app/MainFrame.h"
#include "terminal/TerminalIds.h"
#include "terminal/TerminalSuite.h"
#include "common/StatusPane.h"
#include "common/Text.h"
#include "terminal/TerminalLayout.h"

namespace tarnwell::gui {

namespace {

void Place(QWidget* w, const PixelRect& r) { w->setGeometry(r.x, r.y, r.width, r.height); }

}  // namespace

CNmea::CNmea(CTerminalSuite& suite, QWidget* parent)
    : QWidget(parent),
      suite_(suite),
      pane_(new CTerminalEdit(ids::kNmeaPane, this)),
      commandBox_(new QComboBox(this)),
      send_(new QPushButton(QStringLiteral("Send"), this)),
      crLf_(new QCheckBox(QStringLiteral("[CR/LF]"), this)),
      checksum_(new QLineEdit(this)),
      sendChecksum_(new QCheckBox(QStringLiteral("[ChkSum]"), this)) {
    setObjectName(QStringLiteral("106"));
    commandBox_->setObjectName(QString::number(ids::kCommandBox));
    commandBox_->setEditable(true);
    // The combo never inserts typed text on its own; SendCommandBox adds entries from history_
    // instead.
    commandBox_->setInsertPolicy(QComboBox::NoInsert);
    commandBox_->setDuplicatesEnabled(true);
    send_->setObjectName(QString::number(ids::kSendButton));
    crLf_->setObjectName(QString::number(ids::kCrLfBox));
    checksum_->setObjectName(QString::number(ids::kChecksumField));
    checksum_->setReadOnly(true);
    sendChecksum_->setObjectName(QString::number(ids::kChecksumBox));
    // The boxes start from the suite's options, and toggling them writes back through the suite
    // setters connected below.
    crLf_->setChecked(suite_.Options().sendCrLf);
    sendChecksum_->setChecked(suite_.Options().sendChecksum);

    QFont keyFont(QString::fromLatin1(kTerminalFontFamily), kKeyFontPoints);
    keyFont.setStyleHint(QFont::Monospace);
    for (int n = 1; n <= kKeyCount; ++n) {
        auto* key = new QPushButton(this);
        key->setObjectName(QString::number(KeyControlId(n)));
        key->setFont(keyFont);
        // Keys never take keyboard focus, so clicking one leaves the focus where it was.
        key->setFocusPolicy(Qt::NoFocus);
        // This is a provisional size; its height is what Layout hands to LayoutNmeaTerminal as the
        // key height.
        key->resize(40, 22);
        connect(key, &QPushButton::clicked, this, [this, n] { SendKey(n); });
        // Key n is stored at index n - 1, the same index that Key(n) reads.
        keys_[static_cast<size_t>(n - 1)] = key;
    }

    pane_->onContextMenu = [this](const QPoint& at) { ShowContextMenu(at); };
    connect(send_, &QPushButton::clicked, this, &CNmea::SendCommandBox);
    connect(crLf_, &QCheckBox::toggled, this, [this](bool on) { suite_.SetSendCrLf(on); });
    connect(sendChecksum_, &QCheckBox::toggled, this, [this](bool on) { suite_.SetSendChecksum(on); });
    connect(commandBox_, &QComboBox::editTextChanged, this, &CNmea::UpdateChecksum);
    connect(commandBox_, &QComboBox::currentIndexChanged, this, &CNmea::UpdateChecksum);
    // Together these three signals make the checksum follow typing, selection changes, and picking
    // the same item again.
    connect(commandBox_, &QComboBox::activated, this, &CNmea::UpdateChecksum);
    // Both the box and its line edit are filtered, so focus entering or leaving either one
    // refreshes the checksum.
    commandBox_->installEventFilter(this);
    if (commandBox_->lineEdit() != nullptr) {
        commandBox_->lineEdit()->installEventFilter(this);
        // Enter in the command box does what "Send" does.
        connect(commandBox_->lineEdit(), &QLineEdit::returnPressed, this, &CNmea::SendCommandBox);
    }

    // The destructor clears this same slot and passes this to it.
    suite_.Station().Views().Set(ViewKind::NmeaTerminal, this);
    // Layout reads keys_[0], so it can only run after all the keys exist.
    Layout();
}

CNmea::~CNmea() { suite_.Station().Views().Clear(ViewKind::NmeaTerminal, this); }

void CNmea::AppendText(std::string_view text) { pane_->Append(text); }

void CNmea::SetCaption(const std::string& caption) {
    // Inside a frame, the caption goes on the parent; it is set only when it differs, so repeated
    // identical captions change nothing.
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    const QString title = FromCp1252(caption);
    if (frame->windowTitle() != title) frame->setWindowTitle(title);
}

void CNmea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CNmea::Layout() {
    const NmeaTerminalLayout l = LayoutNmeaTerminal(0, 0, width(), height(), keys_[0]->height());
    Place(pane_, l.pane);
    pane_->SetPointSize(l.paneFontPoints);
    // The drop-down list is a pop-up here, so the box keeps the height of its edit field.
    PixelRect box = l.commandBox;
    // For example, a layout height of 120 and a size hint of 24 give a box 24 pixels high.
    box.height = std::min(box.height, commandBox_->sizeHint().height());
    Place(commandBox_, box);
    Place(send_, l.send);
    Place(crLf_, l.crLf);
    Place(checksum_, l.checksum);
    Place(sendChecksum_, l.checksumBox);
    for (size_t i = 0; i < keys_.size(); ++i) Place(keys_[i], l.keys[i]);
    // The keys are relabelled on every layout, which picks up any caption changes.
    RelabelKeys();
}

void CNmea::RelabelKeys() {
    for (int n = 1; n <= kKeyCount; ++n) Key(n)->setText(FromCp1252(suite_.Keys().Get(n).caption));
}

bool CNmea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Focus in blanks the field before recomputing it; the base result is returned, so the
        // event is never consumed.
        checksum_->clear();
        UpdateChecksum();
    } else if (event->type() == QEvent::FocusOut) {
        UpdateChecksum();
    }
    return QWidget::eventFilter(watched, event);
}

void CNmea::UpdateChecksum() {
    checksum_->setText(FromCp1252(CommandChecksum(ToCp1252(commandBox_->currentText()))));
}

void CNmea::SendCommandBox() {
    const std::string text = ToCp1252(commandBox_->currentText());
    const SendResult r = tarnwell::SendCommandBox(suite_.Sender(), text, history_, suite_.Options());
    // An unsent command leaves both the combo and the checksum field as they were.
    if (!r.sent) return;
    // Blocking signals keeps the changes below from firing UpdateChecksum, so the field ends up
    // showing r.checksum.
    const QSignalBlocker block(commandBox_);
    const auto& items = history_.Items();
    // Only history entries beyond the combo's count are appended: with 3 items listed and 4 in
    // history, just items[3] is added.
    for (auto i = static_cast<size_t>(commandBox_->count()); i < items.size(); ++i) {
        commandBox_->addItem(FromCp1252(items[i]));
    }
    commandBox_->setCurrentIndex(history_.Selected());
    checksum_->setText(FromCp1252(r.checksum));
}

void CNmea::SendKey(int key) {
    const SendResult r = tarnwell::SendKey(suite_.Sender(), suite_.Keys().Get(key).command, suite_.Options());
    if (r.sent) checksum_->setText(FromCp1252(r.checksum));
}

QMenu* CNmea::BuildContextMenu(QWidget* parent) {
    CStation& st = suite_.Station();
    const TerminalMenuState state =
        NmeaTerminalMenu(pane_->HasSelection(), st.nmeaLogging, st.nmeaOpen, st.nmeaHold, st.playbackRunning);
    auto* menu = new QMenu(parent);
    TerminalMenuActions actions;
    actions.pause = [this] {
        CStation& s = suite_.Station();
        // Pause toggles the station's hold flag directly.
        s.nmeaHold = !s.nmeaHold;
    };
    actions.connect = [this] { suite_.ConnectNmea(); };
    actions.disconnect = [this] { suite_.DisconnectNmea(); };
    actions.startLog = [this] { suite_.StartNmeaLog(); };
    actions.stopLog = [this] { suite_.StopNmeaLog(); };
    actions.clear = [this] { pane_->ClearBuffer(); };
    actions.selectAll = [this] {
        pane_->selectAll();
        pane_->ensureCursorVisible();
    };
    actions.copy = [this] { pane_->copy(); };
    FillTerminalMenu(*menu, state, actions);
    return menu;
}

void CNmea::ShowContextMenu(const QPoint& at) {
    QMenu* menu = BuildContextMenu(this);
    // A new menu is built for each popup and deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

CNmeaFrm::CNmeaFrm(CTerminalSuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite), view_(new CNmea(suite, this)), statusBar_(new QStatusBar(this)) {
    setWindowTitle(QStringLiteral("NMEA Terminal"));
    // The pane shows nothing.
    LayOutWithStatusPane(this, view_, statusBar_, new QLabel(statusBar_));
}

bool CNmeaFrm::event(QEvent* event) {
    // The minimum tracking size, set as soon as the view is in its frame.
    if (event->type() == QEvent::ParentChange) {
        // ParentChange fires when the view is placed in its frame; only an MDI sub-window gets the
        // 200 by 200 minimum.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setMinimumSize(200, 200);
    }
    return QWidget::event(event);
}

void CNmeaFrm::closeEvent(QCloseEvent* event) {
    // The main frame records the terminal as closed before the base close handling runs.
    suite_.Frame().RecordChildFrame(ViewKind::NmeaTerminal, false);
    QWidget::closeEvent(event);
}

}  // namespace tarnwell::gui
