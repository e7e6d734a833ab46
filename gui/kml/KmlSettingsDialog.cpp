/*
 * Builds the KML settings dialog and its number field. CRangeSpinField accepts any typed number
 * from 0 to kTypingLimit, keeps its arrows inside a spin range, and when editing ends with a value
 * outside the accepted range it puts back the last good value. The dialog lays out two path rows
 * with Browse buttons, colour pickers, three number fields, a tilt slider, altitude radio buttons
 * and a viewer check box, then calls Load to copy the KmlSettings into them. accept checks the
 * number fields and any overwrite, then writes the widgets back into the settings. A conversion is
 * flagged only when both paths are filled in. Load never touches the two path fields.
 */
#include "kml/KmlSettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/Text.h"
#include "controls/ColourPicker.h"

namespace tarnwell::gui {
namespace {

// Wide enough for anything a user types; the accepted range is checked on leaving.
constexpr int kTypingLimit = 999999;

// Splits only at '/': "/data/run.kml" gives "run.kml"; a path without a slash is returned whole.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path) {
    // The error_code overload does not throw; when the check fails it returns false, so the path
    // counts as not existing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

QGroupBox* Group(const char* title, QLayout* layout) {
    auto* box = new QGroupBox(FromCp1252(title));
    box->setLayout(layout);
    return box;
}

}  // namespace

// lastGood_ starts at the low end of the accepted range, so a rejected first entry has a value to
// go back to.
CRangeSpinField::CRangeSpinField(int spinLow, int spinHigh, int acceptLow, int acceptHigh, QWidget* parent)
    : QSpinBox(parent),
      spinLow_(spinLow),
      spinHigh_(spinHigh),
      acceptLow_(acceptLow),
      acceptHigh_(acceptHigh),
      lastGood_(acceptLow) {
    // The box's own range is wide rather than the spin range, so an out-of-range typed number is
    // kept and then caught by OnLeft or CheckRange; only negative numbers cannot be typed.
    setRange(0, kTypingLimit);
    // With tracking off, the value changes only when editing ends, not at each keystroke.
    setKeyboardTracking(false);
    setAccelerated(true);
    connect(this, &QSpinBox::editingFinished, this, &CRangeSpinField::OnLeft);
}

void CRangeSpinField::SetValue(int value) {
    lastGood_ = value;
    setValue(value);
}

// Clamped to the spin range even when starting from a typed value: a scale of 150 stepped up gives
// 151, which is clamped to 100.
void CRangeSpinField::stepBy(int steps) {
    int next = value() + steps;
    if (next < spinLow_) next = spinLow_;
    if (next > spinHigh_) next = spinHigh_;
    setValue(next);
    // Selecting the text lets the next keystrokes replace the value.
    selectAll();
}

// An arrow is disabled at its bound; above spinHigh_ only the down arrow works.
QAbstractSpinBox::StepEnabled CRangeSpinField::stepEnabled() const {
    StepEnabled e = StepNone;
    if (value() > spinLow_) e |= StepDownEnabled;
    if (value() < spinHigh_) e |= StepUpEnabled;
    return e;
}

// Runs on editingFinished: an accepted value becomes the fallback, and any other value is replaced
// by it.
void CRangeSpinField::OnLeft() {
    if (Acceptable()) {
        lastGood_ = value();
    } else {
        setValue(lastGood_);
    }
}

CKmlSettingsDialog::CKmlSettingsDialog(KmlSettings& settings, IFileChooser& files, IMessageBox& messages,
                                       QWidget* parent)
    : QDialog(parent), settings_(settings), files_(files), messages_(messages) {
    setObjectName(QStringLiteral("154"));
    setWindowTitle(QStringLiteral("KML Settings"));

    nmeaPath_ = new QLineEdit;
    nmeaPath_->setObjectName(QStringLiteral("nmeaPath"));
    browseNmea_ = new QPushButton(QStringLiteral("Browse"));
    browseNmea_->setObjectName(QStringLiteral("browseNmea"));
    // Browse does not become the default button when it has focus.
    browseNmea_->setAutoDefault(false);
    auto* nmeaRow = new QHBoxLayout;
    nmeaRow->addWidget(nmeaPath_, 1);
    nmeaRow->addWidget(browseNmea_);

    kmlPath_ = new QLineEdit;
    kmlPath_->setObjectName(QStringLiteral("kmlPath"));
    browseKml_ = new QPushButton(QStringLiteral("Browse"));
    browseKml_->setObjectName(QStringLiteral("browseKml"));
    browseKml_->setAutoDefault(false);
    auto* kmlRow = new QHBoxLayout;
    kmlRow->addWidget(kmlPath_, 1);
    kmlRow->addWidget(browseKml_);

    auto picker = [](const char* name, const char* text) {
        auto* p = new CColourPicker;
        p->setObjectName(QString::fromLatin1(name));
        p->setText(QString::fromLatin1(text));
        p->setAutoDefault(false);
        return p;
    };
    noFix_ = picker("noFixColour", "NoFix");
    fix2d_ = picker("fix2dColour", "2D");
    fix3d_ = picker("fix3dColour", "3D");
    track_ = picker("trackColour", "");

    // For scale, the arrows and the accepted range are the same, 1 to 100 percent.
    scale_ = new CRangeSpinField(1, 100, 1, 100);
    scale_->setObjectName(QStringLiteral("scale"));
    auto* ticks = new QGridLayout;
    ticks->addWidget(new QLabel(QStringLiteral("Color:")), 0, 0);
    ticks->addWidget(noFix_, 0, 1);
    ticks->addWidget(fix2d_, 1, 1);
    ticks->addWidget(fix3d_, 2, 1);
    ticks->addWidget(new QLabel(QStringLiteral("Scale [%]")), 3, 0);
    ticks->addWidget(scale_, 3, 1);
    ticks->setRowStretch(4, 1);

    width_ = new CRangeSpinField(1, 100, 1, 100);
    width_->setObjectName(QStringLiteral("width"));
    auto* trackGrid = new QGridLayout;
    trackGrid->addWidget(new QLabel(QStringLiteral("Color:")), 0, 0);
    trackGrid->addWidget(track_, 0, 1);
    trackGrid->addWidget(new QLabel(QStringLiteral("Width:")), 1, 0);
    trackGrid->addWidget(width_, 1, 1);
    trackGrid->setRowStretch(2, 1);

    angle_ = new QSlider(Qt::Vertical);
    angle_->setObjectName(QStringLiteral("angle"));
    angle_->setRange(KmlLimits::kMinTilt, KmlLimits::kMaxTilt);
    angle_->setTickInterval(9);
    angle_->setTickPosition(QSlider::TicksBothSides);
    angle_->setPageStep(9);
    // The classic vertical trackbar has its minimum at the top.
    angle_->setInvertedAppearance(true);
    angle_->setInvertedControls(true);
    angleText_ = new QLineEdit;
    angleText_->setObjectName(QStringLiteral("angleText"));
    angleText_->setReadOnly(true);
    angleText_->setMaximumWidth(40);
    connect(angle_, &QSlider::valueChanged, this, [this](int v) { angleText_->setText(QString::number(v)); });
    // The arrows go down to 0 but the accepted range starts at kMinRange, so a value reached by
    // the arrows can still be rejected on leaving the field or on OK.
    range_ = new CRangeSpinField(0, KmlLimits::kMaxRange, KmlLimits::kMinRange, KmlLimits::kMaxRange);
    range_->setObjectName(QStringLiteral("range"));
    range_->setSingleStep(100);
    clamp_ = new QRadioButton(QStringLiteral("Clamp to ground"));
    clamp_->setObjectName(QStringLiteral("clampToGround"));
    absolute_ = new QRadioButton(QStringLiteral("Absolute"));
    absolute_->setObjectName(QStringLiteral("absolute"));
    startViewer_ = new QCheckBox(QStringLiteral("Start Google Earth"));
    startViewer_->setObjectName(QStringLiteral("startViewer"));
    auto* view = new QGridLayout;
    view->addWidget(new QLabel(FromCp1252("Angle [\xB0]")), 0, 0, 1, 2);
    view->addWidget(angle_, 1, 0, 4, 1);
    view->addWidget(angleText_, 1, 1, Qt::AlignTop);
    view->addWidget(new QLabel(QStringLiteral("Altitude [m]")), 0, 2);
    view->addWidget(range_, 1, 2);
    view->addWidget(clamp_, 2, 2);
    view->addWidget(absolute_, 3, 2);
    view->addWidget(startViewer_, 4, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CKmlSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CKmlSettingsDialog::reject);
    connect(browseNmea_, &QPushButton::clicked, this, &CKmlSettingsDialog::BrowseNmea);
    connect(browseKml_, &QPushButton::clicked, this, &CKmlSettingsDialog::BrowseKml);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(Group("Ticks Settings", ticks));
    settingsRow->addWidget(Group("Track Settings", trackGrid));
    settingsRow->addWidget(Group("View Settings", view), 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Group("NMEA File", nmeaRow));
    top->addWidget(Group("KML File", kmlRow));
    top->addLayout(settingsRow);
    top->addWidget(buttons);
    // Load runs last because it fills in widgets that are only made above.
    Load();
}

void CKmlSettingsDialog::Load() {
    // Cleared so that ConvertRequested reports only an OK given during this opening.
    convertRequested_ = false;
    angle_->setValue(settings_.tilt);
    // Set directly because setValue emits no valueChanged when the slider already holds that
    // value, and then the connected update would not run.
    angleText_->setText(QString::number(angle_->value()));
    // Rounded, not truncated: a scale stored as a float (0.29 is 0.2899999...)
    // would otherwise lose a percent at every opening.
    scale_->SetValue(static_cast<int>(std::lround(static_cast<double>(settings_.tickScale) * 100.0)));
    // The width the user chose, not a fixed value: OK without touching it keeps it.
    width_->SetValue(settings_.trackWidth);
    range_->SetValue(settings_.range);
    clamp_->setChecked(settings_.altitudeMode == KmlAltitudeMode::ClampToGround);
    absolute_->setChecked(settings_.altitudeMode == KmlAltitudeMode::Absolute);
    startViewer_->setChecked(settings_.startViewer);
    // Load passes false for each of the four pickers and accept passes true for the same pairs.
    ExchangeColour(false, *noFix_, settings_.noFixColour);
    ExchangeColour(false, *fix2d_, settings_.fix2dColour);
    ExchangeColour(false, *fix3d_, settings_.fix3dColour);
    ExchangeColour(false, *track_, settings_.trackColour);
}

void CKmlSettingsDialog::BrowseNmea() {
    const std::optional<std::string> path = files_.OpenFileName(kNmeaFilter, kDefaultExtension);
    // A cancelled chooser leaves the field as it was.
    if (!path) return;
    nmeaPath_->setText(QString::fromStdString(*path));
}

void CKmlSettingsDialog::BrowseKml() {
    // Declining the overwrite opens the chooser again; only cancelling the chooser leaves without
    // a change.
    for (;;) {
        const std::optional<std::string> path = files_.SaveFileName(kKmlFilter, kDefaultExtension);
        if (!path) return;
        if (FileExists(*path) && messages_.Show("Overwrite existing file?", "SaveAs", MsgIcon::Warning,
                                                MsgButtons::YesNo) != MsgAnswer::Yes) {
            continue;
        }
        // Remembered so that OK does not ask again about this same path.
        acceptedOutput_ = *path;
        kmlPath_->setText(QString::fromStdString(*path));
        return;
    }
}

bool CKmlSettingsDialog::CheckRange(CRangeSpinField* field) {
    // Tracking is off, so text still being typed is not yet in value(); this commits it before the
    // check.
    field->interpretText();
    if (field->Acceptable()) return true;
    messages_.Show("Please enter an integer between " + std::to_string(field->AcceptLow()) + " and " +
                       std::to_string(field->AcceptHigh()) + ".",
                   "GPSTarnwell", MsgIcon::Warning, MsgButtons::Ok);
    // Focus and selection let the user retype the rejected number at once.
    field->setFocus();
    field->selectAll();
    return false;
}

// A typed path that was not chosen through Browse has not been asked about yet.
bool CKmlSettingsDialog::MayOverwrite(const std::string& path) {
    // No question is asked for the path already confirmed, or for a path with no file there.
    if (path == acceptedOutput_ || !FileExists(path)) return true;
    if (messages_.Show("Overwrite existing file?", "SaveAs", MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes) {
        return false;
    }
    // A confirmed typed path is not asked about again on later OKs.
    acceptedOutput_ = path;
    return true;
}

void CKmlSettingsDialog::accept() {
    convertRequested_ = false;
    // Checked in this order; the first failure shows its message and returns with the settings
    // untouched and the dialog still open.
    for (CRangeSpinField* field : {width_, range_, scale_}) {
        if (!CheckRange(field)) return;
    }
    const std::string input = nmeaPath_->text().toStdString();
    const std::string output = kmlPath_->text().toStdString();
    // With either path empty, OK still saves the other settings but stores no paths and asks for
    // no conversion.
    const bool convert = !input.empty() && !output.empty();
    // Declining the overwrite keeps the dialog open and saves nothing.
    if (convert && !MayOverwrite(output)) return;

    settings_.trackWidth = width_->value();
    settings_.range = range_->value();
    // Example: 29 becomes 0.29f, and Load's rounding turns it back into 29.
    settings_.tickScale = static_cast<float>(scale_->value()) * 0.01f;
    settings_.tilt = angle_->value();
    // Any state other than Absolute checked, including neither checked, saves ClampToGround.
    settings_.altitudeMode = absolute_->isChecked() ? KmlAltitudeMode::Absolute : KmlAltitudeMode::ClampToGround;
    settings_.startViewer = startViewer_->isChecked();
    ExchangeColour(true, *noFix_, settings_.noFixColour);
    ExchangeColour(true, *fix2d_, settings_.fix2dColour);
    ExchangeColour(true, *fix3d_, settings_.fix3dColour);
    ExchangeColour(true, *track_, settings_.trackColour);
    // The paths are what the fields show, typed or browsed.
    if (convert) {
        settings_.inputPath = input;
        settings_.outputPath = output;
        settings_.outputFileName = FileNamePart(output);
    }
    // Set only after every check has passed, just before the dialog closes.
    convertRequested_ = convert;
    QDialog::accept();
}

}  // namespace tarnwell::gui
