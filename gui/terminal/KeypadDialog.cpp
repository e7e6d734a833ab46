/*
 * Builds the keypad dialog around a CKeypadDialogModel, which holds one key's caption and command
 * at a time. The combo lists keys 1 to kKeyCount, and picking one moves the model to that key and
 * reloads both edit fields. Apply and OK first copy the edit fields back into the model as CP1252
 * bytes, then call the model's own Apply or Ok. After each Apply the optional callback runs.
 */
#include "terminal/KeypadDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "terminal/TerminalIds.h"
#include "common/Text.h"

namespace tarnwell::gui {

namespace {

// Wraps a single widget in a titled group box, which is parented to parent and laid out by its own
// vertical layout.
QGroupBox* Group(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

}  // namespace

CKeypadDialog::CKeypadDialog(CKeyTable& table, std::function<void()> onApply, QWidget* parent)
    : QDialog(parent),
      model_(table),
      onApply_(std::move(onApply)),
      list_(new QComboBox(this)),
      caption_(new QLineEdit(this)),
      command_(new QLineEdit(this)) {
    setObjectName(QString::number(ids::kKeypadDialog));
    setWindowTitle(QStringLiteral("Keypad definition"));
    list_->setObjectName(QString::number(ids::kKeypadList));
    caption_->setObjectName(QString::number(ids::kKeypadCaption));
    command_->setObjectName(QString::number(ids::kKeypadCommand));
    // Items are added in key order, so combo index i stands for key i + 1.
    for (int n = 1; n <= kKeyCount; ++n) list_->addItem(QString::fromStdString(CKeypadDialogModel::ListText(n)));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    apply->setObjectName(QString::number(ids::kKeypadApply));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(QStringLiteral("Key pad"), list_, this));
    layout->addWidget(Group(QStringLiteral("Caption"), caption_, this));
    layout->addWidget(Group(QStringLiteral("String command"), command_, this));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CKeypadDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &CKeypadDialog::Apply);
    // The combo counts from zero while keys count from one, hence the + 1.
    connect(list_, &QComboBox::currentIndexChanged, this, [this](int index) {
        model_.Select(index + 1);
        LoadEdits();
    });
    // The signal was connected only after the items were added, so the first key's fields are
    // loaded here explicitly.
    LoadEdits();
}

void CKeypadDialog::LoadEdits() {
    // The model keeps CP1252 bytes, which are converted to QString for display.
    caption_->setText(FromCp1252(model_.caption));
    command_->setText(FromCp1252(model_.command));
}

void CKeypadDialog::StoreEdits() {
    model_.caption = ToCp1252(caption_->text());
    model_.command = ToCp1252(command_->text());
}

void CKeypadDialog::Apply() {
    // Edits still sitting in the fields are stored first, so Apply includes text that has been
    // typed but not yet saved.
    StoreEdits();
    model_.Apply();
    // An empty callback is skipped.
    if (onApply_) onApply_();
}

void CKeypadDialog::accept() {
    StoreEdits();
    // The model is updated before QDialog::accept closes the dialog; Ok receives the key's text
    // exactly as the combo shows it.
    model_.Ok(list_->currentText().toStdString());
    QDialog::accept();
}

}  // namespace tarnwell::gui
