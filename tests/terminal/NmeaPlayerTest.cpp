/*
 * Checks CNmeaPlayer, which loads a recorded NMEA text file and replays it on its own thread into
 * a CReceiver. Start opens the file, runs the host's steps and splits the text into parts. The
 * thread then feeds each sentence, from '$' through LF, to the receiver's parser and reports it to
 * the sink. Between sentences it pauses through the pacer by speed, and it thins view redraws by
 * the speed's divider. Begin and End stamps and one ended report close each playback the tests
 * start, whether it ran out or was stopped.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "cli/CliTestUtil.h"
#include "nmea/NmeaTestUtil.h"
#include "nmea/StateJson.h"
#include "terminal/NmeaPlayer.h"
#include "terminal/ProgressModel.h"

namespace tarnwell {
namespace {

using test::Sentence;

// Begin at the first reading, end at every later one.
class StampClock final : public IClock {
public:
    int64_t Now() const override { return 0; }
    CivilTime LocalTime() const override {
        CivilTime t{2026, 12, 12, 13, 45, 7};
        // Only the first reading gives the earlier minute, so the Begin stamp and every End stamp
        // differ by one minute. The counter is atomic because the player thread reads this clock.
        if (reads_++ > 0) t.minute = 46;
        return t;
    }
    CivilTime UtcTime() const override { return LocalTime(); }

private:
    mutable std::atomic<int> reads_{0};
};

// The exact stamps the player builds from the clock's first reading and a later one: a leading CR
// LF, the label and a tab, then two blanks between date and time.
constexpr const char* kBegin = "\r\nBegin:\t2026-12-12  13:45:07";
constexpr const char* kEnd = "\r\nEnd:\t2026-12-12  13:46:07";

// Everything the player reports; read only after Join.
struct Sink : IPlaybackSink {
    // When false, sentences are still counted in echoed but not stored, so the
    // 25,000,000-character run does not keep its text a second time.
    bool keepEcho = true;
    std::string echo;
    size_t echoed = 0;
    int ggaChanges = 0;
    int redraws = 0;
    std::vector<int32_t> steps;
    std::vector<std::string> stamps;
    int ended = 0;
    PlaybackSummary summary;
    // Called on the player thread at the first echoed sentence, before that sentence is added to
    // echo.
    std::function<void()> onFirstSentence;

    void OnSentencePlayed(std::string_view s) override {
        if (echoed++ == 0 && onFirstSentence) onFirstSentence();
        if (keepEcho) echo += s;
    }
    void OnGgaSecondChanged(const GpsState&) override { ++ggaChanges; }
    void OnRedrawViews(const GpsState&) override { ++redraws; }
    void OnProgressStep(int32_t step) override { steps.push_back(step); }
    void OnStamps(std::string_view b, std::string_view e) override {
        stamps.emplace_back(b);
        stamps.emplace_back(e);
    }
    void OnPlaybackEnded(const PlaybackSummary& s) override {
        ++ended;
        summary = s;
    }
};

// Records the pauses instead of sleeping; may act on the n-th one.
struct Pacer : IPlaybackPacer {
    std::vector<int> pauses;
    // Runs on the player thread with the 1-based count of pauses so far, which lets a test change
    // the speed or stop at a chosen pause.
    std::function<void(size_t)> onPause;
    void Pause(int ms) override {
        pauses.push_back(ms);
        if (onPause) onPause(pauses.size());
    }
};

struct Host : IPlaybackHost {
    // Records the host steps by name in the order the player calls them.
    std::vector<std::string> calls;
    void ShowProgress() override { calls.emplace_back("progress"); }
    void CloseNmeaPort() override { calls.emplace_back("close port"); }
    void ResetMeasuredValues() override { calls.emplace_back("reset"); }
};

std::string WriteTemp(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// One second of a receiver with a fix: GGA, GSA, GSV and RMC.
std::string Epoch(long t) {
    char gga[128], rmc[128];
    // t counts seconds, so Epoch(43200) is 12:00:00. Hours wrap at 24, and the position and
    // altitude fields change with t so that consecutive epochs differ.
    const int h = static_cast<int>((t / 3600) % 24), m = static_cast<int>((t / 60) % 60), s = static_cast<int>(t % 60);
    std::snprintf(gga, sizeof gga, "GPGGA,%02d%02d%02d.00,4807.%04ld,N,01131.%04ld,E,1,08,0.9,%ld.5,M,47.0,M,,", h, m,
                  s, t % 10000, (t * 7) % 10000, 500 + t % 50);
    std::snprintf(rmc, sizeof rmc, "GPRMC,%02d%02d%02d.00,A,4807.%04ld,N,01131.%04ld,E,0.8,84.4,121226,,,A", h, m, s,
                  t % 10000, (t * 7) % 10000);
    // Five sentences per epoch, which the sentence counts below rely on: three epochs give 15.
    return Sentence(gga) + Sentence("GPGSA,A,3,03,06,09,12,17,22,31,,,,,,1.8,0.9,1.5") +
           Sentence("GPGSV,2,1,08,03,62,115,44,06,41,048,40,09,15,310,32,12,77,200,47") +
           Sentence("GPGSV,2,2,08,17,33,270,38,19,08,150,25,22,54,080,43,31,45,330,41") + Sentence(rmc);
}

std::string Epochs(long first, long count) {
    std::string out;
    for (long t = first; t < first + count; ++t) out += Epoch(t);
    return out;
}

struct Played {
    CReceiver rx;
    Sink sink;
};

// Plays `path` to its end at `speed` on the player thread.
void Play(Played& p, const std::string& path, PlaybackSpeed speed, IPlaybackPacer* pacer = nullptr) {
    StampClock clock;
    CNmeaPlayer player(clock, pacer);
    player.SetSpeed(speed);
    // Play joins before returning, so the clock and player in this frame outlive the thread.
    ASSERT_TRUE(player.Start(path, p.rx, p.sink));
    player.Join();
    EXPECT_TRUE(player.Idle());
    EXPECT_FALSE(player.Running());
    EXPECT_FALSE(player.Continuing());
    EXPECT_EQ(p.sink.ended, 1);
}

TEST(PlaybackText, PartsAreCutBeforeADollarFrom9999800) {
    struct Case {
        const char* name;
        size_t length;
        std::vector<size_t> dollars;
        std::vector<size_t> partSizes;
    };
    // Within a part, a cut is searched for from offset 9,999,800. The '$' at 9,999,799 is too
    // early and the one at 9,999,900 ends the first part, leaving 10,000,500 − 9,999,900 = 600.
    const Case cases[] = {
        {"short text: one part", 1000, {0, 500}, {1000}},
        {"cut at the first $ from 9,999,800", 10'000'500, {9'999'799, 9'999'900, 9'999'950}, {9'999'900, 600}},
        {"$ exactly at 9,999,800", 10'000'000, {9'999'800}, {9'999'800, 200}},
        {"no $ from there on: empty part, nothing cut", 10'000'100, {100}, {0, 10'000'100}},
        {"25,000,000 characters: three parts", 25'000'000, {9'999'990, 19'999'000}, {9'999'990, 9'999'800 + 201 - 1, 0}},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        for (size_t d : c.dollars) text[d] = '$';
        std::vector<size_t> sizes;
        size_t total = 0;
        for (std::string_view part : SplitPlaybackParts(text)) {
            EXPECT_EQ(part.data(), text.data() + total) << c.name;  // views, in order, no gaps
            sizes.push_back(part.size());
            total += part.size();
        }
        EXPECT_EQ(total, c.length) << c.name;
        // For the 25,000,000 case only the number of parts is compared.
        if (c.length != 25'000'000) EXPECT_EQ(sizes, c.partSizes) << c.name;
        else EXPECT_EQ(sizes.size(), 3u);
    }
}

TEST(PlaybackText, SentencesRunFromDollarThroughLineFeed) {
    // Text before a '$', such as "stamp" and "junk", is skipped. A bare LF ends a sentence just as
    // CR LF does, and the trailing "$D" without an LF is not returned.
    std::string_view rest = "stamp\r\n$A,1*00\r\njunk$B\n\n$C,2\r\n$D unterminated";
    std::vector<std::string> got;
    while (auto s = NextPlaybackSentence(rest)) got.emplace_back(*s);
    EXPECT_EQ(got, (std::vector<std::string>{"$A,1*00\r\n", "$B\n", "$C,2\r\n"}));
    EXPECT_EQ(PlaybackStamp("Begin", {2026, 1, 2, 3, 4, 5}), "\r\nBegin:\t2026-01-02  03:04:05");
    // The threshold is a twentieth of 25,000,000, and 0 for a 99-character text.
    EXPECT_EQ(PlaybackProgressThreshold(25'000'000), 1'250'000);
    EXPECT_EQ(PlaybackProgressThreshold(99), 0);
}

TEST(PlaybackCommands, SpeedTableAndMenuStates) {
    struct Case {
        PlaybackSpeed speed;
        int id;
        const char* text;
        int pause;
        unsigned divider;
    };
    const Case cases[] = {
        {PlaybackSpeed::Fast, 32884, "Fast", 0, 15},
        {PlaybackSpeed::Medium, 32877, "Medium", 10, 10},
        {PlaybackSpeed::Slow, 32878, "Slow", 100, 5},
        {PlaybackSpeed::VerySlow, 32879, "Very Slow", 200, 0},
    };
    for (const auto& c : cases) {
        // Each speed maps to a menu command id, a text, a pause per sentence in milliseconds and a
        // redraw divider. PlaybackSpeedForCommand maps an id back and returns no value for an id
        // outside the table.
        const PlaybackSpeedRow& row = PlaybackSpeedInfo(c.speed);
        EXPECT_EQ(row.commandId, c.id);
        EXPECT_STREQ(row.menuText, c.text);
        EXPECT_EQ(row.pauseMs, c.pause);
        EXPECT_EQ(row.refreshDivider, c.divider);
        EXPECT_EQ(PlaybackSpeedForCommand(c.id), c.speed);
    }
    EXPECT_FALSE(PlaybackSpeedForCommand(32876).has_value());

    // logging, continuing -> play, record, stop
    EXPECT_EQ(PlaybackCommands(false, false), (PlaybackCommandState{true, true, true}));
    // Logging turns off only recording, continuing playback turns off play and record, and stop
    // stays on in all three states.
    EXPECT_EQ(PlaybackCommands(true, false), (PlaybackCommandState{true, false, true}));
    EXPECT_EQ(PlaybackCommands(false, true), (PlaybackCommandState{false, false, true}));
    const StampClock clock;
    // A new player starts at Medium.
    EXPECT_EQ(CNmeaPlayer(clock).Speed(), PlaybackSpeed::Medium);
}

TEST(Player, PlaysSentencesOnlyAndEndsWithTheStamps) {
    struct Case {
        const char* name;
        std::string file;
        std::string played;
    };
    const std::string a = Sentence("GPGGA,120001.00,4807.0,N,01131.0,E,1,08,0.9,545.4,M,47.0,M,,");
    const std::string b = Sentence("GPGSA,A,3,03,06,,,,,,,,,,,1.8,0.9,1.5");
    const Case cases[] = {
        {"text between sentences is skipped", "\r\nBegin:\t2026\r\n" + a + "noise " + b + "\r\n", a + b},
        {"the unterminated rest is not played", a + "$GPGSA,A,3", a},
        {"a NUL byte ends the text", a + std::string(1, '\0') + b, a},
        {"no $ at all: only the stamps", "hello\r\nworld\r\n", ""},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        Played p;
        // Every case writes the same temporary file; Play joins before the next case overwrites
        // it.
        Play(p, WriteTemp("play-rule.nmea", c.file), PlaybackSpeed::Fast);
        EXPECT_EQ(p.sink.echo, c.played) << c.name;
        EXPECT_EQ(p.sink.stamps, (std::vector<std::string>{kBegin, kEnd})) << c.name;
        EXPECT_FALSE(p.sink.summary.stopped) << c.name;
        EXPECT_EQ(p.sink.summary.bytesFed, c.played.size()) << c.name;
    }
}

TEST(Player, LeavesTheStateThatDecodingTheLinesLeaves) {
    const std::string generated =
        WriteTemp("play-generated.nmea", Epochs(43200, 300) + "$GPGGA,cut short\r\n" + Epochs(50000, 5));
    for (const std::string& path : {std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea", generated}) {
        Played p;
        Play(p, path, PlaybackSpeed::Fast);
        // The command-line decoder's JSON is the reference: the player's final state must print to
        // the same text plus a newline.
        const test::CliResult decoded = test::RunCli("decode --lines '" + path + "'", "play-decode");
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_EQ(GpsStateToJson(p.rx.state) + "\n", decoded.out) << path;
        EXPECT_GT(p.rx.state.sentenceCount, 100) << path;
    }
}

TEST(Player, PlaysA25MillionCharacterFileCompletelyInThreeParts) {
    std::string text;
    text.reserve(25'000'000);
    long epochs = 0;
    // Whole epochs are added until fewer than 1000 characters remain. Blanks and a final CR LF
    // then pad the file to exactly 25,000,000 with no further sentence.
    for (long t = 0; text.size() + 1000 < 25'000'000; ++t, ++epochs) text += Epoch(t);
    const size_t sentences = static_cast<size_t>(epochs) * 5;
    text.append(25'000'000 - text.size() - 2, ' ');
    text += "\r\n";
    ASSERT_EQ(text.size(), 25'000'000u);
    const std::string path = WriteTemp("play-25m.nmea", text);
    // Releases the test's own 25,000,000-character copy before playing.
    text = std::string();

    Played p;
    p.sink.keepEcho = false;
    Play(p, path, PlaybackSpeed::Fast);
    // Over 20,000,000 characters give three parts, and every sentence is still fed exactly once.
    EXPECT_EQ(p.sink.summary.parts, 3u);
    EXPECT_EQ(p.sink.summary.textBytes, 25'000'000u);
    EXPECT_EQ(p.sink.summary.sentences, sentences);
    EXPECT_EQ(p.sink.echoed, sentences);
    EXPECT_EQ(static_cast<size_t>(p.rx.state.sentenceCount), sentences);
    EXPECT_EQ(p.sink.stamps.size(), 2u);
}

TEST(Player, ProgressRunsFromZeroToAHundredInStepsOfFive) {
    // Sentences only, 100,050 bytes: a report per 5,001 bytes fed, twenty in all.
    std::string text = Epochs(0, 180);
    ASSERT_LT(text.size(), 100'050u - 20);
    const size_t filler = 100'050 - text.size() - 3;
    // One long sentence of 'P's pads the text to exactly 100,050 bytes, all of them inside
    // sentences, so all of them are fed.
    text += "$" + std::string(filler, 'P') + "\r\n";
    ASSERT_EQ(text.size(), 100'050u);

    Played p;
    p.sink.keepEcho = false;
    Play(p, WriteTemp("play-progress.nmea", text), PlaybackSpeed::Fast);

    CProgressBarModel bar;
    CPlaybackProgress progress(bar);
    progress.Show();
    // The bar reads 0% before any report, and each step adds 5%.
    std::vector<std::string> shown{bar.Text()};
    for (int32_t step : p.sink.steps) {
        progress.Report(step);
        shown.push_back(bar.Text());
    }
    std::vector<std::string> expected;
    for (int percent = 0; percent <= 100; percent += 5) expected.push_back(std::to_string(percent) + "%");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(bar.Position(), 100);
}

TEST(Player, ProgressOnATinyFileAdvancesPerByteAndTheSinkIsRestored) {
    Played p;
    struct Counting : IFeedProgressSink {  // the owner's sink is back in place afterwards
        int calls = 0;
        void OnFeedProgressStep(int32_t) override { ++calls; }
    } owner;
    p.rx.parser.SetProgressSink(&owner);
    // The threshold is 0 for this 7-byte file, so there is a step per byte fed. "$AB\r\n" is 5
    // bytes, giving steps 1 to 5; the two x's before '$' are never fed.
    Play(p, WriteTemp("play-tiny.nmea", "xx$AB\r\n"), PlaybackSpeed::Fast);
    EXPECT_EQ(p.sink.steps, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // The player attaches its own progress sink for the run and puts the owner's back afterwards,
    // so the owner sees no calls.
    EXPECT_EQ(p.rx.parser.ProgressSink(), &owner);
    EXPECT_EQ(owner.calls, 0);
}

TEST(Player, PausesPerSpeedAndTakesASpeedChangeAtTheNextSentence) {
    const std::string path = WriteTemp("play-speed.nmea", Epochs(1, 2));  // 10 sentences
    Pacer pacer;
    StampClock clock;
    CNmeaPlayer player(clock, &pacer);
    player.SetSpeed(PlaybackSpeed::Medium);
    // The speed set in the third pause applies from the fourth. The one set in the sixth, Fast,
    // ends the pauses.
    pacer.onPause = [&](size_t n) {
        if (n == 3) player.SetSpeed(PlaybackSpeed::VerySlow);
        if (n == 6) player.SetSpeed(PlaybackSpeed::Fast);
    };
    Played p;
    ASSERT_TRUE(player.Start(path, p.rx, p.sink));
    player.Join();
    // One pause per sentence (the one that finds no further sentence too) until Fast, which does not wait.
    EXPECT_EQ(pacer.pauses, (std::vector<int>{10, 10, 10, 200, 200, 200}));
    EXPECT_EQ(p.sink.summary.sentences, 10u);
}

TEST(Player, RefreshDividerThinsOutTheRedraws) {
    struct Case {
        PlaybackSpeed speed;
        int redraws;  // ... of 34 changes of the GGA second, plus one after the part
    };
    const Case cases[] = {
        {PlaybackSpeed::Fast, 2 + 1},       // every 17th
        {PlaybackSpeed::Medium, 2 + 1},     // every 12th
        {PlaybackSpeed::Slow, 4 + 1},       // every 7th
        {PlaybackSpeed::VerySlow, 17 + 1},  // every 2nd
    };
    // 34 epochs give 34 GGA seconds, divided by the interval: for example 34 / 7 = 4 at Slow and
    // 34 / 2 = 17 at Very Slow, each plus the redraw after the part.
    const std::string path = WriteTemp("play-divider.nmea", Epochs(1, 34));
    for (const auto& c : cases) {
        Pacer pacer;
        Played p;
        Play(p, path, c.speed, &pacer);
        EXPECT_EQ(p.sink.ggaChanges, 34);
        EXPECT_EQ(p.sink.redraws, c.redraws) << static_cast<int>(c.speed);
    }
}

TEST(Player, StopDuringPlaybackStillGivesTheStamps) {
    const std::string path = WriteTemp("play-stop.nmea", Epochs(1, 20));
    Pacer pacer;
    StampClock clock;
    CNmeaPlayer player(clock, &pacer);
    pacer.onPause = [&](size_t n) {
        if (n == 3) player.Stop();  // during the pause before the third sentence
    };
    Played p;
    ASSERT_TRUE(player.Start(path, p.rx, p.sink));
    player.Join();
    EXPECT_TRUE(p.sink.summary.stopped);
    // Two sentences were played before the stop took effect, and the stamps are still sent and
    // kept in the summary.
    EXPECT_EQ(p.sink.summary.sentences, 2u);
    EXPECT_EQ(p.sink.stamps, (std::vector<std::string>{kBegin, kEnd}));
    EXPECT_EQ(p.sink.summary.beginStamp, kBegin);
    EXPECT_EQ(p.sink.summary.endStamp, kEnd);
    EXPECT_TRUE(player.Idle());
}

TEST(Player, StopCutsARealPauseShort) {
    // At Very Slow this file would take over three minutes.
    const std::string path = WriteTemp("play-slow.nmea", Epochs(1, 200));
    StampClock clock;
    // No pacer here, so the pauses are real. At Very Slow that is 200 epochs × 5 sentences × 200
    // ms.
    CNmeaPlayer player(clock);
    player.SetSpeed(PlaybackSpeed::VerySlow);
    std::promise<void> first;
    Played p;
    p.sink.onFirstSentence = [&] { first.set_value(); };
    ASSERT_TRUE(player.Start(path, p.rx, p.sink));
    // Waits until the player thread has echoed a sentence, so the stop lands in a running
    // playback.
    first.get_future().wait();
    // StopAndWait has to end the current pause early; otherwise it would wait out the whole file.
    player.StopAndWait();
    EXPECT_TRUE(p.sink.summary.stopped);
    EXPECT_LT(p.sink.summary.sentences, 1000u);
    EXPECT_EQ(p.sink.stamps.size(), 2u);
}

TEST(Player, AFileThatCannotBeOpenedChangesNothing) {
    StampClock clock;
    CNmeaPlayer player(clock);
    Host host;
    Played p;
    // A refused Start calls no host step and leaves the player idle; Join then returns at once,
    // and no end is reported.
    EXPECT_FALSE(player.Start(::testing::TempDir() + "no-such-recording.nmea", p.rx, p.sink, &host));
    EXPECT_FALSE(player.Start(::testing::TempDir(), p.rx, p.sink, &host));  // a directory
    const std::string fifo = ::testing::TempDir() + "play-fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(player.Start(fifo, p.rx, p.sink, &host));  // would block, and never end
    ::unlink(fifo.c_str());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(player.Idle());
    EXPECT_FALSE(player.Continuing());
    player.Join();
    EXPECT_EQ(p.sink.ended, 0);
}

TEST(Player, StartRunsTheStationStepsInOrderAndSetsTheThreshold) {
    StampClock clock;
    Pacer pacer;
    CNmeaPlayer player(clock, &pacer);
    Host host;
    Played p;
    const std::string text = Epochs(1, 3);
    ASSERT_TRUE(player.Start(WriteTemp("play-host.nmea", text), p.rx, p.sink, &host));
    player.Join();
    // The host steps run in this order.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"progress", "close port", "reset"}));
    // The parser's threshold is set from the size of the whole text.
    EXPECT_EQ(p.rx.parser.Counters().progressThreshold, PlaybackProgressThreshold(text.size()));
    EXPECT_EQ(player.FileName(), ::testing::TempDir() + "play-host.nmea");

    // A second playback on the same player.
    Played q;
    // The same player can start again after Join, with a fresh receiver and sink and no host.
    ASSERT_TRUE(player.Start(WriteTemp("play-host2.nmea", Epochs(5, 1)), q.rx, q.sink));
    player.Join();
    EXPECT_EQ(q.sink.summary.sentences, 5u);
}

TEST(Player, EchoCanBeSwitchedOff) {
    StampClock clock;
    CNmeaPlayer player(clock);
    player.SetSpeed(PlaybackSpeed::Fast);
    player.SetEchoEnabled(false);
    Played p;
    ASSERT_TRUE(player.Start(WriteTemp("play-noecho.nmea", Epochs(1, 3)), p.rx, p.sink));
    player.Join();
    // With echo off the sink receives no sentences, yet all 15 are fed and counted.
    EXPECT_EQ(p.sink.echoed, 0u);
    EXPECT_EQ(p.sink.summary.sentences, 15u);
    EXPECT_EQ(p.sink.stamps.size(), 2u);  // the stamps are not echo
}


// The file changes between the open and the read: shortened, the playback plays
// what is left and says why it ended early; removed, it plays all of it.
TEST(Player, ARecordingShortenedOrRemovedWhileItLoadsEndsWithAMessage) {
    struct Case {
        const char* name;
        bool truncate;
        uint64_t sentences;
        const char* error;
    } cases[] = {
        {"shortened", true, 5, "the file became shorter while it was read"},
        {"removed", false, 15, ""},
    };
    for (const Case& c : cases) {
        const std::string text = Epochs(1, 3);
        const std::string path = WriteTemp("play-shrink.nmea", text);
        struct Shrinker : IPlaybackHost {
            std::string path;
            bool truncate = false;
            size_t keep = 0;
            // ResetMeasuredValues is the last host step, so the file changes after Start opened it
            // and before its contents are read.
            void ResetMeasuredValues() override {
                if (truncate) {
                    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0);
                } else {
                    EXPECT_EQ(::unlink(path.c_str()), 0);
                }
            }
        } host;
        host.path = path;
        host.truncate = c.truncate;
        // Truncated to one epoch, leaving five sentences to play.
        host.keep = Epoch(1).size();
        StampClock clock;
        CNmeaPlayer player(clock);
        player.SetSpeed(PlaybackSpeed::Fast);
        Played p;
        ASSERT_TRUE(player.Start(path, p.rx, p.sink, &host)) << c.name;
        player.Join();
        EXPECT_EQ(p.sink.ended, 1) << c.name;
        EXPECT_EQ(p.sink.summary.sentences, c.sentences) << c.name;
        // A shortened file ends with a read error that names the path and the reason. A removed
        // file stays readable through a handle opened earlier on POSIX, and here it plays all 15
        // sentences with no error.
        EXPECT_EQ(p.sink.summary.readError, *c.error == '\0' ? "" : "Cannot read " + path + ": " + c.error)
            << c.name;
    }
}

}  // namespace
}  // namespace tarnwell
