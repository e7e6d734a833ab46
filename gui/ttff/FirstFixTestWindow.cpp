/*
 * Builds the TTFF view and its frame. Each control gets its control number as its object name, and
 * all of them sit in one vertical layout. The view registers itself as the station's Ttff view and
 * creates a CTtffController with the suite's services and itself as the form. Buttons and boxes
 * call the controller, and the controller fills the view back through InsertRow, FillRow and the
 * other form methods. rows_ keeps the list items in insertion order, so the controller's row index
 * finds its item however the list sorts. A 500 ms timer keeps the running row and the logging box
 * current.
 */
#include "ttff/FirstFixTestWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MainFrame.h"
#include "common/Text.h"
#include "terminal/TerminalEdit.h"
#include "ttff/TtffIds.h"
#include "ttff/TtffReportDialog.h"
#include "ttff/TtffSuite.h"

namespace tarnwell::gui {

namespace {

// The object name is the decimal control number, e.g. 1087 becomes "1087".
QString Name(int id) { return QString::number(id); }

// The widget comes back unchanged, so it can be created and named within one expression in the
// initializer list.
template <typename W>
W* Named(W* widget, int id) {
    widget->setObjectName(Name(id));
    return widget;
}

// The running row's elapsed time is redrawn this often, also while no line arrives.
constexpr int kLiveRefreshMs = 500;
// Room around a cell's text: the item margins and the header's.
constexpr int kCellPadding = 14;

}  // namespace

CFirstFixTestView::CFirstFixTestView(CTtffSuite& suite, QWidget* parent)
    : QWidget(parent),
      suite_(suite),
      receiver_(Named(new QComboBox(this), ids::kTtffReceiverList)),
      counts_(Named(new QComboBox(this), ids::kTtffCycleList)),
      modes_(new QButtonGroup(this)),
      nmeaLog_(Named(new QCheckBox(QStringLiteral("NmeaLog"), this), ids::kTtffNmeaLog)),
      timeout_(Named(new QCheckBox(QStringLiteral("TTFF Timeout"), this), ids::kTtffTimeout)),
      minutes_(Named(new QComboBox(this), ids::kTtffTimeoutMinutes)),
      offset_(Named(new QComboBox(this), ids::kTtffOffset)),
      pause_(Named(new QLabel(QStringLiteral("[s]"), this), ids::kTtffPauseText)),
      list_(Named(new QTreeWidget(this), ids::kTtffResultList)),
      endText_(Named(new QLineEdit(this), ids::kTtffEndText)) {
    setObjectName(QStringLiteral("157"));

    // Set-up: receiver and test option, then counts, logging, timeout and pause.
    auto* receiverBox = new QGroupBox(QStringLiteral("Receiver"), this);
    auto* receiverLayout = new QHBoxLayout(receiverBox);
    receiverLayout->addWidget(receiver_);
    auto* optionBox = new QGroupBox(QStringLiteral("Test option"), this);
    auto* optionLayout = new QHBoxLayout(optionBox);
    const std::pair<int, const char*> modeButtons[] = {
        {ids::kTtffCold, "Cold"}, {ids::kTtffWarm, "Warm"}, {ids::kTtffHot, "Hot"}};
    // The buttons get group ids 0, 1 and 2 in Cold, Warm, Hot order, and FormValues casts the
    // checked id straight to RestartMode.
    int mode = 0;
    for (const auto& [id, text] : modeButtons) {
        auto* radio = Named(new QRadioButton(QString::fromLatin1(text), optionBox), id);
        modes_->addButton(radio, mode++);
        optionLayout->addWidget(radio);
    }
    auto* countsLayout = new QVBoxLayout;
    countsLayout->addWidget(new QLabel(QStringLiteral("Test counts"), this));
    countsLayout->addWidget(counts_);
    for (const char* text : kTtffCountTexts) counts_->addItem(QString::fromLatin1(text));
    counts_->setCurrentIndex(0);

    auto* top = new QHBoxLayout;
    top->addWidget(receiverBox, 1);
    top->addWidget(optionBox, 1);
    top->addLayout(countsLayout);

    for (const std::string& text : TtffOffsetTexts()) offset_->addItem(QString::fromStdString(text));
    offset_->setCurrentIndex(0);
    pause_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pause_->setAlignment(Qt::AlignCenter);
    pause_->setMinimumWidth(80);
    // The minutes list stays disabled until the timeout box is checked (see OnTimeoutClicked).
    minutes_->setEnabled(false);
    // The box keeps its width while its caption blinks.
    nmeaLog_->setMinimumWidth(nmeaLog_->sizeHint().width());
    auto* middle = new QHBoxLayout;
    middle->addWidget(nmeaLog_);
    middle->addSpacing(8);
    middle->addWidget(timeout_);
    middle->addWidget(minutes_);
    middle->addWidget(new QLabel(QStringLiteral("[min]"), this));
    middle->addStretch(1);
    middle->addWidget(new QLabel(QStringLiteral("OFFSET time"), this));
    middle->addWidget(offset_);
    middle->addWidget(pause_);

    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char*> buttonTexts[] = {{ids::kTtffStart, "Start test"},
                                                       {ids::kTtffStopCurrent, "Stop Current"},
                                                       {ids::kTtffStopAll, "Stop All"},
                                                       {ids::kTtffReport, "Report"}};
    for (const auto& [id, text] : buttonTexts) {
        auto* button = Named(new QPushButton(QString::fromLatin1(text), this), id);
        buttons->addWidget(button);
        // id is copied into each lambda, so every button keeps its own number.
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            switch (id) {
                case ids::kTtffStart: OnStart(); break;
                // controller_ is created later in this constructor, but these handlers run only on
                // clicks, after it exists.
                case ids::kTtffStopCurrent: controller_->StopCurrent(); break;
                case ids::kTtffStopAll: controller_->StopAll(); break;
                // Only kTtffReport is left here.
                default: OnReport(); break;
            }
        });
    }

    // Rows sort by their zero-padded number, so cycles read in order.
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setColumnCount(static_cast<int>(kTtffColumns.size()));
    QStringList titles;
    for (const TtffColumn& c : kTtffColumns) titles << QString::fromLatin1(c.title);
    list_->setHeaderLabels(titles);
    list_->header()->setDefaultAlignment(Qt::AlignCenter);
    list_->header()->setStretchLastSection(false);
    // The widths were made for a smaller system font: a column is widened
    // where its widest text would not fit at the font in use here.
    const char* widest[] = {"000", "0000/00/00", "00:00:00", "00:00:00", "00:00:00", "00:00:00", "Fix", " 3D "};
    const QFontMetrics metrics(list_->font());
    for (int c = 0; c < static_cast<int>(kTtffColumns.size()); ++c) {
        const int text = std::max(metrics.horizontalAdvance(QString::fromLatin1(widest[c])),
                                  metrics.horizontalAdvance(QString::fromLatin1(kTtffColumns[static_cast<size_t>(c)].title)));
        list_->setColumnWidth(c, std::max(kTtffColumns[static_cast<size_t>(c)].width, text + kCellPadding));
    }
    // Sorting by column 0 ascending.
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    // Sorting makes the header clickable; the order is by number only.
    list_->header()->setSectionsClickable(false);
    list_->header()->setSortIndicatorShown(false);

    endText_->setReadOnly(true);
    endText_->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    layout->addWidget(endText_);

    connect(timeout_, &QCheckBox::clicked, this, [this] { OnTimeoutClicked(); });
    connect(minutes_, &QComboBox::currentIndexChanged, this, [this] { OnTimeoutClicked(); });
    connect(nmeaLog_, &QCheckBox::clicked, this, [this] { controller_->LoggingBoxClicked(); });

    // The view is registered before the controller is made; the destructor clears the entry only
    // if it still points here.
    suite_.Station().Views().Set(ViewKind::Ttff, this);
    controller_ = std::make_unique<CTtffController>(suite_.Services(), *this);

    // Each tick redraws the running row's elapsed time and syncs the logging box, even when no
    // line arrives.
    connect(&liveTimer_, &QTimer::timeout, this, [this] {
        controller_->ShowRunningRow();
        controller_->SyncLogging();
    });
    liveTimer_.start(kLiveRefreshMs);
}

