/*
 * CQtHandOver queues tasks onto its object's event loop; CLinkPorts builds the NMEA and output
 * ports, which share severe_, and forwards received bytes to an optional sink.
 */
#include "link/LinkPorts.h"

namespace tarnwell::gui {

void CQtHandOver::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

CLinkPorts::CLinkPorts(IHandOver& handOver, IMessageBox& messages, CDeviceMap devices)
    : nmea_(handOver, messages, severe_, devices), output_(handOver, messages, severe_, devices) {}

bool CLinkPorts::OpenDevice(PortRole role, int32_t number, int32_t baud) {
    // The station's line: no parity, 8 data bits, 1 stop bit.
    return Port(role).OpenDevice(*this, number, LineSettings{baud, 'N', 8, 1});
}

void CLinkPorts::OnPortBytes(int port, const uint8_t* bytes, size_t count) {
    // Without a sink the bytes are dropped.
    if (sink_) sink_(port, bytes, count);
}

}  // namespace tarnwell::gui
