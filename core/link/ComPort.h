#pragma once
// One serial port with its monitor thread. The monitor thread waits for
// shutdown, received data and write requests (shutdown wins), hands what each
// read returned to the owner on the owner's thread and waits until the owner
// has handled it, and performs the writes that SendText queues.
//
// Threads: OpenDevice, StartReader, SuspendReader, ResumeReader, CloseDevice
// and SendText are called on the owner's thread (the one that runs the tasks
// of the IHandOver). IPortOwner::OnPortBytes and every IMessageBox::Show run
// on that thread too: the monitor thread reaches it only through the hand-over.
// The owner may call any of them from inside OnPortBytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "common/HandOver.h"
#include "common/MessageBox.h"
#include "link/DeviceMap.h"
#include "link/LineSettings.h"
#include "link/SevereReadError.h"

namespace tarnwell {

class IPortOwner {
public:
    virtual ~IPortOwner() = default;
    // The bytes of one read (count >= 1), in the order received. The port
    // reads no further until this returns; `bytes` is valid only until then.
    virtual void OnPortBytes(int port, const uint8_t* bytes, size_t count) = 0;
};

// The message texts, shown with caption kPortErrorCaption and the error icon.
inline constexpr const char* kPortErrorCaption = "Application Error";
inline constexpr const char* kInvalidPortText = "Invalid port number";
// The line that names what failed where: "COM1: /dev/ttyUSB0: No such file or directory".
std::string PortDeviceLine(int port, std::string_view devicePath, std::string_view reason);
// With a device path, the text ends with its PortDeviceLine.
std::string PortErrorText(std::string_view operation, std::string_view systemText, int port,
                          std::string_view devicePath = {});
std::string SevereReadErrorText(int port, std::string_view devicePath = {}, std::string_view reason = {});
// "Invalid port number" and, on its second line, the port, its device and why it cannot be used.
std::string InvalidPortText(int port, std::string_view devicePath, int error);
// What the open step shows when the device exists but cannot be opened;
// for a permission error it adds how to get access.
std::string OpenErrorText(int error, const std::string& devicePath, int port);

class CComPort {
public:
    static constexpr size_t kReadChunk = 4096;

    CComPort(IHandOver& handOver, IMessageBox& messages, CSevereReadError& severeReadError,
             CDeviceMap devices = {});
    ~CComPort();  // closes the port and ends its thread

    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    void SetDeviceMap(CDeviceMap devices) { devices_ = std::move(devices); }
    const CDeviceMap& Devices() const { return devices_; }

    // Ends an earlier thread and closes an earlier device, then opens the
    // device of `port` exclusively and sets the line up (raw, no flow control,
    // RTS on). False, after a message, when the device is missing or cannot be
    // opened; true once it is open, also when a line setting failed (that
    // shows a message naming the step).
    bool OpenDevice(IPortOwner& owner, int port, const LineSettings& line);

    // Starts the monitor thread; false when no device is open.
    bool StartReader();

    // A gate: while suspended, no bytes are read and OnPortBytes is not
    // called (a read already handed over waits too); nothing is lost, the
    // device keeps it. Writes still go out.
    bool SuspendReader();
    bool ResumeReader();

    // Ends the thread and closes the device; nothing happens when none is open.
    bool CloseDevice();

    // Queues `text` for the monitor thread to write, whole and in call order;
    // each write first discards input not yet read. Ignored while no device is open.
    void SendText(std::string_view text);

    // Whether the device of `port` exists; one that another program holds counts.
    bool PortExists(int port) const { return PortExists(devices_, port); }
    static bool PortExists(const CDeviceMap& devices, int port);

    bool IsOpen() const { return fd_ >= 0; }
    bool ReaderRunning() const { return thread_.joinable(); }
    int PortNumber() const { return port_; }

private:
    struct Session;
    class MonitorThread;

    void ShowPortError(std::string_view operation, int error) const;
    bool Configure(const LineSettings& line) const;

    IHandOver& handOver_;
    IMessageBox& messages_;
    CSevereReadError& severe_;
    CDeviceMap devices_;

    IPortOwner* owner_ = nullptr;
    int port_ = 0;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::shared_ptr<Session> session_;
    std::thread thread_;
};

}  // namespace tarnwell
