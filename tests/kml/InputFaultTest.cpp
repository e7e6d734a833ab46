// The recording changes under a running conversion: another program shortens
// it or removes it. Neither may take the converter down, and a shortened input
// must not give a document that passes for the whole recording.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "KmlTestUtil.h"

namespace tarnwell::test {
namespace {

// True once this process holds `path` open or mapped.
bool HeldOpen(const std::string& path) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError).string() == path) return true;
    }
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with(" " + path)) return true;
    }
    return false;
}

std::string Recording(int seconds) {
    std::string text;
    char time[16];
    for (int t = 0; t < seconds; ++t) {
        std::snprintf(time, sizeof time, "%02d%02d%02d", t / 3600 % 24, t / 60 % 60, t % 60);
        text += Gga(time) + Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,1.8,0.9,1.5");
    }
    return text;
}

TEST(KmlInputFaults, AShortenedRecordingIsReportedAndARemovedOneConvertsWhole) {
    const std::string recording = Recording(40000);  // about 4 MB
    struct Case {
        const char* name;
        bool shorten;
    } cases[] = {{"shortened", true}, {"removed", false}};
    for (const Case& c : cases) {
        const std::string dir = FreshDir();
        KmlSettings s;
        s.inputPath = dir + "in.nmea";
        WriteFile(s.inputPath, recording);
        const std::string expected = ConvertText(recording, {}, "doc.kml").document;

        // The document goes into a pipe, so the converter waits at its output,
        // input already open, until the input has been changed.
        s.outputPath = dir + "doc.kml";
        ASSERT_EQ(::mkfifo(s.outputPath.c_str(), 0600), 0);
        std::future<KmlOutcome> running =
            std::async(std::launch::async, [job = MakeKmlJob(s)] { return ConvertNmeaFileToKml(job); });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!HeldOpen(s.inputPath) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(HeldOpen(s.inputPath)) << c.name;
        if (c.shorten) {
            ASSERT_EQ(::truncate(s.inputPath.c_str(), 1000), 0);
        } else {
            ASSERT_EQ(::unlink(s.inputPath.c_str()), 0);
        }
        std::string document;
        const int fd = ::open(s.outputPath.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) document.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        const KmlOutcome outcome = running.get();

        if (c.shorten) {
            EXPECT_EQ(outcome.status, KmlStatus::ReadFailed);
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.message, "Cannot read '" + s.inputPath + "': the file became shorter while it was read");
            EXPECT_EQ(document, "");
        } else {
            EXPECT_EQ(outcome.status, KmlStatus::Written);
            EXPECT_EQ(document, expected);
        }
    }
}

// A last line many megabytes long without a line feed, its GGA at the start:
// it is not taken, as a short one would not be, though it spans many reads.
TEST(KmlInputFaults, AnEndlessLastLineIsNotTaken) {
    std::string unterminated = Gga("120001", "4900.000,N,01200.000,E");
    unterminated.pop_back();
    const Converted c = ConvertText(Gga("120000", "4800.000,N,01100.000,E") + unterminated +
                                    std::string(size_t{24} << 20, 'x'));
    EXPECT_EQ(c.outcome.status, KmlStatus::Written);
    EXPECT_EQ(CountOf(c.document, "<name>0000"), 1u);
    EXPECT_NE(c.document.find("<longitude>11.000000</longitude>\n  <latitude>48.000000</latitude>"),
              std::string::npos);
}

}  // namespace
}  // namespace tarnwell::test
