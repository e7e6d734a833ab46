/*
 * Checks the serial port against pseudo-terminals. A CDeviceMap turns COM numbers into device
 * paths. OpenDevice opens a device for an owner, StartReader starts a reader thread whose reads
 * reach the owner through the task queue, and SendText writes out. The fixture maps one pty to
 * COM7. Tests count the process's threads to see readers start and end, run the queue to drive
 * delivery, and compare the recorded message boxes with exact texts. BuildLine and OpenErrorText
 * are checked on their own.
 */
#include "link/ComPort.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "PtyFixture.h"
#include "link/LineSetup.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;

// COM7 is paired with the pty's path in the fixture's map and appears in the expected messages.
constexpr int kPort = 7;
// A complete GGA with CR LF, used where the bytes must arrive intact and exactly once.
constexpr const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

class ComPortTest : public ::testing::Test {
protected:
    ComPortTest() : port(queue, messages, severe, CDeviceMap({{kPort, pty.path}})) {
        // Sanitizer runtimes start a helper thread with the first thread; let
        // that happen before the tests count threads.
        std::thread([] {}).join();
    }

    bool Open(const LineSettings& line = {}) { return port.OpenDevice(owner, kPort, line); }

    // StartReader runs only after a successful open, so a failed open starts no thread.
    bool OpenAndStart() { return Open() && port.StartReader(); }

    // Runs the owner's loop until `owner` has received `count` bytes.
    bool ReceiveUntil(size_t count, RecordingOwner& who) {
        // False when five seconds pass before the owner has the bytes.
        return queue.RunUntil([&] { return who.received.size() >= count; }, 5s);
    }
    bool ReceiveUntil(size_t count) { return ReceiveUntil(count, owner); }

    Pty pty;
    CTaskQueue queue;
    RecordingMessages messages;
    CSevereReadError severe;
    RecordingOwner owner;
    // Declared last, so everything handed to its constructor is built first and still exists when
    // it is destroyed.
    CComPort port;
};

TEST_F(ComPortTest, OpensReadsWritesClosesAndReopens) {
    ASSERT_FALSE(pty.path.empty());
    const int threads = ThreadCount();
    ASSERT_TRUE(OpenAndStart());
    // Exactly one new thread: the reader.
    EXPECT_EQ(ThreadCount(), threads + 1);

    pty.Write(kGga);
    ASSERT_TRUE(ReceiveUntil(std::string(kGga).size()));
    EXPECT_EQ(owner.received, kGga);
    // Every delivery carries the number the device was opened as.
    for (int p : owner.ports) EXPECT_EQ(p, kPort);

    port.SendText("$PSRF101,0,0,0,0,0,0,12,4*10\r\n");
    EXPECT_EQ(pty.Read(30), "$PSRF101,0,0,0,0,0,0,12,4*10\r\n");

    EXPECT_TRUE(port.CloseDevice());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(ThreadCountSettled(threads), threads) << "the monitor thread ends on CloseDevice";

    // Clearing shows that the reopened port delivers only the new bytes.
    owner.received.clear();
    ASSERT_TRUE(OpenAndStart());
    pty.Write("$GPRMC\r\n");
    ASSERT_TRUE(ReceiveUntil(8));
    EXPECT_EQ(owner.received, "$GPRMC\r\n");
    // The whole open, read, write, close and reopen cycle shows no message box.
    EXPECT_TRUE(messages.texts.empty());
}

