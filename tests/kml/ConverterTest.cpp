/*
 * Checks the NMEA-to-KML conversion inside the test process. ConvertText turns recording text into
 * a document in memory, while ConvertNmeaFileToKml works on real files and reports a KmlOutcome
 * with a status, a result and a message. It can also be given a message box, a stop token or a
 * progress callback. Result 1 goes with a written document and 0 with every failure shown here.
 * The helpers XmlText and AppendFixed are tested directly for name escaping and number format.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "KmlTestUtil.h"
#include "common/CommaLocale.h"
#include "kml/KmlDocument.h"

namespace tarnwell::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Holds the checked inputs and expected documents; the trailing slash lets file names be appended
// directly.
const std::string kData = std::string(TARNWELL_TEST_DATA) + "/kml/";

TEST(KmlConverter, SmallRecordingMatchesTheCheckedDocument) {
    // The recording holds a fix-less start, a 2D and a 3D fix, two GGA in one
    // second, a bad checksum, empty GGA fields, south/west positions and a
    // last sentence without a line feed.
    const Converted c = ConvertText(ReadWhole(kData + "small.nmea"), {}, "small.kml");
    // Success is status Written, result 1 and an empty message.
    EXPECT_EQ(c.outcome.status, KmlStatus::Written);
    EXPECT_EQ(c.outcome.result, 1);
    EXPECT_EQ(c.outcome.message, "");
    EXPECT_EQ(c.document, ReadWhole(kData + "small.kml"));
}

TEST(KmlConverter, NoGgaFailsAndLeavesTheOutputEmpty) {
    const std::string noGga = Sentence("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1") +
                              Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,");
    // A GGA whose last character is replaced by a carriage return yields no point here, like the
    // empty recording.
    const std::string unterminatedGga = Gga("123519").substr(0, Gga("123519").size() - 1) + "\r";
    for (const std::string& recording : {noGga, unterminatedGga, std::string()}) {
        // Even with a document given beforehand, a failed conversion must leave the output empty.
        const Converted c = ConvertText(recording, {}, "out.kml", "stale document");
        EXPECT_EQ(c.outcome.status, KmlStatus::NothingDecoded);
        EXPECT_EQ(c.outcome.result, 0);
        EXPECT_EQ(c.outcome.message, "Failed converting KML file");
        EXPECT_EQ(c.document, "");
    }
}

TEST(KmlConverter, OnePointPerSecondInTrackAndTicksButTheViewIsTheLastState) {
    // Two pairs of GGA fall in the seconds 12:00:00 and 12:00:01. The track and the ticks keep the
    // first sentence of each second: 48N 11E, then 48S 11W. The half-second point at 4830/01130
    // (ddmm.mmm, so 48.5 and 11.5) must never appear. The view uses the last sentence, 4900/01200,
    // which is 49 and 12.
    const std::string recording = Gga("120000.00", "4800.000,N,01100.000,E") +
                                  Gga("120000.50", "4830.000,N,01130.000,E") +
                                  Gga("120001.00", "4800.000,S,01100.000,W") +
                                  Gga("120001.00", "4900.000,N,01200.000,E");
    const Converted c = ConvertText(recording);
    EXPECT_EQ(CountOf(c.document, "        11.000000, 48.000000, 545.400000\n"), 1u);
    EXPECT_EQ(CountOf(c.document, "        -11.000000, -48.000000, 545.400000\n"), 1u);
    EXPECT_THAT(c.document, Not(HasSubstr("11.500000")));
    EXPECT_EQ(CountOf(c.document, "<name>0000"), 2u);
    EXPECT_THAT(c.document, HasSubstr("<name>00001 - 12:00:01</name>"));
    EXPECT_THAT(c.document, HasSubstr("<longitude>12.000000</longitude>\n  <latitude>49.000000</latitude>"));
}

// Each tick takes its style from the GSA mode in force when its GGA arrives. Before any GSA it is
// NoFix; after mode 2 it is 2D; after mode 3 it is 3D. Mode 7 is none of these, so 3D stays in
// force for the last tick.
TEST(KmlConverter, TickStyleFollowsTheLatestGsa) {
    const std::string recording = Gga("120000") + Sentence("GPGSA,A,2,04,05,09,,,,,,,,,,2.5,1.3,2.1") +
                                  Gga("120001") + Sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,1.8,0.9,1.5") +
                                  Gga("120002") + Sentence("GPGSA,A,7,,,,,,,,,,,,,,,") + Gga("120003");
    const std::string d = ConvertText(recording).document;
    const size_t t0 = d.find("00000 - 12:00:00"), t1 = d.find("00001 - 12:00:01"), t2 = d.find("00002 - 12:00:02"),
                 t3 = d.find("00003 - 12:00:03");
    ASSERT_NE(t3, std::string::npos) << d;
    // The wanted style being the first styleUrl after the tick's name means it is that tick's own
    // style.
    EXPECT_EQ(d.find("<styleUrl>#NoFixTics</styleUrl>", t0), d.find("<styleUrl>", t0));
    EXPECT_EQ(d.find("<styleUrl>#2DTics</styleUrl>", t1), d.find("<styleUrl>", t1));
    EXPECT_EQ(d.find("<styleUrl>#3DTicks</styleUrl>", t2), d.find("<styleUrl>", t2));
    EXPECT_EQ(d.find("<styleUrl>#3DTicks</styleUrl>", t3), d.find("<styleUrl>", t3));
}

TEST(KmlConverter, AltitudeModesAndColours) {
    KmlSettings absolute;
    absolute.altitudeMode = KmlAltitudeMode::Absolute;
    absolute.trackColour = RgbColour(255, 0, 0);
    const std::string a = ConvertText(Gga("120000"), absolute).document;
    EXPECT_THAT(a, HasSubstr("<altitudeMode>absolute</altitudeMode>\n      <coordinates>        11.516667, 48.117300"));
    EXPECT_THAT(a, HasSubstr("<tessellate>1</tessellate><altitudeMode>absolute</altitudeMode>\n        <coordinates>,"));
    EXPECT_THAT(a, HasSubstr("<color>FF0000FF</color><width>1</width>"));

    const std::string c = ConvertText(Gga("120000")).document;
    EXPECT_THAT(c, HasSubstr("<altitudeMode>clampToGround</altitudeMode>\n      <coordinates>\n        11.516667"));
    EXPECT_THAT(c, HasSubstr("<tessellate>1</tessellate><altitudeMode>clampToGround</altitudeMode>\n"));
    EXPECT_THAT(c, HasSubstr("<color>FF00FFFF</color><width>1</width>"));
}

TEST(KmlConverter, InputEndsAtTheFirstNul) {
    // The second GGA comes after the NUL, so only one tick name (00000) appears.
    const std::string recording = Gga("120000") + std::string(1, '\0') + Gga("120001");
    const std::string d = ConvertText(recording).document;
    EXPECT_EQ(CountOf(d, "<name>0000"), 1u);
}

// Keeps the last message shown, counts the calls and always answers Ok, so the converter's warning
// can be inspected.
struct RecordingMessageBox : IMessageBox {
    std::string text, caption;
    MsgIcon icon = MsgIcon::None;
    int shown = 0;
    MsgAnswer Show(const std::string& t, const std::string& c, MsgIcon i, MsgButtons) override {
        text = t;
        caption = c;
        icon = i;
        ++shown;
        return MsgAnswer::Ok;
    }
};

// A missing input is a failure (result 0), so no viewer opens a stale document.
TEST(KmlConverter, MissingInputIsAFailureAndTouchesNothing) {
    const std::string dir = FreshDir();
    KmlSettings s;
    s.inputPath = dir + "absent.nmea";
    s.outputPath = dir + "out.kml";
    WriteFile(s.outputPath, "earlier document");
    RecordingMessageBox box;
    // With a message box the call returns only the integer result; the failure text goes to the
    // box.
    EXPECT_EQ(ConvertNmeaFileToKml(MakeKmlJob(s), box), 0);
    EXPECT_EQ(box.text, "File '" + dir + "absent.nmea' not found");
    EXPECT_EQ(box.caption, kKmlMessageCaption);
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    // The earlier output file is neither truncated nor replaced.
    EXPECT_EQ(ReadWhole(s.outputPath), "earlier document");

    // A directory path is reported as InputMissing, just like an absent file.
    s.inputPath = dir;  // a directory is no recording either
    EXPECT_EQ(ConvertNmeaFileToKml(MakeKmlJob(s)).status, KmlStatus::InputMissing);
}

TEST(KmlConverter, OutputFailures) {
    const std::string dir = FreshDir();
    KmlSettings s;
    s.inputPath = dir + "in.nmea";
    WriteFile(s.inputPath, Gga("120000"));

    // The converter does not create missing parent directories.
    s.outputPath = dir + "no/such/dir/out.kml";
    KmlOutcome o = ConvertNmeaFileToKml(MakeKmlJob(s));
    EXPECT_EQ(o.status, KmlStatus::OutputNotCreated);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.message, "Cannot open output file");

    // A full disk: the document is not complete, so it is no success.
    s.outputPath = "/dev/full";
    o = ConvertNmeaFileToKml(MakeKmlJob(s));
    EXPECT_EQ(o.status, KmlStatus::WriteFailed);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.message, "Cannot write output file");
}

TEST(KmlConverter, DocumentNameIsValidXmlText) {
    EXPECT_THAT(ConvertText(Gga("120000"), {}, "a&b<c>.kml").document,
                HasSubstr("<Document><name>a&amp;b&lt;c&gt;.kml</name>\n"));
    // Each row pairs an input name with the exact bytes expected after XmlText. Valid UTF-8 passes
    // through unchanged. Anything else is handled byte by byte, so no byte vanishes from the name.
    const struct {
        std::string in, out;
    } cases[] = {
        {"K\xC3\xB6ln.kml", "K\xC3\xB6ln.kml"},                   // UTF-8 stays
        {"\xB0\x80.kml", "\xC2\xB0\xE2\x82\xAC.kml"},             // Windows-1252 bytes become UTF-8
        {"a\x01\x81.kml", "a\xEF\xBF\xBD\xEF\xBF\xBD.kml"},       // no XML character: U+FFFD
        {"\xE2\x82.kml", "\xC3\xA2\xE2\x80\x9A.kml"},             // cut-off sequence: byte by byte
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},         // a surrogate is no UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(kml::XmlText(c.in), c.out) << c.in;
}

TEST(KmlConverter, ConvertsAFileOntoItself) {
    const std::string recording = ReadWhole(kData + "small.nmea");
    // The third argument is the document name, here the output's file name, so both conversions
    // produce the same document.
    const std::string expected = ConvertText(recording, {}, "same.nmea").document;
    const std::string dir = FreshDir();
    KmlSettings s;
    s.inputPath = s.outputPath = dir + "same.nmea";
    WriteFile(s.inputPath, recording);
    // This can only match if the recording is read before the same file is overwritten.
    EXPECT_EQ(ConvertNmeaFileToKml(MakeKmlJob(s)).status, KmlStatus::Written);
    EXPECT_EQ(ReadWhole(s.outputPath), expected);
}

TEST(KmlConverter, StopRequestEndsWithAnEmptyOutput) {
    const std::string dir = FreshDir();
    KmlSettings s;
    s.inputPath = dir + "in.nmea";
    s.outputPath = dir + "out.kml";
    WriteFile(s.inputPath, Gga("120000") + Gga("120001"));
    std::stop_source stop;
    // Stopping before the call starts still creates the output, but leaves it empty, with status
    // Cancelled, result 0 and no message.
    stop.request_stop();
    const KmlOutcome o = ConvertNmeaFileToKml(MakeKmlJob(s), stop.get_token());
    EXPECT_EQ(o.status, KmlStatus::Cancelled);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(ReadWhole(s.outputPath), "");
}

TEST(KmlConverter, ProgressRisesToTheInputSize) {
    std::string recording;
    while (recording.size() < (size_t{9} << 20)) recording += Gga("120000") + Gga("120001");
    const std::string dir = FreshDir();
    KmlSettings s;
    s.inputPath = dir + "in.nmea";
    s.outputPath = dir + "out.kml";
    WriteFile(s.inputPath, recording);
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    const KmlOutcome o = ConvertNmeaFileToKml(MakeKmlJob(s), {}, [&](uint64_t scanned, uint64_t total) {
        calls.emplace_back(scanned, total);
    });
    EXPECT_EQ(o.status, KmlStatus::Written);
    ASSERT_GE(calls.size(), 3u);  // the start, every few megabytes, the end
    // Scanned bytes never go down, the total is always the full file size, and the last call
    // reports the whole file.
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_LE(calls[i - 1].first, calls[i].first);
        EXPECT_EQ(calls[i].second, recording.size());
    }
    EXPECT_EQ(calls.back().first, recording.size());
}

TEST(KmlConverter, ConversionsOnSeveralThreadsDoNotMeet) {
    const std::string recording = ReadWhole(kData + "small.nmea");
    const std::string expected = ReadWhole(kData + "small.kml");
    std::string documents[3];
    {
        // The jthreads join when this block ends, so all three documents are complete before they
        // are compared. Each thread writes only its own slot.
        std::jthread workers[3];
        for (int i = 0; i < 3; ++i) {
            workers[i] = std::jthread([&, i] { documents[i] = ConvertText(recording, {}, "small.kml").document; });
        }
    }
    for (const std::string& d : documents) EXPECT_EQ(d, expected);
}

// "%f" of the C library in the "C" locale, whatever locale the process has.
TEST(KmlConverter, NumbersAreTheCFormat) {
    // The values cover negative zero, rounding edges, values too small to show in six decimals,
    // and very large numbers. The largest double has 309 digits before the point, hence the
    // 400-byte buffer.
    const double values[] = {0.0,  -0.0,      0.0078125, 2.5e-7,   -1.0000005, 123.4567895, 48.1173,
                             1e15, -1.5e300, 1.7976931348623157e308, 5e-324};
    const std::string comma = CommaLocale(::testing::TempDir());
    // If no comma-decimal locale is found, the test falls back to "C" and checks only the plain
    // format.
    const std::string chosen = comma.empty() ? "C" : comma;
    std::setlocale(LC_NUMERIC, chosen.c_str());
    for (const double v : values) {
        std::string ours;
        kml::AppendFixed(ours, v);
        // The reference is formatted in the C locale, then the comma locale is restored, so
        // AppendFixed always runs under the comma locale.
        std::setlocale(LC_NUMERIC, "C");
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", v);
        std::setlocale(LC_NUMERIC, chosen.c_str());
        EXPECT_EQ(ours, expected) << v;
    }
    // Later tests in this process expect the C locale.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace tarnwell::test
