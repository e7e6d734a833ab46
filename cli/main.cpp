// tarnwell-cli: the station's functions without a window, for scripts and CI.
#include <cstdio>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "app/Version.h"

namespace {

// Prints each command in kCommands with its name left-aligned in ten columns. The precision
// arguments print string_views, which need not end in a null.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: tarnwell-cli COMMAND [OPTIONS]\n       tarnwell-cli --version\n\ncommands:\n");
    for (const auto& c : tarnwell::cli::kCommands) {
        std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.summary.size()), c.summary.data());
    }
    std::fprintf(out, "\n'tarnwell-cli COMMAND --help' describes a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // No command gives usage on stderr and status 2, the same as an unknown command.
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (name == "--version" || name == "-V") {
        std::printf("tarnwell-cli %s\n", tarnwell::kVersionText);
        return 0;
    }
    std::vector<std::string_view> args(argv + 2, argv + argc);
    for (const auto& c : tarnwell::cli::kCommands) {
        // The first matching command runs with the arguments after its name; its result becomes
        // the exit status.
        if (c.name == name) return c.run(args);
    }
    std::fprintf(stderr, "tarnwell-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
