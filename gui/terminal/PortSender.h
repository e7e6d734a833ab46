#pragma once
// The NMEA port as the command senders see it.

#include "link/ComPort.h"
#include "terminal/CommandSend.h"

namespace tarnwell::gui {

class CComPortSender final : public ISender {
public:
    explicit CComPortSender(CComPort& port) : port_(port) {}
    bool IsOpen() const override { return port_.IsOpen(); }
    void SendText(std::string_view bytes) override { port_.SendText(bytes); }

private:
    CComPort& port_;
};

}  // namespace tarnwell::gui
