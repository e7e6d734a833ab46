#pragma once
// The terminals, the command keys and the recorder/player, plugged into the
// main window: it registers the two terminal window kinds and carries out the
// File menu's record/play commands, "Key Pad" and "Send file...". It owns what
// outlives the terminal windows (the key table, the send options, the player)
// and keeps the settings' copy of the key table and options up to date.

#include <QObject>

#include <memory>

#include "terminal/PlaybackController.h"
#include "app/Station.h"
#include "common/Clock.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "settings/AppSettings.h"
#include "terminal/CommandSend.h"
#include "terminal/KeyPad.h"

namespace tarnwell::gui {

class CMainFrame;
class CNmea;

class CTerminalSuite : public QObject {
    Q_OBJECT
public:
    CTerminalSuite(CMainFrame& frame, AppSettings& settings, IStationPorts& ports, ISender& sender,
                   IFileChooser& files, IMessageBox& messages, const IClock& clock);
    // Stops the player and closes the terminal windows, which refer to this suite.
    ~CTerminalSuite() override;

    CMainFrame& Frame() { return frame_; }
    CStation& Station();
    CKeyTable& Keys() { return keys_; }
    const SendOptions& Options() const { return options_; }
    void SetSendCrLf(bool on);
    void SetSendChecksum(bool on);
    // The NMEA port for sending: nothing goes out while the station has it closed.
    ISender& Sender() { return guardedSender_; }
    CPlaybackController& Playback() { return *playback_; }

    // The terminals' context menu commands.
    void StartNmeaLog();
    void StopNmeaLog();
    void ConnectNmea();
    void DisconnectNmea();
    void StartOutputLog();
    void StopOutputLog();
    void ConnectOutput();
    void DisconnectOutput();

    void OnKeypadDefinition();
    void OnSendMacroFile();
    // The open terminal's keys show the table's captions again.
    void RelabelKeys();

private:
    class GuardedSender final : public ISender {
    public:
        GuardedSender(CTerminalSuite& suite, ISender& port) : suite_(suite), port_(port) {}
        bool IsOpen() const override;
        void SendText(std::string_view bytes) override { port_.SendText(bytes); }

    private:
        CTerminalSuite& suite_;
        ISender& port_;
    };

    void LoadFromSettings();
    void StoreKeys();
    void UpdateCommandStates();
    CNmea* NmeaView();

    CMainFrame& frame_;
    AppSettings& settings_;
    IStationPorts& ports_;
    IFileChooser& files_;
    IMessageBox& messages_;
    GuardedSender guardedSender_;
    CKeyTable keys_;
    SendOptions options_;
    std::unique_ptr<CPlaybackController> playback_;
};

}  // namespace tarnwell::gui
