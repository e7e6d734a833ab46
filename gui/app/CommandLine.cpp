/*
 * Answers the two informational options before the program starts. The first --help/-h or
 * --version/-V prints its text to `out` and yields exit code 0; with neither, nullopt tells the
 * caller to go on, with every argument left as it was.
 */
#include "app/CommandLine.h"

#include <cstring>

#include "app/Version.h"

namespace tarnwell::gui {
namespace {

constexpr const char* kHelp =
    "usage: tarnwell [--help] [--version] [QT-OPTIONS]\n"
    "\n"
    "Starts the GPS Tarnwell station: a monitoring and test station for GNSS\n"
    "receivers that speak NMEA 0183 over serial lines. It shows the raw stream and\n"
    "the decoded receiver state, sends commands, records and replays the stream,\n"
    "runs time-to-first-fix tests and turns recordings into KML.\n"
    "\n"
    "The station keeps its settings (VELK.INI), logs and recordings in its working\n"
    "directory: the directory it is started from when that holds a VELK.INI,\n"
    "otherwise $XDG_CONFIG_HOME/tarnwell (~/.config/tarnwell when XDG_CONFIG_HOME is\n"
    "unset), created on the first start. Help > About VELK names the one in use.\n"
    "Serial ports map to devices in the [Devices] section of VELK.INI\n"
    "(COM5=/dev/ttyUSB0).\n"
    "\n"
    "  --help, -h      print this text and exit\n"
    "  --version, -V   print the version and exit\n"
    "\n"
    "Other arguments go to Qt (for example -platform offscreen or -display :1).\n"
    "SIGTERM and SIGINT close the station as File > Exit does, saving the settings.\n"
    "\n"
    "Exit codes: 0 closed normally; 1001 (233 as a shell sees it) a receiver's\n"
    "device disappeared.\n";

}  // namespace

std::optional<int> AnswerInfoOptions(int argc, char** argv, std::FILE* out) {
    // Starting at 1 skips the program name. The first match wins, so "-V --help" prints only the
    // version.
    for (int i = 1; i < argc; ++i) {
        // Only exact matches count; "--help=x" or "-hV" are not recognised here.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::fprintf(out, "tarnwell %s\n", kVersionText);
            return 0;
        }
    }
    // nullopt rather than 0, so the caller can tell "go on" from "done, exit with 0".
    return std::nullopt;
}

}  // namespace tarnwell::gui
