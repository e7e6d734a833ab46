/*
 * Defines the chart widget with a fixed object name and a 200 by 120 minimum size; painting fills
 * it white.
 */
#include "ttff/TtffChart.h"

#include <QPainter>

namespace tarnwell::gui {

CTtffChart::CTtffChart(const CTtffController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("chart"));
    setMinimumSize(200, 120);
}

void CTtffChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

}  // namespace tarnwell::gui
