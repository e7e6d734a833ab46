// tarnwell-cli survey: a recording played into a freshly opened survey window,
// or a survey data file opened, without a window; the statistics as text or JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "FastPlayback.h"
#include "StderrMessageBox.h"
#include "Utf8.h"
#include "common/Clock.h"
#include "nmea/Receiver.h"
#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsAccessor.h"
#include "survey/SurveyAlt.h"
#include "survey/SurveyFile.h"
#include "survey/SurveyMap.h"
#include "survey/SurveyStats.h"
#include "terminal/NmeaPlayer.h"

namespace tarnwell::cli {
namespace {

using namespace tarnwell::survey;

// Runs the survey subcommand. It loads settings from the profile file and builds a survey with its
// map, altitude and statistics panes. It fills the survey either by playing a recording through
// CSurveySink or by opening a survey data file. Then it repaints the three panes once and prints
// the statistics as text or JSON. Every pane is reset before filling. The current values and DOPs
// come from the receiver state, which either playback or the opened file sets. A read error during
// playback still lets the figures print, but the exit code becomes 1.
constexpr const char* kSurveyHelp =
    "usage: tarnwell-cli survey IN.nmea [--svy OUT.svy] [--sample-all] [--json]\n"
    "       tarnwell-cli survey --open FILE.svy [--svy OUT.svy] [--json]\n"
    "\n"
    "Plays the recording IN as Play does (fast) into a freshly opened survey\n"
    "window: the survey samples at every change of the GGA second, and nothing is\n"
    "repainted meanwhile. Then the map, the altitude pane and the statistics are\n"
    "repainted once, in that order, and the survey is written to OUT as Save does.\n"
    "With --open, the survey data file is opened as Open does instead.\n"
    "\n"
    "Prints the statistics pane: Precision, Evaluation, Deviation and Accuracy\n"
    "(CEP50, CEP95, 2DRMS). Units and position format follow [Format] in\n"
    "./VELK.INI, the map's zoom and sigma setting [SurveyView].\n"
    "\n"
    "  --svy FILE      write the survey data file (replaced without asking)\n"
    "  --sample-all    sample all valid and invalid data\n"
    "  --json          print the figures as numbers instead: positions in degrees,\n"
    "                  deviations, spreads and accuracy in metres, shares in percent\n"
    "\n"
    "Exit codes: 0 done; 1 a file could not be read or written, or a survey data\n"
    "file is damaged (nothing is printed then); 2 usage.\n";

// input and open are mutually exclusive (checked after parsing). Unlike sky, svy may be combined
// with either one.
struct SurveyOptions {
    std::string input;
    std::string open;
    std::string svy;
    bool sampleAll = false;
    bool json = false;
};

// Prints only a pointer to --help, not the help text, and returns 2.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "tarnwell-cli survey: %s\n", message.c_str());
    std::fputs("Try 'tarnwell-cli survey --help'.\n", stderr);
    return 2;
}

// The player's reports, on the player thread: every new GGA second is sampled
// by the altitude, map and statistics panes in that order. The survey belongs
// to the player thread until the playback has been joined.
class CSurveySink final : public IPlaybackSink {
public:
    // Keeps references to the survey and both panes, which must outlive the playback.
    CSurveySink(CSurvey& survey, CSurveyMap& map, CSurveyAlt& alt, bool sampleAll)
        : survey_(survey), map_(map), alt_(alt), sampleAll_(sampleAll) {}

