// tarnwell: the station window.

#include <QApplication>

#include "IniFrameSettings.h"
#include "MainFrame.h"
#include "QtPrompts.h"
#include "SignalBridge.h"

namespace {

using namespace tarnwell;

// Until the serial link is wired in: no port can be opened.
class CNoPorts final : public IStationPorts {
public:
    explicit CNoPorts(IMessageBox& messages) : messages_(messages) {}
    bool OpenDevice(PortRole, int32_t, int32_t) override {
        messages_.Show("Invalid port number", "Application Error", MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    bool StartReader(PortRole) override { return false; }
    void CloseDevice(PortRole) override {}
    bool PortExists(int32_t) override { return false; }
    bool SevereReadError() const override { return false; }
    void ClearSevereReadError() override {}

private:
    IMessageBox& messages_;
};

}  // namespace

int main(int argc, char** argv) {
    gui::CSignalBridge::HoldTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GPSTarnwell"));

    gui::CQtMessageBox messages;
    gui::CQtFileChooser files;
    // Settings are read before the main window exists, from the directory current now.
    gui::CIniFrameSettings settings(StartupSettingsPath());
    if (std::string error; !settings.Load(error)) {
        messages.Show(error + "\nThe defaults are used; the file will not be overwritten.", "GPSTarnwell",
                      MsgIcon::Warning, MsgButtons::Ok);
    }
    CNoPorts ports(messages);
    CReceiver receiver;
    CStation station(receiver, ports, messages, files);

    gui::CMainFrame frame(station, settings, ports, messages);
    messages.SetParent(&frame);
    files.SetParent(&frame);
    gui::CSignalBridge signals_;
    QObject::connect(&signals_, &gui::CSignalBridge::terminationRequested, &frame, &QWidget::close);
    frame.show();
    return QApplication::exec();
}
