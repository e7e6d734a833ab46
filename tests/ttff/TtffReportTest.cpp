/*
 * Checks the statistics ComputeTtffReport draws from a list of TtffResult rows and the text
 * FormatTtffReport makes of them. It also checks TtffSeconds parsing of hh:mm:ss text and the CSV
 * that FormatTtffCsv builds and WriteTtffCsv writes to disk. Rows come from the Result helper,
 * where only status "Fix" makes a row valid, and only valid rows feed the time figures. Status
 * counts and the last cycle number use every row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ttff/TtffReport.h"

namespace tarnwell {
namespace {

// Builds a finished row for one receiver and restart mode. It is valid and shows mode " 3D " only
// when status is "Fix"; otherwise mode is " - ".
TtffResult Result(int number, const char* elapsed, const char* status, const char* end = "12:01:00") {
    TtffResult r;
    r.number = number;
    r.receiver = "Siskin";
    r.restart = "Hot Start";
    r.date = "2026/12/12";
    r.start = "12:00:00";
    r.end = end;
    r.elapsed = elapsed;
    r.utc = "11:01:00";
    r.status = status;
    r.valid = r.status == "Fix";
    r.fixMode = r.valid ? " 3D " : " - ";
    return r;
}

// The valid times are 35, 41 and 62 s. Statuses IM, TO and AU are counted but left out of min,
// max, average, median and the 95th percentile.
TEST(TtffReport, FiguresOfValidResultsOnly) {
    const std::vector<TtffResult> results = {
        Result(1, "00:00:35", "Fix"), Result(2, "00:00:41", "Fix"), Result(3, "00:00:20", "IM"),
        Result(4, "00:01:02", "Fix"), Result(5, "00:02:00", "TO"),  Result(6, "00:00:09", "AU"),
    };
    const TtffReport rep = ComputeTtffReport(results);
    EXPECT_TRUE(rep.hasResults);
    EXPECT_EQ(rep.receiver, "Siskin");
    EXPECT_EQ(rep.restart, "Hot Start");
    EXPECT_EQ(rep.lastNumber, 6);
    EXPECT_EQ(rep.validCount, 3);
    EXPECT_EQ(rep.maxTtff, 62);
    EXPECT_EQ(rep.minTtff, 35);
    // Average is (35 + 41 + 62) / 3 = 46.
    EXPECT_FLOAT_EQ(rep.average, 46.0f);
    EXPECT_DOUBLE_EQ(rep.median, 41.0);
    // Nearest rank takes the ceil(0.95 × n)-th smallest; with n = 3 that is the 3rd, 62 s.
    EXPECT_EQ(rep.percentile95, 62);
    EXPECT_EQ(rep.fixCount, 3);
    EXPECT_EQ(rep.imCount, 1);
    EXPECT_EQ(rep.toCount, 1);
    EXPECT_EQ(rep.auCount, 1);
    const std::string text = FormatTtffReport(rep);
    EXPECT_NE(text.find("No. of valid meas : 3\n"), std::string::npos);
    EXPECT_NE(text.find("Average [s] : 46.0\n"), std::string::npos);
    EXPECT_NE(text.find("Min. TTFF [s] : 35\n"), std::string::npos);
}

// Both an empty list and a list with only a timeout give zero figures. Only the empty list reports
// no results, and the zero average still prints as 0.0.
TEST(TtffReport, NoValidResultGivesZeros) {
    for (const auto& results : {std::vector<TtffResult>{}, std::vector<TtffResult>{Result(1, "00:01:00", "TO")}}) {
        const TtffReport rep = ComputeTtffReport(results);
        EXPECT_EQ(rep.hasResults, !results.empty());
        EXPECT_EQ(rep.validCount, 0);
        EXPECT_EQ(rep.maxTtff, 0);
        EXPECT_EQ(rep.minTtff, 0);
        EXPECT_EQ(rep.average, 0.f);
        EXPECT_NE(FormatTtffReport(rep).find("Average [s] : 0.0\n"), std::string::npos);
    }
}

// Times run from 1 to count seconds. Median is the middle value or the mean of the two middle ones
// (20 gives (10 + 11) / 2 = 10.5). The percentile is the ceil(0.95 × n)-th value (21 gives rank
// 20).
TEST(TtffReport, MedianAndNearestRankPercentile) {
    struct Case {
        int count;
        double median;
        int p95;
    };
    for (const Case c : {Case{1, 1.0, 1}, Case{2, 1.5, 2}, Case{20, 10.5, 19}, Case{21, 11.0, 20}, Case{100, 50.5, 95}}) {
        std::vector<TtffResult> results;
        // Listed in reverse so that sorting matters.
        for (int i = c.count; i >= 1; --i) {
            char elapsed[16];
            // Turns i seconds into minutes and seconds, for example 100 into "00:01:40".
            std::snprintf(elapsed, sizeof elapsed, "00:%02d:%02d", i / 60, i % 60);
            results.push_back(Result(c.count - i + 1, elapsed, "Fix"));
        }
        const TtffReport rep = ComputeTtffReport(results);
        EXPECT_DOUBLE_EQ(rep.median, c.median) << c.count;
        EXPECT_EQ(rep.percentile95, c.p95) << c.count;
    }
}

// Hours, minutes and seconds sum to seconds, and the hour field may be longer than two digits.
// Empty or non-numeric parts, a missing or extra field, or another separator give -1.
TEST(TtffReport, ElapsedTextToSeconds) {
    EXPECT_EQ(TtffSeconds("00:01:02"), 62);
    EXPECT_EQ(TtffSeconds("01:00:00"), 3600);
    EXPECT_EQ(TtffSeconds("100:00:01"), 360001);
    for (const char* bad : {"", "12:00", "ab:cd:ef", "00:00:", ":00:00", "00:00:00:00", "00-00-35"}) {
        EXPECT_EQ(TtffSeconds(bad), -1) << bad;
    }
}

// The header block and the column line come first, then one line per result with a three-digit
// number. TStat is 1 only for valid rows. The running cycle has just number, date and start, so
// its other fields stay empty.
TEST(TtffCsv, ExactBytesWithARunningCycle) {
    std::vector<TtffResult> results = {Result(1, "00:00:35", "Fix", "12:00:35"), Result(2, "00:00:07", "AU")};
    TtffResult running;
    running.number = 3;
    running.receiver = "Siskin";
    running.restart = "Hot Start";
    running.date = "2026/12/12";
    running.start = "12:02:00";
    results.push_back(running);
    const std::string expected =
        "############################################################\n"
        "GPS Tarnwell 3.1B1b\n"
        "TTFF Test - Siskin - Hot Start\n"
        "############################################################\n"
        "TNo,Date,Start,End,Elapsed,UTC,Status,Mode,TStat\n"
        "001,2026/12/12,12:00:00,12:00:35,00:00:35,11:01:00,Fix, 3D ,1\n"
        "002,2026/12/12,12:00:00,12:01:00,00:00:07,11:01:00,AU, - ,0\n"
        "003,2026/12/12,12:02:00,,,,,,0\n";
    EXPECT_EQ(FormatTtffCsv(results), expected);
}

// A second result numbered 1 opens a new header block after an empty line. An empty list gives an
// empty string.
TEST(TtffCsv, EveryCycleOneStartsAHeaderBlockAfterAnEmptyLine) {
    const std::vector<TtffResult> results = {Result(1, "00:00:35", "Fix"), Result(1, "00:00:36", "Fix")};
    const std::string csv = FormatTtffCsv(results);
    EXPECT_EQ(csv.rfind("############################################################\n", 0), 0u);
    const std::string between = "001,2026/12/12,12:00:00,12:01:00,00:00:35,11:01:00,Fix, 3D ,1\n\n####";
    EXPECT_NE(csv.find(between), std::string::npos);
    EXPECT_TRUE(FormatTtffCsv({}).empty());
}

// Reads in binary, so line endings are compared byte for byte.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two writes of the same results give identical files that match FormatTtffCsv. A path in a
// missing directory fails, and the error text names that path.
TEST(TtffCsv, WritingTwiceGivesIdenticalFilesAndAnUnwritablePathSaysWhy) {
    const std::vector<TtffResult> results = {Result(1, "00:00:35", "Fix")};
    const std::string dir = ::testing::TempDir();
    std::string error;
    ASSERT_TRUE(WriteTtffCsv(dir + "ttff_a.csv", results, error)) << error;
    ASSERT_TRUE(WriteTtffCsv(dir + "ttff_b.csv", results, error)) << error;
    EXPECT_EQ(ReadFile(dir + "ttff_a.csv"), FormatTtffCsv(results));
    EXPECT_EQ(ReadFile(dir + "ttff_a.csv"), ReadFile(dir + "ttff_b.csv"));
    // The files are removed before the failure check, so a failed expectation below does not leave
    // them behind.
    std::remove((dir + "ttff_a.csv").c_str());
    std::remove((dir + "ttff_b.csv").c_str());

    EXPECT_FALSE(WriteTtffCsv(dir + "no-such-dir/x.csv", results, error));
    EXPECT_NE(error.find("no-such-dir/x.csv"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarnwell
