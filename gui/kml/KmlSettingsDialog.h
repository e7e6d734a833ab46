#pragma once
// "KML Settings": the recording to convert, the document to write, and the
// colours, sizes and view of the document. It edits a KmlSettings; the caller
// runs the conversion when OK asks for one. The caller keeps one dialog for the
// whole run, so the two path fields keep their texts from one opening to the next.

#include <QDialog>
#include <QSpinBox>

#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "kml/KmlSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tarnwell::gui {

class CColourPicker;

// A number field with a spin button. Typing may go anywhere; leaving the field
// with a value outside the accepted range puts the value from before back.
// The arrows stay inside their own range, which may be wider than the accepted one.
class CRangeSpinField : public QSpinBox {
    Q_OBJECT
public:
    CRangeSpinField(int spinLow, int spinHigh, int acceptLow, int acceptHigh, QWidget* parent = nullptr);
    void SetValue(int value);  // also the value a rejected entry goes back to
    int AcceptLow() const { return acceptLow_; }
    int AcceptHigh() const { return acceptHigh_; }
    bool Acceptable() const { return value() >= acceptLow_ && value() <= acceptHigh_; }
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    void OnLeft();
    int spinLow_, spinHigh_, acceptLow_, acceptHigh_;
    int lastGood_;
};

class CKmlSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kNmeaFilter = "NMEA Files (*.txt)|*.txt||";
    static constexpr const char* kKmlFilter = "KML Files (*.kml)|*.kml||";
    static constexpr const char* kDefaultExtension = "*.*";

    CKmlSettingsDialog(KmlSettings& settings, IFileChooser& files, IMessageBox& messages, QWidget* parent = nullptr);

    // Shows the settings' values (the path fields keep what they hold).
    void Load();
    // Set by OK when both paths are given: the caller converts.
    bool ConvertRequested() const { return convertRequested_; }

    void BrowseNmea();
    void BrowseKml();

    QLineEdit* NmeaPath() const { return nmeaPath_; }
    QLineEdit* KmlPath() const { return kmlPath_; }
    QPushButton* BrowseNmeaButton() const { return browseNmea_; }
    QPushButton* BrowseKmlButton() const { return browseKml_; }
    CColourPicker* NoFixColour() const { return noFix_; }
    CColourPicker* Fix2dColour() const { return fix2d_; }
    CColourPicker* Fix3dColour() const { return fix3d_; }
    CColourPicker* TrackColour() const { return track_; }
    CRangeSpinField* Scale() const { return scale_; }
    CRangeSpinField* Width() const { return width_; }
    CRangeSpinField* Range() const { return range_; }
    QSlider* Angle() const { return angle_; }
    QLineEdit* AngleText() const { return angleText_; }
    QRadioButton* ClampToGround() const { return clamp_; }
    QRadioButton* Absolute() const { return absolute_; }
    QCheckBox* StartViewer() const { return startViewer_; }

public slots:
    void accept() override;

private:
    bool CheckRange(CRangeSpinField* field);
    bool MayOverwrite(const std::string& path);

    KmlSettings& settings_;
    IFileChooser& files_;
    IMessageBox& messages_;
    std::string acceptedOutput_;  // the KML path last accepted through Browse, overwrite question answered
    bool convertRequested_ = false;

    QLineEdit* nmeaPath_;
    QLineEdit* kmlPath_;
    QPushButton* browseNmea_;
    QPushButton* browseKml_;
    CColourPicker* noFix_;
    CColourPicker* fix2d_;
    CColourPicker* fix3d_;
    CColourPicker* track_;
    CRangeSpinField* scale_;
    CRangeSpinField* width_;
    CRangeSpinField* range_;
    QSlider* angle_;
    QLineEdit* angleText_;
    QRadioButton* clamp_;
    QRadioButton* absolute_;
    QCheckBox* startViewer_;
};

}  // namespace tarnwell::gui
