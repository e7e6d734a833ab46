/*
 * Implements the colour button and its pop-up palette, with layout, hit testing, navigation and
 * index rules taken from the palette module. A click creates a CColourPalettePopup under the
 * button; it tracks a hovered index and the index of the starting colour, reports hover changes
 * through selChange, and ends once through EndSelection with selEndOk or selEndCancel before
 * closing and deleting itself. The button relays these signals to its owner, stores the result as
 * text or background colour according to the selection mode, and drops its pointer so the next
 * click builds a new pop-up.
 */
#include "controls/ColourPicker.h"

#include <QApplication>
#include <QColorDialog>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <qdrawutil.h>

namespace tarnwell::gui {
namespace {

using namespace tarnwell::palette;

// The 3-D edge of the classic controls: two pixels.
constexpr int kEdge = 2;

QRect ToQRect(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

// The default "More Colours..." chooser: an invalid colour from QColorDialog means it was
// cancelled, reported as no value.
std::optional<uint32_t> SystemColourDialog(uint32_t start, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(CColourPicker::ToQColor(start), parent, QString());
    if (!chosen.isValid()) return std::nullopt;
    return CColourPicker::FromQColor(chosen);
}

}  // namespace

// --- the pop-up ---------------------------------------------------------------

CColourPalettePopup::CColourPalettePopup(const QPoint& screenPoint, uint32_t startColour, CColourPicker& picker,
                                         const QString& defaultText, const QString& customText)
    : QWidget(&picker, Qt::Popup | Qt::FramelessWindowHint),
      picker_(picker),
      defaultText_(defaultText),
      customText_(customText),
      start_(startColour),
      current_(startColour) {
    setObjectName(QStringLiteral("colourPalette"));
    // close() in EndSelection therefore destroys the pop-up, and the picker's QPointer to it
    // becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the button while the pop-up is open only closes it.
    setAttribute(Qt::WA_NoMouseReplay);
    // Tracking makes mouseMoveEvent fire with no button held, so the hover follows the pointer.
    setMouseTracking(true);
    setFont(QApplication::font("QMessageBox"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    const QFontMetrics fm(font());
    PaletteMetrics metrics;
    metrics.margin = kEdge;
    if (!defaultText_.isEmpty()) {
        metrics.defaultTextWidth = fm.horizontalAdvance(defaultText_);
        metrics.defaultTextHeight = fm.height();
    }
    if (!customText_.isEmpty()) {
        metrics.customTextWidth = fm.horizontalAdvance(customText_);
        metrics.customTextHeight = fm.height();
    }
    // Only non-empty texts give sizes to the metrics, and Areas records which of the two text
    // areas exist.
    const Areas areas{!defaultText_.isEmpty(), !customText_.isEmpty()};
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    if (screen == nullptr) screen = picker.screen();
    // LayoutPalette works relative to the screen's origin: with the screen at x 1920 and the
    // button corner at 2000 it gets 80, and setGeometry adds 1920 back. With no screen at all a
    // 32768-pixel square stands in.
    const QRect available = screen != nullptr ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
    layout_ = LayoutPalette(screenPoint.x() - available.x(), screenPoint.y() - available.y(), metrics, areas,
                            available.width(), available.height(), picker.height());
    setGeometry(layout_.window.x + available.x(), layout_.window.y + available.y(), layout_.window.width,
                layout_.window.height);
    // chosen_ marks the item matching the starting colour; it is drawn sunken and highlighted
    // while not hovered.
    chosen_ = ChosenIndex(startColour, areas);
}

QRect CColourPalettePopup::ItemRect(int index) const { return ToQRect(layout_.ItemRect(index)); }

bool CColourPalettePopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A non-negative hit is a colour cell, whose name is shown with the cell as the tip's
        // area; any other hit hides the tip. Returning true consumes the event.
        const int index = layout_.HitTest(help->pos().x(), help->pos().y());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), QString::fromLatin1(kColours[static_cast<size_t>(index)].name), this,
                               ItemRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void CColourPalettePopup::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int index = layout_.HitTest(at.x(), at.y());
    // A miss (kNone) keeps the last hovered item, and moving within the same item emits nothing.
    if (index != kNone && index != hovered_) ChangeSelection(index);
}

void CColourPalettePopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A left release inside the pop-up accepts the hovered item; a release outside it cancels.
    EndSelection(rect().contains(event->position().toPoint()));
}

void CColourPalettePopup::keyPressEvent(QKeyEvent* event) {
    const Areas areas = layout_.areas;
    switch (event->key()) {
        case Qt::Key_Left: ChangeSelection(Navigate(hovered_, ArrowKey::Left, areas, chosen_)); return;
        case Qt::Key_Up: ChangeSelection(Navigate(hovered_, ArrowKey::Up, areas, chosen_)); return;
        case Qt::Key_Right: ChangeSelection(Navigate(hovered_, ArrowKey::Right, areas, chosen_)); return;
        case Qt::Key_Down: ChangeSelection(Navigate(hovered_, ArrowKey::Down, areas, chosen_)); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: EndSelection(true); return;
        case Qt::Key_Escape:
            current_ = start_;
            EndSelection(false);
            return;
        default: QWidget::keyPressEvent(event);
    }
}

// A click elsewhere or the application losing activation closes a pop-up: that cancels.
void CColourPalettePopup::closeEvent(QCloseEvent* event) {
    if (!ended_ && !dialogOpen_) EndSelection(false);
    QWidget::closeEvent(event);
}

// The old and new items are repainted so their edges change. Hovering the custom area reports the
// starting colour but leaves current_ alone; a colour cell or the automatic area also sets
// current_.
void CColourPalettePopup::ChangeSelection(int index) {
    index = NormaliseIndex(index);
    const int old = hovered_;
    hovered_ = index;
    update(ItemRect(old));
    update(ItemRect(index));
    if (index == kCustom) {
        emit selChange(start_);
    } else if (index == kAutomatic) {
        current_ = kAutomaticColour;
        emit selChange(current_);
    } else if (index >= 0) {
        current_ = kColours[static_cast<size_t>(index)].rgb;
        emit selChange(current_);
    }
}

// ended_ makes this run once, since close() below leads back to closeEvent. Cancelling restores
// the starting colour. Accepting the custom area hides the pop-up and runs the colour chooser;
// cancelling that chooser turns the whole choice into a cancel with the starting colour.
void CColourPalettePopup::EndSelection(bool ok) {
    if (ended_) return;
    ended_ = true;
    if (!ok) current_ = start_;
    if (ok && hovered_ == kCustom) {
        dialogOpen_ = true;
        hide();  // the colour dialog takes over; a pop-up would hold the input
        // The picker's hook wins when set; the chooser is parented to the picker's window because
        // the pop-up is hidden.
        const auto chooser = picker_.chooseCustomColour ? picker_.chooseCustomColour : SystemColourDialog;
        const std::optional<uint32_t> chosen = chooser(start_, picker_.window());
        if (chosen) {
            current_ = *chosen;
        } else {
            ok = false;
            current_ = start_;
        }
        dialogOpen_ = false;
    }
    if (ok) {
        emit selEndOk(current_);
    } else {
        emit selEndCancel(current_);
    }
    // With WA_DeleteOnClose this deletes the pop-up; closeEvent sees ended_ and sends nothing
    // more.
    close();
}

void CColourPalettePopup::DrawItemEdge(QPainter& p, const QRect& r, int index) const {
    // A raised edge for the hovered item, a sunken one for the chosen item; hover wins when both
    // hold.
    if (index == hovered_) {
        qDrawShadePanel(&p, r, palette(), false, 1);  // raised
    } else if (index == chosen_) {
        qDrawShadePanel(&p, r, palette(), true, 1);  // sunken
    }
}

void CColourPalettePopup::PaintCell(QPainter& p, int index) const {
    const QRect r = ItemRect(index);
    const bool marked = index == chosen_ && index != hovered_;
    p.fillRect(r, palette().color(marked ? QPalette::Highlight : QPalette::Button));
    DrawItemEdge(p, r, index);
    // The swatch sits margin + 1 inside the cell: an 18-pixel cell with margin 2 gives a 12-pixel
    // square. Drawing square minus one keeps the one-pixel outline within those 12 pixels, since a
    // pen-drawn rectangle covers one extra pixel on the right and bottom.
    const int inset = layout_.margin + 1;
    const QRect square = r.adjusted(inset, inset, -inset, -inset);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(CColourPicker::ToQColor(kColours[static_cast<size_t>(index)].rgb));
    p.drawRect(square.adjusted(0, 0, -1, -1));
}

void CColourPalettePopup::PaintTextArea(QPainter& p, int index, const QString& text) const {
    QRect r = ItemRect(index);
    const int m = layout_.margin;
    if (index == kCustom) {
        // A separator across the top, then the area below it.
        p.setPen(palette().color(QPalette::Dark));
        // A dark line with a light line below it, inset 2 × margin from each side, forms an etched
        // separator; the area itself starts 2 × margin lower.
        p.drawLine(r.left() + 2 * m, r.top(), r.right() - 2 * m, r.top());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.left() + 2 * m, r.top() + 1, r.right() - 2 * m, r.top() + 1);
        r.setTop(r.top() + 2 * m);
    }
    p.fillRect(r, palette().color(QPalette::Button));
    const bool marked = index == chosen_ && index != hovered_;
    // The border ring keeps the button colour and the inside turns Midlight when the area is
    // chosen but not hovered.
    p.fillRect(r.adjusted(1, 1, -1, -1), palette().color(marked ? QPalette::Midlight : QPalette::Button));
    if (index == kAutomatic) {
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(Qt::NoBrush);
        // The automatic area gets a dark frame 2 × margin inside it, one pixel short on the right
        // and bottom for the pen's extra pixel.
        p.drawRect(r.adjusted(2 * m, 2 * m, -2 * m - 1, -2 * m - 1));
    }
    DrawItemEdge(p, r, index);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CColourPalettePopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (layout_.areas.automatic) PaintTextArea(p, kAutomatic, defaultText_);
    for (int i = 0; i < kColourCount; ++i) PaintCell(p, i);
    if (layout_.areas.custom) PaintTextArea(p, kCustom, customText_);
    // The outer raised frame is painted last so it lies on top of the items.
    qDrawShadePanel(&p, rect(), palette(), false, 1);
}

