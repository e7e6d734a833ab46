#pragma once
// The modeless "TTFF Report": the figures of the window's results, recomputed
// whenever it paints, a small chart of TTFF per cycle, and "Export to CSV".

#include <QDialog>

#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "ttff/TtffWindow.h"

class QGridLayout;
class QLabel;

namespace tarnwell::gui {

class CTtffChart;

class CTtffReportDialog : public QDialog {
    Q_OBJECT
public:
    CTtffReportDialog(const CTtffController& controller, IFileChooser& files, IMessageBox& messages,
                      QWidget* parent);

    // Recomputes the figures from the results as they are now.
    void Recompute();
    void ExportToCsv();
    CTtffChart* Chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Value(int row, const char* label, const QString& name);

    const CTtffController& controller_;
    IFileChooser& files_;
    IMessageBox& messages_;
    QGridLayout* grid_ = nullptr;
    QLabel* receiver_;
    QLabel* restart_;
    QLabel* cycles_;
    QLabel* valid_;
    QLabel* max_;
    QLabel* min_;
    QLabel* average_;
    QLabel* median_;
    QLabel* percentile_;
    CTtffChart* chart_;
};

}  // namespace tarnwell::gui
