#include "ttff/TtffChartWidget.h"

#include <QPainter>

#include "common/QtCanvas.h"
#include "ttff/TtffChart.h"

namespace tarnwell::gui {

CTtffChart::CTtffChart(const CTtffController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("chart"));
    setMinimumSize(200, 120);
}

void CTtffChart::paintEvent(QPaintEvent*) {
    // Into a bitmap of the client size, then to the screen in one step.
    QImage bitmap = CQtCanvas::MakeBitmap(size());
    {
        CQtCanvas canvas(bitmap);
        DrawTtffChart(canvas, controller_.Results());
    }
    QPainter(this).drawImage(0, 0, bitmap);
}

}  // namespace tarnwell::gui