    // One sample input, built from the state of the new second, is passed to altitude, map and
    // statistics in that order, each with the same sampleAll flag.
    void OnGgaSecondChanged(const GpsState& state) override {
        const SurveySampleInput in = SampleInputFrom(state);
        alt_.Sample(in, sampleAll_);
        map_.Sample(in, sampleAll_);
        survey_.SampleStatistics(in, sampleAll_);
    }
    // The whole summary is copied so RunSurvey can check readError once playback is over.
    void OnPlaybackEnded(const PlaybackSummary& summary) override { summary_ = summary; }
    const PlaybackSummary& Summary() const { return summary_; }

private:
    CSurvey& survey_;
    CSurveyMap& map_;
    CSurveyAlt& alt_;
    bool sampleAll_;
    PlaybackSummary summary_;
};

// The text fields come in CP-1252 and are converted to UTF-8 before printing so that the degree
// sign shows correctly.
void PrintTexts(const SurveyStatsTexts& t) {
    auto row = [](const char* label, const std::string& value) {
        std::printf("  %-16s %s\n", label, Cp1252ToUtf8(value).c_str());
    };
    auto pair = [](const char* label, const std::string& count, const char* shareLabel, const std::string& share) {
        std::printf("  %-16s %-12s %-16s %s\n", label, count.c_str(), shareLabel, share.c_str());
    };
    std::printf("Precision\n");
    row("Samples:", t.precisionSamples);
    row("PDOP", t.pdop);
    row("HDOP", t.hdop);
    row("VDOP", t.vdop);
    row("HDOP <=1", t.hdopUpTo1);
    row("1< HDOP <=2", t.hdopUpTo2);
    row("HDOP >2", t.hdopAbove2);
    std::printf("Evaluation\n");
    row("Samples:", t.fixSamples);
    pair("Invalid:", t.invalid, "Invalid [%]:", t.invalidShare);
    pair("Valid 2D:", t.valid2D, "Valid 2D [%]:", t.valid2DShare);
    pair("Valid 3D:", t.valid3D, "Valid 3d [%]:", t.valid3DShare);
    pair("DGPS/SBAS:", t.dgps, "DGPS/SBAS [%]:", t.dgpsShare);
    std::printf("Deviation\n");
    // The warning line appears only when the statistics produced one.
    if (!t.warning.empty()) std::printf("  %s\n", t.warning.c_str());
    std::printf("  %-16s %-20s %-20s %s\n", "", "Latitude", "Longitude", "Altitude");
    auto columns = [](const char* label, const std::string& lat, const std::string& lon, const std::string& alt) {
        // Pad by characters, not bytes: the degree sign is two bytes in UTF-8.
        auto padded = [](const std::string& s) {
            std::string u = Cp1252ToUtf8(s);
            // Counts s.size(), the CP-1252 length, where each character is one byte. For example,
            // 51°30' is 6 characters, so 14 spaces are added, although the UTF-8 string has 7
            // bytes.
            for (size_t n = s.size(); n < 20; ++n) u += ' ';
            return u;
        };
        std::printf("  %-16s %s %s %s\n", label, padded(lat).c_str(), padded(lon).c_str(), Cp1252ToUtf8(alt).c_str());
    };
    columns("Samples:", t.latitude.samples, t.longitude.samples, t.altitude.samples);
    // The measure and the hemisphere are joined with one space into a single column.
    columns("Measure:", t.latitude.measure + " " + t.latitude.hemisphere,
            t.longitude.measure + " " + t.longitude.hemisphere, t.altitude.measure);
    columns("Mean Average:", t.latitude.mean, t.longitude.mean, t.altitude.mean);
    columns("Std. Deviation:", t.latitude.stdDeviation, t.longitude.stdDeviation, t.altitude.stdDeviation);
    columns("Max:", t.latitude.max, t.longitude.max, t.altitude.max);
    columns("Min:", t.latitude.min, t.longitude.min, t.altitude.min);
    columns("Delta:", t.latitude.delta, t.longitude.delta, t.altitude.delta);
    std::printf("Accuracy\n");
    row("CEP50:", t.cep50);
    row("CEP95:", t.cep95);
    row("2DRMS:", t.drms2);
}

// A minimal JSON writer that only appends. first_ decides whether the next key needs a leading
// comma. Callers must pair each Open with a Close, and pass nullptr as the key for the outermost
// object.
class CJson {
public:
    void Open(const char* key) {
        Key(key);
        out_ += '{';
        first_ = true;
    }
    void Close() {
        out_ += '}';
        // Set to false so that a sibling written after a closed object gets its comma.
        first_ = false;
    }
    void Number(const char* key, double v) {
        Key(key);
        // NaN has no JSON form and becomes null. Infinities become 1e999 or -1e999, which is valid
        // JSON number syntax.
        if (std::isnan(v)) {
            out_ += "null";
        } else if (std::isinf(v)) {
            out_ += v < 0 ? "-1e999" : "1e999";
        } else {
            char buf[32];
            // to_chars with no format gives the shortest text that reads back as the same double.
            const auto res = std::to_chars(buf, buf + sizeof buf, v);
            out_.append(buf, res.ptr);
        }
    }
    void Integer(const char* key, int v) {
        Key(key);
        out_ += std::to_string(v);
    }
    void Bool(const char* key, bool v) {
        Key(key);
        out_ += v ? "true" : "false";
    }
    std::string Text() const { return out_; }

private:
    // Writes the separator and the quoted key; with a null key only the separator is written.
    void Key(const char* key) {
        if (!first_) out_ += ',';
        first_ = false;
        if (key != nullptr) {
            out_ += '"';
            out_ += key;
            out_ += "\":";
        }
    }
    std::string out_;
    // Starts true so that the first member of the outer object gets no comma.
    bool first_ = true;
};

// Prints the numeric figures the pane kept from its repaint, not the formatted texts, so values
// appear in the units given by the help text.
void PrintJson(const SurveyFigures& f) {
    CJson j;
    j.Open(nullptr);
    j.Open("precision");
    j.Integer("samples", f.hdopSamples);
    j.Number("pdop", f.pdop);
    j.Number("hdop", f.hdop);
    j.Number("vdop", f.vdop);
    j.Number("hdopUpTo1Percent", f.hdopUpTo1Share);
    j.Number("hdopUpTo2Percent", f.hdopUpTo2Share);
    j.Number("hdopAbove2Percent", f.hdopAbove2Share);
    j.Close();
    j.Open("evaluation");
    j.Integer("samples", f.fixSamples);
    j.Number("invalid", f.invalid);
    j.Number("valid2D", f.valid2D);
    j.Number("valid3D", f.valid3D);
    j.Number("dgps", f.dgps);
    j.Number("invalidPercent", f.invalidShare);
    j.Number("valid2DPercent", f.valid2DShare);
    j.Number("valid3DPercent", f.valid3DShare);
    j.Number("dgpsPercent", f.dgpsShare);
    j.Close();
    j.Open("deviation");
    j.Integer("samples", f.validSamples);
    // Each axis becomes one nested object, with current value, mean, spread in metres, extremes
    // and delta in metres.
    auto axis = [&j](const char* name, double measure, double mean, double sdMetres, double max, double min,
                     double deltaMetres) {
        j.Open(name);
        j.Number("measure", measure);
        j.Number("mean", mean);
        j.Number("sdMetres", sdMetres);
        j.Number("max", max);
        j.Number("min", min);
        j.Number("deltaMetres", deltaMetres);
        j.Close();
    };
    axis("latitude", f.current.latitude, f.meanLatitude, f.sdLatitudeMetres, f.maxLatitude, f.minLatitude,
         f.deltaLatitudeMetres);
    axis("longitude", f.current.longitude, f.meanLongitude, f.sdLongitudeMetres, f.maxLongitude, f.minLongitude,
         f.deltaLongitudeMetres);
    axis("altitude", f.current.altitude, f.meanAltitude, f.sdAltitudeMetres, f.maxAltitude, f.minAltitude,
         f.deltaAltitudeMetres);
    j.Close();
    j.Open("accuracy");
    j.Integer("samples", f.accuracy.samples);
    j.Number("cep50Metres", f.accuracy.cep50);
    j.Number("cep95Metres", f.accuracy.cep95);
    j.Number("drms2Metres", f.accuracy.drms2);
    j.Close();
    // bufferFull sits at the top level, after the four sections.
    j.Bool("bufferFull", f.bufferFull);
    j.Close();
    std::printf("%s\n", j.Text().c_str());
}

}  // namespace

