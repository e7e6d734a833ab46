// Pacing by the line speed and commands coming back, on simulated time.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "SimTestUtil.h"
#include "sim/SimSession.h"

namespace tarnwell {
namespace {

using namespace simtest;

// writes holds one entry per write, with its time and byte count, and bytes holds everything
// written, in order.
struct Transcript {
    std::vector<std::pair<double, size_t>> writes;  // time, bytes
    std::string bytes;
};

// Drives the session the way the command-line loop does: sleep until the
// next wake-up, generate, write what the line allows.
Transcript Drive(CSimSession& s, double seconds) {
    Transcript run;
    double now = 0.0;
    int idle = 0;
    // Each step calls Advance to generate any due epochs, Sendable for what the line allows now,
    // and Sent to consume it. NextWake then gives the next time to run.
    while (now < seconds) {
        s.Advance(now);
        const std::string_view out = s.Sendable(now);
        if (!out.empty()) {
            run.writes.emplace_back(now, out.size());
            run.bytes += out;
            s.Sent(out.size());
            idle = 0;
        }
        const double next = s.NextWake(now);
        EXPECT_GE(next, now);
        // Three wake-ups in a row at the same time with nothing written count as a stall and end
        // the drive with a failure instead of an endless loop.
        if (next == now && out.empty() && ++idle > 2) {
            ADD_FAILURE() << "no progress at " << now;
            break;
        }
        now = next;
    }
    return run;
}

// The most bytes written inside any window of one second.
size_t BusiestSecond(const std::vector<std::pair<double, size_t>>& writes) {
    // Keeps a sliding one-second window. Writes at or before w − 1 s drop out, so writes at 0.0
    // and 1.0 never share a window.
    size_t best = 0, inWindow = 0;
    std::deque<std::pair<double, size_t>> window;
    for (const auto& w : writes) {
        window.push_back(w);
        inWindow += w.second;
        while (window.front().first <= w.first - 1.0) {
            inWindow -= window.front().second;
            window.pop_front();
        }
        best = std::max(best, inWindow);
    }
    return best;
}

// Runs five line speeds and rates, some of them overloaded. It checks the busiest second against
// the line rate, the byte and sentence counters against the queue, and that every write carries
// whole sentences.
TEST(SimSession, NeverSendsFasterThanTheLineAndSendsOnlyWholeSentences) {
    struct Case {
        const char* name;
        int baud;
        int rate;
        bool overloaded;  // the epochs do not fit the line
    };
    const Case cases[] = {
        {"4800 baud, 1 Hz", 4800, 1, false},
        {"4800 baud, 10 Hz", 4800, 10, true},
        {"9600 baud, 5 Hz", 9600, 5, true},
        {"115200 baud, 10 Hz", 115200, 10, false},
        {"921600 baud, 10 Hz", 921600, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig cfg = BaseConfig(21);
        cfg.baud = c.baud;
        cfg.rateHz = c.rate;
        // A mask of 0 puts more satellites in view, which lengthens the GSV groups.
        cfg.maskDeg = 0.0;
        CSimSession session(cfg);
        const double seconds = 600.0;
        const Transcript run = Drive(session, seconds);

        // Ten bits per byte on the line, so 4800 baud moves 480 bytes a second, plus the session's
        // burst allowance.
        EXPECT_LE(static_cast<double>(BusiestSecond(run.writes)), c.baud / 10.0 + session.BurstBytes());
        const SimCounters& k = session.Counters();
        // Every queued byte has either been sent or is still in the queue.
        EXPECT_EQ(k.bytesSent + session.Queued().size(), k.bytesQueued);

        CReceiver rx;
        Feed(rx, run.bytes);
        const auto queuedSentences = static_cast<int>(Lines(session.Queued()).size());
        // Every counted sentence either decodes from the sent bytes or is still whole in the
        // queue, so no write splits a sentence.
        EXPECT_EQ(static_cast<uint64_t>(rx.state.sentenceCount + queuedSentences), k.sentences);
        EXPECT_EQ(Lines(run.bytes + std::string(session.Queued())).size(), k.sentences);
        if (c.overloaded) {
            EXPECT_GT(k.gsvDeferred + k.epochsSkipped, 0u);
            EXPECT_GT(rx.state.ggaCount, static_cast<int>(seconds));  // still more than one fix a second
        } else {
            EXPECT_EQ(k.epochsSkipped, 0u);
            // Without overload every epoch gets out, which makes 600 × rate GGAs.
            EXPECT_EQ(rx.state.ggaCount, static_cast<int>(seconds * c.rate));
        }
    }
}

// Six hours at 38400 baud with timeScale 4 must deliver one GGA per simulated second, and no GSV
// group may be deferred.
TEST(SimSession, HoursOfSimulatedTimeStayConsistent) {
    SimConfig cfg = BaseConfig(22);
    cfg.baud = 38400;
    cfg.timeScale = 4.0;
    CSimSession session(cfg);
    const Transcript run = Drive(session, 6 * 3600.0);
    CReceiver rx;
    Feed(rx, run.bytes);
    EXPECT_EQ(rx.state.ggaCount, 6 * 3600);
    EXPECT_EQ(static_cast<uint64_t>(rx.state.sentenceCount), session.Counters().sentences);
    EXPECT_EQ(session.Counters().gsvDeferred, 0u);
}

// Splits a command stream across two reads. The observer must see each complete line once, and
// only the warm command may carry a restart mode.
TEST(SimSession, CommandLinesSplitAcrossReadsRestartTheReceiver) {
    SimConfig cfg = BaseConfig(23);
    CSimSession session(cfg);
    std::vector<std::pair<std::string, std::optional<RestartMode>>> seen;
    session.SetLineObserver([&](std::string_view line, std::optional<RestartMode> restart, double) {
        seen.emplace_back(std::string(line), restart);
    });
    session.Advance(0.0);
    // Before any command the engine has a fix and is not acquiring.
    EXPECT_FALSE(session.Engine().Acquiring());

    const std::string text = "$PSRF100,1,4800,8,1,0*0C\r\n" + std::string(kWarmRestartCommand) + "\r\n";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The first line is 26 bytes, so this read holds all of it plus the first 4 bytes of the
    // restart command.
    session.Receive(bytes, 30, 0.5);
    session.Receive(bytes + 30, text.size() - 30, 0.6);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].second.has_value());
    EXPECT_EQ(seen[1].second, RestartMode::Warm);
    EXPECT_TRUE(session.Engine().Acquiring());
    // The restart is timed from the read at 0.6 that completed its line, so the fix falls due
    // within the warm range after 0.6.
    EXPECT_GE(session.Engine().FixDueAt(), 0.6 + cfg.warm.min);
    EXPECT_LE(session.Engine().FixDueAt(), 0.6 + cfg.warm.max);
}

}  // namespace
}  // namespace tarnwell
