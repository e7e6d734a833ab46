// `tarnwell-cli sky` against a plain second reading of the sky view: trails
// recorded at every change of the GGA second, the last trail smoothed, the file
// written literally from its layout table. Real and hostile recordings.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "../cli/CliTestUtil.h"
#include "nmea/Receiver.h"
#include "views/LiteralSkyFile.h"

namespace tarnwell::test {
namespace {

// The sky view as a second reader would build it, without the program's model.
class ReferenceSky {
public:
    // Only complete sentences, from a '$' through the next LF, are fed to the receiver; text
    // before a '$' is skipped, and a sentence with no LF ends playback.
    void Play(const std::string& text) {
        // Sentences are '$' through LF; the text ends at a NUL; an unterminated rest is not played.
        const std::string played = text.substr(0, text.find('\0'));
        size_t at = 0;
        for (;;) {
            const size_t dollar = played.find('$', at);
            if (dollar == std::string::npos) break;
            const size_t lf = played.find('\n', dollar);
            if (lf == std::string::npos) break;
            // The GGA second is read before feeding, so the sentence that changes it triggers a
            // snapshot of the satellite table as soon as it has been parsed.
            const uint8_t second = rx_.state.ggaSecond;
            rx_.parser.FeedBytes(played.data() + dollar, lf + 1 - dollar);
            if (rx_.state.ggaSecond != second) Record();
            at = lf + 1;
        }
    }

    // Layout: an empty spare list, 256 trail blocks indexed by PRN, each a count and 12-byte
    // records, then the smoothed points of one trail, then the satellites-in-view count and every
    // row of the receiver's table.
    std::string File() const {
        LiteralSkyFile f;
        f.U32(0);  // the spare list stays empty
        const std::vector<SatInfo>* last = nullptr;
        for (const auto& trail : trails_) {
            f.U32(static_cast<uint32_t>(trail.size()));
            for (const SatInfo& p : trail) f.Record(p.prn, p.snr, p.used, p.azimuth, p.elevation);
            // Trails are scanned in PRN order, so smoothing belongs to the highest PRN whose trail
            // has at least two points; if none qualifies, the smoothed count is 0.
            if (trail.size() > 1) last = &trail;
        }
        if (last == nullptr) {
            f.U32(0);
        } else {
            f.U32(static_cast<uint32_t>(last->size()));
            for (size_t i = 0; i < last->size(); ++i) {
                // Each smoothed point is 24 bytes: eight zero bytes, then the azimuth and
                // elevation doubles.
                f.bytes.append(8, '\0');
                const auto [a, e] = Smoothed(*last, i);
                f.Double(a);
                f.Double(e);
            }
        }
        // The whole table is written after the count, even when the count is larger or smaller
        // than the number of rows in use.
        f.U16(rx_.state.satsInView);
        for (const SatInfo& p : rx_.state.sats) f.Record(p.prn, p.snr, p.used, p.azimuth, p.elevation);
        return f.bytes;
    }

    // Total points over all trails; the test requires enough of them for the comparison to
    // exercise the trail blocks.
    size_t Points() const {
        size_t n = 0;
        for (const auto& t : trails_) n += t.size();
        return n;
    }

private:
    // The reported count can exceed the table, so at most 256 rows are read; PRNs over 255 have no
    // trail slot and are skipped, and a point is appended only when its position differs from the
    // trail's last point, so a stationary satellite adds one point.
    void Record() {
        const int rows = std::min<int>(rx_.state.satsInView, 256);
        for (int r = 0; r < rows; ++r) {
            const SatInfo& row = rx_.state.sats[r];
            if (row.prn > 255) continue;
            auto& trail = trails_[row.prn];
            if (trail.empty() || trail.back().elevation != row.elevation || trail.back().azimuth != row.azimuth) {
                trail.push_back(row);
            }
        }
        for (auto& trail : trails_) {
            // A trail over 100000 points is replaced by its points 12500 through 24999, which
            // leaves 12500.
            if (trail.size() > 100000) trail = std::vector<SatInfo>(trail.begin() + 12500, trail.begin() + 25000);
        }
    }

    // A nine-point window centred on i, with weights summing to 18, and indices clamped to the
    // trail's ends; for i = 0 in a three-point trail, the window reads points 0,0,0,0,0,1,2,2,2.
    static std::pair<double, double> Smoothed(const std::vector<SatInfo>& t, size_t i) {
        const int n = static_cast<int>(t.size());
        const int weights[9] = {1, 1, 2, 3, 4, 3, 2, 1, 1};
        auto at = [&](int k) -> const SatInfo& { return t[static_cast<size_t>(std::clamp(static_cast<int>(i) - 4 + k, 0, n - 1))]; };
        for (int k = 0; k < 9; ++k) {
            // If any point in the window is more than 15 away from the centre in azimuth or
            // elevation, the raw point is returned unsmoothed, so a jump such as 359 to 2 degrees
            // is never averaged.
            if (std::abs(at(k).azimuth - t[i].azimuth) > 15 || std::abs(at(k).elevation - t[i].elevation) > 15) {
                return {t[i].azimuth, t[i].elevation};
            }
        }
        double a = 0, e = 0;
        for (int k = 0; k < 9; ++k) {
            const double w = weights[k] * (1.0 / 18);
            a += w * at(k).azimuth;
            e += w * at(k).elevation;
        }
        return {a, e};
    }

