#pragma once
// The report's small chart: TTFF per cycle, drawn from the window's results
// whenever it paints.

#include <QWidget>

#include "ttff/TtffWindow.h"

namespace tarnwell::gui {

class CTtffChart : public QWidget {
    Q_OBJECT
public:
    CTtffChart(const CTtffController& controller, QWidget* parent);
    QSize sizeHint() const override { return {340, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CTtffController& controller_;
};

}  // namespace tarnwell::gui
