// tarnwell-cli kml: convert a recording into a KML track document.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "Commands.h"
#include "kml/KmlConverter.h"

extern char** environ;

namespace tarnwell::cli {
namespace {

constexpr const char* kKmlHelp =
    "usage: tarnwell-cli kml IN OUT [OPTIONS]\n"
    "\n"
    "Converts the NMEA recording IN into the KML document OUT: a track through\n"
    "every GGA position, a tick per position coloured by fix type, and a view of\n"
    "the last position.\n"
    "\n"
    "  --track-colour R,G,B         track line colour       (default 255,255,0)\n"
    "  --nofix-colour R,G,B         ticks without a fix     (default 255,0,0)\n"
    "  --2d-colour R,G,B            ticks with a 2D fix     (default 0,0,255)\n"
    "  --3d-colour R,G,B            ticks with a 3D fix     (default 0,255,0)\n"
    "  --track-width N              1 to 100                (default 1)\n"
    "  --tick-scale F               0.01 to 1.00            (default 0.15)\n"
    "  --range M                    view range in metres, 100 to 30000 (default 5000)\n"
    "  --tilt D                     view tilt in degrees, 0 to 90      (default 0)\n"
    "  --altitude-mode clamp|absolute                       (default clamp)\n"
    "  --open                       open OUT with xdg-open once it is written\n"
    "\n"
    "Colour components are 0 to 255. Options take their value as the next word or\n"
    "after '='.\n"
    "\n"
    "Exit codes: 0 document written, 1 conversion failed or IN missing,\n"
    "2 usage error.\n";

// Returns 2 so that callers can return its result directly as the usage exit code.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "tarnwell-cli kml: %s\n", problem.c_str());
    std::fprintf(stderr, "Try 'tarnwell-cli kml --help'.\n");
    return 2;
}

// Accepts only when from_chars uses up the whole text, so "12x" and "" give nullopt. from_chars
// also takes no leading '+' or whitespace.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Both bounds are inclusive; parse failure and out-of-range both give nullopt.
std::optional<int32_t> ParseInt(std::string_view text, int32_t low, int32_t high) {
    const auto value = ParseWhole<int32_t>(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// The first two parts end at a comma and the third takes the rest, so "255,0,0" gives 255, 0, 0.
// "1,2" fails because the second search finds no comma, and "1,2,3,4" fails because "3,4" is not a
// whole number.
std::optional<uint32_t> ParseColour(std::string_view text) {
    int32_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) return std::nullopt;
        const auto part = ParseInt(text.substr(0, comma), 0, 255);
        if (!part) return std::nullopt;
        parts[i] = *part;
        // Skips the comma after the first two parts; after the third part it empties the text.
        text.remove_prefix(i < 2 ? comma + 1 : comma);
    }
    return RgbColour(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2]));
}

// Runs the desktop's handler for the file and waits for the launcher (not for
// the viewer it starts). A launcher that cannot run is reported and ignored.
void OpenWithDesktop(const std::string& path) {
    // Copies are taken because posix_spawnp wants non-const char* arguments.
    std::string program = "xdg-open";
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno, hence
    // strerror(rc).
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "tarnwell-cli kml: cannot start xdg-open: %s\n", std::strerror(rc));
        return;
    }
    int status = 0;
    // Retries only when interrupted by a signal; other waitpid failures end the wait silently. The
    // launcher's exit status is not examined.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

int RunKml(Args args) {
    KmlSettings settings;
    bool open = false;
    std::string positional[2];
    size_t positionalCount = 0;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // A word is positional after "--", when it is a lone "-", or when it does not start with
        // '-'. A third positional word is a usage error.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            if (positionalCount == 2) return Usage("too many arguments");
            positional[positionalCount++] = std::string(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kKmlHelp, stdout);
            return 0;
        }
        if (arg == "--open") {
            open = true;
            continue;
        }
        std::string_view value;
        // Both "--range=500" and "--range 500" work. A value after a space may itself start with
        // '-', so "--tilt -5" takes "-5" and the range check rejects it. "--open=x" splits into
        // the name "--open", which then counts as an unknown option.
        const size_t eq = arg.find('=');
        if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return Usage("option '" + std::string(arg) + "' needs a value");
        }
        const std::string name(arg);

        if (name == "--track-colour" || name == "--nofix-colour" || name == "--2d-colour" || name == "--3d-colour") {
            const auto colour = ParseColour(value);
            if (!colour) return Usage(name + " wants R,G,B with components from 0 to 255");
            // The reference selects which settings field receives the parsed colour, so one parse
            // path serves all four options.
            uint32_t& target = name == "--track-colour"   ? settings.trackColour
                               : name == "--nofix-colour" ? settings.noFixColour
                               : name == "--2d-colour"    ? settings.fix2dColour
                                                          : settings.fix3dColour;
            target = *colour;
        } else if (name == "--track-width") {
            const auto width = ParseInt(value, KmlLimits::kMinTrackWidth, KmlLimits::kMaxTrackWidth);
            if (!width) return Usage("--track-width wants a whole number from 1 to 100");
            settings.trackWidth = *width;
        } else if (name == "--tick-scale") {
            const auto scale = ParseWhole<double>(value);
            // The negated comparison also rejects NaN, which from_chars can parse, because NaN
            // fails both comparisons.
            if (!scale || !(*scale >= KmlLimits::kMinTickScale && *scale <= KmlLimits::kMaxTickScale)) {
                return Usage("--tick-scale wants a number from 0.01 to 1.00");
            }
            // Narrowed to float only after the range check, on the double value.
            settings.tickScale = static_cast<float>(*scale);
        } else if (name == "--range") {
            const auto range = ParseInt(value, KmlLimits::kMinRange, KmlLimits::kMaxRange);
            if (!range) return Usage("--range wants whole metres from 100 to 30000");
            settings.range = *range;
        } else if (name == "--tilt") {
            const auto tilt = ParseInt(value, KmlLimits::kMinTilt, KmlLimits::kMaxTilt);
            if (!tilt) return Usage("--tilt wants whole degrees from 0 to 90");
            settings.tilt = *tilt;
        } else if (name == "--altitude-mode") {
            if (value == "clamp") {
                settings.altitudeMode = KmlAltitudeMode::ClampToGround;
            } else if (value == "absolute") {
                settings.altitudeMode = KmlAltitudeMode::Absolute;
            } else {
                return Usage("--altitude-mode wants 'clamp' or 'absolute'");
            }
        } else {
            return Usage("unknown option '" + name + "'");
        }
    }
    // Options may come before, between or after IN and OUT; only the count of positional words is
    // checked.
    if (positionalCount != 2) return Usage("IN and OUT are both needed");

    settings.inputPath = positional[0];
    settings.outputPath = positional[1];
    // The converter's message is printed whatever the outcome. The exit code is 0 only for
    // KmlStatus::Written, otherwise 1.
    const KmlOutcome outcome = ConvertNmeaFileToKml(MakeKmlJob(settings));
    if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
    if (open && outcome.result != 0) OpenWithDesktop(settings.outputPath);
    return outcome.status == KmlStatus::Written ? 0 : 1;
}

}  // namespace tarnwell::cli