    CReceiver rx_;
    std::array<std::vector<SatInfo>, 256> trails_;
};

// The process id keeps concurrent runs of the suite from sharing files in the temporary directory.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "tarnwell-skycli-" + std::to_string(::getpid()) + "-" + name;
}

// Two recordings are compared byte for byte against the reference: a bundled sample, and a
// simulated 30-minute run damaged with bad checksums, truncated sentences, garbage, other talkers
// and fix loss.
TEST(SkyCliTest, PlayedRecordingsGiveTheFileASecondReadingGives) {
    const std::string hostile = TempPath("hostile.nmea");
    const CliResult sim = RunCli(
        "sim --stdout --no-pacing --duration 1800 --time-scale 20 --utc-start 2026-03-01T06:00:00 --seed 9 "
        "--checksum-errors 0.03 --truncate 0.03 --garbage 0.03 --other-talkers --fix-loss 300 >" + hostile);
    ASSERT_EQ(sim.exitCode, 0) << sim.err;
    for (const std::string& recording :
         {std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea", hostile}) {
        SCOPED_TRACE(recording);
        ReferenceSky reference;
        reference.Play(ReadWhole(recording));
        ASSERT_GE(reference.Points(), 10u);
        const std::string out = TempPath("out.sky");
        const CliResult r = RunCli("sky '" + recording + "' --sky '" + out + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string written = ReadWhole(out);
        // The sizes are compared first so that a mismatch reports two lengths; the full comparison
        // below avoids printing kilobytes of binary.
        EXPECT_EQ(written.size(), reference.File().size());
        EXPECT_TRUE(written == reference.File());

        // Read back as "Open..." does, and summarised alike.
        const CliResult played = RunCli("sky '" + recording + "' --json");
        // Opening the written file must give the same JSON summary as playing the recording, so
        // every field the summary uses survives the file.
        const CliResult opened = RunCli("sky --open '" + out + "' --json");
        ASSERT_EQ(opened.exitCode, 0) << opened.err;
        EXPECT_EQ(opened.out, played.out);
        EXPECT_NE(played.out.find("\"trails\":{"), std::string::npos);
        std::remove(out.c_str());
    }
    std::remove(hostile.c_str());
}

// Five thousand zero bytes are refused with exit code 1, the message on stderr and no output;
// usage errors (no input, a non-numeric threshold, both a recording and --open) exit with 2, while
// a missing recording is a run failure with 1.
TEST(SkyCliTest, DamagedFileExitsWithTheMessageAndUsageErrorsWith2) {
    const std::string damaged = TempPath("damaged.sky");
    if (std::FILE* f = std::fopen(damaged.c_str(), "wb")) {
        const std::string zeros(5000, '\0');
        std::fwrite(zeros.data(), 1, zeros.size(), f);
        std::fclose(f);
    }
    const CliResult r = RunCli("sky --open '" + damaged + "' --json");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("Cannot open " + damaged + ": it is not a sky view data file"), std::string::npos) << r.err;
    std::remove(damaged.c_str());

    EXPECT_EQ(RunCli("sky").exitCode, 2);
    EXPECT_EQ(RunCli("sky a.nmea --threshold x").exitCode, 2);
    EXPECT_EQ(RunCli("sky a.nmea --open b.sky").exitCode, 2);
    EXPECT_EQ(RunCli("sky /nonexistent/a.nmea").exitCode, 1);
}

// At threshold 0 the mask has at least one point, and at 99 it is empty, so the threshold decides
// which points join the mask line.
TEST(SkyCliTest, ThresholdSelectsTheMaskLinePoints) {
    const std::string recording = TempPath("sky.nmea");
    ASSERT_EQ(RunCli("sim --stdout --no-pacing --duration 300 --time-scale 20 --seed 3 >" + recording).exitCode, 0);
    const CliResult all = RunCli("sky '" + recording + "' --threshold 0 --json");
    const CliResult none = RunCli("sky '" + recording + "' --threshold 99 --json");
    ASSERT_EQ(all.exitCode, 0);
    EXPECT_NE(all.out.find("\"mask\":[{"), std::string::npos) << all.out;
    EXPECT_NE(none.out.find("\"mask\":[]"), std::string::npos) << none.out;
    std::remove(recording.c_str());
}

}  // namespace
}  // namespace tarnwell::test
