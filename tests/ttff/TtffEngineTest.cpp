/*
 * Drives CTtffEngine through a TtffRig, whose fake clock, port, view and timer let each test move
 * time one line period per Tick and then check what the engine sent, which rows it inserted and
 * filled, and its pause and end texts. The tests cover the restart sent on the first byte, fix
 * detection and its two-second grace, timeouts, pauses between cycles, stop-current and stop-all
 * at each stage, random pauses, CSV export and starting a new test. Each test builds its own rig,
 * so no state carries over between tests. Every test calls StartTest before any byte, line or Tick
 * reaches the engine.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "TtffRig.h"
#include "ttff/TtffReport.h"

namespace tarnwell {
namespace {

using test::Settings;
using test::TtffRig;

// StartTest alone sends nothing. The first OnByte suspends the reader, sends the restart, resumes
// the reader, counts one measured reset and inserts an unfilled row. It then switches the byte
// hook off, so a second byte sends nothing more.
TEST(TtffEngine, FirstByteIssuesTheRestartBetweenSuspendAndResume) {
    TtffRig rig;
    rig.engine.StartTest(Settings(RestartMode::Warm, 5));
    EXPECT_TRUE(rig.port.events.empty());
    EXPECT_TRUE(rig.engine.ByteHook());

    // The fake clock starts at 12:00:00, so one second later the row's start reads 12:00:01.
    rig.clock.t += 1;  // 12:00:01
    rig.engine.OnByte();
    // The port records calls in the order they arrive, so this also checks that the sentence goes
    // out while the reader is suspended.
    const std::vector<std::string> expected = {"suspend", "$PSRF101,0,0,0,0,0,0,12,2*16\r\n", "resume"};
    EXPECT_EQ(rig.port.events, expected);
    EXPECT_FALSE(rig.engine.ByteHook());
    EXPECT_EQ(rig.measuredResets, 1);
    ASSERT_EQ(rig.view.rows.size(), 1u);
    const TtffResult& row = rig.view.rows[0].shown;
    EXPECT_EQ(row.number, 1);
    EXPECT_EQ(row.date, "2026/12/12");
    EXPECT_EQ(row.start, "12:00:01");
    // Settings() leaves receiverIndex at its default, which gives this name; the random-pause test
    // sets index 5 and gets "Wren" instead.
    EXPECT_EQ(row.receiver, "PetrelD");
    EXPECT_EQ(row.restart, "Warm Start");
    EXPECT_FALSE(rig.view.rows[0].filled);

    rig.engine.OnByte();  // byte hook is off now
    EXPECT_EQ(rig.port.sends, 1);
}

// With a zero offset, the fix arrives 7 s after the restart and closes the row with 00:00:07. The
// very next Tick sends the second restart and no pause text appears.
TEST(TtffEngine, OffsetZeroRestartsOnTheFirstLineAfterTheFix) {
    TtffRig rig;
    rig.fixAfter = 7;
    rig.engine.StartTest(Settings(RestartMode::Hot, 3));
    // TickUntil checks its predicate before each Tick and stops once the row fills, so only the
    // first restart has been sent at this point.
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 1; }));
    EXPECT_EQ(rig.view.rows[0].shown.status, "Fix");
    EXPECT_EQ(rig.view.rows[0].shown.elapsed, "00:00:07");
    EXPECT_EQ(rig.port.sends, 1);
    rig.Tick();
    EXPECT_EQ(rig.port.sends, 2);
    EXPECT_EQ(rig.view.rows.size(), 2u);
    EXPECT_TRUE(rig.view.pauseTexts.empty());
}

// With fixAfter 0, Decode reports a fix on the restart's own tick. The engine ignores the fixes
// seen at 0 and 1 s, and the third tick, 2 s after the restart, is the first one accepted.
TEST(TtffEngine, FixInTheFirstTwoSecondsIsIgnoredAndTheStateCleared) {
    TtffRig rig;
    rig.fixAfter = 0;  // the receiver claims a fix straight away
    rig.engine.StartTest(Settings(RestartMode::Cold, 1));
    for (int second = 0; second <= 1; ++second) {
        rig.Tick();
        SCOPED_TRACE(second);
        EXPECT_FALSE(rig.view.rows.at(0).filled);
        // Decode wrote fix values just before OnLine, so finding them back at 0, 'V' and 1 shows
        // the engine cleared them.
        EXPECT_EQ(rig.gps.fixQuality, 0);
        EXPECT_EQ(rig.gps.rmcStatus, 'V');
        EXPECT_EQ(rig.gps.fixType, 1);
    }
    rig.Tick();
    ASSERT_TRUE(rig.view.rows[0].filled);
    EXPECT_EQ(rig.view.rows[0].shown.elapsed, "00:00:02");
    EXPECT_EQ(rig.view.rows[0].shown.status, "Fix");
}

// Each case describes one campaign with no fix at all; the case varies the timeout switch, the
// limit in minutes and the spacing of lines.
struct TimeoutCase {
    const char* name;
    bool on;
    int minutes;
    int linePeriod;
    const char* elapsed;  // nullptr: no timeout within two hours
};

// The timeout closes the row on the first line at or after the limit. Example: with lines every 7
// s, the restart goes out at t=7 and the ninth later line comes 63 s after it, the first at or
// past 60 s, so the row shows 00:01:03.
TEST(TtffEngine, Timeout) {
    const TimeoutCase cases[] = {
        {"one minute", true, 1, 1, "00:01:00"},
        {"one minute, lines every 7 s", true, 1, 7, "00:01:03"},
        {"two minutes", true, 2, 1, "00:02:00"},
        {"zero minutes never fires", true, 0, 1, nullptr},
        {"switched off", false, 1, 1, nullptr},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TtffRig rig;
        rig.fixAfter = -1;
        rig.linePeriod = c.linePeriod;
        TtffSettings s = Settings(RestartMode::Warm, 5);
        s.timeoutOn = c.on;
        s.timeoutMinutes = c.minutes;
        rig.engine.StartTest(s);
        // A limit of 7200/linePeriod ticks covers two hours of fake time whatever the period, for
        // example 1028 ticks at 7 s.
        const bool closed = rig.TickUntil([&] { return rig.FilledRows() == 1; }, 7200 / c.linePeriod);
        if (c.elapsed == nullptr) {
            EXPECT_FALSE(closed);
            // With no timeout, the row stays open and only the first restart was ever sent.
            EXPECT_EQ(rig.port.sends, 1);
            continue;
        }
        ASSERT_TRUE(closed);
        const TtffResult& r = rig.view.rows[0].shown;
        EXPECT_EQ(r.status, "TO");
        EXPECT_EQ(r.elapsed, c.elapsed);
        // The span from end to start must equal the elapsed text, so elapsed is counted from the
        // restart time shown as start.
        EXPECT_EQ(TtffSeconds(r.end) - TtffSeconds(r.start), TtffSeconds(c.elapsed));
        EXPECT_EQ(r.fixMode, " - ");
        EXPECT_FALSE(r.valid);
        rig.Tick();  // no pause after a timeout
        EXPECT_EQ(rig.port.sends, 2);
    }
}

// Each case sets these receiver fields before a single line is processed; a null status means the
// line must not close the row.
struct FixCase {
    const char* name;
    uint8_t quality;
    char rmc;
    uint8_t type;
    int h, m, s;
    const char* status;  // nullptr: not a fix
    const char* mode;
    const char* utc;
};

// By these cases, a line counts as a fix when the fix type is above 1 and either quality is 1 or 2
// or the RMC status is 'A'. A zero UTC hour or second still closes the row, but as "IM", with no
// mode and not valid.
TEST(TtffEngine, FixTestAndStatus) {
    const FixCase cases[] = {
        {"3D with full time", 1, 'A', 3, 12, 34, 56, "Fix", " 3D ", "12:34:56"},
        {"2D", 2, 'V', 2, 12, 34, 56, "Fix", " 2D ", "12:34:56"},
        {"RMC status alone", 0, 'A', 3, 8, 1, 2, "Fix", " 3D ", "08:01:02"},
        {"zero seconds", 1, 'A', 3, 12, 34, 0, "IM", " - ", "12:34:00"},
        {"zero hour", 1, 'A', 3, 0, 15, 30, "IM", " - ", "00:15:30"},
        {"quality 4 is not a fix", 4, 'V', 3, 12, 34, 56, nullptr, nullptr, nullptr},
        {"GSA without a fix", 1, 'A', 1, 12, 34, 56, nullptr, nullptr, nullptr},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.name);
        TtffRig rig;
        rig.fixAfter = -1;
        rig.engine.StartTest(Settings(RestartMode::Cold, 1));
        // No fix model here, so the cycle stays open. The restart is at 12:00:01 and five ticks
        // bring the clock to 12:00:05; the extra second puts this line at 12:00:06, giving
        // 00:00:05 elapsed in every case.
        for (int i = 0; i < 5; ++i) rig.Tick();
        rig.clock.t += 1;
        rig.gps.fixQuality = c.quality;
        rig.gps.rmcStatus = c.rmc;
        rig.gps.fixType = c.type;
        rig.gps.utcHour = static_cast<uint8_t>(c.h);
        rig.gps.utcMinute = static_cast<uint8_t>(c.m);
        rig.gps.utcSecond = static_cast<uint8_t>(c.s);
        // OnLine is called directly, with no Decode, so the engine sees exactly the hand-set
        // fields.
        rig.engine.OnLine();
        if (c.status == nullptr) {
            EXPECT_FALSE(rig.view.rows[0].filled);
            continue;
        }
        ASSERT_TRUE(rig.view.rows[0].filled);
        const TtffResult& r = rig.view.rows[0].shown;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.fixMode, c.mode);
        EXPECT_EQ(r.utc, c.utc);
        EXPECT_EQ(r.valid, std::string(c.status) == "Fix");
        EXPECT_EQ(r.elapsed, "00:00:05");
        EXPECT_EQ(r.end, "12:00:06");
    }
}

// A 3 s pause shows the count from 0 up to 3 before the second restart. The remaining cycle then
// runs to the end, and both cycles fill their rows.
TEST(TtffEngine, PauseCountsSecondsThenRestarts) {
    TtffRig rig;
    rig.fixAfter = 4;
    rig.engine.StartTest(Settings(RestartMode::Hot, 2, 3));
    ASSERT_TRUE(rig.TickUntil([&] { return rig.port.sends == 2; }));
    const std::vector<std::string> expected = {"0 of 3 [s]", "1 of 3 [s]", "2 of 3 [s]", "3 of 3 [s]"};
    EXPECT_EQ(rig.view.pauseTexts, expected);
    // There are four texts but only three timer starts: the count opens at 0, and each further
    // step waits for one timer run.
    EXPECT_EQ(rig.timer.starts, 3);
    ASSERT_TRUE(rig.RunToEnd());
    EXPECT_EQ(rig.FilledRows(), 2);
}

// While waiting, lines alone do not move the count. Only a timer run followed by a line advances
// it by one.
TEST(TtffEngine, PauseWaitsForTheTimerBetweenLines) {
    TtffRig rig;
    rig.fixAfter = 4;
    rig.engine.StartTest(Settings(RestartMode::Hot, 2, 5));
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 1; }));
    ASSERT_TRUE(rig.engine.Waiting());
    for (int i = 0; i < 10; ++i) rig.engine.OnLine();  // a burst of lines within one second
    EXPECT_EQ(rig.view.pauseTexts.size(), 1u);
    // OnTimer on its own changes no text; the count moves on the next line.
    rig.engine.OnTimer();
    rig.engine.OnLine();
    EXPECT_EQ(rig.view.pauseTexts.back(), "1 of 5 [s]");
}

// Stopping the current cycle during a pause records the next cycle as "AU" without sending a
// restart. The pause text then loses its count, and the campaign goes on with a real restart.
TEST(TtffEngine, StopCurrentDuringThePauseRecordsTheNextCycleWithoutRestart) {
    TtffRig rig;
    rig.fixAfter = 3;
    rig.engine.StartTest(Settings(RestartMode::Cold, 5, 10));
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 1; }));
    // Two ticks into the 10 s pause.
    rig.Tick();
    rig.Tick();
    rig.engine.StopCurrent();
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 2; }, 20));
    EXPECT_EQ(rig.port.sends, 1);
    const TtffResult& skipped = rig.view.rows[1].shown;
    EXPECT_EQ(skipped.number, 2);
    EXPECT_EQ(skipped.status, "AU");
    EXPECT_EQ(skipped.fixMode, " - ");
    // The last pause text set is the bare unit, with no count.
    EXPECT_EQ(rig.view.pauseTexts.back(), "[s]");
    // The test goes on with a real restart for cycle 3.
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 3; }, 60));
    EXPECT_EQ(rig.port.sends, 2);
    EXPECT_EQ(rig.view.rows[2].shown.number, 3);
    EXPECT_EQ(rig.view.rows[2].shown.status, "Fix");
    EXPECT_TRUE(rig.engine.Running());
}

// The restart is at t=1 and ten ticks bring the clock to t=10. StopCurrent then closes the row as
// "AU" on the next tick, at t=11, so elapsed is 10 s. The tick after that starts cycle 2.
TEST(TtffEngine, StopCurrentDuringACycleClosesItAndContinues) {
    TtffRig rig;
    rig.fixAfter = -1;
    rig.engine.StartTest(Settings(RestartMode::Cold, 3));
    for (int i = 0; i < 10; ++i) rig.Tick();
    rig.engine.StopCurrent();
    rig.Tick();
    ASSERT_TRUE(rig.view.rows[0].filled);
    EXPECT_EQ(rig.view.rows[0].shown.status, "AU");
    EXPECT_EQ(rig.view.rows[0].shown.elapsed, "00:00:10");
    rig.Tick();
    EXPECT_EQ(rig.port.sends, 2);
}

// StopAll ends the whole test after closing the running cycle as "AU". A later StopCurrent must
// not weaken it, and both hooks turn off so further ticks send nothing.
TEST(TtffEngine, StopAllDuringACycleEndsTheTest) {
    TtffRig rig;
    rig.fixAfter = -1;
    rig.engine.StartTest(Settings(RestartMode::Cold, 10));
    for (int i = 0; i < 20; ++i) rig.Tick();
    rig.engine.StopAll();
    rig.engine.StopCurrent();  // must not turn the stop-all into a stop-current
    ASSERT_TRUE(rig.RunToEnd(5));
    ASSERT_EQ(rig.view.rows.size(), 1u);
    EXPECT_EQ(rig.view.rows[0].shown.status, "AU");
    EXPECT_EQ(rig.port.sends, 1);
    // Twenty ticks put the clock at 12:00:20 and RunToEnd allows at most five more, so any second
    // from 20 to 29 is accepted.
    EXPECT_TRUE(std::regex_match(rig.view.endText, std::regex(R"(End Of Test - 2026/12/12 - 12:00:2\d)")))
        << rig.view.endText;
    EXPECT_FALSE(rig.engine.LineHook());
    EXPECT_FALSE(rig.engine.ByteHook());
    rig.Tick();
    EXPECT_EQ(rig.port.sends, 1);
}

// A stop-all during the pause closes the finished cycle normally and records the skipped next
// cycle as "AU", with no second restart.
TEST(TtffEngine, StopAllDuringThePauseRecordsOneSkippedCycleAndEnds) {
    TtffRig rig;
    rig.fixAfter = 3;
    rig.engine.StartTest(Settings(RestartMode::Cold, 10, 20));
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 1; }));
    rig.Tick();
    rig.engine.StopAll();
    ASSERT_TRUE(rig.RunToEnd(10));
    ASSERT_EQ(rig.view.rows.size(), 2u);
    EXPECT_EQ(rig.view.rows[0].shown.status, "Fix");
    EXPECT_EQ(rig.view.rows[1].shown.status, "AU");
    EXPECT_EQ(rig.port.sends, 1);
    // rfind with start position 0 is a starts-with check.
    EXPECT_EQ(rig.view.endText.rfind("End Of Test - ", 0), 0u);
}

// Stopping before any byte arrives ends the test at once: no restart, no row and no result. The
// end text carries the unmoved clock time.
TEST(TtffEngine, StopBeforeTheFirstRestartEndsWithoutARow) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "Stop All" : "Stop Current");
        TtffRig rig;
        rig.engine.StartTest(Settings(RestartMode::Cold, 5));
        all ? rig.engine.StopAll() : rig.engine.StopCurrent();
        EXPECT_FALSE(rig.engine.Running());
        for (int i = 0; i < 5; ++i) rig.Tick();
        EXPECT_EQ(rig.port.sends, 0);
        EXPECT_TRUE(rig.view.rows.empty());
        EXPECT_TRUE(rig.engine.Results().empty());
        EXPECT_EQ(rig.view.endText, "End Of Test - 2026/12/12 - 12:00:00");
    }
}

// With a zero offset, the engine sits in kIssueRestart right after the first fill. StopCurrent
// there records cycle 2 as "AU" without sending, and leaves result 1 untouched.
TEST(TtffEngine, StopBetweenPauseAndRestartSkipsTheCycleAndKeepsTheFinishedOne) {
    TtffRig rig;
    rig.fixAfter = 3;
    rig.engine.StartTest(Settings(RestartMode::Cold, 4));
    ASSERT_TRUE(rig.TickUntil([&] { return rig.FilledRows() == 1; }));
    ASSERT_EQ(rig.engine.CurrentState(), CTtffEngine::kIssueRestart);
    // A copy is taken so the check compares against the values from before the stop.
    const TtffResult finished = rig.view.rows[0].shown;
    rig.engine.StopCurrent();
    rig.Tick();
    EXPECT_EQ(rig.port.sends, 1);
    EXPECT_EQ(rig.engine.Results()[0].status, finished.status);
    EXPECT_EQ(rig.engine.Results()[0].fixMode, finished.fixMode);
    EXPECT_TRUE(rig.engine.Results()[0].valid);
    ASSERT_EQ(rig.view.rows.size(), 2u);
    EXPECT_EQ(rig.view.rows[1].shown.status, "AU");
}

// Runs 300 hot cycles with random pauses from a fixed seed. It records the tick of each new filled
// row and of each new restart, then checks every pause from a fix to the next restart.
TEST(TtffEngine, RandomPausesStayWithinZeroTo28Seconds) {
    TtffRig rig;
    rig.fixAfter = 2;
    TtffSettings s = Settings(RestartMode::Hot, 300);
    s.randomOffset = true;
    s.receiverIndex = 5;
    rig.engine.SeedRandom(12345);
    rig.engine.StartTest(s);
    std::vector<int64_t> fixTick, restartTick;
    int rowsSeen = 0;
    int sendsSeen = 0;
    // The tick cap ends the loop even if the test never finishes.
    while (rig.engine.Running() && rig.ticks < 100000) {
        rig.Tick();
        if (rig.FilledRows() > rowsSeen) {
            rowsSeen = rig.FilledRows();
            fixTick.push_back(rig.ticks);
        }
        if (rig.port.sends > sendsSeen) {
            sendsSeen = rig.port.sends;
            restartTick.push_back(rig.ticks);
        }
    }
    ASSERT_FALSE(rig.engine.Running());
    ASSERT_EQ(restartTick.size(), 300u);
    std::set<int64_t> pauses;
    for (size_t i = 0; i + 1 < restartTick.size(); ++i) {
        // With no pause, the restart comes on the tick right after the fix, giving 0; each extra
        // tick adds one second. Example: fix on tick 10 and restart on tick 14 give 3.
        const int64_t pause = restartTick[i + 1] - fixTick[i] - 1;
        EXPECT_GE(pause, 0);
        EXPECT_LE(pause, 28);
        pauses.insert(pause);
    }
    // At least 25 distinct values out of the 29 possible shows the draws spread over the range.
    EXPECT_GE(pauses.size(), 25u);
    for (const TtffResult& r : rig.engine.Results()) EXPECT_EQ(r.receiver, "Wren");
}

// Ten cycles of one test share one header block. Rows 001 to 010 appear with the date, and no row
// 011 appears.
TEST(TtffEngine, TenCyclesExportHeaderOnceAndRowsInOrder) {
    TtffRig rig;
    rig.fixAfter = 5;
    rig.engine.StartTest(Settings(RestartMode::Warm, 10, 2));
    ASSERT_TRUE(rig.RunToEnd());
    const std::string csv = FormatTtffCsv(rig.engine.Results());
    size_t headers = 0;
    // The loop counts every later "GPS Tarnwell" from the first full header line; if that line is
    // missing, the count stays 0.
    for (size_t at = csv.find("GPS Tarnwell 3.1B1b\n"); at != std::string::npos;
         at = csv.find("GPS Tarnwell", at + 1)) {
        ++headers;
    }
    EXPECT_EQ(headers, 1u);
    for (int n = 1; n <= 10; ++n) {
        char row[64];
        std::snprintf(row, sizeof row, "\n%03d,2026/12/12,", n);
        EXPECT_NE(csv.find(row), std::string::npos) << n;
    }
    EXPECT_NE(csv.find(",00:00:05,"), std::string::npos);
    EXPECT_EQ(csv.find("\n011,"), std::string::npos);
}

// A StartTest during a run is ignored, so the cycle count stays 2. Once the run ends, a new
// StartTest clears the old results and uses its own settings.
TEST(TtffEngine, StartIsIgnoredWhileRunningAndANewTestDropsOldResults) {
    TtffRig rig;
    rig.fixAfter = 3;
    rig.engine.StartTest(Settings(RestartMode::Hot, 2));
    for (int i = 0; i < 2; ++i) rig.Tick();
    rig.engine.StartTest(Settings(RestartMode::Cold, 50));
    EXPECT_EQ(rig.engine.Settings().cycleCount, 2);
    ASSERT_TRUE(rig.RunToEnd());
    EXPECT_EQ(rig.engine.Results().size(), 2u);
    rig.engine.StartTest(Settings(RestartMode::Cold, 1));
    EXPECT_TRUE(rig.engine.Results().empty());
    ASSERT_TRUE(rig.RunToEnd());
    ASSERT_EQ(rig.engine.Results().size(), 1u);
    EXPECT_EQ(rig.engine.Results()[0].restart, "Cold Start");
}

}  // namespace
}  // namespace tarnwell
