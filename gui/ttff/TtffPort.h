#pragma once
// The NMEA port as the TTFF engine restarts the receiver through it. Nothing
// goes out while the station has the port closed (a byte on the output port
// alone can start a cycle).

#include "app/Station.h"
#include "link/ComPort.h"
#include "ttff/TtffEngine.h"

namespace tarnwell::gui {

class CTtffComPort final : public ITtffPort {
public:
    CTtffComPort(CComPort& port, const CStation& station) : port_(port), station_(station) {}
    void SuspendReader() override {
        if (station_.nmeaOpen) port_.SuspendReader();
    }
    void SendText(std::string_view text) override {
        if (station_.nmeaOpen) port_.SendText(text);
    }
    void ResumeReader() override {
        if (station_.nmeaOpen) port_.ResumeReader();
    }

private:
    CComPort& port_;
    const CStation& station_;
};

}  // namespace tarnwell::gui
