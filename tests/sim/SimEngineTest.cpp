// The simulated receiver's stream, decoded by the station's own decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "SimTestUtil.h"
#include "sim/NmeaFormat.h"
#include "sim/SimEngine.h"

namespace tarnwell {
namespace {

using namespace simtest;

// Each case runs 1800 one-second epochs at one place. It checks that the decoded fix stays 3D and
// valid, that the worst horizontal error stays within the tolerance, and that the receiver counted
// every sentence the engine reported. The cases cover all four quadrants, one point near longitude
// -180, and a zero-noise case held to a quarter metre.
TEST(SimEngine, StreamDecodesToTheConfiguredPositionWithinTheNoise) {
    struct Case {
        const char* name;
        Geodetic where;
        double noise;
        double tolerance;  // metres, horizontal
    };
    const Case cases[] = {
        {"north-east", {48.1173, 11.516667, 545.4}, 2.5, 20.0},
        {"south-east", {-33.8568, 151.2153, 20.0}, 2.5, 20.0},
        {"south-west", {-22.9519, -43.2105, 700.0}, 5.0, 40.0},
        {"north-west near the date line", {64.8378, -179.99, 130.0}, 2.5, 20.0},
        {"no noise", {51.4779, -0.0015, 45.0}, 0.0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed and start time give each case the same pseudo-random noise on every run.
        SimConfig cfg = BaseConfig(3);
        cfg.position = c.where;
        cfg.noiseMetres = c.noise;
        CSimEngine engine(cfg);
        CReceiver rx;
        int sent = 0;
        double worst = 0.0;
        for (int k = 0; k < 1800; ++k) {
            // Epoch takes the simulated time in seconds, so integer k gives one epoch per second.
            const SimEpoch e = engine.Epoch(k);
            Feed(rx, Join(e));
            sent += Sentences(e);
            // These asserts end the case at the first epoch without a valid 3D fix, and the
            // streamed k shows which epoch it was.
            ASSERT_EQ(rx.state.fixQuality, 1) << k;
            ASSERT_EQ(rx.state.fixType, 3) << k;
            ASSERT_EQ(rx.state.rmcStatus, 'A') << k;
            worst = std::max(worst, Distance(c.where, rx.state.latitude, rx.state.longitude));
            // The altitude bound is 1.5 times the horizontal tolerance plus 0.05 m, so a 20 m
            // tolerance allows 30.05 m vertically.
            EXPECT_NEAR(rx.state.altitude, c.where.altitude, 1.5 * c.tolerance + 0.05) << k;
        }
        // worst is the largest horizontal error over all 1800 epochs, not the error at the last
        // one.
        EXPECT_LE(worst, c.tolerance);
        if (c.noise > 0) {
            EXPECT_GT(worst, 0.5);  // the noise is really there
        }
        // Every sentence from the head, GSV and tail parts must be accepted, so the receiver's
        // count equals the engine's running total. A GGA count of exactly 1800 means one GGA per
        // epoch.
        EXPECT_EQ(rx.state.sentenceCount, sent);
        EXPECT_EQ(rx.state.ggaCount, 1800);
    }
}

// Runs 720 epochs at 60 simulated seconds each, twelve hours of sky. Each epoch's decoded
// satellite table, used PRNs and DOPs are compared with the engine's record, and then the GSV
// numbering is checked field by field.
TEST(SimEngine, SkyAndDopsDecodeAsSimulatedWithRightGsvNumbering) {
    SimConfig cfg = BaseConfig(5);
    cfg.timeScale = 60.0;  // a minute of sky per epoch: many rising and setting satellites
    CSimEngine engine(cfg);
    CReceiver rx;
    size_t minSats = 99, maxSats = 0;
    for (int k = 0; k < 720; ++k) {
        const SimEpoch e = engine.Epoch(k);
        Feed(rx, Join(e));
        // Last() is read right after Epoch(k), so it describes the same epoch that was just fed.
        const EpochInfo& info = engine.Last();
        ASSERT_EQ(rx.state.satsInView, info.sats.size());
        minSats = std::min(minSats, info.sats.size());
        maxSats = std::max(maxSats, info.sats.size());

        size_t used = 0;
        for (size_t i = 0; i < info.sats.size(); ++i) {
            // Rows are matched by index, so the decoded table must keep the engine's satellite
            // order.
            const SatInfo& row = rx.state.sats[i];
            const SimSatellite& s = info.sats[i];
            EXPECT_EQ(row.prn, s.prn);
            EXPECT_EQ(row.elevation, std::lround(s.elevation));
            // Azimuth is rounded and then wrapped, so 359.6 rounds to 360 and is expected as 0.
            EXPECT_EQ(row.azimuth, std::lround(s.azimuth) % 360);
            EXPECT_EQ(row.snr, s.snr);
            EXPECT_EQ(row.used != 0, s.used);
            EXPECT_GE(row.snr, 18);
            used += s.used ? 1u : 0u;
        }
        // At most 12 satellites are marked used. With 9 in view all 9 are used; with 14 in view
        // exactly 12 are.
        EXPECT_EQ(used, std::min<size_t>(12, info.sats.size()));
        // Slots past the engine's used list must read 0, so PRNs left over from an earlier epoch
        // with more used satellites fail here.
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(rx.state.usedPrn[i], i < info.usedPrns.size() ? info.usedPrns[i] : 0);
        }
        // A bound of 0.051 admits rounding to one decimal plus a little floating-point slack.
        EXPECT_NEAR(rx.state.pdop, info.dop.pdop, 0.051);
        EXPECT_NEAR(rx.state.hdop, info.dop.hdop, 0.051);
        EXPECT_NEAR(rx.state.vdop, info.dop.vdop, 0.051);
        // PDOP squared should be close to HDOP squared plus VDOP squared. The slack of 0.3 × PDOP
        // absorbs rounding, so a PDOP of 2.0 allows a difference of 0.6.
        EXPECT_NEAR(rx.state.pdop * rx.state.pdop, rx.state.hdop * rx.state.hdop + rx.state.vdop * rx.state.vdop,
                    0.3 * rx.state.pdop);
        EXPECT_LT(rx.state.pdop, 6.0);

        // Group numbering: N messages of four satellites (the last may hold fewer), numbered 1..N.
        const std::vector<std::string> gsv = Lines(e.gsv);
        // n satellites need ceil(n/4) messages, and at least one even when n is 0. For example, 9
        // satellites give (9+3)/4 = 3 messages.
        const size_t n = info.sats.size();
        ASSERT_EQ(gsv.size(), std::max<size_t>(1, (n + 3) / 4));
        for (size_t m = 0; m < gsv.size(); ++m) {
            const std::vector<std::string> f = Fields(gsv[m]);
            EXPECT_EQ(f[0], "$GPGSV");
            // Fields 1 to 3 hold the total number of messages, this message's number counted from
            // 1, and the number of satellites in view.
            EXPECT_EQ(std::atoi(f[1].c_str()), static_cast<int>(gsv.size()));
            EXPECT_EQ(std::atoi(f[2].c_str()), static_cast<int>(m + 1));
            EXPECT_EQ(std::atoi(f[3].c_str()), static_cast<int>(n));
            // Each message has four header fields plus four per satellite. With n = 9 the messages
            // hold 4, 4 and 1 satellites, which is 20, 20 and 8 fields.
            EXPECT_EQ(f.size(), 4 + 4 * std::min<size_t>(4, n - 4 * m));
        }
        // After each complete group the receiver's GSV row index must be back at 0.
        EXPECT_EQ(rx.state.gsvRowIndex, 0);
    }
    // Over the twelve hours the count in view must never drop below 5 and must vary by at least 2.
    EXPECT_GE(minSats, 5u);
    EXPECT_GE(maxSats - minSats, 2u);
}

// For each mode and six seeds, runs 10 s at 2 Hz to get a fix, sends the restart command, then
// steps half seconds until the fix returns. The no-fix state is checked at each epoch, and the
// time to fix must fall in the mode's range.
TEST(SimEngine, RestartLosesTheFixAndRegainsItWithinTheModesRange) {
    struct Case {
        const char* name;
        std::string_view command;
        double timeScale;
        SecondsRange range;  // what the fix time must lie in, simulated seconds
        bool listsUnknownSats;
    };
    // The first three cases take their ranges from a default SimConfig, so they follow whatever
    // the defaults are.
    SimConfig defaults;
    const Case cases[] = {
        {"cold", kColdRestartCommand, 1.0, defaults.cold, false},
        {"warm", kWarmRestartCommand, 1.0, defaults.warm, true},
        {"hot", kHotRestartCommand, 1.0, defaults.hot, true},
        {"warm, ten times faster", kWarmRestartCommand, 10.0, {2.5, 3.5}, true},
    };
    for (const Case& c : cases) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            SimConfig cfg = BaseConfig(seed);
            cfg.timeScale = c.timeScale;
            // Two epochs a second match the 0.5 s steps of t below.
            cfg.rateHz = 2;
            CSimEngine engine(cfg);
            CReceiver rx;
            double t = 0.0;
            // When this loop ends, t is 10.0, the first time not yet fed.
            for (; t < 10.0; t += 0.5) Feed(rx, Join(engine.Epoch(t)));
            ASSERT_EQ(rx.state.fixQuality, 1);

            // The command arrives 0.2 s before the next epoch, and took is measured from that
            // moment. A fix seen at t = 13.0 after restartAt = 9.8 took 3.2 s.
            const double restartAt = t - 0.2;
            // The line carries its CRLF terminator. A value is returned only when a restart is
            // recognised.
            ASSERT_TRUE(engine.HandleLine(std::string(c.command) + "\r\n", restartAt).has_value());

            std::optional<double> fixAt;
            size_t fewestTracked = 99, mostTracked = 0;
            // The loop gives up at 120 s. Because of the break, t is left at the epoch that showed
            // the fix.
            for (; t < 120.0 && !fixAt; t += 0.5) {
                Feed(rx, Join(engine.Epoch(t)));
                if (rx.state.fixQuality != 0) {
                    fixAt = t;
                    break;
                }
                // Until the fix returns, every epoch must show fix type 1, RMC status V and an
                // empty used list.
                EXPECT_EQ(rx.state.fixType, 1);
                EXPECT_EQ(rx.state.rmcStatus, 'V');
                EXPECT_EQ(rx.state.usedPrn[0], 0);
                size_t tracked = 0;
                // A satellite counts as tracked only when its SNR is above 0.
                for (size_t i = 0; i < rx.state.satsInView; ++i) tracked += rx.state.sats[i].snr > 0 ? 1u : 0u;
                // A cold restart lists only satellites with signal, while warm and hot restarts
                // may also list satellites with SNR 0.
                if (!c.listsUnknownSats) {
                    EXPECT_EQ(tracked, rx.state.satsInView);
                }
                fewestTracked = std::min(fewestTracked, tracked);
                mostTracked = std::max(mostTracked, tracked);
            }
            ASSERT_TRUE(fixAt.has_value());
            const double took = *fixAt - restartAt;
            EXPECT_GE(took, c.range.min);
            // The extra 0.5 s allows for the epoch spacing, because a fix can only show at the
            // first epoch after it is due.
            EXPECT_LE(took, c.range.max + 0.5);
            EXPECT_EQ(rx.state.fixType, 3);
            EXPECT_EQ(rx.state.rmcStatus, 'A');
            // Only restarts that take longer than 3 s must show both an empty start and at least
            // four satellites back before the fix.
            if (took > 3.0) {
                // Satellites come back one after another, not all at once.
                EXPECT_EQ(fewestTracked, 0u);
                EXPECT_GE(mostTracked, 4u);
            }
        }
    }
}

