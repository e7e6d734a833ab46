#pragma once
// The survey window's two drawn panes: the altitude pane (upper left) and the
// scatter map (upper right). Each draws through the canvas into a bitmap of its
// client size and shows that bitmap.

#include <QImage>
#include <QWidget>

#include "app/StationViews.h"
#include "survey/MapLayers.h"
#include "survey/SurveyDataPane.h"
#include "survey/SurveyAlt.h"
#include "survey/SurveyMap.h"

class QMenu;

namespace tarnwell::gui {

class CSurveySuite;

class CSurveyAltPane : public QWidget, public IStationView {
    Q_OBJECT
public:
    explicit CSurveyAltPane(CSurveySuite& suite, QWidget* parent = nullptr);
    ~CSurveyAltPane() override;

    void TakeSample(const EpochSnapshot& epoch) override;
    void Redraw(bool eraseBackground) override;
    void ResetMeasured() override;
    const QImage& Bitmap() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Render();

    CSurveySuite& suite_;
    survey::CSurveyAlt alt_;
    QImage image_;
};

// The statistics pane (bottom) as the station drives it: a repaint shows the
// figures, a sample goes to the HDOP and fix-type series.
class CSurveyDataView : public CSurveyData, public IStationView {
    Q_OBJECT
public:
    explicit CSurveyDataView(CSurveySuite& suite, QWidget* parent = nullptr);
    ~CSurveyDataView() override;

    void TakeSample(const EpochSnapshot& epoch) override;
    void Redraw(bool eraseBackground) override;
    void ResetMeasured() override;

private:
    CSurveySuite& suite_;
};

class CSurveyMapPane : public QWidget, public IStationView {
    Q_OBJECT
public:
    explicit CSurveyMapPane(CSurveySuite& suite, QWidget* parent = nullptr);
    ~CSurveyMapPane() override;

    void TakeSample(const EpochSnapshot& epoch) override;
    void Redraw(bool eraseBackground) override;
    void ResetMeasured() override;

    survey::CSurveyMap& Map() { return map_; }
    const QImage& Bitmap() const { return layers_.Picture(); }
    // The context menu as it would open now (the caller owns it).
    QMenu* BuildContextMenu(QWidget* parent);
    // Context menu commands.
    void OnZoom(int zoom);
    void OnLine(bool on);
    void OnSigma();
    void OnPinpoint();
    // The file was read: the layers are stale.
    void SurveyReplaced();

    // The repaint (the data step, then the layers that changed).
    void Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CSurveySuite& suite_;
    survey::CSurveyMap map_;
    CMapLayers layers_;
};

}  // namespace tarnwell::gui
