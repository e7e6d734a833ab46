/*
 * Tests a station that takes raw bytes from two serial ports, cuts them into lines, and passes
 * NMEA-port lines to the receiver's parser, the terminal views and a log file, while output-port
 * lines go only to their terminal and log. FakePorts records each open, start and close as a
 * string, and ScriptedMessages and ScriptedFiles answer dialogs from queued answers. The fixture
 * connects both ports before each test. Views are plugged in per ViewKind, and only the kinds set
 * in a test receive calls. SecondTick, RefreshViews and LampTick drive the timed work that the
 * tests check.
 */
#include "app/Station.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/StatusTexts.h"
#include "common/StationFakes.h"

namespace tarnwell {
namespace {

using test::FakePorts;
using test::ScriptedFiles;
using test::ScriptedMessages;

// A complete GGA sentence ending in CR LF. Its time field 132008.00 is what makes ggaSecond 8 in
// the first test.
constexpr const char* kGga = "$GPGGA,132008.00,4804.4024,N,01139.0064,E,1,07,0.9,520.3,M,47.0,M,,*6F\r\n";
// A GGA sentence with fix field 0 and empty position fields, used to make the receiver lose its
// fix.
constexpr const char* kGgaNoFix = "$GPGGA,132000.00,,,,,0,00,,,M,,M,,*48\r\n";

// Records each view call as a string in call order, so tests can compare exact event sequences.
// Appended text accumulates, while a new caption replaces the old one.
struct RecordingView : IStationView {
    std::vector<std::string> events;
    std::string text;
    std::string caption;
    void Redraw(bool erase) override { events.push_back(erase ? "redraw+erase" : "redraw"); }
    void AppendText(std::string_view t) override { text += t; }
    void SetCaption(const std::string& c) override { caption = c; }
    void RecordTrailPoints(const EpochSnapshot&) override { events.push_back("trail"); }
    void TakeSample(const EpochSnapshot&) override { events.push_back("sample"); }
    void ResetMeasured() override { events.push_back("reset"); }
};

class StationTest : public testing::Test {
protected:
    // Both ports start switched on: NMEA on 5 at 4800 and output on 6 at 38400. ConnectPorts
    // therefore opens both before any test body runs. The directory name carries the process id so
    // that test processes running in parallel do not share files.
    StationTest() {
        station.live = PortValues{true, 5, 4800, true, 6, 38400};
        station.ConnectPorts();
        dir = std::filesystem::temp_directory_path() / ("station-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~StationTest() override { std::filesystem::remove_all(dir); }

    // The port number selects the route: with the fixture's values, 5 is the NMEA port and 6 is
    // the output port.
    void Feed(int32_t port, std::string_view bytes) {
        station.OnPortBytes(port, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Reads in binary mode, so CR bytes and non-text bytes compare exactly.
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CReceiver receiver;
    FakePorts ports;
    ScriptedMessages messages;
    ScriptedFiles files;
    // Declared after the four objects it is given, because members are initialized in declaration
    // order.
    CStation station{receiver, ports, messages, files};
    std::filesystem::path dir;
};

TEST_F(StationTest, CrLfLineIsParsedShownAndLoggedOnceAtItsLf) {
    RecordingView terminal;
    station.Views().Set(ViewKind::NmeaTerminal, &terminal);
    files.answers.push_back((dir / "log.txt").string());
    ASSERT_EQ(station.OpenNmeaLog(), kLogNew);
    station.nmeaLogging = true;

    std::string line = kGga;
    // Everything but the final LF is fed, so the CR has arrived but the line is not yet complete,
    // and nothing is parsed or shown.
    Feed(5, line.substr(0, line.size() - 1));
    EXPECT_EQ(receiver.state.sentenceCount, 0);
    EXPECT_EQ(terminal.text, "");
    Feed(5, "\n");
    EXPECT_EQ(receiver.state.sentenceCount, 1);
    EXPECT_EQ(receiver.state.ggaSecond, 8);
    EXPECT_EQ(terminal.text, line);

    // Bytes that are not text at all reach the log unchanged.
    std::string binary("\x00\xff\xb0\r\n", 5);
    // The string is built with an explicit length because it starts with a NUL byte. It is logged
    // even though it is not text.
    Feed(5, binary);
    station.CloseNmeaLog();
    // Each line appears in the log exactly once, so the text is not logged both at its CR and at
    // its LF.
    EXPECT_EQ(ReadFile(dir / "log.txt"), line + binary);
}

TEST_F(StationTest, LogFileGrowsByWholeLinesAndTheTickWritesThemOut) {
    files.answers.push_back((dir / "rec.txt").string());
    files.answers.push_back((dir / "out.txt").string());
    ASSERT_EQ(station.OpenNmeaLog(), kLogNew);
    ASSERT_EQ(station.OpenOutputLog(), kLogNew);
    station.nmeaLogging = station.outputLogging = true;

    // Lines of uneven length, so no block size happens to end on a line.
    std::string fed;
    // Line lengths cycle through 9 to 69 bytes (7-byte prefix, i % 61 x's, CR LF).
    for (int i = 0; i < 4000; ++i) {
        const std::string line = "$GPTXT," + std::string(static_cast<size_t>(i % 61), 'x') + "\r\n";
        Feed(5, line);
        fed += line;
        // Every 500 lines, the file on disk must be a prefix of what was fed and must end on CR
        // LF. The log is never left holding part of a line.
        if (i % 500 == 499) {
            // Whatever a reader sees of the file now ends with a complete line.
            const std::string seen = ReadFile(dir / "rec.txt");
            EXPECT_EQ(fed.compare(0, seen.size(), seen), 0);
            if (!seen.empty()) {
                EXPECT_EQ(seen.substr(seen.size() - 2), "\r\n") << "after line " << i;
            }
        }
    }
    // This unterminated text must stay out of rec.txt even after the tick, which is why the
    // expected content is still just fed.
    Feed(5, "$GPTXT,not yet ended");
    Feed(6, "diag\r\n");
    // The tick writes out the lines buffered so far, so afterwards both files hold every complete
    // line.
    ASSERT_TRUE(station.SecondTick());
    EXPECT_EQ(ReadFile(dir / "rec.txt"), fed);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "diag\r\n");
    EXPECT_TRUE(messages.shown.empty());
    station.CloseNmeaLog();
    station.CloseOutputLog();
}

// A lone LF does not end a line here: "first\n" is held back until the CR after "second", and both
// then reach the terminal in one piece.
TEST_F(StationTest, LfOnlyLineCompletesTogetherWithTheNextAtItsCr) {
    RecordingView terminal;
    station.Views().Set(ViewKind::NmeaTerminal, &terminal);
    Feed(5, "first\n");
    Feed(5, "second");
    EXPECT_EQ(terminal.text, "");
    Feed(5, "\r");
    EXPECT_EQ(terminal.text, "first\nsecond\r");
}

TEST_F(StationTest, OutputBytesNeverReachTheParser) {
    RecordingView out;
    station.Views().Set(ViewKind::OutputTerminal, &out);
    Feed(6, kGga);
    EXPECT_EQ(receiver.state.sentenceCount, 0);
    EXPECT_EQ(out.text, kGga);
}

TEST_F(StationTest, SamePortNumberRunsBothAssemblers) {
    // With both port numbers equal, one feed goes through the NMEA assembler and the output
    // assembler alike.
    station.live.outputPort = 5;
    RecordingView nmea, out;
    station.Views().Set(ViewKind::NmeaTerminal, &nmea);
    station.Views().Set(ViewKind::OutputTerminal, &out);
    Feed(5, kGga);
    EXPECT_EQ(receiver.state.sentenceCount, 1);
    EXPECT_EQ(nmea.text, kGga);
    EXPECT_EQ(out.text, kGga);
}

TEST_F(StationTest, HeldTerminalsAndClosedOutputPortTakeNoText) {
    RecordingView nmea, out;
    station.Views().Set(ViewKind::NmeaTerminal, &nmea);
    station.Views().Set(ViewKind::OutputTerminal, &out);
    station.nmeaHold = true;
    Feed(5, kGga);
    EXPECT_EQ(receiver.state.sentenceCount, 1);  // held only stops the display
    EXPECT_EQ(nmea.text, "");
    // With the output port marked closed, text is dropped even when appended directly.
    station.outputOpen = false;
    station.AppendOutputTerminalText("x\r\n");
    EXPECT_EQ(out.text, "");
}

TEST_F(StationTest, RefreshOnlyWhenSentenceCountChanged) {
    RecordingView signal, sky, stats;
    station.Views().Set(ViewKind::SatSignal, &signal);
    station.Views().Set(ViewKind::SkyView, &sky);
    station.Views().Set(ViewKind::SurveyStats, &stats);
    // No sentence has arrived yet, so the tick refreshes nothing.
    EXPECT_TRUE(station.SecondTick());
    EXPECT_TRUE(signal.events.empty());

    Feed(5, kGga);
    EXPECT_TRUE(station.SecondTick());
    // The second tick sees the same sentence count as the first, so only one redraw results. The
    // sky view also records trail points and the statistics view takes a sample.
    EXPECT_TRUE(station.SecondTick());
    EXPECT_EQ(signal.events, std::vector<std::string>{"redraw"});
    EXPECT_EQ(sky.events, (std::vector<std::string>{"redraw", "trail"}));
    EXPECT_EQ(stats.events, (std::vector<std::string>{"redraw", "sample"}));

    // Nothing is refreshed from a closed port without playback, and a playback
    // run leaves refreshing to the player.
    station.nmeaOpen = false;
    Feed(5, kGga);
    station.SecondTick();
    station.playbackRunning = true;
    Feed(5, kGga);
    station.SecondTick();
    EXPECT_EQ(signal.events.size(), 1u);
}

TEST_F(StationTest, SurveyPanesSampleOnceWhenTheFixIsLost) {
    RecordingView map, altitude;
    station.Views().Set(ViewKind::SurveyMap, &map);
    station.Views().Set(ViewKind::SurveyAltitude, &altitude);
    // Each of the five feeds is followed by a refresh. Together they must produce exactly the
    // expected sequence on both survey panes.
    for (const char* s : {kGga, kGgaNoFix, kGgaNoFix, kGgaNoFix, kGga}) {
        Feed(5, s);
        station.RefreshViews();
    }
    const std::vector<std::string> expected{"sample", "redraw", "sample", "sample", "redraw"};
    EXPECT_EQ(map.events, expected);
    EXPECT_EQ(altitude.events, expected);

    // With sampling of all epochs switched on, one more no-fix refresh adds both a sample and a
    // redraw.
    station.surveySampleAll = true;
    Feed(5, kGgaNoFix);
    station.RefreshViews();
    EXPECT_EQ(map.events, (std::vector<std::string>{"sample", "redraw", "sample", "sample", "redraw", "sample", "redraw"}));
}

TEST_F(StationTest, FailedOpenSwitchesThePortOffAndDisconnectClearsSwitches) {
    // The constructor's ConnectPorts opened and then started each port in turn, NMEA first.
    EXPECT_EQ(ports.calls, (std::vector<std::string>{"nmea open 5 4800", "nmea start", "output open 6 38400",
                                                     "output start"}));
    EXPECT_TRUE(station.AnyPortOpen());
    station.nmeaHold = true;
    // Disconnecting also clears both connect switches and the hold flag, so a later ConnectPorts
    // opens nothing.
    station.DisconnectPorts();
    EXPECT_FALSE(station.AnyPortOpen());
    EXPECT_FALSE(station.live.nmeaConnect);
    EXPECT_FALSE(station.live.outputConnect);
    EXPECT_FALSE(station.nmeaHold);

    // When opening fails, the port stays closed and its connect switch is turned off.
    ports.openSucceeds = false;
    station.live.nmeaConnect = true;
    station.ConnectPorts();
    EXPECT_FALSE(station.nmeaOpen);
    EXPECT_FALSE(station.live.nmeaConnect);
}

TEST_F(StationTest, ConnectionChoiceClosesAffectedPortsAndReconnectsWithNewValues) {
    struct Case {
        const char* name;
        PortValues chosen;
        std::vector<std::string> calls;
    };
    // Only a port whose values changed is touched. A changed baud or port number closes it, then
    // reopens and restarts it with the new values, while switching a port off only closes it.
    const Case cases[] = {
        {"unchanged", {true, 5, 4800, true, 6, 38400}, {}},
        {"nmea baud", {true, 5, 9600, true, 6, 38400}, {"nmea close", "nmea open 5 9600", "nmea start"}},
        {"nmea off", {false, 5, 4800, true, 6, 38400}, {"nmea close"}},
        {"output number", {true, 5, 4800, true, 7, 38400}, {"output close", "output open 7 38400", "output start"}},
        {"output off", {true, 5, 4800, false, 6, 38400}, {"output close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state with both ports open, and the call list is cleared
        // so that only the choice and the reconnect are compared.
        station.DisconnectPorts();
        station.live = PortValues{true, 5, 4800, true, 6, 38400};
        station.ConnectPorts();
        ports.calls.clear();
        station.ApplyConnectionChoice(c.chosen);
        station.ConnectPorts();
        EXPECT_EQ(ports.calls, c.calls);
        EXPECT_EQ(station.live, c.chosen);
        EXPECT_EQ(station.nmeaOpen, c.chosen.nmeaConnect);
        EXPECT_EQ(station.outputOpen, c.chosen.outputConnect);
    }
}

TEST_F(StationTest, LogFileChoice) {
    const std::string existing = (dir / "old.txt").string();
    std::ofstream(existing) << "old";
    const std::string fresh = (dir / "new.txt").string();

    // No answers are queued, so the file dialog comes back empty.
    EXPECT_EQ(station.OpenNmeaLog(), kLogCancelled);  // dialog cancelled

    // No to the overwrite question shows the dialog again.
    files.answers = {existing, fresh};
    messages.answers = {MsgAnswer::No};
    EXPECT_EQ(station.OpenNmeaLog(), kLogNew);
    // The count spans calls: one ask from the cancelled open plus two here (the existing file
    // refused, then the new one) makes 3.
    EXPECT_EQ(files.asked, 3);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"SaveAs: Overwrite existing file?"});

    files.answers = {existing};
    messages.answers = {MsgAnswer::Yes};
    // Yes to the overwrite question opens the existing file truncated, so it reads back empty.
    EXPECT_EQ(station.OpenOutputLog(), kLogOverwritten);
    station.CloseOutputLog();
    EXPECT_EQ(ReadFile(existing), "");

    // A file that cannot be created is reported by name and logging stays off.
    messages.shown.clear();
    const std::string bad = (dir / "missing-dir" / "log.txt").string();
    files.answers = {bad};
    // The create failure is returned as cancelled, and the single message holds both the path and
    // the system's error text.
    EXPECT_EQ(station.OpenNmeaLog(), kLogCancelled);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find(bad), std::string::npos);
    EXPECT_NE(messages.shown[0].find("No such file or directory"), std::string::npos);
}

// A full disk under one log: that log says so once, with the system's reason,
// and stops; the other log, decoding and the terminal go on.
TEST_F(StationTest, LogThatLosesDataSaysSoOnceAndStops) {
    // Writes to /dev/full fail with "No space left on device", which stands in here for a full
    // disk.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const char* kOut = "output port line\r\n";
    // Each log gets /dev/full in turn. Fresh objects each round keep state from the first round
    // out of the second.
    for (const bool fullIsNmea : {true, false}) {
        CReceiver rx;
        FakePorts p;
        ScriptedMessages m;
        ScriptedFiles f;
        CStation st{rx, p, m, f};
        st.live = PortValues{true, 5, 4800, true, 6, 38400};
        st.ConnectPorts();
        RecordingView terminal;
        st.Views().Set(ViewKind::NmeaTerminal, &terminal);
        const std::string good = (dir / (fullIsNmea ? "output.txt" : "nmea.txt")).string();
        // The first answer goes to OpenNmeaLog and the second to OpenOutputLog.
        f.answers = {fullIsNmea ? "/dev/full" : good, fullIsNmea ? good : "/dev/full"};
        m.answers = {MsgAnswer::Yes};  // /dev/full exists: overwrite
        ASSERT_NE(st.OpenNmeaLog(), kLogCancelled);
        ASSERT_NE(st.OpenOutputLog(), kLogCancelled);
        st.nmeaLogging = st.outputLogging = true;
        std::string nmeaSent, outSent;
        for (int i = 0; i < 500; ++i) {
            st.OnPortBytes(5, reinterpret_cast<const uint8_t*>(kGga), std::strlen(kGga));
            st.OnPortBytes(6, reinterpret_cast<const uint8_t*>(kOut), std::strlen(kOut));
            nmeaSent += kGga;
            outSent += kOut;
        }
        // The failure surfaces here at the latest, when the buffered lines are written.
        st.FlushLogs();
        st.CloseNmeaLog();
        st.CloseOutputLog();
        // Only the log that failed has its logging flag cleared.
        EXPECT_EQ(st.nmeaLogging, !fullIsNmea);
        EXPECT_EQ(st.outputLogging, fullIsNmea);
        ASSERT_EQ(m.shown.size(), 2u);  // the overwrite question, then one failure
        EXPECT_EQ(m.shown[1], "Application Error: Writing the log file failed\n/dev/full\nNo space left on device\nLogging has stopped.");
        EXPECT_EQ(rx.state.sentenceCount, 500);  // decoding went on
        EXPECT_EQ(terminal.text, nmeaSent);
        EXPECT_TRUE(ReadFile(good) == (fullIsNmea ? outSent : nmeaSent)) << fullIsNmea;
    }
}

// A receiver that sends megabytes without a line end (a binary protocol): the
// bytes flow on in bounded pieces, and the next proper line decodes as usual.
TEST_F(StationTest, EndlessLineFlowsInPiecesAndDecodingGoesOn) {
    // Counts pieces and sizes instead of keeping 8 MiB of text.
    struct PieceView : IStationView {
        size_t pieces = 0, longest = 0, bytes = 0;
        void AppendText(std::string_view t) override {
            ++pieces;
            longest = std::max(longest, t.size());
            bytes += t.size();
        }
    } terminal;
    station.Views().Set(ViewKind::NmeaTerminal, &terminal);
    files.answers.push_back((dir / "endless.txt").string());
    ASSERT_EQ(station.OpenNmeaLog(), kLogNew);
    station.nmeaLogging = true;
    const std::string block(65536, 'x');
    const size_t total = 8 * 1024 * 1024;
    // 8 MiB in 64 KiB blocks is 128 feeds without a line end.
    for (size_t sent = 0; sent < total; sent += block.size()) Feed(5, block);
    Feed(5, "\r\n");
    Feed(5, kGga);
    station.CloseNmeaLog();
    // The endless line reaches the terminal in pieces of at most kMaxLine bytes, at least one of
    // them full size. The byte totals show that nothing is dropped from the terminal or the log.
    EXPECT_EQ(terminal.longest, CLineAssembler::kMaxLine);
    EXPECT_EQ(terminal.bytes, total + 2 + std::strlen(kGga));
    EXPECT_EQ(std::filesystem::file_size(dir / "endless.txt"), total + 2 + std::strlen(kGga));
    // The GGA sentence after the long line still decodes.
    EXPECT_EQ(receiver.state.ggaCount, 1);
}

TEST_F(StationTest, TerminalCaptions) {
    RecordingView nmea, out;
    station.Views().Set(ViewKind::NmeaTerminal, &nmea);
    station.Views().Set(ViewKind::OutputTerminal, &out);
    station.UpdateTerminalCaptions();
    EXPECT_EQ(nmea.caption, "NMEA Terminal - COM5");
    EXPECT_EQ(out.caption, "Output Terminal - COM6");
    station.nmeaLogging = station.outputLogging = true;
    station.UpdateTerminalCaptions();
    EXPECT_EQ(nmea.caption, "NMEA Terminal - COM5 - Data Logging");
    // The output terminal's logging caption ends with a trailing space, unlike the NMEA one.
    EXPECT_EQ(out.caption, "Output Terminal - COM6 - Data Logging ");
    station.playbackRunning = true;
    station.playbackFile = "walk.txt";
    station.DisconnectPorts();
    station.UpdateTerminalCaptions();
    // During playback the NMEA caption shows the played file instead of a port, while the
    // disconnected output port says so.
    EXPECT_EQ(nmea.caption, "NMEA Terminal - walk.txt");
    EXPECT_EQ(out.caption, "Output Terminal - Disconnected");
    station.playbackRunning = false;
    EXPECT_EQ(station.NmeaTerminalCaption(), "NMEA Terminal - Disconnected");
}

TEST_F(StationTest, LampsBlinkOnlyWhileTheirSubjectIsActive) {
    RecordingView ttffView;
    station.Views().Set(ViewKind::Ttff, &ttffView);
    station.nmeaLogging = true;
    // Two ticks alternate each active lamp: green between bright and dark, and the logging lamp
    // between dark red and red.
    LampState a = station.LampTick();
    LampState b = station.LampTick();
    EXPECT_EQ(a.port, Lamp::BrightGreen);
    EXPECT_EQ(b.port, Lamp::DarkGreen);
    EXPECT_EQ(a.logging, Lamp::DarkRed);
    EXPECT_EQ(b.logging, Lamp::Red);
    station.DisconnectPorts();
    station.nmeaLogging = false;
    // With no port open and no logging, both lamps turn grey.
    LampState c = station.LampTick();
    EXPECT_EQ(c.port, Lamp::Grey);
    EXPECT_EQ(c.logging, Lamp::Grey);
}

TEST_F(StationTest, SevereReadErrorEndsTheTickLoop) {
    RecordingView info;
    station.Views().Set(ViewKind::GpsInfo, &info);
    ports.severe = true;
    // A severe read error makes the tick return false before any view is refreshed.
    EXPECT_FALSE(station.SecondTick());
    EXPECT_TRUE(info.events.empty());
}

TEST_F(StationTest, TtffHooksStepOnlyWithTheTtffWindowOpen) {
    struct CountingHook : ITtffHook {
        int steps = 0;
        void Step() override { ++steps; }
    } hook;
    RecordingView ttffView;
    station.ttff = &hook;
    station.ttffByteHook = true;
    // Without the Ttff view set, the hook never steps.
    Feed(5, "ab");
    EXPECT_EQ(hook.steps, 0);
    station.Views().Set(ViewKind::Ttff, &ttffView);
    Feed(5, "ab");
    // The byte hook steps once per byte, so "ab" gives 2.
    EXPECT_EQ(hook.steps, 2);
    station.ttffByteHook = false;
    station.ttffLineHook = true;
    Feed(5, kGga);
    // The line hook steps once per complete line, so one GGA adds 1, for a total of 3.
    EXPECT_EQ(hook.steps, 3);
}

TEST(StatusTexts, Panes) {
    GpsState s;
    s.utcYear = 2026;
    s.utcMonth = 12;
    s.utcDay = 3;
    s.ggaHour = 13;
    s.ggaMinute = 2;
    s.ggaSecond = 9;
    s.rmcHour = 23;  // the time shown is GGA's
    // The time comes from the GGA fields, so rmcHour 23 does not appear.
    EXPECT_EQ(UtcPaneText(s), "UTC Date: 2026-12-03 | UTC Time: 13:02:09");
    EXPECT_EQ(VersionPaneText(), "GPS Tarnwell 3.1B1b");
    EXPECT_EQ(FixPaneText(1), "No Fix");
    EXPECT_EQ(FixPaneText(2), "2D Fix");
    EXPECT_EQ(FixPaneText(3), "3D Fix");
    EXPECT_EQ(FixPaneText(0), "Unknown");
    EXPECT_EQ(FixPaneText(17), "Unknown");
    EXPECT_EQ(SurveyZoomText(1), "Auto Zoom");
    // Percentages are padded to a common width, so "25%" gets a trailing space and "150%" does
    // not.
    EXPECT_EQ(SurveyZoomText(25), "Zoom 25% ");
    EXPECT_EQ(SurveyZoomText(150), "Zoom 150%");
}

}  // namespace
}  // namespace tarnwell
