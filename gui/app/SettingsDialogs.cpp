/*
 * Builds the connection and general settings dialogs from small widget helpers, naming each
 * control, each dialog and the OK and Cancel buttons with a decimal number so it can be found by
 * object name. Each constructor lays out its widgets, then places the values it was given. Values
 * reads the widgets back into the same struct and leaves checking and applying to the caller. The
 * connection dialog probes ports 1 to 255 once, when it is built.
 */
#include "app/SettingsDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CommandIds.h"
#include "common/Text.h"
#include "nmea/CConvert.h"

namespace tarnwell::gui {

namespace {

// The rates every baud list offers; a stored rate missing here is still shown, as typed text.
const char* const kBaudRates[] = {"1200", "4800", "9600", "19200", "38400", "57600", "115200"};

QString Id(int id) { return QString::number(id); }

// An editable list takes typed text, and NoInsert keeps that text out of its items, so the items
// stay exactly what the code added.
QComboBox* MakeList(int id, bool editable, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(Id(id));
    list->setEditable(editable);
    list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

QCheckBox* MakeOnOff(int id, QWidget* parent) {
    auto* box = new QCheckBox(QStringLiteral("On/Off"), parent);
    box->setObjectName(Id(id));
    // A push-like box: a button that stays down while on.
    box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 0; height: 0; }"
                                      "QCheckBox { border: 1px outset gray; padding: 3px 10px; }"
                                      "QCheckBox:checked { border: 1px inset gray; background: palette(mid); }"));
    return box;
}

QGroupBox* PortGroup(const QString& title, QComboBox* port, QComboBox* baud, QCheckBox* onOff, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Port"), group), 0, 0);
    grid->addWidget(port, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Baudrate"), group), 1, 0);
    grid->addWidget(baud, 1, 1);
    grid->addWidget(onOff, 0, 2, 2, 1);
    return group;
}

// Call once per list, because the rates are appended each time. For a stored 9600 the matching
// item is chosen; for 14400 nothing matches, yet setEditText still shows 14400, and that is what
// the current text, and so Values, returns.
void PlaceBaud(QComboBox* list, int32_t baud) {
    for (const char* b : kBaudRates) list->addItem(QString::fromLatin1(b));
    const QString text = QString::number(baud);
    const int index = list->findText(text);
    if (index >= 0) list->setCurrentIndex(index);
    list->setEditText(text);
}

// Works on the current text, whether chosen or typed; port items put their number first, before
// any device path.
int32_t LeadingNumber(const QComboBox* list) { return CAtoi(ToCp1252(list->currentText()).c_str()); }

// Accepting or rejecting ends the dialog with QDialog's Accepted or Rejected result, which is what
// a caller running it gets back.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CConnectionDialog::CConnectionDialog(const PortValues& live, IStationPorts& ports, QWidget* parent)
    : QDialog(parent),
      nmeaPort_(MakeList(ids::kNmeaPortList, true, this)),
      nmeaBaud_(MakeList(ids::kNmeaBaudList, true, this)),
      nmeaConnect_(MakeOnOff(ids::kNmeaConnectBox, this)),
      outputPort_(MakeList(ids::kOutputPortList, true, this)),
      outputBaud_(MakeList(ids::kOutputBaudList, true, this)),
      outputConnect_(MakeOnOff(ids::kOutputConnectBox, this)) {
    setObjectName(Id(ids::kConnectionDialog));
    setWindowTitle(QStringLiteral("COM Port Setting"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PortGroup(QStringLiteral("NMEA Terminal"), nmeaPort_, nmeaBaud_, nmeaConnect_, this));
    layout->addWidget(PortGroup(QStringLiteral("Output Terminal"), outputPort_, outputBaud_, outputConnect_, this));
    layout->addWidget(OkCancel(this));

    // The NMEA switch is offered switched on: opening this dialog is usually meant to connect.
    nmeaConnect_->setChecked(true);
    // Unlike the NMEA switch, the output switch keeps its live state.
    outputConnect_->setChecked(live.outputConnect);
    PlaceBaud(nmeaBaud_, live.nmeaBaud);
    PlaceBaud(outputBaud_, live.outputBaud);

    // Each existing port with the device it stands for; the stored numbers stay in the fields.
    for (int32_t n = 1; n <= 255; ++n) {
        // Only existing ports become items, the same ones in both lists; with none found, the
        // lists have no items and show only the stored numbers.
        if (!ports.PortExists(n)) continue;
        QString entry = QString::number(n);
        const std::string device = ports.DevicePath(n);
        if (!device.empty()) entry += QStringLiteral("  ") + QString::fromStdString(device);
        nmeaPort_->addItem(entry);
        outputPort_->addItem(entry);
    }
    // Set after the items, because adding the first item to an empty editable list makes it
    // current and replaces the edit text.
    nmeaPort_->setEditText(QString::number(live.nmeaPort));
    outputPort_->setEditText(QString::number(live.outputPort));
}

// Nothing checks that the port exists or that the rate is offered; typed values come back as
// parsed.
PortValues CConnectionDialog::Values() const {
    PortValues v;
    v.nmeaConnect = nmeaConnect_->isChecked();
    v.outputConnect = outputConnect_->isChecked();
    v.nmeaPort = LeadingNumber(nmeaPort_);
    v.nmeaBaud = LeadingNumber(nmeaBaud_);
    v.outputPort = LeadingNumber(outputPort_);
    v.outputBaud = LeadingNumber(outputBaud_);
    return v;
}

CGeneralSettingsDialog::CGeneralSettingsDialog(const GeneralValues& values, QWidget* parent)
    : QDialog(parent),
      measure_(MakeList(ids::kMeasureList, false, this)),
      position_(MakeList(ids::kPositionList, false, this)),
      sampleAll_(new QCheckBox(QStringLiteral("Sample all valid and invalid data"), this)) {
    setObjectName(Id(ids::kGeneralDialog));
    setWindowTitle(QStringLiteral("General Settings"));
    sampleAll_->setObjectName(Id(ids::kSampleAllBox));

    // Item order follows the numbering of GeneralValues less one: Meter is measure 1 and Feet is
    // 2, and the two position items follow positionFormat the same way.
    measure_->addItems({QStringLiteral("Meter"), QStringLiteral("Feet")});
    position_->addItem(FromCp1252("ddd\xB0mm.mmmmm"));
    position_->addItem(FromCp1252("ddd.dddddd\xB0"));

    auto* format = new QGroupBox(QStringLiteral("Format"), this);
    auto* grid = new QGridLayout(format);
    grid->addWidget(new QLabel(QStringLiteral("Measure"), format), 0, 0);
    grid->addWidget(measure_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Position"), format), 1, 0);
    grid->addWidget(position_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(format);
    layout->addWidget(sampleAll_);
    layout->addWidget(OkCancel(this));

    // Stored values are 1-based, so a measure of 2 selects index 1, Feet; a value of 0 selects no
    // item.
    measure_->setCurrentIndex(values.measure - 1);
    position_->setCurrentIndex(values.positionFormat - 1);
    sampleAll_->setChecked(values.sampleAll);
}

GeneralValues CGeneralSettingsDialog::Values() const {
    // Adds the 1 back; with no item current, the index of -1 yields 0.
    return {measure_->currentIndex() + 1, position_->currentIndex() + 1, sampleAll_->isChecked()};
}

}  // namespace tarnwell::gui
