// Commands from the command box, the keys and macro files go out through the
// serial port byte for byte, as the receiver's side of the line sees them.
#include <gtest/gtest.h>

#include <fstream>

#include "link/PtyFixture.h"
#include "terminal/CommandSend.h"

namespace tarnwell::test {
namespace {

constexpr int kPort = 3;

class PortSender final : public ISender {
public:
    explicit PortSender(CComPort& port) : port_(port) {}
    bool IsOpen() const override { return port_.IsOpen(); }
    void SendText(std::string_view bytes) override { port_.SendText(bytes); }

private:
    CComPort& port_;
};

class SendOverPortTest : public ::testing::Test {
protected:
    SendOverPortTest() : port(queue, messages, severe, CDeviceMap({{kPort, pty.path}})), sender(port) {}

    void Open() { ASSERT_TRUE(port.OpenDevice(owner, kPort, {}) && port.StartReader()); }

    Pty pty;
    CTaskQueue queue;
    RecordingMessages messages;
    CSevereReadError severe;
    RecordingOwner owner;
    CComPort port;
    PortSender sender;
};

TEST_F(SendOverPortTest, BoxKeysAndMacroFileBytesReachTheLine) {
    Open();
    CCommandHistory history;
    const SendOptions withChecksum{true, true};
    const SendResult box = SendCommandBox(sender, "$PSRF101,0,0,0,0,0,0,12,2", history, withChecksum);
    ASSERT_TRUE(box.sent);
    const std::string expectedBox = "$PSRF101,0,0,0,0,0,0,12,2*16\r\n";
    EXPECT_EQ(pty.Read(expectedBox.size()), expectedBox);

    // A command longer than the old 50-byte buffer still goes out whole.
    const std::string longCommand = "$PTEST," + std::string(120, 'x');
    ASSERT_TRUE(SendKey(sender, longCommand, SendOptions{true, false}).sent);
    EXPECT_EQ(pty.Read(longCommand.size() + 2), longCommand + "\r\n");

    const std::string path = ::testing::TempDir() + "macro-over-port.txt";
    std::string content;
    for (int i = 0; i < 40; ++i) content += "$PMACRO," + std::to_string(i) + ",abcdefghij\r\n";
    std::ofstream(path, std::ios::binary) << content;
    std::string error;
    ASSERT_TRUE(SendMacroFile(sender, path, error)) << error;
    const std::string expectedMacro = MacroText(content);
    ASSERT_GT(expectedMacro.size(), kMacroPiece);
    EXPECT_EQ(pty.Read(expectedMacro.size()), expectedMacro);
}

TEST_F(SendOverPortTest, NothingIsSentWhileThePortIsClosed) {
    CCommandHistory history;
    EXPECT_FALSE(SendCommandBox(sender, "$PSRF101", history, SendOptions{}).sent);
    EXPECT_FALSE(SendKey(sender, "$PSRF101", SendOptions{}).sent);
    Open();
    ASSERT_TRUE(SendKey(sender, "$X", SendOptions{false, false}).sent);
    EXPECT_EQ(pty.Read(2), "$X");  // the first bytes on the line are the ones sent after opening
}

}  // namespace
}  // namespace tarnwell::test
