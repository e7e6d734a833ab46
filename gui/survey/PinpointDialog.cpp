/*
 * Builds the "Pinpoint position" dialog with two line edits filled from the stored texts, and a
 * format hint below them. Ok and Cancel are wired to accept and reject, and the caller reads the
 * edits back through Latitude and Longitude, which convert them to Windows-1252 again.
 */
#include "survey/PinpointDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/Text.h"

namespace tarnwell::gui {

CPinpointDialog::CPinpointDialog(const std::string& latitude, const std::string& longitude, QWidget* parent)
    : QDialog(parent), latitude_(new QLineEdit(this)), longitude_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("153"));
    setWindowTitle(QStringLiteral("Pinpoint position"));
    latitude_->setObjectName(QStringLiteral("Latitude"));
    longitude_->setObjectName(QStringLiteral("Longitude"));
    // The stored texts are Windows-1252 bytes, converted here to QString; Latitude and Longitude
    // convert back, so unchanged text comes back as the same bytes.
    latitude_->setText(FromCp1252(latitude));
    longitude_->setText(FromCp1252(longitude));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Latitude"), latitude_);
    form->addRow(QStringLiteral("Longitude"), longitude_);
    layout->addLayout(form);
    // The hint is only a label: the edits accept any text, and the caller parses it.
    layout->addWidget(new QLabel(QStringLiteral("Format: ddd.dddddd"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string CPinpointDialog::Latitude() const { return ToCp1252(latitude_->text()); }
std::string CPinpointDialog::Longitude() const { return ToCp1252(longitude_->text()); }

}  // namespace tarnwell::gui
