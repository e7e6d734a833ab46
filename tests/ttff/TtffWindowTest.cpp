// The window's plain logic: reading the controls into a test, and the CSV the
// window and tarnwell-cli ttff both write through WriteTtffCsv.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ttff/TtffWindow.h"

namespace tarnwell {
namespace {

// Reads the whole file in binary, so the comparison below is byte for byte.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Count text becomes the cycle count. An offset of "Random" sets randomOffset with 0 seconds,
// while a number becomes the pause in seconds. Receiver, mode and timeout pass through unchanged.
TEST(TtffWindowLogic, ControlsBecomeSettings) {
    struct Case {
        const char* count;
        const char* offset;
        int cycles;
        bool random;
        int pause;
    };
    const Case cases[] = {{"1", "0", 1, false, 0}, {"500", "Random", 500, true, 0}, {"50", "29", 50, false, 29}};
    for (const Case& c : cases) {
        TtffFormValues v;
        v.receiverIndex = 5;
        v.countText = c.count;
        v.offsetText = c.offset;
        v.mode = RestartMode::Warm;
        v.timeoutOn = true;
        v.timeoutMinutes = 2;
        const TtffSettings s = TtffSettingsFrom(v);
        EXPECT_EQ(s.cycleCount, c.cycles) << c.count;
        EXPECT_EQ(s.randomOffset, c.random) << c.offset;
        EXPECT_EQ(s.offsetSeconds, c.pause) << c.offset;
        EXPECT_EQ(s.receiverIndex, 5);
        EXPECT_EQ(s.mode, RestartMode::Warm);
        EXPECT_TRUE(s.timeoutOn);
        EXPECT_EQ(s.timeoutMinutes, 2);
    }
    // There are 31 offset choices, and the minute list ends at 60.
    EXPECT_EQ(TtffOffsetTexts().size(), 31u);
    EXPECT_EQ(TtffMinuteTexts().back(), "60");
}

// Row texts pad the number to three digits and give an unset field an empty text. An empty report
// leaves receiver, restart and cycles unset and shows zeros, with the average as 0.0.
TEST(TtffWindowLogic, RowTextsAndReportTexts) {
    TtffResult r;
    r.number = 7;
    r.date = "2026/12/12";
    r.start = "12:00:00";
    r.status = "";
    const auto row = TtffRowTexts(r);
    EXPECT_EQ(row[0], "007");
    EXPECT_EQ(row[2], "12:00:00");
    EXPECT_EQ(row[4], "");

    const TtffReportTexts none = TtffReportFields(ComputeTtffReport({}));
    EXPECT_FALSE(none.receiver || none.restart || none.cycles);
    EXPECT_EQ(none.valid + "/" + none.maxTtff + "/" + none.minTtff + "/" + none.average, "0/0/0/0.0");
}

// The fixture is the window's export of a cold campaign (fixes after 35, 41
// and 62 s, the fourth cycle stopped); the command-line tool writes its CSV
// through the same function, so both give these bytes for these results.
TEST(TtffWindowLogic, CsvIsTheFixtureByteForByte) {
    struct Row {
        const char *start, *end, *elapsed, *status;
    };
    // Each row starts where the previous one ended.
    const Row rows[] = {{"12:00:01", "12:00:36", "00:00:35", "Fix"},
                        {"12:00:36", "12:01:17", "00:00:41", "Fix"},
                        {"12:01:17", "12:02:19", "00:01:02", "Fix"},
                        {"12:02:19", "12:02:20", "00:00:01", "AU"}};
    std::vector<TtffResult> results;
    for (const Row& row : rows) {
        TtffResult r;
        r.number = static_cast<int>(results.size()) + 1;
        r.receiver = "PetrelD";
        r.restart = "Cold Start";
        r.date = "2026/12/12";
        r.start = row.start;
        r.end = row.end;
        r.elapsed = row.elapsed;
        r.utc = "12:34:56";
        r.status = row.status;
        r.valid = r.status == "Fix";
        r.fixMode = r.valid ? " 3D " : " - ";
        results.push_back(r);
    }
    // The process id in the name keeps concurrent runs from writing the same file.
    const std::string path = ::testing::TempDir() + "ttff-fixture-" + std::to_string(getpid()) + ".csv";
    std::string error;
    ASSERT_TRUE(WriteTtffCsv(path, results, error)) << error;
    // Compares against the stored fixture under the test data directory.
    EXPECT_EQ(ReadWhole(path), ReadWhole(TARNWELL_TEST_DATA "/ttff/cold-35-41-62-au.csv"));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tarnwell
