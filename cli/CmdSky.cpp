// tarnwell-cli sky: play a recording into a fresh sky view and write its data
// file, or read a data file, and print a summary of either.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "FastPlayback.h"
#include "app/StationViews.h"
#include "common/Clock.h"
#include "nmea/Receiver.h"
#include "terminal/NmeaPlayer.h"
#include "views/SkyFile.h"
#include "views/SkyView.h"

namespace tarnwell::cli {
namespace {

// Runs the sky subcommand in one of two ways: it plays a recording into a fresh CSkyModel through
// a TrailSink, or it parses a sky data file into the model and a GpsState. RunSky parses the
// arguments and fills the model by one of these paths. It then runs the repaint's data steps with
// the chosen threshold. Last, it can write the model and satellite rows back out and print a JSON
// summary. Argument problems exit with 2 and the help text on stderr; file problems exit with 1
// and a message.
constexpr const char* kSkyHelp =
    "usage: tarnwell-cli sky IN.nmea [--sky OUT.sky] [--threshold N] [--json]\n"
    "       tarnwell-cli sky --open FILE.sky [--threshold N] [--json]\n"
    "\n"
    "Plays IN.nmea as the station's Play command does (at Fast) into a fresh sky\n"
    "view that is tracking: a trail point is recorded at every change of the GGA\n"
    "second. Then runs the data steps of one repaint (smoothing, qualifying list,\n"
    "mask line) and writes OUT.sky as \"Save as...\" would.\n"
    "With --open, loads FILE.sky as \"Open...\" does instead; a damaged file is\n"
    "refused with a message.\n"
    "\n"
    "  --sky OUT.sky    the data file to write (overwritten without asking)\n"
    "  --threshold N    the valid SNR threshold in dB-Hz (default 30)\n"
    "  --json           print a summary: trail lengths by PRN, the number of\n"
    "                   smoothed points, the mask line's satellites\n"
    "\n"
    "Exit codes: 0 done, 1 unreadable or damaged input or unwritable output,\n"
    "2 usage error.\n";

// Records the trail at every GGA second, on the player thread; the main
// thread reads the model only after the player has been joined.
class TrailSink final : public IPlaybackSink {
public:
    // Holds a reference, so the model must outlive the sink and the playback that drives it.
    explicit TrailSink(views::CSkyModel& model) : model_(model) {}
    void OnGgaSecondChanged(const GpsState& state) override {
        // Each change of the GGA second hands the satellites of that epoch to the model, which
        // appends trail points from them.
        model_.RecordTrailPoints(EpochSnapshot::Of(state).sats);
    }
    // An empty readError means the playback read its input without error; RunSky tests this after
    // PlayToTheEnd returns.
    void OnPlaybackEnded(const PlaybackSummary& summary) override { readError = summary.readError; }

