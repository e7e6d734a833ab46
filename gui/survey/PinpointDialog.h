#pragma once
// "Pinpoint position": the reference point the map measures from.

#include <QDialog>

#include <string>

class QLineEdit;

namespace tarnwell::gui {

class CPinpointDialog : public QDialog {
    Q_OBJECT
public:
    // Starts with the texts kept in the settings (Windows-1252).
    CPinpointDialog(const std::string& latitude, const std::string& longitude, QWidget* parent = nullptr);

    std::string Latitude() const;
    std::string Longitude() const;
    QLineEdit* LatitudeEdit() const { return latitude_; }
    QLineEdit* LongitudeEdit() const { return longitude_; }

private:
    QLineEdit* latitude_;
    QLineEdit* longitude_;
};

}  // namespace tarnwell::gui
