#pragma once
// The connection dialog ("COM Port Setting") and the general settings dialog.
// They only edit values; the main window applies them.

#include <QDialog>

#include "app/Station.h"

class QCheckBox;
class QComboBox;

namespace tarnwell::gui {

class CConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // Places the live values, then fills both port lists by probing ports 1 to 255.
    CConnectionDialog(const PortValues& live, IStationPorts& ports, QWidget* parent = nullptr);
    PortValues Values() const;

    QComboBox* NmeaPortList() const { return nmeaPort_; }
    QComboBox* NmeaBaudList() const { return nmeaBaud_; }
    QCheckBox* NmeaConnectBox() const { return nmeaConnect_; }
    QComboBox* OutputPortList() const { return outputPort_; }
    QComboBox* OutputBaudList() const { return outputBaud_; }
    QCheckBox* OutputConnectBox() const { return outputConnect_; }

private:
    QComboBox* nmeaPort_;
    QComboBox* nmeaBaud_;
    QCheckBox* nmeaConnect_;
    QComboBox* outputPort_;
    QComboBox* outputBaud_;
    QCheckBox* outputConnect_;
};

struct GeneralValues {
    int measure = 1;         // 1 metres, 2 feet
    int positionFormat = 2;  // 1 degrees and minutes, 2 decimal degrees
    bool sampleAll = false;
};

class CGeneralSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CGeneralSettingsDialog(const GeneralValues& values, QWidget* parent = nullptr);
    GeneralValues Values() const;

    QComboBox* MeasureList() const { return measure_; }
    QComboBox* PositionList() const { return position_; }
    QCheckBox* SampleAllBox() const { return sampleAll_; }

private:
    QComboBox* measure_;
    QComboBox* position_;
    QCheckBox* sampleAll_;
};

}  // namespace tarnwell::gui
