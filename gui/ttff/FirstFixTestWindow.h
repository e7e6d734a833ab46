#pragma once
// The TTFF window: the test's set-up, its buttons, one list row per restart
// cycle and the end-of-test field. `CFirstFixTestView` is the view,
// `CFirstFixTestFrm` its frame. What the controls do is CTtffController's.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/StationViews.h"
#include "ttff/TtffReportDialog.h"
#include "ttff/TtffWindow.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnwell::gui {

class CTtffSuite;

class CFirstFixTestView : public QWidget, public IStationView, public ITtffForm {
    Q_OBJECT
public:
    CFirstFixTestView(CTtffSuite& suite, QWidget* parent);
    ~CFirstFixTestView() override;

    CTtffController& Controller() { return *controller_; }
    // The questions and lists of a new window.
    void InitialUpdate();
    // The window is being closed by the user or the program.
    void Closing();
    TtffFormValues FormValues() const;
    CTtffReportDialog* Report() const { return report_; }
    QTreeWidget* List() const { return list_; }

    // IStationView: the logging label blinks with the logging lamp.
    void ShowLoggingLabel(bool shown) override;

    // ITtffView
    int InsertRow(const TtffResult& result) override;
    void FillRow(int row, const TtffResult& result) override;
    void SetPauseText(const std::string& text) override;
    void AppendEndText(const std::string& text) override;
    // ITtffForm
    void ClearRows() override;
    void ClearEndText() override;
    void ShowRunningElapsed(int row, const std::string& elapsed) override;
    void SetLoggingChecked(bool checked) override;
    void SetLoggingCaption(const std::string& caption) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnStart();
    void OnReport();
    void OnTimeoutClicked();
    void ResultsChanged();

    CTtffSuite& suite_;
    QComboBox* receiver_;
    QComboBox* counts_;
    QButtonGroup* modes_;
    QCheckBox* nmeaLog_;
    QCheckBox* timeout_;
    QComboBox* minutes_;
    QComboBox* offset_;
    QLabel* pause_;
    QTreeWidget* list_;
    QLineEdit* endText_;
    std::vector<QTreeWidgetItem*> rows_;  // by the engine's row index
    QTimer liveTimer_;
    QPointer<CTtffReportDialog> report_;
    std::unique_ptr<CTtffController> controller_;
};

class CFirstFixTestFrm : public QWidget {
    Q_OBJECT
public:
    explicit CFirstFixTestFrm(CTtffSuite& suite, QWidget* parent = nullptr);
    CFirstFixTestView* View() const { return view_; }
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CFirstFixTestView* view_;
};

}  // namespace tarnwell::gui
