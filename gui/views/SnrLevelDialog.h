#pragma once
// "SNR Level": the valid SNR threshold on a slider over the scale's range,
// with an edit box that refuses levels outside it.

#include <QDialog>

#include "common/MessageBox.h"
#include "views/SnrLevel.h"

class QLineEdit;
class QSlider;

namespace tarnwell::gui {

class CSnrLevelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 143;
    static constexpr int kSlider = 1006;
    static constexpr int kEdit = 1007;

    CSnrLevelDialog(int minLevel, int maxLevel, int threshold, IMessageBox& messages, QWidget* parent = nullptr);

    unsigned Value() const { return model_.Value(); }
    QSlider* Slider() const { return slider_; }
    QLineEdit* Edit() const { return edit_; }

    // The edit box was left: its value is checked against the scale.
    bool CheckEdit();

    void accept() override;

private:
    void ShowValue();

    views::CSnrLevelModel model_;
    IMessageBox& messages_;
    QSlider* slider_;
    QLineEdit* edit_;
    bool checking_ = false;
};

}  // namespace tarnwell::gui