CFirstFixTestView::~CFirstFixTestView() {
    // The timer stops first, so no tick reaches the controller during teardown.
    liveTimer_.stop();
    // The program is closing (no questions then) or the window went without a close request.
    Closing();
    // report_ is a QPointer. It is null once the dialog has closed and deleted itself, and
    // deleting null does nothing.
    delete report_;
    suite_.Station().Views().Clear(ViewKind::Ttff, this);
}

void CFirstFixTestView::InitialUpdate() {
    // These lists are filled here, not in the constructor. The controller's InitialUpdate runs
    // last, once they hold their items.
    for (const ReceiverType& type : kReceiverTypes) receiver_->addItem(FromCp1252(type.name));
    receiver_->setCurrentIndex(0);
    for (const std::string& text : TtffMinuteTexts()) minutes_->addItem(QString::fromStdString(text));
    minutes_->setCurrentIndex(0);
    controller_->InitialUpdate();
}

void CFirstFixTestView::Closing() {
    if (controller_) controller_->Close();
}

TtffFormValues CFirstFixTestView::FormValues() const {
    TtffFormValues v;
    // An empty list gives index -1, which is clamped to 0. With no selection the count text falls
    // back to "1" and the offset text to "0".
    v.receiverIndex = std::max(0, receiver_->currentIndex());
    v.countText = counts_->currentIndex() < 0 ? std::string("1") : counts_->currentText().toStdString();
    // With no radio button checked, the mode keeps TtffFormValues' default.
    if (modes_->checkedId() >= 0) v.mode = static_cast<RestartMode>(modes_->checkedId());
    v.timeoutOn = timeout_->isChecked();
    v.timeoutMinutes = std::max(0, minutes_->currentIndex());
    v.offsetText = offset_->currentIndex() < 0 ? std::string("0") : offset_->currentText().toStdString();
    return v;
}

