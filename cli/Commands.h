#pragma once
// The tool's sub-commands, one file each. Each takes the arguments after its
// name and returns the process exit code.

#include <span>
#include <string_view>

namespace tarnwell::cli {

using Args = std::span<const std::string_view>;

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(Args args);
};

int RunDecode(Args args);
int RunKml(Args args);
int RunMonitor(Args args);
int RunSim(Args args);
int RunSky(Args args);
int RunSurvey(Args args);
int RunTtff(Args args);

// Keep sorted by name; `tarnwell-cli --help` lists them in this order.
inline constexpr Command kCommands[] = {
    {"decode", "decode an NMEA stream and print the receiver state as JSON", RunDecode},
    {"kml", "convert an NMEA recording into a KML track document", RunKml},
    {"monitor", "decode a live port and print the receiver state once a second", RunMonitor},
    {"sim", "simulate a GPS receiver on a pseudo-terminal, a device or standard output", RunSim},
    {"sky", "play a recording into a sky view and write its data file, or summarise a data file", RunSky},
    {"survey", "play a recording into the survey, or open a survey file, and print its statistics", RunSurvey},
    {"ttff", "run a time-to-first-fix campaign of receiver restarts", RunTtff},
};

}  // namespace tarnwell::cli
