// The converter against a plain, literal reading of the conversion: the whole
// text in memory, a list of every point, printf in the "C" locale. Hostile
// recordings (damaged sentences, odd line ends, extreme numbers) must give the
// same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "KmlTestUtil.h"
#include "kml/KmlDocument.h"
#include "nmea/Receiver.h"

namespace tarnwell::test {
namespace {

// One point for each accepted GGA: the coordinate line as printed, with its trailing newline; the
// fix type that picks a tick style; and the time used to drop repeats.
struct TrackPoint {
    std::string coordinateText;
    uint8_t fixType;
    std::string timeText;
};

// snprintf cuts output past 1199 characters and keeps the result NUL-terminated.
std::string Printf(const char* format, auto... args) {
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string ReferenceDocument(const std::string& file, const KmlJob& job, const std::string& name) {
    const std::string text(file.c_str());  // up to the first NUL
    CReceiver rx;
    std::vector<TrackPoint> points;
    int32_t counted = 0;
    // Each piece fed runs from a '$' up to just before the next line feed, so text between pieces
    // and a last line without a line feed are never fed. A later '$' inside the same line stays
    // part of that piece.
    for (size_t pos = 0;;) {
        const size_t dollar = text.find('$', pos);
        if (dollar == std::string::npos) break;
        const size_t lf = text.find('\n', dollar);
        if (lf == std::string::npos) break;
        rx.parser.FeedBytes(text.data() + dollar, lf - dollar);
        // pos rests on the line feed itself, so the next search for '$' starts just after the
        // piece.
        pos = lf;
        const GpsState& s = rx.state;
        // A point is taken only when ggaCount moved; sentences that leave it unchanged add no
        // point.
        if (s.ggaCount != counted) {
            counted = s.ggaCount;
            points.push_back({Printf("%f, %f, %f\n", s.longitude, s.latitude, s.altitude), s.fixType,
                              Printf("%02d:%02d:%02d", s.utcHour, s.utcMinute, s.utcSecond)});
        }
    }
    // No accepted GGA gives an empty document, which the test pairs with NothingDecoded.
    if (points.empty()) return "";

    const bool absolute = job.altitudeMode == KmlAltitudeMode::Absolute;
    std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://earth.google.com/kml/2.0\">\n";
    d += "<Document><name>" + kml::XmlText(name) + "</name>\n\n";
    // The view uses the receiver's final longitude and latitude after the whole file, with the
    // heading fixed at 0.
    d += Printf("<LookAt>\n  <longitude>%f</longitude>\n  <latitude>%f</latitude>\n  <range>%d</range>\n  "
                "<tilt>%d</tilt>\n  <heading>%d</heading>\n</LookAt>\n\n",
                rx.state.longitude, rx.state.latitude, job.range, job.tilt, 0);
    d += Printf("<Style id=\"Track\">\n  <LineStyle>\n    <color>%08X</color><width>%d</width>\n   </LineStyle>\n"
                "</Style>\n\n",
                job.trackColour, job.trackWidth);
    const auto style = [&](const char* id, uint32_t colour, const std::string& scale, const char* icon, int x, int y) {
        d += Printf("<Style id=\"%s\">\n  <IconStyle>\n    <color>%08X</color>\n    <scale>%s</scale>\n    <Icon>\n"
                    "      <href>root://icons/%s</href>\n      <x>%d</x>\n      <y>%d</y>\n      <w>32</w>\n"
                    "      <h>32</h>\n    </Icon>\n  </IconStyle>\n</Style>\n\n",
                    id, colour, scale.c_str(), icon, x, y);
    };
    // Two decimals: a tickScale of 0.07f prints as 0.07.
    const std::string tickScale = Printf("%1.2f", static_cast<double>(job.tickScale));
    style("NoFixTics", job.noFixColour, tickScale, "palette-2.png", 64, 128);
    style("2DTics", job.fix2dColour, tickScale, "palette-2.png", 64, 128);
    style("3DTicks", job.fix3dColour, tickScale, "palette-2.png", 64, 128);
    style("2D", job.fix2dColour, "1.0", "palette-5.png", 192, 224);
    style("3D", job.fix3dColour, "1.0", "palette-5.png", 192, 224);
    style("NoFix", job.noFixColour, "1.0", "palette-5.png", 192, 224);
    // Unknown reuses the 3D colour.
    style("Unknown", job.fix3dColour, "1.0", "palette-5.png", 192, 224);
    d += "<Folder>\n  <name>Track</name>\n  <Placemark>\n    <styleUrl>#Track</styleUrl>\n    <MultiGeometry>\n"
         "    <LineString>\n      <tessellate>1</tessellate>\n";
    // In absolute mode the first coordinate follows the opening tag on the same line; in
    // clampToGround it starts on the next line.
    d += absolute ? "      <altitudeMode>absolute</altitudeMode>\n      <coordinates>"
                  : "      <altitudeMode>clampToGround</altitudeMode>\n      <coordinates>\n";
    // Every timeText contains colons, so it never equals "0", and the first point is always
    // written. After that, a point is dropped when its time equals the one before: two GGAs at
    // 12:00:00 give one line.
    std::string previous = "0";
    for (TrackPoint& p : points) {
        // The indent is added in place, and the ticks loop depends on it: substr(8, size - 9)
        // strips these 8 spaces and the trailing newline.
        p.coordinateText = "        " + p.coordinateText;
        if (p.timeText != previous) d += p.coordinateText;
        // previous is updated even for dropped points, so only runs of consecutive equal times
        // collapse. A time that comes back later is written again.
        previous = p.timeText;
    }
    d += "      </coordinates>\n    </LineString>\n    </MultiGeometry>\n  </Placemark>\n</Folder>\n\n";
    d += "<Folder><name>Ticks</name>\n";
    previous = "0";
    // Only kept ticks are counted, so the names run 00000, 00001 and so on, with no gaps for
    // dropped points.
    int written = 0;
    for (const TrackPoint& p : points) {
        const bool skip = p.timeText == previous;
        previous = p.timeText;
        if (skip) continue;
        const std::string coordinates = p.coordinateText.substr(8, p.coordinateText.size() - 9);
        // Fix type 1 gives NoFixTics, 2 gives 2DTics, and any other value, including 0, gives
        // 3DTicks.
        d += Printf("  <Folder>\n    <name>%05d - %s</name>\n    <Placemark>\n      <styleUrl>#%s</styleUrl>\n"
                    "      <Point>\n        <tessellate>1</tessellate>",
                    written++, p.timeText.c_str(),
                    p.fixType == 1 ? "NoFixTics" : p.fixType == 2 ? "2DTics" : "3DTicks");
        d += absolute ? "<altitudeMode>absolute</altitudeMode>\n" : "<altitudeMode>clampToGround</altitudeMode>\n";
        // The printed "lon, lat, alt" is wrapped in commas: ",lon, lat, alt,".
        d += "        <coordinates>," + coordinates + ",</coordinates>\n      </Point>\n    </Placemark>\n  </Folder>\n";
    }
    d += "</Folder>\n\n<Folder><name>Marks</name>\n</Folder>\n\n</Document>\n</kml>\n\n";
    return d;
}

// Builds damaged NMEA from a seed. Every draw comes from one mt19937, so the same seed and the
// same call order always give the same text, and a failing seed can be rerun.
class HostileRecording {
public:
    explicit HostileRecording(uint32_t seed) : rng_(seed) {}

    // Each sentence is first built whole by Sentence and then damaged. The percentage chances are
    // checked independently, in this order.
    std::string Make(int sentences) {
        std::string out;
        for (int i = 0; i < sentences; ++i) {
            std::string s = Sentence(Body());
            if (Chance(15)) Damage(s);
            // This runs after Damage, so it removes whatever byte then sits second from the end.
            if (Chance(10)) s.erase(s.size() - 2, 1);          // LF only
            if (Chance(4)) s.erase(s.size() - 1);              // CR only: runs into the next line
            if (Chance(3)) s.insert(Pick(s.size()), "$GPGGA,"); // a sentence cut short
            out += s;
        }
        // The reference never feeds this line because it has no line feed, so the converter must
        // drop it too.
        if (Chance(50)) out += "$GPGGA,235959,0000.000,N,00000.000,E,1,08,0.9,1.0,M,,M,,*4E";  // no line feed
        return out;
    }

private:
    // Chance(15) is true when the draw modulo 100 falls in 0 to 14.
    bool Chance(uint32_t percent) { return rng_() % 100 < percent; }
    size_t Pick(size_t n) { return rng_() % n; }
    template <size_t N>
    const char* OneOf(const char* const (&options)[N]) {
        return options[Pick(N)];
    }

    // In 10 of 100 calls a malformed time comes back and the clock is not advanced. Otherwise the
    // clock gives hhmmss.cc: clock_ 43000 gives "115640.00".
    std::string Time() {
        if (Chance(10)) return OneOf({"", "999999", "1", "-10000", "2359", "12a456"});
        const long t = clock_++;
        return Printf("%02ld%02ld%02ld.%02ld", (t / 3600) % 24, (t / 60) % 60, t % 60, t % 100);
    }
    std::string Number() {
        // In 8 of 100 calls an empty, non-finite, huge, hex or malformed number comes back.
        // Otherwise (x - 100000) / 97, for x below 200000, lies within about ±1031 and is printed
        // with 0 to 5 decimals.
        if (Chance(8)) return OneOf({"", "nan", "-inf", "1e308", "-0", "0x1p-3", "99999999999999999999.5", "-"});
        return Printf("%.*f", static_cast<int>(Pick(6)), (static_cast<double>(rng_() % 200000) - 100000.0) / 97.0);
    }
    std::string Position() {
        if (Chance(10)) return ",,,";
        // Degrees are packed with minutes as ddmm.mmmm and dddmm.mmmm: the draws 48 and 70380 give
        // "4807.0380".
        return Printf("%02u%07.4f,%s,%03u%07.4f,%s", static_cast<unsigned>(Pick(90)),
                      static_cast<double>(Pick(600000)) / 10000.0, Chance(50) ? "N" : "S",
                      static_cast<unsigned>(Pick(180)), static_cast<double>(Pick(600000)) / 10000.0,
                      Chance(50) ? "E" : "W");
    }
    std::string Body() {
        // GGA is chosen three times in six, so most recordings have points. GSA carries valid and
        // invalid fix-type fields.
        switch (Pick(6)) {
        case 0:
        case 1:
        case 2:
            // This makes a GGA that uses the clock repeat the previous second, which exercises the
            // dropped repeats.
            if (Chance(3)) clock_ -= 1;  // a repeated second
            return "GPGGA," + Time() + "," + Position() + ",1,08,0.9," + Number() + ",M,46.9,M,,";
        case 3:
            return Printf("GPGSA,A,%s,04,05,,,,,,,,,,,2.5,1.3,2.1", OneOf({"1", "2", "3", "", "0", "9", "255"}));
        case 4:
            return "GPRMC," + Time() + ",A," + Position() + ",0.5,54.7,121226,,,A";
        default:
            return "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00";
        }
    }
    void Damage(std::string& s) {
        const size_t at = Pick(s.size());
        switch (Pick(4)) {
        case 0: s[at] = static_cast<char>(rng_() % 256); break;
        // Inserts one of '$', CR, LF, '*', ',' or an embedded NUL.
        case 1: s.insert(at, 1, "$\r\n*,\0"[Pick(6)]); break;
        case 2: s.erase(at, 1 + Pick(5)); break;
        // Runs of '7', up to 299 long, make fields overlong.
        default: s.insert(at, std::string(Pick(300), '7')); break;
        }
    }

    std::mt19937 rng_;
    long clock_ = 43000;
};

// 300 seeds vary the recording length (5 to 94 sentences), the altitude mode, the track colour,
// the tick scale and the width.
TEST(KmlReference, HostileRecordingsGiveTheSameBytes) {
    int documents = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        HostileRecording maker(seed);
        const std::string recording = maker.Make(5 + static_cast<int>(seed % 90));
        KmlSettings settings;
        settings.altitudeMode = seed % 2 == 0 ? KmlAltitudeMode::Absolute : KmlAltitudeMode::ClampToGround;
        settings.trackColour = RgbColour(static_cast<uint8_t>(seed), 7, 200);
        settings.tickScale = static_cast<float>(seed % 100 + 1) * 0.01f;
        settings.trackWidth = static_cast<int32_t>(seed % 100 + 1);
        const Converted c = ConvertText(recording, settings);
        // The reference gets the same settings through MakeKmlJob, so its colours, scale and width
        // match the converter's. The name it is given is the output file name without its
        // directory.
        settings.outputPath = "out.kml";
        const std::string expected = ReferenceDocument(recording, MakeKmlJob(settings), "out.kml");
        ASSERT_EQ(c.document, expected) << "seed " << seed;
        // The status must follow from the reference: an empty one means nothing was decoded.
        ASSERT_EQ(c.outcome.status, expected.empty() ? KmlStatus::NothingDecoded : KmlStatus::Written);
        if (!expected.empty()) ++documents;
    }
    // Keeps the byte comparison meaningful: most seeds must yield an actual document.
    EXPECT_GT(documents, 200);
}

// Long enough for the scratch files to be written and copied in several pieces.
TEST(KmlReference, LongRecording) {
    HostileRecording maker(4242);
    std::string recording = maker.Make(30000);
    std::replace(recording.begin(), recording.end(), '\0', 'x');  // a NUL would end it early
    const Converted c = ConvertText(recording);
    KmlSettings settings;
    EXPECT_EQ(c.document, ReferenceDocument(recording, MakeKmlJob(settings), "out.kml"));
    // 3 << 20 bytes is 3 MiB.
    EXPECT_GT(c.document.size(), size_t{3} << 20);
}

}  // namespace
}  // namespace tarnwell::test