// Wrong checksums, unknown reset values and other sentences must give nullopt. A missing checksum
// or a missing CRLF is still accepted.
TEST(SimEngine, RestartCommandsAreRecognisedOnlyWhenWellFormed) {
    struct Case {
        std::string_view line;
        std::optional<RestartMode> expected;
    };
    const Case cases[] = {
        {"$PSRF101,0,0,0,0,0,0,12,4*10\r\n", RestartMode::Cold},
        {"$PSRF101,0,0,0,0,0,0,12,2*16\r\n", RestartMode::Warm},
        {"$PSRF101,0,0,0,0,0,0,12,0*14\r\n", RestartMode::Hot},
        {"$PSRF101,0,0,0,0,0,0,12,2*16", RestartMode::Warm},
        {"$PSRF101,0,0,0,0,0,0,12,2*17\r\n", std::nullopt},  // wrong checksum
        {"$PSRF101,0,0,0,0,0,0,12,2\r\n", RestartMode::Warm},  // no checksum at all
        {"$PSRF101,0,0,0,0,0,0,12,7*13\r\n", std::nullopt},    // unknown reset configuration
        {"$PSRF103,00,00,01,01*25\r\n", std::nullopt},
        {"hello\r\n", std::nullopt},
        {"\r\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRestartCommand(c.line), c.expected) << c.line;
}

// Records 300 epochs with every damage option, other talkers, fix losses and a cold restart at
// epoch 100 all switched on. The byte-for-byte comparison therefore covers the random draws of all
// these features.
TEST(SimEngine, SameSeedSameStreamOtherSeedOtherStream) {
    auto record = [](uint64_t seed) {
        SimConfig cfg = BaseConfig(seed);
        cfg.checksumErrorRate = 0.05;
        cfg.truncateRate = 0.05;
        cfg.garbageRate = 0.05;
        cfg.otherTalkers = true;
        cfg.fixLossMeanInterval = 60.0;
        CSimEngine engine(cfg);
        std::string all;
        for (int k = 0; k < 300; ++k) {
            // Restart is called directly, with no command line, before epoch 100 is generated.
            if (k == 100) engine.Restart(RestartMode::Cold, k);
            all += Join(engine.Epoch(k));
        }
        return all;
    };
    const std::string a = record(42);
    // The same seed must reproduce the whole stream exactly, and a different seed must change it
    // somewhere.
    EXPECT_EQ(a, record(42));
    EXPECT_NE(a, record(43));
}

// A line at 10 m/s is 10 × 3600 / 1852 = 19.44 knots, and a circle at 5 m/s is 9.72 knots. The
// line also climbs 1 m per second on course 45.
TEST(SimEngine, TracksMoveAtTheirSpeedAndCourse) {
    struct Case {
        const char* name;
        SimTrack track;
        double expectedKnots;
    };
    const Case cases[] = {
        {"line to the north-east", {TrackKind::Line, 10.0, 45.0, 0.0, 1.0}, 19.44},
        {"circle", {TrackKind::Circle, 5.0, 0.0, 200.0, 0.0}, 9.72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig cfg = BaseConfig(9);
        cfg.noiseMetres = 0.0;
        cfg.track = c.track;
        CSimEngine engine(cfg);
        CReceiver rx;
        for (int k = 0; k <= 100; ++k) {
            const SimEpoch e = engine.Epoch(k);
            Feed(rx, Join(e));
            // Fields 7 and 8 of the first tail line are read as speed and course, so RMC must come
            // first in the tail.
            const std::vector<std::string> rmc = Fields(Lines(e.tail).at(0));
            EXPECT_NEAR(std::atof(rmc[7].c_str()), c.expectedKnots, 0.5);
            const double d = Distance(cfg.position, rx.state.latitude, rx.state.longitude);
            if (c.track.kind == TrackKind::Line) {
                // On the line the distance grows by 10 m per epoch and the altitude by 1 m.
                EXPECT_NEAR(d, 10.0 * k, 0.5);
                EXPECT_NEAR(std::atof(rmc[8].c_str()), 45.0, 0.01);
                EXPECT_NEAR(rx.state.altitude, cfg.position.altitude + k, 0.1);
            } else {
                // On the circle the decoded position stays 200 m from the configured position,
                // which is the circle's centre.
                EXPECT_NEAR(d, 200.0, 0.5);
            }
        }
    }
}

// Each case turns on one damage option, or all of them at once. It then counts lines, other-talker
// lines and lines whose checksum does not match, and compares the decoder's counts with the
// engine's count of intact sentences.
TEST(SimEngine, HostileOptionsDamageOnlyWhatTheySay) {
    struct Case {
        const char* name;
        void (*configure)(SimConfig&);
    };
    const Case cases[] = {
        {"checksum errors", [](SimConfig& c) { c.checksumErrorRate = 0.2; }},
        {"truncated", [](SimConfig& c) { c.truncateRate = 0.2; }},
        {"garbage", [](SimConfig& c) { c.garbageRate = 0.2; }},
        {"other talkers", [](SimConfig& c) { c.otherTalkers = true; }},
        {"all at once", [](SimConfig& c) {
             c.checksumErrorRate = 0.1;
             c.truncateRate = 0.1;
             c.garbageRate = 0.1;
             c.otherTalkers = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig cfg = BaseConfig(11);
        c.configure(cfg);
        CSimEngine engine(cfg);
        CReceiver rx;
        int intact = 0, lines = 0, otherTalkers = 0, badChecksums = 0;
        for (int k = 0; k < 600; ++k) {
            const SimEpoch e = engine.Epoch(k);
            const std::string bytes = Join(e);
            // Sentences(e) counts only the intact sentences the engine emitted, not the damaged or
            // extra lines.
            intact += Sentences(e);
            for (const std::string& line : Lines(bytes)) {
                ++lines;
                // The talker is searched anywhere in the line, so an other-talker sentence behind
                // garbage still counts.
                if (line.find("$GN") != std::string::npos || line.find("$GL") != std::string::npos) ++otherTalkers;
                const size_t dollar = line.rfind('$');
                const size_t star = line.rfind('*');
                // The checksum is checked only when the last '*' follows the last '$' and has
                // exactly two characters after it, so truncated lines are skipped. Because rfind
                // is used, a sentence after leading garbage is checked from its own '$'.
                if (dollar != std::string::npos && star != std::string::npos && star > dollar && star + 3 == line.size()) {
                    const uint8_t sum = NmeaChecksum(std::string_view(line).substr(dollar + 1, star - dollar - 1));
                    if (std::strtol(line.substr(star + 1).c_str(), nullptr, 16) != sum) ++badChecksums;
                }
            }
            Feed(rx, bytes);
        }
        EXPECT_EQ(otherTalkers > 0, cfg.otherTalkers);
        EXPECT_EQ(badChecksums > 0, cfg.checksumErrorRate > 0.0);
        // With only checksum damage, each line is either intact or has a bad checksum, so lines −
        // badChecksums = intact.
        if (cfg.checksumErrorRate > 0.0 && cfg.truncateRate == 0.0 && cfg.garbageRate == 0.0) {
            // Exactly the damaged sentences are dropped.
            EXPECT_EQ(rx.state.sentenceCount, intact);
            EXPECT_EQ(lines - badChecksums, intact);
        }
        // Without checksum damage, other talkers must leave both the sentence count and the
        // satellite count matching the engine.
        if (cfg.otherTalkers && cfg.checksumErrorRate == 0.0) {
            EXPECT_EQ(rx.state.sentenceCount, intact);  // other talkers count but decode nothing
            EXPECT_EQ(rx.state.satsInView, engine.Last().sats.size());
        }
        // Damaged input never stops the decoder for long.
        EXPECT_GT(rx.state.ggaCount, 300);
        EXPECT_LT(Distance(cfg.position, rx.state.latitude, rx.state.longitude), 100.0);
    }
}

// Over 3600 s with a 120 s mean interval, about 30 losses are expected, and the bounds of 10 to 60
// allow for chance. A loss is a change from fix to no fix.
TEST(SimEngine, FixLossEpisodesComeAndGo) {
    SimConfig cfg = BaseConfig(13);
    cfg.fixLossMeanInterval = 120.0;
    CSimEngine engine(cfg);
    CReceiver rx;
    int losses = 0;
    // hadFix starts true, so a loss at the very first epoch is counted.
    bool hadFix = true;
    for (int k = 0; k < 3600; ++k) {
        Feed(rx, Join(engine.Epoch(k)));
        const bool fix = rx.state.fixQuality != 0;
        // Fix quality, fix type and RMC status must agree at every epoch.
        EXPECT_EQ(fix, rx.state.fixType >= 2);
        EXPECT_EQ(fix, rx.state.rmcStatus == 'A');
        if (hadFix && !fix) ++losses;
        hadFix = fix;
    }
    EXPECT_GE(losses, 10);
    EXPECT_LE(losses, 60);
}

}  // namespace
}  // namespace tarnwell