void CFirstFixTestView::OnStart() { controller_->Start(FormValues()); }

void CFirstFixTestView::OnTimeoutClicked() {
    minutes_->setEnabled(timeout_->isChecked());
    // The controller gets the list index, not a minute count.
    controller_->SetTimeout(timeout_->isChecked(), std::max(0, minutes_->currentIndex()));
}

void CFirstFixTestView::OnReport() {
    // One report at a time: a new one replaces the old.
    delete report_;
    // The dialog deletes itself on close, which leaves report_ null.
    report_ = new CTtffReportDialog(*controller_, suite_.Files(), suite_.Messages(), this);
    report_->show();
}

void CFirstFixTestView::ResultsChanged() {
    // update() schedules a repaint, and the dialog's paintEvent recomputes from the results.
    if (report_) report_->update();
}

void CFirstFixTestView::ShowLoggingLabel(bool shown) {
    SetLoggingCaption(shown ? "Logging" : "");
}

int CFirstFixTestView::InsertRow(const TtffResult& result) {
    auto* item = new QTreeWidgetItem;
    const auto texts = TtffRowTexts(result);
    // Every cell is centred. The returned index is the item's place in rows_, which FillRow and
    // ShowRunningElapsed take back.
    for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
        item->setText(c, FromCp1252(texts[static_cast<size_t>(c)]));
        item->setTextAlignment(c, Qt::AlignCenter);
    }
    list_->addTopLevelItem(item);
    rows_.push_back(item);
    ResultsChanged();
    return static_cast<int>(rows_.size()) - 1;
}

void CFirstFixTestView::FillRow(int row, const TtffResult& result) {
    // Indexes outside rows_ are ignored.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    QTreeWidgetItem* item = rows_[static_cast<size_t>(row)];
    const auto texts = TtffRowTexts(result);
    // Columns 0 to 2 keep the texts set by InsertRow; only the rest are rewritten.
    for (int c = 3; c < static_cast<int>(texts.size()); ++c) item->setText(c, FromCp1252(texts[static_cast<size_t>(c)]));
    list_->scrollToItem(item);
    ResultsChanged();
}

void CFirstFixTestView::ShowRunningElapsed(int row, const std::string& elapsed) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const QString text = FromCp1252(elapsed);
    QTreeWidgetItem* item = rows_[static_cast<size_t>(row)];
    // Only column 4 changes, and only when its text differs, so a tick with the same elapsed text
    // leaves the item untouched.
    if (item->text(4) != text) item->setText(4, text);
}

void CFirstFixTestView::SetPauseText(const std::string& text) { pause_->setText(FromCp1252(text)); }

void CFirstFixTestView::AppendEndText(const std::string& text) {
    // The text is appended to the field's current text, not put in its place.
    endText_->setText(endText_->text() + FromCp1252(text));
}

void CFirstFixTestView::ClearRows() {
    // rows_ is emptied before clear() deletes the items, so no stale pointers remain.
    rows_.clear();
    list_->clear();
    ResultsChanged();
}

void CFirstFixTestView::ClearEndText() { endText_->clear(); }

void CFirstFixTestView::SetLoggingChecked(bool checked) {
    // paintEvent reaches these setters through SyncLogging, so writing only on a change keeps one
    // paint from setting off another.
    if (nmeaLog_->isChecked() != checked) nmeaLog_->setChecked(checked);
}

void CFirstFixTestView::SetLoggingCaption(const std::string& caption) {
    const QString text = FromCp1252(caption);
    if (nmeaLog_->text() != text) nmeaLog_->setText(text);
}

void CFirstFixTestView::paintEvent(QPaintEvent* event) {
    // The logging box is synced before every paint as well as on each timer tick.
    controller_->SyncLogging();
    QWidget::paintEvent(event);
}

CFirstFixTestFrm::CFirstFixTestFrm(CTtffSuite& suite, QWidget* parent)
    : QWidget(parent), view_(new CFirstFixTestView(suite, this)) {
    setWindowTitle(QStringLiteral("Time To First Fix Test"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

// The whole child window, title bar and borders included, comes out at 580 by 380.
QSize CFirstFixTestFrm::sizeHint() const { return ChildFrameContentHint(this, {580, 380}); }

void CFirstFixTestFrm::closeEvent(QCloseEvent* event) {
    // The controller is closed before the base class handles the close.
    view_->Closing();
    QWidget::closeEvent(event);
}

}  // namespace tarnwell::gui
