#pragma once
// The signal quality view: one bar per satellite in view, its height the SNR,
// its colour whether the satellite is used and valid; the frame's status bar
// shows the threshold and the C/N0 statistics. `CSatSignal` is the view,
// `CSatSignalFrm` its frame.

#include <QImage>
#include <QWidget>

#include "app/StationViews.h"

class QLabel;
class QMenu;
class QStatusBar;

namespace tarnwell::gui {

class CInfoSignalSuite;
class CSatSignalFrm;

class CSatSignal : public QWidget, public IStationView {
    Q_OBJECT
public:
    static constexpr int kTemplate = 109;
    static constexpr int kMinValidThreshold = 32824;

    CSatSignal(CInfoSignalSuite& suite, CSatSignalFrm& frame);
    ~CSatSignal() override;

    void Redraw(bool eraseBackground) override;
    void ResetMeasured() override;
    const QImage& Bitmap() const { return bitmap_; }
    // The popup menu; the caller owns it.
    QMenu* BuildPopupMenu(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CInfoSignalSuite& suite_;
    CSatSignalFrm& frame_;
    QImage bitmap_;
};

class CSatSignalFrm : public QWidget {
    Q_OBJECT
public:
    explicit CSatSignalFrm(CInfoSignalSuite& suite, QWidget* parent = nullptr);
    CSatSignal* View() const { return view_; }
    QString PaneText() const;
    void SetPaneText(const QString& text);
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CInfoSignalSuite& suite_;
    QStatusBar* statusBar_;
    QLabel* pane_;
    CSatSignal* view_;
};

}  // namespace tarnwell::gui
