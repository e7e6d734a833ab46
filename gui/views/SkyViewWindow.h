#pragma once
// The sky view window: `CSkyView` paints the satellites, trails and mask line
// of the core's sky model into a memory bitmap and shows it; `CSkyViewFrm`
// holds it with the frame's own one-pane status bar. `CSkyViewSuite` plugs the
// window kind into the main window and owns what the windows share.

#include <QObject>
#include <QWidget>

#include "app/StationViews.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "settings/AppSettings.h"
#include "views/SkyView.h"

class QImage;
class QLabel;
class QMenu;
class QStatusBar;

namespace tarnwell::gui {

class CMainFrame;
class CSkyViewSuite;

// The popup menu's commands.
namespace skyids {
inline constexpr int kTrails = 32827;
inline constexpr int kDetails = 32828;
inline constexpr int kMaskAngle = 32829;
inline constexpr int kOpen = 32841;
inline constexpr int kSaveAs = 32842;
inline constexpr int kRetrack = 32859;
}  // namespace skyids

class CSkyView : public QWidget, public IStationView {
    Q_OBJECT
public:
    CSkyView(CSkyViewSuite& suite, QWidget* parent);
    ~CSkyView() override;

    views::CSkyModel& Model() { return model_; }
    const views::CSkyModel& Model() const { return model_; }

    void Redraw(bool eraseBackground) override;
    bool ShowsLiveData() const override { return model_.tracking; }
    void RecordTrailPoints(const EpochSnapshot& epoch) override { model_.RecordTrailPoints(epoch.sats); }
    void ResetMeasured() override;

    // The popup menu with its states as of now; the caller owns it.
    QMenu* BuildContextMenu(QWidget* parent);
    void OnSaveAs();
    void OnOpen();
    void OnRetrack();
    // One repaint into a bitmap of the view's size, and the status pane's text; paintEvent shows it.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetFrameTitle(const QString& title);

    CSkyViewSuite& suite_;
    views::CSkyModel model_;
};

class CSkyViewFrm : public QWidget {
    Q_OBJECT
public:
    explicit CSkyViewFrm(CSkyViewSuite& suite, QWidget* parent = nullptr);
    CSkyView* View() const { return view_; }
    QLabel* StatusPane() const { return pane_; }
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CSkyViewSuite& suite_;
    CSkyView* view_;
    QStatusBar* statusBar_;
    QLabel* pane_;
};

class CSkyViewSuite : public QObject {
    Q_OBJECT
public:
    CSkyViewSuite(CMainFrame& frame, AppSettings& settings, IFileChooser& files, IMessageBox& messages);
    // Closes the sky view, which refers to this suite.
    ~CSkyViewSuite() override;

    CMainFrame& Frame() { return frame_; }
    AppSettings& Settings() { return settings_; }
    IFileChooser& Files() { return files_; }
    IMessageBox& Messages() { return messages_; }
    views::SkyDisplayFlags Flags() const;
    // The open sky view, or null.
    CSkyView* View() const;

private:
    CMainFrame& frame_;
    AppSettings& settings_;
    IFileChooser& files_;
    IMessageBox& messages_;
};

}  // namespace tarnwell::gui
