#pragma once
// The survey window: the altitude pane and the map side by side above the
// statistics pane, in two splitters, with a one-pane status bar that the main
// window fills with the map's zoom. The pane sizes are kept in the settings.

#include <QWidget>

class QSplitter;
class QStatusBar;

namespace tarnwell::gui {

class CSurveySuite;
class CSurveyAltPane;
class CSurveyMapPane;
class CSurveyDataView;

class CSurveyViewFrm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 750;
    static constexpr int kHeight = 550;

    explicit CSurveyViewFrm(CSurveySuite& suite, QWidget* parent = nullptr);
    ~CSurveyViewFrm() override;

    CSurveyAltPane* AltPane() const { return alt_; }
    CSurveyMapPane* MapPane() const { return map_; }
    CSurveyDataView* StatisticsPane() const { return stats_; }
    QSplitter* Outer() const { return outer_; }
    QSplitter* Inner() const { return inner_; }
    QStatusBar* StatusBar() const { return status_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RestoreLayout();
    void SaveLayout();

    CSurveySuite& suite_;
    QSplitter* outer_;
    QSplitter* inner_;
    CSurveyAltPane* alt_;
    CSurveyMapPane* map_;
    CSurveyDataView* stats_;
    QStatusBar* status_;
    bool layoutRestored_ = false;
    bool layoutSettled_ = false;
};

}  // namespace tarnwell::gui
