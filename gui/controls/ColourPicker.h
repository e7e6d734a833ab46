#pragma once
// A colour button: a push button showing a colour swatch and a drop arrow.
// Clicking it opens CColourPalettePopup under it (40 named colours, an
// "Automatic" area above them and a "More Colours..." area below that opens
// the system colour dialog). The button tells its owner through five signals.
// Colours are 0x00BBGGRR values; 0xFF000000 means "automatic".

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "controls/ColourPalette.h"

namespace tarnwell::gui {

class CColourPicker;

class CColourPalettePopup : public QWidget {
    Q_OBJECT
public:
    // Opens at `screenPoint` (the button's lower-left corner on the screen).
    // An empty text leaves its area out. Deletes itself when it closes.
    CColourPalettePopup(const QPoint& screenPoint, uint32_t startColour, CColourPicker& picker,
                        const QString& defaultText, const QString& customText);

    const palette::PaletteLayout& Layout() const { return layout_; }
    int Hovered() const { return hovered_; }
    int Chosen() const { return chosen_; }
    uint32_t CurrentColour() const { return current_; }
    bool ColourDialogOpen() const { return dialogOpen_; }
    // The window rectangle, in the popup's coordinates, of an item (cell or area).
    QRect ItemRect(int index) const;

signals:
    // Popup to picker: the hovered colour changed, the choice ended or was cancelled.
    void selChange(uint32_t colour);
    void selEndOk(uint32_t colour);
    void selEndCancel(uint32_t colour);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ChangeSelection(int index);
    void EndSelection(bool ok);
    void PaintCell(QPainter& p, int index) const;
    void PaintTextArea(QPainter& p, int index, const QString& text) const;
    void DrawItemEdge(QPainter& p, const QRect& r, int index) const;

    CColourPicker& picker_;
    QString defaultText_, customText_;
    palette::PaletteLayout layout_;
    int hovered_ = palette::kNone;
    int chosen_ = palette::kNone;
    uint32_t start_ = 0, current_ = 0;
    bool dialogOpen_ = false;
    bool ended_ = false;
};

class CColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit CColourPicker(QWidget* parent = nullptr);
    ~CColourPicker() override;

    // The picked colour: the text colour in selection mode 1, else the background colour.
    uint32_t Colour() const;
    void SetColour(uint32_t colour);
    uint32_t BackgroundColour() const { return background_; }
    uint32_t TextColour() const { return text_; }
    void SetBackgroundColour(uint32_t colour);
    void SetTextColour(uint32_t colour);
    void SetSelectionMode(int mode) { selectionMode_ = mode; }
    void SetTrackSelection(bool on) { trackSelection_ = on; }
    void SetDefaultText(const QString& text) { defaultText_ = text; }
    void SetCustomText(const QString& text) { customText_ = text; }
    QString DefaultText() const { return defaultText_; }
    QString CustomText() const { return customText_; }
    bool Active() const { return active_; }
    CColourPalettePopup* Popup() const { return popup_.data(); }
    QRect ArrowRect() const;

    // "More Colours...": the system colour dialog, fully expanded, with `start`
    // preselected; nothing when cancelled. Tests answer it themselves.
    std::function<std::optional<uint32_t>(uint32_t start, QWidget* parent)> chooseCustomColour;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor ToQColor(uint32_t rgb);
    static uint32_t FromQColor(const QColor& colour);

signals:
    // To the owner: hovered or chosen colour changed, pop-up opened and closed,
    // colour chosen, choice cancelled.
    void selChange(uint32_t colour);
    void dropDown(uint32_t colour);
    void closeUp(uint32_t colour);
    void selEndOk(uint32_t colour);
    void selEndCancel(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CColourPalettePopup;
    void OnClicked();
    void OnPopupSelChange(uint32_t colour);
    void OnPopupSelEndOk(uint32_t colour);
    void OnPopupSelEndCancel(uint32_t colour);
    palette::PickerSize Size(int currentWidth) const;

    uint32_t background_;
    uint32_t text_;
    int selectionMode_ = 2;
    bool trackSelection_ = false;
    bool active_ = false;
    QString defaultText_ = QStringLiteral("Automatic");
    QString customText_ = QStringLiteral("More Colours...");
    QPointer<CColourPalettePopup> popup_;
};

// Dialog data exchange: saving copies the picker's colour into `colour`, loading sets the picker from it.
void ExchangeColour(bool save, CColourPicker& picker, uint32_t& colour);

}  // namespace tarnwell::gui
