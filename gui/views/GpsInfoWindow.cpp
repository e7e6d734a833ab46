/*
 * Builds the GPS information view as a bitmap-painted widget with child labels and a button, each
 * named by its control number so Control() can find it again. Every paint redraws the clock into
 * bitmap_ and copies it to the screen. It then rewrites the label texts from the receiver state,
 * the frame's format settings and the local time. resizeEvent places the controls from a layout
 * that depends only on the width; the frame just wraps the view and records its closing.
 */
#include "views/GpsInfoWindow.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MainFrame.h"
#include "common/QtCanvas.h"
#include "common/Text.h"
#include "terminal/TerminalEdit.h"
#include "views/GpsInfo.h"
#include "views/InfoSignalSuite.h"

namespace tarnwell::gui {

namespace {

// The dialog template's font.
QFont StaticsFont() { return CQtCanvas::ToQFont(draw::Font::Points("MS Sans Serif", 8)); }

// The decimal id becomes the object name, which is the only key Control() and ControlText() use to
// find the label again.
QLabel* AddStatic(QWidget* parent, int id, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(StaticsFont());
    return label;
}

}  // namespace

CClockView::CClockView(CInfoSignalSuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite) {
    setObjectName(QString::number(kTemplate));
    // The whole client area is painted from the bitmap on every repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (const views::InfoControlText& label : views::kInfoLabels) {
        // The PC time static is centred; every other caption is right-aligned.
        const Qt::Alignment align = label.id == views::info::kPcTime ? Qt::AlignHCenter : Qt::AlignRight;
        AddStatic(this, label.id, align);
    }
    for (int id : {views::info::kLatitude, views::info::kLongitude, views::info::kAltitude, views::info::kQuality,
                   views::info::kMode, views::info::kUtc}) {
        AddStatic(this, id, Qt::AlignLeft);
    }
    auto* sync = new QPushButton(QStringLiteral("Sync PC time"), this);
    sync->setObjectName(QString::number(views::info::kSyncButton));
    sync->setFont(StaticsFont());
    connect(sync, &QPushButton::clicked, this, [this] { SyncPcTime(); });
    // Fills the labels once before the first paint, so they are not blank until the view repaints.
    WriteStatics();
    // Registers as the station's GPS info view; the destructor clears that entry with the same
    // pointer.
    suite_.Station().Views().Set(ViewKind::GpsInfo, this);
}

CClockView::~CClockView() {
    suite_.Station().Views().Clear(ViewKind::GpsInfo, this);
}

QWidget* CClockView::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

QString CClockView::ControlText(int id) const {
    if (auto* label = qobject_cast<QLabel*>(Control(id))) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(Control(id))) return button->text();
    return {};
}

void CClockView::Redraw(bool /*eraseBackground*/) {
    // Every repaint covers the whole client area, so erasing first changes nothing.
    update();
}

// Called on every paint, so the lambda below leaves a label alone when its converted text is
// already shown.
void CClockView::WriteStatics() {
    const GpsState& state = suite_.Station().Receiver().state;
    const IFrameSettings& settings = suite_.Frame().Settings();
    const views::GpsInfoTexts t =
        views::MakeGpsInfoTexts(state, settings.PositionFormat(), settings.Measure(), suite_.Clock().LocalTime());
    auto set = [this](int id, const std::string& text) {
        if (auto* label = qobject_cast<QLabel*>(Control(id))) {
            const QString shown = FromCp1252(text);
            if (label->text() != shown) label->setText(shown);
        }
    };
    for (const views::InfoControlText& label : views::kInfoLabels) {
        // The PC time static gets t.pcTime below instead of a fixed caption.
        if (label.id != views::info::kPcTime) set(label.id, label.text);
    }
    set(views::info::kLatitude, t.latitude);
    set(views::info::kLongitude, t.longitude);
    set(views::info::kAltitude, t.altitude);
    set(views::info::kQuality, t.quality);
    set(views::info::kMode, t.mode);
    set(views::info::kUtc, t.utc);
    set(views::info::kPcTime, t.pcTime);
}

void CClockView::paintEvent(QPaintEvent* /*event*/) {
    // Rebuilt on each paint at the widget's current size, so it always matches the area being
    // covered.
    bitmap_ = CQtCanvas::MakeBitmap(size());
    {
        CQtCanvas canvas(bitmap_);
        views::PaintGpsInfo(canvas, suite_.Clock().LocalTime());
    }
    // The canvas block above has closed before the bitmap is drawn. The labels are rewritten
    // afterwards, so a repaint also refreshes the PC time and receiver values.
    QPainter(this).drawImage(0, 0, bitmap_);
    WriteStatics();
}

void CClockView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Positions come only from the width; an id with no matching child is skipped.
    for (const views::InfoControlPlace& place : views::GpsInfoLayout(width())) {
        if (QWidget* control = Control(place.id)) {
            control->setGeometry(place.rect.left, place.rect.top, place.rect.Width(), place.rect.Height());
        }
    }
}

void CClockView::SyncPcTime() {
    views::SyncPcTime(suite_.SystemTime(), suite_.Station().Receiver().state, suite_.Messages());
}

CClockFrm::CClockFrm(CInfoSignalSuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite), view_(new CClockView(suite, this)) {
    setWindowTitle(QStringLiteral("GPS Information"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the view covers the whole frame.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

QSize CClockFrm::sizeHint() const { return ChildFrameContentHint(this, {340, 250}); }

void CClockFrm::closeEvent(QCloseEvent* event) {
    // Records the GPS info window kind as closed in the main frame before the close goes on.
    suite_.Frame().RecordChildFrame(ViewKind::GpsInfo, false);
    QWidget::closeEvent(event);
}

}  // namespace tarnwell::gui
