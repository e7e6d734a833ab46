#pragma once
// The main window's six-pane status bar: version text, progress pane, UTC date
// and time, fix mode, port lamp and logging lamp.

#include <QColor>
#include <QLabel>
#include <QStatusBar>

#include <array>

namespace tarnwell::gui {

// A pane that shows a filled rectangle (a lamp) with an optional text beside it.
class CLampPane : public QLabel {
    Q_OBJECT
public:
    CLampPane(const QString& text, int rightInset, QWidget* parent);
    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{192, 192, 192};
    int rightInset_;
};

class CStationStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 6;
    enum Pane { kVersion = 0, kProgress = 1, kUtc = 2, kFix = 3, kPortLamp = 4, kLogLamp = 5 };

    explicit CStationStatusBar(QWidget* parent);

    QString PaneText(int pane) const;
    void SetPaneText(int pane, const QString& text);
    QRect PaneRect(int pane) const;  // in the status bar's coordinates
    void SetPaneWidth(int pane, int width);
    CLampPane* Lamp(int pane) const;
    QLabel* PaneLabel(int pane) const { return panes_[static_cast<size_t>(pane)]; }

private:
    std::array<QLabel*, kPaneCount> panes_{};
};

}  // namespace tarnwell::gui
