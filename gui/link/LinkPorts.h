#pragma once
// The station's two serial ports on the link layer, with the shared
// severe-read-error flag and the hand-over of received bytes to the window.

#include <QObject>

#include <functional>

#include "app/Station.h"
#include "common/HandOver.h"
#include "link/ComPort.h"
#include "link/SevereReadError.h"

namespace tarnwell::gui {

// Runs posted work on the user-interface thread; work posted after this
// object is gone is dropped.
class CQtHandOver final : public QObject, public IHandOver {
    Q_OBJECT
public:
    void Post(std::function<void()> task) override;
};

class CLinkPorts final : public IStationPorts, public IPortOwner {
public:
    using ByteSink = std::function<void(int32_t port, const uint8_t* bytes, size_t count)>;

    CLinkPorts(IHandOver& handOver, IMessageBox& messages, CDeviceMap devices);

    // Where received bytes go; an empty sink drops them (at exit).
    void SetByteSink(ByteSink sink) { sink_ = std::move(sink); }
    CComPort& Port(PortRole role) { return role == PortRole::Nmea ? nmea_ : output_; }
    CSevereReadError& SevereError() { return severe_; }

    bool OpenDevice(PortRole role, int32_t number, int32_t baud) override;
    bool StartReader(PortRole role) override { return Port(role).StartReader(); }
    void CloseDevice(PortRole role) override { Port(role).CloseDevice(); }
    bool PortExists(int32_t number) override { return nmea_.PortExists(number); }
    std::string DevicePath(int32_t number) const override { return nmea_.Devices().PathFor(number); }
    bool SevereReadError() const override { return severe_.IsSet(); }
    void ClearSevereReadError() override { severe_.Clear(); }

    void OnPortBytes(int port, const uint8_t* bytes, size_t count) override;

private:
    CSevereReadError severe_;
    CComPort nmea_;
    CComPort output_;
    ByteSink sink_;
};

}  // namespace tarnwell::gui