// --- the button ---------------------------------------------------------------

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent),
      background_(FromQColor(palette().color(QPalette::Button))),
      text_(FromQColor(palette().color(QPalette::ButtonText))) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, &CColourPicker::OnClicked);
}

// Disconnecting first keeps any signal from the dying pop-up from reaching this half-destroyed
// picker.
CColourPicker::~CColourPicker() {
    if (popup_ != nullptr) {
        popup_->disconnect(this);
        delete popup_.data();
    }
}

// Reads 0x00BBGGRR: 0x00336699 gives red 0x99, green 0x66, blue 0x33. The top byte is ignored, so
// the automatic value comes out black.
QColor CColourPicker::ToQColor(uint32_t rgb) {
    return {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF)};
}

uint32_t CColourPicker::FromQColor(const QColor& colour) {
    return palette::Rgb(static_cast<uint32_t>(colour.red()), static_cast<uint32_t>(colour.green()),
                        static_cast<uint32_t>(colour.blue()));
}

// Mode 1 means the text colour; every other mode, including the default 2, means the background
// colour.
uint32_t CColourPicker::Colour() const { return selectionMode_ == 1 ? text_ : background_; }

void CColourPicker::SetColour(uint32_t colour) {
    if (selectionMode_ == 1) {
        SetTextColour(colour);
    } else {
        SetBackgroundColour(colour);
    }
}