// The termios starts with flow control, canonical mode, echo, signals and output processing
// switched on, so each check shows that BuildLine cleared a bit.
TEST(BuildLine, RawWithTheGivenFormatAndNoFlowControl) {
    struct Case {
        const char* name;
        LineSettings line;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity;
        bool twoStops;
    };
    // Parity letters work in either case. Mark is odd plus sticky parity, and space is sticky
    // parity alone.
    const Case cases[] = {
        {"4800 8N1", {4800, 'N', 8, 1}, B4800, CS8, 0, false},
        {"921600 8N1", {921600, 'N', 8, 1}, B921600, CS8, 0, false},
        {"9600 7E2", {9600, 'E', 7, 2}, B9600, CS7, PARENB, true},
        {"38400 8O1", {38400, 'o', 8, 1}, B38400, CS8, PARENB | PARODD, false},
        {"19200 8M1", {19200, 'M', 8, 1}, B19200, CS8, PARENB | PARODD | CMSPAR, false},
        {"1200 5S1", {1200, 's', 5, 1}, B1200, CS5, PARENB | CMSPAR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios t{};
        t.c_cflag = CRTSCTS | CSTOPB | PARENB;
        t.c_iflag = IXON | IXOFF | ICRNL;
        t.c_lflag = ICANON | ECHO | ISIG;
        t.c_oflag = OPOST;
        ASSERT_TRUE(BuildLine(c.line, t));
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        // Both flags set: modem control lines are ignored and the receiver is enabled.
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        // A read waits for at least one byte, with no timeout.
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

// A pseudo-terminal keeps speed and the raw mode (it forces 8 bits, no parity).
TEST_F(ComPortTest, AppliesTheLineSettingsToTheDevice) {
    // Two stop bits show that CSTOPB survives on the pty. Size and parity are not checked because
    // the pty forces them.
    ASSERT_TRUE(Open({921600, 'N', 8, 2}));
    termios t{};
    ASSERT_EQ(tcgetattr(pty.device, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B921600);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ComPortTest, ImpossibleLineSettingsNameTheStepButLeaveThePortOpen) {
    // Each entry breaks one field: the speed, the parity letter, the data bit count or the stop
    // bit count.
    const LineSettings bad[] = {{12345, 'N', 8, 1}, {4800, 'X', 8, 1}, {4800, 'N', 9, 1}, {4800, 'N', 8, 3}};
    for (const LineSettings& line : bad) {
        messages.texts.clear();
        // A bad line format is only a warning: OpenDevice still returns true and the device stays
        // open.
        EXPECT_TRUE(Open(line));
        EXPECT_TRUE(port.IsOpen());
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "WARNING:  BuildCommDCB() Failed with the following error: \nInvalid argument\n"
                                     "Port: 7\nCOM7: " + pty.path + ": Invalid argument\n");
        EXPECT_EQ(messages.captions[0], "Application Error");
        EXPECT_EQ(messages.icons[0], MsgIcon::Error);
    }
}

// Opening again while a reader runs ends that reader and starts none, so StartReader must be
// called again.
TEST_F(ComPortTest, SecondOpenEndsTheFirstThread) {
    const int threads = ThreadCount();
    ASSERT_TRUE(OpenAndStart());
    ASSERT_TRUE(Open());
    EXPECT_FALSE(port.ReaderRunning());
    EXPECT_EQ(ThreadCountSettled(threads), threads);
    ASSERT_TRUE(port.StartReader());
    EXPECT_EQ(ThreadCount(), threads + 1);

    pty.Write(kGga);
    ASSERT_TRUE(ReceiveUntil(std::string(kGga).size()));
    // Running the queue 50 ms longer would expose a second delivery if both readers had forwarded
    // the bytes.
    queue.RunUntil(std::chrono::steady_clock::now() + 50ms);
    EXPECT_EQ(owner.received, kGga) << "each byte delivered once";
}

// On a port never opened, CloseDevice, SuspendReader and ResumeReader return true and StartReader
// returns false. Nothing is shown or queued.
TEST_F(ComPortTest, CloseOnANeverOpenedPortDoesNothing) {
    EXPECT_TRUE(port.CloseDevice());
    EXPECT_FALSE(port.StartReader());
    port.SendText("ignored\r\n");
    EXPECT_TRUE(port.SuspendReader());
    EXPECT_TRUE(port.ResumeReader());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(ComPortTest, MissingDeviceIsAnInvalidPortNumber) {
    // Port 9 maps to a path that does not exist, while 0, 256 and -1 have no mapping at all.
    CComPort other(queue, messages, severe, CDeviceMap({{9, "/dev/tarnwell-no-such-device"}}));
    // The second line names the port, its device and why it cannot be used.
    const std::pair<int, const char*> cases[] = {
        {0, "COM0: no device for this port number (COM1 to COM255)"},
        {9, "COM9: /dev/tarnwell-no-such-device: No such file or directory"},
        {256, "COM256: no device for this port number (COM1 to COM255)"},
        {-1, "COM-1: no device for this port number (COM1 to COM255)"},
    };
    for (auto [number, second] : cases) {
        SCOPED_TRACE(number);
        messages.texts.clear();
        EXPECT_FALSE(other.OpenDevice(owner, number, {}));
        EXPECT_FALSE(other.IsOpen());
        ASSERT_EQ(messages.texts.size(), 1u);
        // The first line is the same for both kinds of failure.
        EXPECT_EQ(messages.texts[0], std::string("Invalid port number\n") + second);
        EXPECT_EQ(messages.captions[0], "Application Error");
    }
}

TEST_F(ComPortTest, ADeviceHeldElsewhereIsBusyButExists) {
    const CDeviceMap map({{kPort, pty.path}, {9, "/dev/tarnwell-no-such-device"}});
    // False both for a mapped path that is missing and for an unmapped number.
    EXPECT_FALSE(CComPort::PortExists(map, 9));
    EXPECT_FALSE(CComPort::PortExists(map, 0));
    EXPECT_TRUE(CComPort::PortExists(map, kPort)) << "free";

    ASSERT_TRUE(OpenAndStart());
    // A device held open by a port still counts as existing.
    EXPECT_TRUE(CComPort::PortExists(map, kPort)) << "held by a port";

    RecordingOwner second;
    CComPort other(queue, messages, severe, map);
    EXPECT_FALSE(other.OpenDevice(second, kPort, {}));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "WARNING:  CreateFile() Failed with the following error: \n"
                                 "Device or resource busy\nPort: 7\nDevice: " + pty.path + "\n");

    // The holder is undisturbed.
    pty.Write("$GPGSA\r\n");
    ASSERT_TRUE(ReceiveUntil(8));
    // The failed port's owner never receives bytes meant for the holder.
    EXPECT_EQ(second.calls, 0);
}

TEST(OpenErrorText, PermissionDeniedSaysHowToGetAccess) {
    const std::string denied = OpenErrorText(EACCES, "/dev/ttyUSB0", 100);
    // rfind from position 0 returns 0 only when the text starts with this prefix.
    EXPECT_EQ(denied.rfind("WARNING:  CreateFile() Failed with the following error: \nPermission denied\n"
                           "Port: 100\nDevice: /dev/ttyUSB0\n",
                           0),
              0u);
    // Only EACCES adds the hint naming the dialout group; EBUSY gets none.
    EXPECT_NE(denied.find("dialout"), std::string::npos);
    EXPECT_EQ(OpenErrorText(EBUSY, "/dev/ttyUSB0", 100).find("dialout"), std::string::npos);
}

// While the reader is suspended, the 5 bytes stay unread in the pty. The write then discards them,
// so after resume only the bytes written later arrive.
TEST_F(ComPortTest, AWriteDiscardsInputNotYetRead) {
    ASSERT_TRUE(OpenAndStart());
    port.SuspendReader();
    pty.Write("old\r\n");
    int queued = 0;
    // Polls FIONREAD for up to about 5 s until all 5 bytes are queued, so the write happens with
    // unread input present.
    for (int i = 0; i < 5000 && queued < 5; ++i) {
        ioctl(pty.device, FIONREAD, &queued);
        if (queued < 5) usleep(1000);
    }
    ASSERT_EQ(queued, 5);

    port.SendText("cmd\r\n");
    EXPECT_EQ(pty.Read(5), "cmd\r\n");
    port.ResumeReader();
    pty.Write("new\r\n");
    ASSERT_TRUE(ReceiveUntil(5));
    EXPECT_EQ(owner.received, "new\r\n");
}

TEST_F(ComPortTest, LongAndBackToBackTextsGoOutWholeAndInOrder) {
    ASSERT_TRUE(OpenAndStart());
    const std::string a(3000, 'A');
    const std::string b = "$PSRF100,1,4800,8,1,0*0E\r\n";
    const std::string c(600, 'C');
    port.SendText(a);
    port.SendText(b);
    port.SendText(c);
    EXPECT_EQ(pty.Read(a.size() + b.size() + c.size()), a + b + c);
}

TEST_F(ComPortTest, SuspendHoldsDeliveryBackWithoutLosingBytes) {
    ASSERT_TRUE(OpenAndStart());

    // A read already handed over waits too.
    pty.Write("abc");
    // Waits until the reader has posted the hand-over for "abc" to the queue.
    for (int i = 0; i < 5000 && queue.Size() == 0; ++i) usleep(1000);
    ASSERT_EQ(queue.Size(), 1u);
    port.SuspendReader();
    // The hand-over already queued runs while suspended and must hold its bytes back until resume.
    queue.RunPending();
    pty.Write("def");
    // 100 ms of running the queue shows that nothing is delivered while suspended.
    queue.RunUntil(std::chrono::steady_clock::now() + 100ms);
    EXPECT_EQ(owner.received, "");

    port.ResumeReader();
    ASSERT_TRUE(ReceiveUntil(6));
    EXPECT_EQ(owner.received, "abcdef");

    // Suspended and resumed again before the hand-over ran.
    port.SuspendReader();
    pty.Write("ghi");
    port.ResumeReader();
    ASSERT_TRUE(ReceiveUntil(9));
    EXPECT_EQ(owner.received, "abcdefghi");
}

// Both ports share one CSevereReadError. The first hang-up shows the message, and the second adds
// none because the flag is already set.
TEST_F(ComPortTest, HangUpIsASevereReadErrorReportedOnceForBothPorts) {
    Pty other;
    RecordingOwner otherOwner;
    CComPort second(queue, messages, severe, CDeviceMap({{8, other.path}}));
    ASSERT_TRUE(OpenAndStart());
    ASSERT_TRUE(second.OpenDevice(otherOwner, 8, {}));
    ASSERT_TRUE(second.StartReader());

    pty.Write("xyz");
    ASSERT_TRUE(ReceiveUntil(3));
    pty.CloseController();
    // The flag being set shows that the first reader saw its failed read.
    ASSERT_TRUE(queue.RunUntil([&] { return severe.IsSet(); }, 5s));
    other.CloseController();
    // Gives the second reader time to meet its own hang-up.
    queue.RunUntil(std::chrono::steady_clock::now() + 200ms);

    EXPECT_EQ(owner.received, "xyz") << "a failed read delivers nothing";
    EXPECT_EQ(otherOwner.calls, 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    // Kept as it was, with the device and the system's reason on a line of their own.
    EXPECT_EQ(messages.texts[0].rfind("Severe Error: ReadFile() Failed on Port: 7\nApplication will be closed\nCOM7: " +
                                          pty.path + ": ",
                                      0),
              0u)
        << messages.texts[0];
    EXPECT_EQ(messages.captions[0], "Application Error");
    // An empty queue shows that both readers stopped after their failed read rather than posting
    // again.
    EXPECT_EQ(queue.Size(), 0u) << "the threads stopped reading the dead devices";

    const int threads = ThreadCount();
    EXPECT_TRUE(port.CloseDevice());
    EXPECT_TRUE(second.CloseDevice());
    // The reader threads are still counted after the hang-ups; closing both ports ends them, two
    // fewer.
    EXPECT_EQ(ThreadCountSettled(threads - 2), threads - 2);
}

// The owner closes the port from inside its own handler, as the station does
// when it stops on an error: that must not hang.
class ClosingOwner : public RecordingOwner {
public:
    // Must be set before the port is opened, since the handler dereferences it without a check.
    CComPort* port = nullptr;
    void OnPortBytes(int number, const uint8_t* bytes, size_t count) override {
        RecordingOwner::OnPortBytes(number, bytes, count);
        // Closing from inside the delivery must return and still end the reader thread.
        port->CloseDevice();
    }
};

TEST_F(ComPortTest, OwnerMayCloseThePortFromItsHandler) {
    ClosingOwner closer;
    closer.port = &port;
    const int threads = ThreadCount();
    ASSERT_TRUE(port.OpenDevice(closer, kPort, {}) && port.StartReader());
    pty.Write("a");
    ASSERT_TRUE(ReceiveUntil(1, closer));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(ThreadCountSettled(threads), threads);
}

}  // namespace
}  // namespace tarnwell::test
