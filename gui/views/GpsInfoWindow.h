#pragma once
// The GPS information window: an analog clock with the PC's local time beside
// the receiver's position, altitude, fix quality and mode and UTC time, and a
// button that sets the PC clock from the receiver. `CClockView` is the view,
// `CClockFrm` its frame.

#include <QImage>
#include <QWidget>

#include "app/StationViews.h"

class QLabel;
class QPushButton;

namespace tarnwell::gui {

class CInfoSignalSuite;

class CClockView : public QWidget, public IStationView {
    Q_OBJECT
public:
    static constexpr int kTemplate = 113;

    CClockView(CInfoSignalSuite& suite, QWidget* parent);
    ~CClockView() override;

    void Redraw(bool eraseBackground) override;
    // The static or button of a control number; null if there is none.
    QWidget* Control(int id) const;
    QString ControlText(int id) const;
    // What the last repaint drew.
    const QImage& Bitmap() const { return bitmap_; }
    void SyncPcTime();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void WriteStatics();

    CInfoSignalSuite& suite_;
    QImage bitmap_;
};

class CClockFrm : public QWidget {
    Q_OBJECT
public:
    explicit CClockFrm(CInfoSignalSuite& suite, QWidget* parent = nullptr);
    CClockView* View() const { return view_; }
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CInfoSignalSuite& suite_;
    CClockView* view_;
};

}  // namespace tarnwell::gui
