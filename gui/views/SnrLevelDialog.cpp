/*
 * Runs the SNR Level dialog over a CSnrLevelModel that holds the valid threshold between the given
 * minimum and maximum. The slider and the edit box both feed the model and are redrawn from it.
 * Moving the slider updates the value directly, while the edit box is checked when left or at OK,
 * with a warning for text that is out of range or not a number. checking_ stops the two paths from
 * re-entering each other.
 */
#include "views/SnrLevelDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "common/Text.h"

namespace tarnwell::gui {

CSnrLevelDialog::CSnrLevelDialog(int minLevel, int maxLevel, int threshold, IMessageBox& messages, QWidget* parent)
    : QDialog(parent),
      model_(minLevel, maxLevel, threshold),
      messages_(messages),
      slider_(new QSlider(Qt::Horizontal, this)),
      edit_(new QLineEdit(this)) {
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QStringLiteral("SNR Level"));
    slider_->setObjectName(QString::number(kSlider));
    edit_->setObjectName(QString::number(kEdit));
    // The slider spans the model's minimum to maximum and starts where the model places the
    // initial threshold.
    slider_->setRange(model_.Minimum(), model_.Maximum());
    slider_->setValue(model_.SliderPosition());
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(10);
    slider_->setMinimumWidth(180);
    edit_->setMaxLength(10);
    edit_->setFixedWidth(60);

    auto* group = new QGroupBox(QStringLiteral("Valid threshold"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(slider_, 1);
    row->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // CheckEdit sets the slider itself; without this guard that change would feed the model a
        // second time while it is checking.
        if (checking_) return;
        model_.OnSliderMoved(position);
        ShowValue();
    });
    connect(edit_, &QLineEdit::editingFinished, this, [this] { CheckEdit(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CSnrLevelDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSnrLevelDialog::reject);
    ShowValue();
}

void CSnrLevelDialog::ShowValue() { edit_->setText(QString::number(model_.Value())); }

bool CSnrLevelDialog::CheckEdit() {
    // The message box takes the focus from the edit box; that is no second leaving.
    if (checking_) return false;
    checking_ = true;
    const auto outcome = model_.OnEditLeft(ToCp1252(edit_->text()));
    if (outcome == views::CSnrLevelModel::EditOutcome::OutOfRange) {
        messages_.Show(views::kLevelOutOfRange, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    } else if (outcome == views::CSnrLevelModel::EditOutcome::NotANumber) {
        messages_.Show(views::kNotAnUnsignedInteger, "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    }
    // After any outcome the slider and edit box are both reset from the model, so they always
    // agree with it.
    slider_->setValue(model_.SliderPosition());
    ShowValue();
    checking_ = false;
    return outcome == views::CSnrLevelModel::EditOutcome::Accepted;
}

void CSnrLevelDialog::accept() {
    // A level typed but not yet checked is checked now; a refused one keeps the dialog open.
    if (edit_->text() != QString::number(model_.Value()) && !CheckEdit()) return;
    QDialog::accept();
}

}  // namespace tarnwell::gui