int RunSurvey(Args args) {
    SurveyOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Same consuming helper as in sky: it takes the following argument and skips it.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = std::string(args[++i]);
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kSurveyHelp, stdout);
            return 0;
        } else if (a == "--svy") {
            if (!value(options.svy)) return UsageError("--svy needs a file name");
        } else if (a == "--open") {
            if (!value(options.open)) return UsageError("--open needs a file name");
        } else if (a == "--sample-all") {
            options.sampleAll = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("unknown option '" + std::string(a) + "'");
        } else if (options.input.empty()) {
            options.input = std::string(a);
        } else {
            return UsageError("one recording only");
        }
    }
    // Exactly one source is required; equal emptiness means both or neither.
    if (options.input.empty() == options.open.empty()) return UsageError("give a recording or --open FILE.svy");

    // The profile must load before anything else. A failure exits 1 before any file is played or
    // opened.
    CProfileFile profile{std::string(kSettingsFileName)};
    if (const ProfileResult loaded = profile.Load(); !loaded) {
        std::fprintf(stderr, "tarnwell-cli survey: %s\n", loaded.message.c_str());
        return 1;
    }
    AppSettings settings;
    // Units and position format feed both the map options and the statistics format, so the two
    // panes agree.
    LoadSettings(settings, CSettingsAccessor(profile));
    SurveyMapOptions mapOptions;
    mapOptions.zoomFactor = settings.surveyZoomFactor;
    mapOptions.line = settings.surveyLine;
    mapOptions.sigma = settings.surveySigma;
    mapOptions.measure = settings.measure;
    mapOptions.position = settings.position;
    SurveyFormat format;
    format.measureUnit = settings.measure;
    format.positionFormat = settings.position;

    // A freshly opened survey window: each pane resets what it owns.
    CSurvey survey;
    CSurveyMap map(survey);
    CSurveyAlt alt(survey);
    CSurveyStatsPane stats;
    CReceiver receiver;
    map.Reset();
    ResetGpsState(receiver.state);
    alt.Reset();
    survey.ResetStatistics();
    stats.Reset();

    CStderrMessageBox messages("survey");
    int exitCode = 0;
    if (!options.open.empty()) {
        // Problems are reported through the stderr message box. nullopt exits 1 with nothing
        // printed.
        const std::optional<SurveyOpened> opened = OpenSurveyFile(options.open, survey, messages);
        if (!opened) return 1;
        // The receiver state takes the file's values, so the current values and DOPs below come
        // from the file.
        opened->ApplyTo(receiver.state);
        map.Touch();
    } else {
        CSurveySink sink(survey, map, alt, options.sampleAll);
        if (!PlayToTheEnd(options.input, receiver, sink)) {
            std::fprintf(stderr, "tarnwell-cli survey: cannot open %s\n", options.input.c_str());
            return 1;
        }
        // A read error part-way through does not stop the run: the statistics for what was sampled
        // still print, and the exit code becomes 1.
        if (!sink.Summary().readError.empty()) {
            std::fprintf(stderr, "tarnwell-cli survey: %s\n", sink.Summary().readError.c_str());
            exitCode = 1;
        }
    }

    // One repaint of the three panes. The map's client size does not change any
    // figure; this is the map pane of a new window's default layout.
    map.Prepare({650, 230}, mapOptions);
    // Map and altitude are prepared before the statistics repaint, the order the help text gives.
    alt.Prepare();
    // Repaint returns the texts for plain output and keeps the numeric figures that
    // stats.Figures() returns for --json.
    const SurveyStatsTexts texts = stats.Repaint(survey, CurrentValuesFrom(receiver.state), format);

    if (!options.svy.empty()) {
        // A write failure returns 1 before any statistics are printed.
        if (const std::string error = WriteSurveyFile(options.svy, survey, DopsFrom(receiver.state)); !error.empty()) {
            std::fprintf(stderr, "tarnwell-cli survey: cannot write %s: %s\n", options.svy.c_str(), error.c_str());
            return 1;
        }
    }
    if (options.json) {
        PrintJson(stats.Figures());
    } else {
        PrintTexts(texts);
    }
    // 1 only when playback hit a read error, otherwise 0.
    return exitCode;
}

}  // namespace tarnwell::cli
