/*
 * Runs the kml command of tarnwell-cli as a separate program through RunCli and checks its exit
 * code, its standard error and the file it writes. A good run exits 0 and says nothing. A usage
 * error exits 2, names the option and writes no file. A failed conversion exits 1 with a one-line
 * message. The last test puts a small shell script named xdg-open at the front of PATH to record
 * what --open launches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "KmlTestUtil.h"

namespace tarnwell::test {
namespace {

using ::testing::HasSubstr;

// Holds the checked inputs and expected documents; the trailing slash lets file names be appended
// directly.
const std::string kData = std::string(TARNWELL_TEST_DATA) + "/kml/";

TEST(KmlCli, EveryOptionByteForByte) {
    const std::string dir = FreshDir();
    // Sets every option near the top of its range, one of them in the --name=value form, and
    // compares the result with the checked document byte for byte.
    const CliResult r = RunCli("kml " + kData + "small.nmea " + dir +
                               "small-options.kml --track-colour 255,0,0 --nofix-colour 17,34,51 "
                               "--2d-colour=170,187,204 --3d-colour 1,2,3 --track-width 100 --tick-scale 1.00 "
                               "--range 30000 --tilt 90 --altitude-mode absolute");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadWhole(dir + "small-options.kml"), ReadWhole(kData + "small-options.kml"));

    // The low end of each range must also be accepted, and the values must appear in the document
    // exactly as given.
    const CliResult low = RunCli("kml " + kData + "small.nmea " + dir +
                                 "low.kml --track-width 1 --tick-scale 0.01 --range 100 --tilt 0 --altitude-mode clamp");
    EXPECT_EQ(low.exitCode, 0) << low.err;
    const std::string d = ReadWhole(dir + "low.kml");
    EXPECT_THAT(d, HasSubstr("<scale>0.01</scale>"));
    EXPECT_THAT(d, HasSubstr("<range>100</range>\n  <tilt>0</tilt>"));
}

TEST(KmlCli, RefusesValuesOutsideTheRanges) {
    const std::string dir = FreshDir();
    // Each case is one step outside a range, a malformed value, an unknown option or an option
    // with no value. Read from the pairs: track width is a whole number from 1 to 100, tick scale
    // runs from 0.01 to 1.00, range from 100 to 30000, tilt from 0 to 90, and a colour is three
    // parts from 0 to 255.
    const std::string cases[] = {
        "--track-width 0",         "--track-width 101",       "--track-width 1.5",   "--tick-scale 0.009",
        "--tick-scale 1.01",       "--tick-scale x",          "--range 99",          "--range 30001",
        "--tilt -1",               "--tilt 91",               "--track-colour 256,0,0", "--nofix-colour 1,2",
        "--2d-colour 1,2,3,4",     "--3d-colour a,b,c",       "--altitude-mode sky", "--bogus 1",
        "--range",
    };
    for (const std::string& options : cases) {
        const CliResult r = RunCli("kml " + kData + "small.nmea " + dir + "out.kml " + options);
        EXPECT_EQ(r.exitCode, 2) << options;
        EXPECT_THAT(r.err, HasSubstr("tarnwell-cli kml: ")) << options;
        // The option name is the text before the first space; for "--range" find gives npos, so
        // substr keeps the whole string.
        EXPECT_THAT(r.err, HasSubstr(options.substr(0, options.find(' ')))) << options;
    }
    const CliResult noOutput = RunCli("kml " + kData + "small.nmea");
    EXPECT_EQ(noOutput.exitCode, 2);
    EXPECT_THAT(noOutput.err, HasSubstr("IN and OUT"));
    struct stat st {};
    // None of the refused runs above may have created out.kml.
    EXPECT_NE(stat((dir + "out.kml").c_str(), &st), 0) << "nothing is written on a usage error";
}

TEST(KmlCli, FailuresGiveTheMessagesAndExitOne) {
    const std::string dir = FreshDir();
    const CliResult missing = RunCli("kml " + dir + "absent.nmea " + dir + "out.kml");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "File '" + dir + "absent.nmea' not found\n");

    // A recording with only RMC yields no point, which is a failure (exit 1) rather than a usage
    // error.
    WriteFile(dir + "rmc.nmea", Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"));
    const CliResult empty = RunCli("kml " + dir + "rmc.nmea " + dir + "out.kml");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "Failed converting KML file\n");

    // /dev/full opens but refuses every write, so this reaches the write-failure path.
    const CliResult full = RunCli("kml " + kData + "small.nmea /dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "Cannot write output file\n");
}

// --open asks the desktop's opener, found on PATH; a stand-in records what it is given.
TEST(KmlCli, OpenRunsTheOpenerWhenTheResultIsNonZero) {
    const std::string dir = FreshDir();
    const std::string log = dir + "opened.txt";
    // The script appends each argument it receives to opened.txt, one per line.
    WriteFile(dir + "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + log + "\n");
    ASSERT_EQ(chmod((dir + "xdg-open").c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (dir + ":" + path).c_str(), 1);

    WriteFile(dir + "rmc.nmea", Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"));
    EXPECT_EQ(RunCli("kml --open " + dir + "rmc.nmea " + dir + "failed.kml").exitCode, 1);
    EXPECT_EQ(ReadWhole(log), "");  // result 0: no viewer

    EXPECT_EQ(RunCli("kml " + kData + "small.nmea " + dir + "written.kml --open").exitCode, 0);
    // A missing input is a failure too: the earlier document is not opened as if it were new.
    EXPECT_EQ(RunCli("kml --open " + dir + "absent.nmea " + dir + "written.kml").exitCode, 1);
    setenv("PATH", path.c_str(), 1);
    // Of the three runs, only the successful one launched the opener, and its sole argument was
    // the output path.
    EXPECT_EQ(ReadWhole(log), dir + "written.kml\n");
}

}  // namespace
}  // namespace tarnwell::test
