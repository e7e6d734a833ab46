/*
 * Provides the survey window's three panes: the altitude plot, the statistics form and the map.
 * Each registers itself in the station's view registry when built and removes itself when
 * destroyed; the station then feeds it epochs through TakeSample and asks for Redraw. The altitude
 * and map panes render into off-screen images that paintEvent only copies out. The map pane also
 * turns the mouse, arrow keys and a context menu into map calls and settings changes.
 */
#include "survey/SurveyPanes.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/MainFrame.h"
#include "common/QtCanvas.h"
#include "survey/PixelCanvas.h"
#include "survey/PinpointDialog.h"
#include "survey/SurveySuite.h"

namespace tarnwell::gui {

namespace {

// The image is drawn at the origin with nothing painted around it, because the opaque-paint panes
// are not cleared first.
void ShowBitmap(QWidget& w, const QImage& image) {
    QPainter p(&w);
    p.drawImage(0, 0, image);
}

}  // namespace

// ---- altitude pane ----

CSurveyAltPane::CSurveyAltPane(CSurveySuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite), alt_(suite.Survey()) {
    setObjectName(QStringLiteral("117"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    alt_.Reset();
    // The destructor clears the same kind with this pointer.
    suite_.Station().Views().Set(ViewKind::SurveyAltitude, this);
}

CSurveyAltPane::~CSurveyAltPane() { suite_.Station().Views().Clear(ViewKind::SurveyAltitude, this); }

void CSurveyAltPane::TakeSample(const EpochSnapshot& epoch) {
    alt_.Sample(survey::SampleInputFrom(epoch), suite_.Station().surveySampleAll);
}

void CSurveyAltPane::Redraw(bool /*eraseBackground*/) {
    Render();
    update();
}

void CSurveyAltPane::ResetMeasured() { alt_.Reset(); }

void CSurveyAltPane::Render() {
    // The image is rebuilt only when the widget's size has changed.
    if (image_.size() != size().expandedTo(QSize(1, 1))) image_ = CQtCanvas::MakeBitmap(size());
    CPixelCanvas canvas(image_);
    alt_.Paint(canvas, suite_.AltOptions());
}

void CSurveyAltPane::paintEvent(QPaintEvent* /*event*/) {
    // A paint re-renders only after a size change; otherwise it shows what the last Redraw or
    // resize drew.
    if (image_.size() != size().expandedTo(QSize(1, 1))) Render();
    ShowBitmap(*this, image_);
}

void CSurveyAltPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rendering at once means the following paint already has an image of the new size.
    Render();
}

// ---- statistics pane ----

CSurveyDataView::CSurveyDataView(CSurveySuite& suite, QWidget* parent) : CSurveyData(parent), suite_(suite) {
    setObjectName(QStringLiteral("119"));
    // The statistics start empty each time the pane is created.
    suite_.Survey().ResetStatistics();
    ResetPane();
    suite_.Station().Views().Set(ViewKind::SurveyStats, this);
}

CSurveyDataView::~CSurveyDataView() { suite_.Station().Views().Clear(ViewKind::SurveyStats, this); }

void CSurveyDataView::TakeSample(const EpochSnapshot& epoch) {
    suite_.Survey().SampleStatistics(survey::SampleInputFrom(epoch), suite_.Station().surveySampleAll);
}

void CSurveyDataView::Redraw(bool /*eraseBackground*/) {
    // The receiver's current state is read at redraw time and shown next to the accumulated
    // figures.
    const GpsState& state = suite_.Station().Receiver().state;
    Repaint(suite_.Survey(), survey::CurrentValuesFrom(state), suite_.StatsFormat());
}

void CSurveyDataView::ResetMeasured() {
    suite_.Survey().ResetStatistics();
    GpsState& state = suite_.Station().Receiver().state;
    // The DOPs are zeroed so they do not show stale values after a reset; the rest of the receiver
    // state is left as it is.
    state.pdop = state.hdop = state.vdop = 0.0;
    ResetPane();
}

// ---- map pane ----

CSurveyMapPane::CSurveyMapPane(CSurveySuite& suite, QWidget* parent)
    : QWidget(parent), suite_(suite), map_(suite.Survey()) {
    setObjectName(QStringLiteral("115"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    map_.Reset();
    ResetGpsState(suite_.Station().Receiver().state);
    suite_.Station().Views().Set(ViewKind::SurveyMap, this);
}

CSurveyMapPane::~CSurveyMapPane() { suite_.Station().Views().Clear(ViewKind::SurveyMap, this); }

void CSurveyMapPane::TakeSample(const EpochSnapshot& epoch) {
    map_.Sample(survey::SampleInputFrom(epoch), suite_.Station().surveySampleAll);
}

void CSurveyMapPane::Redraw(bool /*eraseBackground*/) {
    Render();
    update();
}

void CSurveyMapPane::ResetMeasured() {
    map_.Reset();
    ResetGpsState(suite_.Station().Receiver().state);
}

void CSurveyMapPane::SurveyReplaced() {
    // Touch and Drop together force the background and track to be drawn again on the next Render,
    // even if the layer key happens to match.
    map_.Touch();
    layers_.Drop();
}

void CSurveyMapPane::Render() { layers_.Render(map_, size(), suite_.MapOptions()); }

void CSurveyMapPane::paintEvent(QPaintEvent* /*event*/) {
    if (layers_.Picture().size() != size().expandedTo(QSize(1, 1))) Render();
    ShowBitmap(*this, layers_.Picture());
}

void CSurveyMapPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Render();
}

void CSurveyMapPane::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Every move re-renders, which stays cheap because only the readout and measurement layers
    // change.
    map_.MouseMove({p.x(), p.y()});
    Render();
    update();
}

void CSurveyMapPane::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        map_.LeftButtonDown({p.x(), p.y()});
        Render();
        update();
    } else if (event->button() == Qt::RightButton) {
        QMenu* menu = BuildContextMenu(this);
        // popup does not block, so the menu outlives this handler and is deleted when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
    }
}

