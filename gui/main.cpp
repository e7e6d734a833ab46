// tarnwell: the station window.

#include <QApplication>

#include <map>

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

class CMemorySettings final : public gui::IFrameSettings {
public:
    PortValues Ports() const override { return ports_; }
    void SetPorts(const PortValues& p) override { ports_ = p; }
    bool WindowOpen(ViewKind k) const override { return open_.count(k) != 0 && open_.at(k); }
    void SetWindowOpen(ViewKind k, bool open) override { open_[k] = open; }
    std::vector<ViewKind> WindowsToReopen() const override { return {}; }
    void RecordWindowClosed(ViewKind) override {}
    std::optional<gui::FramePlacement> Placement(const std::string&) const override { return std::nullopt; }
    void WritePlacement(const std::string&, const gui::FramePlacement&) override {}
    int Measure() const override { return measure_; }
    void SetMeasure(int m) override { measure_ = m; }
    int PositionFormat() const override { return position_; }
    void SetPositionFormat(int p) override { position_ = p; }
    int SurveyZoomFactor() const override { return 1; }
    bool Save(std::string&) override { return true; }

private:
    PortValues ports_{false, 1, 4800, false, 2, 38400};
    std::map<ViewKind, bool> open_;
    int measure_ = 1, position_ = 2;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GPSTarnwell"));

    gui::CQtMessageBox messages;
    gui::CQtFileChooser files;
    CMemorySettings settings;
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