void CColourPicker::SetBackgroundColour(uint32_t colour) {
    background_ = colour;
    repaint();
}

void CColourPicker::SetTextColour(uint32_t colour) {
    text_ = colour;
    repaint();
}

palette::PickerSize CColourPicker::Size(int currentWidth) const {
    // The arrow part is as wide as the style's scroll bar, so it looks like a scroll bar's down
    // button.
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return palette::SizePicker(currentWidth, kEdge, kEdge, thumb, thumb);
}

QSize CColourPicker::sizeHint() const {
    // The text plus four edges, plus two more for the swatch frame, is the width passed to
    // SizePicker; the result is at least 48 pixels wide and at least the font height plus eight
    // tall.
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 4 * kEdge;
    const palette::PickerSize s = Size(textWidth + 2 * kEdge);
    return {std::max(s.width + s.arrow.width, 48), std::max(s.height, fontMetrics().height() + 4 * kEdge)};
}

QRect CColourPicker::ArrowRect() const {
    const palette::PickerSize s = Size(width());
    return {width() - s.arrow.width - kEdge, kEdge, s.arrow.width, height() - 2 * kEdge};
}

void CColourPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The button looks pressed while held down and for as long as its pop-up is open.
    const bool pressed = isDown() || active_;
    const bool enabled = isEnabled();
    QRect r = rect();

    // The drop arrow, drawn like a scroll bar's down button.
    const QRect arrow = ArrowRect();
    QStyleOptionButton bevel;
    bevel.initFrom(this);
    bevel.rect = arrow;
    bevel.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                  (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &bevel, &p, this);
    QStyleOption arrowOption = bevel;
    // The arrow glyph is inset three pixels and moves one pixel right and down when pressed, like
    // a pushed button.
    arrowOption.rect = arrow.adjusted(3, 3, -3, -3).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &p, this);

    // The swatch: sunken, left of the arrow.
    qDrawShadePanel(&p, r.adjusted(0, 0, -arrow.width() - kEdge, 0), palette(), true, kEdge);
    // The swatch's inside: within the sunken edge and left of the arrow and its gap.
    r = r.adjusted(kEdge, kEdge, -kEdge - arrow.width() - kEdge, -kEdge);
    const bool automatic = Colour() == palette::kAutomaticColour;
    // The swatch always shows the background colour, or the button colour when disabled or when
    // the picked colour is automatic.
    p.fillRect(r, !enabled || automatic ? palette().color(QPalette::Button) : ToQColor(background_));

    if (!text().isEmpty()) {
        // Disabled text is embossed: a light copy offset one pixel, then the dark copy drawn over
        // it.
        if (!enabled) {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(r.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
            p.setPen(palette().color(QPalette::Dark));
        } else {
            p.setPen(text_ == palette::kAutomaticColour ? QColor(Qt::black) : ToQColor(text_));
        }
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CColourPicker::OnClicked() {
    // A single pop-up at a time; a click while one is open only closes it, because of
    // WA_NoMouseReplay.
    if (popup_ != nullptr) return;
    active_ = true;
    // mapToGlobal of (0, height) is the button's lower-left corner on the screen, and the pop-up
    // starts from the current colour.
    popup_ = new CColourPalettePopup(mapToGlobal(QPoint(0, height())), Colour(), *this, defaultText_, customText_);
    connect(popup_, &CColourPalettePopup::selChange, this, &CColourPicker::OnPopupSelChange);
    connect(popup_, &CColourPalettePopup::selEndOk, this, &CColourPicker::OnPopupSelEndOk);
    connect(popup_, &CColourPalettePopup::selEndCancel, this, &CColourPicker::OnPopupSelEndCancel);
    popup_->show();
    // Focus goes to the pop-up so the arrow, Enter and Escape keys reach it.
    popup_->setFocus();
    update();
    emit dropDown(Colour());
}

void CColourPicker::OnPopupSelChange(uint32_t colour) {
    // With tracking on, the button previews each hovered colour.
    if (trackSelection_) SetColour(colour);
    emit selChange(colour);
}

void CColourPicker::OnPopupSelEndOk(uint32_t colour) {
    active_ = false;
    popup_ = nullptr;  // it closes and deletes itself; the next click opens a new one
    // The owner gets a further selChange only when the accepted colour differs from the one held
    // before.
    const uint32_t previous = Colour();
    SetColour(colour);
    emit closeUp(colour);
    emit selEndOk(colour);
    if (colour != previous) emit selChange(colour);
}

void CColourPicker::OnPopupSelEndCancel(uint32_t colour) {
    active_ = false;
    popup_ = nullptr;
    // The pop-up reports its starting colour on cancel, so this undoes any preview left by
    // tracking.
    SetColour(colour);
    emit closeUp(colour);
    emit selEndCancel(colour);
}

// Saving reads the picker into `colour`; loading writes `colour` into the picker.
void ExchangeColour(bool save, CColourPicker& picker, uint32_t& colour) {
    if (save) {
        colour = picker.Colour();
    } else {
        picker.SetColour(colour);
    }
}

}  // namespace tarnwell::gui
