#pragma once
// The hub of live data behind the main window: the two ports and their switches,
// line assembly, parsing, terminals and logs, display refresh and the window
// registry. It holds no toolkit object, so all of it runs in tests; the window
// calls it on the user-interface thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/LogFile.h"
#include "app/StationViews.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "nmea/Receiver.h"
#include "terminal/LineAssembler.h"

namespace tarnwell {

enum class PortRole { Nmea, Output };

// The station's two serial ports, opened with its fixed line settings
// (no parity, 8 data bits, 1 stop bit, receive events, 512-byte write buffer).
class IStationPorts {
public:
    virtual ~IStationPorts() = default;
    virtual bool OpenDevice(PortRole role, int32_t number, int32_t baud) = 0;
    virtual bool StartReader(PortRole role) = 0;
    virtual void CloseDevice(PortRole role) = 0;
    virtual bool PortExists(int32_t number) = 0;
    // The device a port number stands for, for display; empty when unknown.
    virtual std::string DevicePath(int32_t /*number*/) const { return {}; }
    virtual bool SevereReadError() const = 0;
    virtual void ClearSevereReadError() = 0;
};

// What the TTFF test asks of the data path (its engine comes with the TTFF window).
class ITtffHook {
public:
    virtual ~ITtffHook() = default;
    virtual void Step() = 0;
    virtual void ClearWaiting() {}
    virtual void ResetMeasured() {}
};

struct PortValues {
    bool nmeaConnect = false;
    int32_t nmeaPort = 4;
    int32_t nmeaBaud = 4800;
    bool outputConnect = false;
    int32_t outputPort = 3;
    int32_t outputBaud = 38400;
    bool operator==(const PortValues&) const = default;
};

enum class Lamp { Grey, BrightGreen, DarkGreen, DarkRed, Red };

struct LampState {
    Lamp port = Lamp::Grey;
    Lamp logging = Lamp::Grey;
};

// Results of OpenNmeaLog / OpenOutputLog.
inline constexpr int kLogCancelled = 3;
inline constexpr int kLogOverwritten = 6;
inline constexpr int kLogNew = 0;

class CStation {
public:
    CStation(CReceiver& receiver, IStationPorts& ports, IMessageBox& messages, IFileChooser& files);
    CStation(const CStation&) = delete;
    CStation& operator=(const CStation&) = delete;

    // Ports.
    void ConnectPorts();
    void DisconnectPorts();
    // Takes the connection dialog's values: a port whose switch went off or whose
    // number or baud rate changed is closed now; ConnectPorts then opens what is wanted.
    void ApplyConnectionChoice(const PortValues& chosen);
    bool AnyPortOpen() const { return nmeaOpen || outputOpen; }

    // Received bytes of port `port`, handled one by one and in order.
    void OnPortBytes(int32_t port, const uint8_t* bytes, size_t count);
    void OnPortByte(uint8_t byte, int32_t port);

    void AppendNmeaTerminalText(std::string_view text);
    void AppendOutputTerminalText(std::string_view text);

    // Log files: kLogCancelled, kLogOverwritten or kLogNew. A file that cannot
    // be created is reported and counts as cancelled.
    int OpenNmeaLog();
    int OpenOutputLog();
    // A log that lost data on the way to its file says so once; that log stops.
    void CloseNmeaLog();
    void CloseOutputLog();
    void FlushLogs();
    CLogFile& NmeaLog() { return nmeaLog_; }
    CLogFile& OutputLog() { return outputLog_; }

    void RefreshViews();
    // The one-second tick; it also writes out what the logs hold. Returns false
    // when a severe read error asks the program to end.
    bool SecondTick();
    // The half-second tick: the lamps' next colours.
    LampState LampTick();
    void ResetMeasuredValues();

    std::string NmeaTerminalCaption() const;
    std::string OutputTerminalCaption() const;
    void UpdateTerminalCaptions();

    CReceiver& Receiver() { return receiver_; }
    CViewRegistry& Views() { return views_; }
    const CViewRegistry& Views() const { return views_; }

    // Live state shared by the windows (user-interface thread only).
    PortValues live;
    bool nmeaOpen = false;
    bool outputOpen = false;
    bool nmeaHold = false;
    bool outputHold = false;
    bool nmeaLogging = false;
    bool outputLogging = false;
    bool playbackRunning = false;
    std::string playbackFile;
    std::string kmlConversion;  // the running KML conversion ("'in' to 'out'"), empty when none
    bool surveySampleAll = false;
    bool ttffByteHook = false;
    bool ttffLineHook = false;
    ITtffHook* ttff = nullptr;
    bool closing = false;

private:
    int OpenLog(CLogFile& log, const char* filter);
    void ProcessNmeaLine(std::string_view line);
    void ProcessOutputLine(std::string_view line);
    void RefreshSurveyPane(ViewKind kind, bool& noFixLatch);
    void StepTtff();
    void LogFailed(CLogFile& log, bool& logging);

    CReceiver& receiver_;
    IStationPorts& ports_;
    IMessageBox& messages_;
    IFileChooser& files_;
    CViewRegistry views_;
    CLineAssembler nmeaLine_;
    CLineAssembler outputLine_;
    std::array<char, CLineAssembler::kMaxLine + 1> lineBuffer_{};
    CLogFile nmeaLog_;
    CLogFile outputLog_;
    int32_t lastSentenceCount_ = 0;
    bool mapNoFixLatch_ = false;
    bool altitudeNoFixLatch_ = false;
    bool portLampPhase_ = false;
    bool logLampPhase_ = false;
};

}  // namespace tarnwell