    std::string readError;

private:
    views::CSkyModel& model_;
};

// Runtime failures: a one-line message on stderr and exit code 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tarnwell-cli sky: %s\n", message.c_str());
    return 1;
}

// Usage errors print the full help text after the message and return 2.
int Usage(const std::string& message) {
    std::fprintf(stderr, "tarnwell-cli sky: %s\n", message.c_str());
    std::fputs(kSkyHelp, stderr);
    return 2;
}

// Builds the JSON by hand. Trails are keyed by their PRN index and empty trails are skipped, so 12
// points at index 5 and 3 at index 17 give {"5":12,"17":3}.
void PrintJson(const views::CSkyModel& model) {
    std::string out = "{\"trails\":{";
    bool first = true;
    for (size_t prn = 0; prn < model.data.trails.size(); ++prn) {
        const size_t n = model.data.trails[prn].size();
        if (n == 0) continue;
        // The first flag, not prn == 0, decides the comma, because skipped PRNs mean the first
        // trail written can have any index.
        out += (first ? "\"" : ",\"") + std::to_string(prn) + "\":" + std::to_string(n);
        first = false;
    }
    out += "},\"smoothed\":" + std::to_string(model.data.smoothing.size());
    out += ",\"spare\":" + std::to_string(model.data.spare.size());
    out += ",\"mask\":[";
    for (size_t i = 0; i < model.mask.size(); ++i) {
        const SatInfo& p = model.mask[i];
        out += (i == 0 ? "" : ",");
        out += "{\"prn\":" + std::to_string(p.prn) + ",\"azimuth\":" + std::to_string(p.azimuth) +
               ",\"elevation\":" + std::to_string(p.elevation) + ",\"snr\":" + std::to_string(p.snr) + "}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
}

// Accepts only 1 to 9 plain digits, with no sign or spaces. The largest is 999999999, below
// INT32_MAX, so the loop cannot overflow. For example, "45" gives 4*10+5 = 45, and "-5" and ""
// give nullopt.
std::optional<int32_t> ParseThreshold(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

int RunSky(Args args) {
    std::string input, skyOut, openPath;
    bool json = false;
    int32_t threshold = 30;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Consumes the following argument and advances i past it, so the loop does not read it
        // again. Returns false when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // Help exits 0 wherever it appears, unless an earlier argument has already failed.
        if (a == "--help" || a == "-h") {
            std::fputs(kSkyHelp, stdout);
            return 0;
        }
        if (a == "--json") {
            json = true;
        } else if (a == "--sky") {
            if (!value(skyOut)) return Usage("--sky needs a file name");
        } else if (a == "--open") {
            if (!value(openPath)) return Usage("--open needs a file name");
        } else if (a == "--threshold") {
            std::string text;
            if (!value(text)) return Usage("--threshold needs a number");
            const std::optional<int32_t> t = ParseThreshold(text);
            if (!t) return Usage("--threshold needs a whole number of dB-Hz, not '" + text + "'");
            threshold = *t;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option '" + std::string(a) + "'");
        } else if (!input.empty()) {
            return Usage("only one recording may be given");
        } else {
            input = a;
        }
    }
    // Equal emptiness means both were given or neither was; exactly one source is required.
    if (input.empty() == openPath.empty()) return Usage("give either a recording or --open FILE.sky");
    if (!openPath.empty() && !skyOut.empty()) return Usage("--sky writes a played recording; not with --open");

    views::CSkyModel model;
    GpsState state;
    if (!openPath.empty()) {
        std::string error;
        const std::optional<std::vector<uint8_t>> bytes = views::ReadWholeFile(openPath, error);
        if (!bytes) return Fail("Cannot open " + openPath + ": " + error);
        std::optional<views::SkyFile> file = views::ParseSkyFile(*bytes, error);
        if (!file) return Fail("Cannot open " + openPath + ": it is not a sky view data file: " + error);
        // The parsed file is moved into both the model and the satellite state, so the state can
        // be written out the same way as after playback.
        views::ApplySkyFile(std::move(*file), model, state);
        // A loaded view repaints with what it holds: only the qualifying list and mask are rebuilt.
        std::vector<views::SmoothedPoint> loaded = model.data.smoothing;
        // RunDataSteps also recomputes smoothing, so the loaded points are saved beforehand and
        // put back afterwards.
        model.RunDataSteps(threshold);
        model.data.smoothing = std::move(loaded);
    } else {
        CReceiver receiver;
        TrailSink sink(model);
        // False means the recording could not be opened at all. A read error part-way through is
        // reported through the sink instead.
        if (!PlayToTheEnd(input, receiver, sink)) return Fail("Cannot open " + input);
        if (!sink.readError.empty()) return Fail(sink.readError);
        model.RunDataSteps(threshold);
        // Copied only after playback, so the satellite rows written below are those of the last
        // epoch played.
        state = receiver.state;
    }

    // Only the play path gets here with skyOut set, because the --open case was refused above.
    if (!skyOut.empty()) {
        // The span has the static extent kSatRows, so exactly that many rows of state.sats are
        // passed, whatever satsInView holds.
        const std::vector<uint8_t> bytes = views::WriteSkyFile(
            model.data, state.satsInView, std::span<const SatInfo, kSatRows>(state.sats, kSatRows));
        std::string error;
        if (!views::WriteWholeFile(skyOut, bytes, error)) return Fail("Cannot write " + skyOut + ": " + error);
    }
    if (json) PrintJson(model);
    // A failed flush still exits 1 even though the sky file has already been written.
    if (std::fflush(stdout) != 0) return Fail("cannot write the summary");
    return 0;
}

}  // namespace tarnwell::cli
