#pragma once
// A progress bar that places itself inside one pane of the main window's
// status bar, with an optional text in front of it.

#include <QPointer>
#include <QProgressBar>
#include <QRect>
#include <QString>

class QMainWindow;

namespace tarnwell::gui {

class CStationStatusBar;

class CProgressBar : public QObject {
    Q_OBJECT
public:
    explicit CProgressBar(QMainWindow* mainWindow);
    ~CProgressBar() override;

    // Fails (and makes no control) when the main window has no status bar.
    bool Create(const QString& text, int size, int maximum, bool smooth, int pane);
    void SetText(const QString& text);
    void SetPos(int n);
    void SetStep(int n);
    void StepIt();
    void Clear();
    void Resize();

    QProgressBar* Bar() const { return bar_.data(); }
    bool IsCreated() const { return bar_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* main_;
    QPointer<CStationStatusBar> statusBar_;
    QPointer<QProgressBar> bar_;
    const QObject* watchedBar_ = nullptr;  // compared only, never used: it may be mid-destruction
    QString text_;
    int size_ = 100;
    int pane_ = 0;
    int step_ = 1;
    QString previousText_;
    QRect lastRect_;
};

}  // namespace tarnwell::gui
