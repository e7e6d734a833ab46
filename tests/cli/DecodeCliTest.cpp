/*
 * Runs the built command-line tool's decode command on a recorded sample and on small files
 * written for each test, and checks the JSON state it prints. Default and --lines runs print one
 * final line, --each prints a line per dispatched sentence, "-" reads standard input, and failures
 * end with exit code 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "CliTestUtil.h"

namespace tarnwell::test {
namespace {

const std::string kSample = std::string(TARNWELL_TEST_DATA) + "/../../samples/walk-90s.nmea";

// Written in binary mode so that bytes above 127 reach the tool unchanged.
std::string WriteTemp(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(DecodeCli, FinalStateOfTheSample) {
    // Both modes must end the sample with one line holding the same final counts.
    for (const char* mode : {"", "--lines "}) {
        const CliResult r = RunCli("decode " + std::string(mode) + kSample);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
        EXPECT_NE(r.out.find("\"sentenceCount\":540,"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"ggaCount\":90,"), std::string::npos);
        EXPECT_NE(r.out.find("\"rmcStatus\":\"A\""), std::string::npos);
        EXPECT_NE(r.out.find("\"utcYear\":2026}"), std::string::npos);
    }
}

TEST(DecodeCli, EachPrintsOneLinePerDispatchedSentence) {
    const std::string path = WriteTemp("each.nmea",
                                       "$GPZDA,1*00\r\n"  // bad checksum: dropped
                                       "$GPGGA,010203,4807.0,N,01131.0,E,1,08,0.9,5.5,M,,M,,\r\n"
                                       "$GNRMC,x\r\n");
    // The ZDA line fails its checksum, so only the GGA and RMC lines print, with sentenceCount 1
    // and then 2.
    const CliResult r = RunCli("decode --each " + path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    EXPECT_EQ(r.out.find("{\"utcHour\":1,\"utcMinute\":2,\"utcSecond\":3,\"sentenceCount\":1,"), 0u) << r.out;
    EXPECT_NE(r.out.find("\"sentenceCount\":2,"), std::string::npos);
}

TEST(DecodeCli, LinesModeHoldsBackAnUnterminatedLastLine) {
    const std::string path = WriteTemp("unterminated.nmea", "$GPGGA,010203,,,,,1,,,,,,,,*67");
    EXPECT_NE(RunCli("decode " + path).out.find("\"ggaCount\":1,"), std::string::npos);
    // Without a line end, the last GGA is decoded by default but held back by --lines, giving
    // ggaCount 1 versus 0.
    EXPECT_NE(RunCli("decode --lines " + path).out.find("\"ggaCount\":0,"), std::string::npos);
}

TEST(DecodeCli, StandardInputAndEscapedBytes) {
    const std::string path = WriteTemp("status.nmea", "$GPRMC,1,\xB0,\r\n");
    const CliResult r = RunCli("decode - < " + path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"rmcStatus\":\"\\u00B0\""), std::string::npos) << r.out;
}

TEST(DecodeCli, Errors) {
    const CliResult missing = RunCli("decode /nonexistent/rec.nmea");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("/nonexistent/rec.nmea"), std::string::npos);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos);
    EXPECT_TRUE(missing.out.empty());

    const CliResult unknown = RunCli("decode --bogus " + kSample);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos);

    // A directory as input also fails with code 2.
    const CliResult dir = RunCli("decode /");
    EXPECT_EQ(dir.exitCode, 2);

    const CliResult help = RunCli("decode --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--lines"), std::string::npos);
}

}  // namespace
}  // namespace tarnwell::test