void CSurveyMapPane::keyPressEvent(QKeyEvent* event) {
    using Key = survey::CSurveyMap::PanKey;
    Key key{};
    switch (event->key()) {
        case Qt::Key_Left: key = Key::Left; break;
        case Qt::Key_Right: key = Key::Right; break;
        case Qt::Key_Up: key = Key::Up; break;
        case Qt::Key_Down: key = Key::Down; break;
        // Keys other than the arrows go to the base class, so they keep their normal handling.
        default: QWidget::keyPressEvent(event); return;
    }
    // Pan reports whether the view moved, and only a move triggers a redraw.
    if (map_.Pan(suite_.Settings().surveyZoomFactor, key)) Redraw(false);
}

QMenu* CSurveyMapPane::BuildContextMenu(QWidget* parent) {
    AppSettings& s = suite_.Settings();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("145"));
    QMenu* zoom = menu->addMenu(QStringLiteral("Zoom"));
    bool listed = false;
    // Auto is checked whenever the stored zoom is not one of the listed steps.
    for (int z : survey::kMapZooms) listed = listed || z == s.surveyZoomFactor;
    auto addZoom = [&](int z, const QString& text, bool checked) {
        // z is captured by value, so each action applies its own zoom step.
        QAction* a = zoom->addAction(text, this, [this, z] { OnZoom(z); });
        a->setCheckable(true);
        a->setChecked(checked);
    };
    addZoom(survey::kAutoZoom, QStringLiteral("Auto"), !listed);
    zoom->addSeparator();
    for (int z : survey::kMapZooms) addZoom(z, QStringLiteral("%1%").arg(z), z == s.surveyZoomFactor);
    menu->addSeparator();
    QMenu* plot = menu->addMenu(QStringLiteral("Plot mode"));
    // Line and Points are separate actions, with their checks taken from the setting each time the
    // menu is built.
    QAction* line = plot->addAction(QStringLiteral("Line"), this, [this] { OnLine(true); });
    QAction* points = plot->addAction(QStringLiteral("Points"), this, [this] { OnLine(false); });
    line->setCheckable(true);
    line->setChecked(s.surveyLine);
    points->setCheckable(true);
    points->setChecked(!s.surveyLine);
    menu->addSeparator();
    QAction* sigma = menu->addAction(QStringLiteral("Sigma Ellipse"), this, [this] { OnSigma(); });
    sigma->setCheckable(true);
    sigma->setChecked(s.surveySigma);
    QAction* pinpoint = menu->addAction(QStringLiteral("Pinpoint"), this, [this] { OnPinpoint(); });
    pinpoint->setCheckable(true);
    pinpoint->setChecked(map_.PinpointOn());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open..."), this, [this] { suite_.OpenSurveyFile(); });
    menu->addAction(QStringLiteral("Save as..."), this, [this] { suite_.SaveSurveyFile(); });
    return menu;
}

void CSurveyMapPane::OnZoom(int zoom) {
    map_.SetZoom(suite_.Settings().surveyZoomFactor, zoom);
    // The new scale shows at once, and the status pane follows at the next tick.
    Redraw(false);
}

void CSurveyMapPane::OnLine(bool on) {
    suite_.Settings().surveyLine = on;
    Redraw(false);
}

void CSurveyMapPane::OnSigma() {
    suite_.Settings().surveySigma = !suite_.Settings().surveySigma;
    // The sigma setting affects the whole suite, so every pane is redrawn, not only the map.
    suite_.RedrawPanes();
}

void CSurveyMapPane::OnPinpoint() {
    // The action toggles: when a pinpoint is set, choosing it again removes the pinpoint without
    // opening the dialog.
    if (map_.PinpointOn()) {
        map_.PinpointOff();
        Redraw(false);
        return;
    }
    AppSettings& s = suite_.Settings();
    CPinpointDialog dialog(s.pinpointLat, s.pinpointLon, this);
    // Cancelling leaves both the settings and the map unchanged.
    if (suite_.Frame().runDialog(dialog) != QDialog::Accepted) return;
    const auto value = survey::CSurveyMap::ParsePinpoint(dialog.Latitude(), dialog.Longitude());
    if (!value) {
        suite_.Messages().Show("Wrong input value", "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // The settings keep the texts formatted from the parsed values rather than the typed ones.
    s.pinpointLat = survey::CSurveyMap::PinpointText(value->latitude);
    s.pinpointLon = survey::CSurveyMap::PinpointText(value->longitude);
    map_.SetPinpoint(*value);
    Redraw(false);
}

}  // namespace tarnwell::gui
