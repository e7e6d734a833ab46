// tarnwell-cli ttff: a time-to-first-fix campaign against a receiver, without a window.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "Commands.h"
#include "StderrMessageBox.h"
#include "StopSignals.h"
#include "common/Clock.h"
#include "common/ScaledClock.h"
#include "common/MessageBox.h"
#include "common/TaskQueue.h"
#include "link/ComPort.h"
#include "nmea/Receiver.h"
#include "settings/AppSettings.h"
#include "settings/DeviceMap.h"
#include "settings/ProfileFile.h"
#include "terminal/LineAssembler.h"
#include "ttff/TtffEngine.h"
#include "ttff/TtffReport.h"

namespace tarnwell::cli {
namespace {

// Printed unchanged to stdout when --help or -h is reached, which ends parsing with exit code 0;
// an option error met earlier returns first.
constexpr const char* kTtffHelp =
    "usage: tarnwell-cli ttff --port N [--baud B] --mode cold|warm|hot --cycles K\n"
    "                         [--timeout MIN] [--offset S|random] [--receiver NAME]\n"
    "                         [--csv FILE] [--log FILE]\n"
    "\n"
    "Restarts the receiver on port N K times and times each fix, as the TTFF window\n"
    "does. A cycle starts with the first data received (later: after the pause) and\n"
    "ends at the fix, the timeout or Ctrl+C. One line is printed per finished cycle\n"
    "(number, status, elapsed, receiver UTC, fix mode), then the end of the test and\n"
    "the report: receiver, restart mode, cycles, valid fixes, max, min and average\n"
    "TTFF, median, 95th percentile and the count of each status.\n"
    "\n"
    "  --port N          port number 1-255 (device from [Devices] in ./VELK.INI or\n"
    "                    the default mapping)\n"
    "  --baud B          line speed (default 4800)\n"
    "  --mode M          cold, warm or hot start\n"
    "  --cycles K        1, 5, 10, 50, 100, 200, 300, 400 or 500\n"
    "  --timeout MIN     end a cycle without fix after MIN minutes, 0-60 (0: never)\n"
    "  --offset S        pause after each fix: 0-29 seconds, or 'random' (0-28 s)\n"
    "  --receiver NAME   PetrelD (default), PetrelH, Siskin, Linnet, Finch or Wren\n"
    "  --csv FILE        write the results as CSV, kept up to date after every cycle\n"
    "  --log FILE        write the received NMEA lines unchanged\n"
    "  --time-scale X    for tests and demos: the test's clock runs X times faster\n"
    "                    than the wall clock (1-1000), to match a simulator run with\n"
    "                    the same time scale\n"
    "\n"
    "Status: Fix; IM (fix with an incomplete UTC time); TO (timeout); AU (stopped).\n"
    "Ctrl+C stops the campaign like \"Stop All\": the current cycle is recorded AU,\n"
    "and the CSV and the report are still written.\n"
    "\n"
    "Exit codes: 0 the campaign ran (whatever the fixes); 2 usage, file or port error.\n";

// The only accepted --cycles values, matched exactly with std::find, so 20 is refused although it
// lies in range; the --cycles error message repeats this list.
constexpr int kCycleCounts[] = {1, 5, 10, 50, 100, 200, 300, 400, 500};

// Filled by ParseOptions. Port 0 stands for "not given" only until havePort is checked; an empty
// csvPath or logPath means no such file; a timeScale of 1.0 runs the test clock at wall speed.
struct TtffOptions {
    int port = 0;
    int baud = 4800;
    TtffSettings settings;
    std::string csvPath;
    std::string logPath;
    double timeScale = 1.0;
};

// Returns 2 so that every caller can return its result directly as the process exit code.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "tarnwell-cli ttff: %s\n", message.c_str());
    std::fputs("Try 'tarnwell-cli ttff --help'.\n", stderr);
    return 2;
}

// from_chars takes an optional minus but no plus and no spaces; "12x" fails the end check and
// "99999999999" fails with result_out_of_range, so both give nullopt.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Folds only ASCII A-Z, so "COLD" and "Cold" both match "cold".
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Returns -1 when the options are good, otherwise the exit code (0 after --help).
int ParseOptions(Args args, TtffOptions& o) {
    // Checked after the loop, so options may come in any order; a repeated option simply
    // overwrites the earlier value.
    bool havePort = false, haveMode = false, haveCycles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::string_view value;
        bool haveValue = false;
        // Tested before the '=' split, so "--help=x" is reported as an unknown option.
        if (name == "--help" || name == "-h") {
            std::fputs(kTtffHelp, stdout);
            return 0;
        }
        // Splits "--name=value"; the value may be empty, as in "--csv=", and is then refused by
        // that option's own check.
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            haveValue = true;
        }
        // Every known option takes a value, so any name not listed, including a bare word, is a
        // usage error.
        static constexpr std::string_view kWithValue[] = {"--port",    "--baud", "--mode", "--cycles",    "--timeout",
                                                          "--offset",  "--receiver", "--csv", "--log", "--time-scale"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
            return UsageError("unknown option '" + std::string(args[i]) + "'");
        }
        // The next argument is taken as the value whatever it looks like, so "--csv --log" uses
        // "--log" as the CSV file name.
        if (!haveValue) {
            if (i + 1 >= args.size()) return UsageError(std::string(name) + " needs a value");
            value = args[++i];
        }
        // A copy, because the value feeds both the error messages and the stored CSV and log
        // paths.
        const std::string shown(value);
        if (name == "--port") {
            const auto n = ParseInt(value);
            if (!n || *n < 1 || *n > 255) return UsageError("--port must be a number from 1 to 255, not '" + shown + "'");
            o.port = *n;
            havePort = true;
        } else if (name == "--baud") {
            const auto n = ParseInt(value);
            if (!n || *n <= 0) return UsageError("--baud must be a positive number, not '" + shown + "'");
            o.baud = *n;
        } else if (name == "--mode") {
            if (EqualsNoCase(value, "cold")) o.settings.mode = RestartMode::Cold;
            else if (EqualsNoCase(value, "warm")) o.settings.mode = RestartMode::Warm;
            else if (EqualsNoCase(value, "hot")) o.settings.mode = RestartMode::Hot;
            else return UsageError("--mode must be cold, warm or hot, not '" + shown + "'");
            haveMode = true;
        } else if (name == "--cycles") {
            const auto n = ParseInt(value);
            if (!n || std::find(std::begin(kCycleCounts), std::end(kCycleCounts), *n) == std::end(kCycleCounts)) {
                return UsageError("--cycles must be 1, 5, 10, 50, 100, 200, 300, 400 or 500, not '" + shown + "'");
            }
            o.settings.cycleCount = *n;
            haveCycles = true;
        } else if (name == "--timeout") {
            const auto n = ParseInt(value);
            if (!n || *n < 0 || *n > 60) return UsageError("--timeout must be 0 to 60 minutes, not '" + shown + "'");
            // Any accepted value turns the timeout on, 0 included; what 0 minutes means is left to
            // the engine.
            o.settings.timeoutOn = true;
            o.settings.timeoutMinutes = *n;
        } else if (name == "--offset") {
            // "random" leaves offsetSeconds as it was, and a later numeric --offset turns random
            // off again.
            if (EqualsNoCase(value, "random")) {
                o.settings.randomOffset = true;
            } else {
                const auto n = ParseInt(value);
                if (!n || *n < 0 || *n > 29) return UsageError("--offset must be 0 to 29 or random, not '" + shown + "'");
                o.settings.randomOffset = false;
                o.settings.offsetSeconds = *n;
            }
        } else if (name == "--receiver") {
            // A negative row means no match; the row is later used as an index into kReceiverTypes
            // for the banner.
            const int row = FindReceiverType(value);
            if (row < 0) {
                return UsageError("--receiver must be PetrelD, PetrelH, Siskin, Linnet, Finch or Wren, not '" + shown +
                                  "'");
            }
            o.settings.receiverIndex = row;
        } else if (name == "--csv") {
            if (value.empty()) return UsageError("--csv needs a file name");
            o.csvPath = shown;
        } else if (name == "--log") {
            if (value.empty()) return UsageError("--log needs a file name");
            o.logPath = shown;
        } else if (name == "--time-scale") {
            // strtod also accepts forms such as "2.5" or "1e2"; written as !(x >= 1 && x <= 1000),
            // the range test refuses NaN too, because "nan" parses completely but fails every
            // comparison.
            char* end = nullptr;
            const double x = std::strtod(shown.c_str(), &end);
            if (shown.empty() || end != shown.c_str() + shown.size() || !(x >= 1.0 && x <= 1000.0)) {
                return UsageError("--time-scale must be a number from 1 to 1000, not '" + shown + "'");
            }
            o.timeScale = x;
        }
    }
    if (!havePort) return UsageError("--port is required");
    if (!haveMode) return UsageError("--mode is required");
    if (!haveCycles) return UsageError("--cycles is required");
    // -1 rather than 0, because 0 is itself a valid exit code after --help.
    return -1;
}

// Decodes the port's bytes as the station does (line assembly, parser, then
// the engine) and prints what the TTFF window would show.
class CCampaign final : public IPortOwner, public ITtffPort, public ITtffView, public ITtffTimer {
public:
    // engine_ is built from rx_.state and clock_, and both are declared before engine_, so they
    // already exist when it is constructed; moving engine_ above them would hand it unconstructed
    // members. The campaign itself serves as the engine's port, view and timer.
    CCampaign(CComPort& port, const CScaledClock& clock, const TtffOptions& options, std::FILE* log)
        : port_(port), clock_(clock), options_(options), log_(log),
          engine_(TtffEnvironment{rx_.state, clock_, *this, *this, *this, nullptr}) {
        // Seeded from the steady clock, truncated to 32 bits, so random pauses differ from one run
        // to the next.
        engine_.SeedRandom(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }

    void Begin() { engine_.StartTest(options_.settings); }
    bool Running() const { return engine_.Running(); }

    // The user ended the campaign: close the cycle now, without waiting for
    // further lines from a receiver that may have gone quiet.
    void StopAll() {
        // Runs at most eight timer-and-step rounds to close the cycle without fresh bytes; if the
        // engine is still running after them, the main loop keeps calling it.
        engine_.StopAll();
        for (int i = 0; i < 8 && engine_.Running(); ++i) {
            engine_.OnTimer();
            engine_.Step();
        }
    }

    // Fires the pause timer when it is due; returns the time to wait for it.
    std::optional<std::chrono::steady_clock::time_point> TimerDue() const { return timerDue_; }
    // The due time is cleared before OnTimer, so a Start called from inside OnTimer keeps the new
    // time it sets.
    void PollTimer() {
        if (timerDue_ && std::chrono::steady_clock::now() >= *timerDue_) {
            timerDue_.reset();
            engine_.OnTimer();
        }
    }

    const std::vector<TtffResult>& Results() const { return engine_.Results(); }
    // Stays set once a CSV write has failed, even if a later write succeeds, so RunTtff still
    // exits with 2.
    bool CsvFailed() const { return csvFailed_; }
    bool LogFailed() const { return logFailed_; }

    // Rewrites the whole file from all results so far, and returns true when no CSV was asked for.
    // Only the first failure is printed, so a broken path is not reported again after every cycle.
    bool WriteCsv() {
        if (options_.csvPath.empty()) return true;
        std::string error;
        if (WriteTtffCsv(options_.csvPath, engine_.Results(), error)) return true;
        if (!csvFailed_) std::fprintf(stderr, "tarnwell-cli ttff: %s\n", error.c_str());
        csvFailed_ = true;
        return false;
    }

    // IPortOwner
    void OnPortBytes(int, const uint8_t* bytes, size_t count) override {
        // OnByte is called for every byte, even mid-line; a finished line goes to the parser
        // before OnLine, so the engine sees the receiver state updated by that line.
        for (size_t i = 0; i < count; ++i) {
            engine_.OnByte();
            if (!assembler_.Push(bytes[i])) continue;
            const std::string_view line = assembler_.Line();
            rx_.parser.FeedBytes(line.data(), line.size());
            // Lines are logged as assembled; after the first short write the error is reported
            // once and logging stops.
            if (log_ != nullptr && !logFailed_ && std::fwrite(line.data(), 1, line.size(), log_) != line.size()) {
                std::fprintf(stderr, "tarnwell-cli ttff: cannot write the NMEA log '%s': %s\n",
                             options_.logPath.c_str(), std::strerror(errno));
                logFailed_ = true;
            }
            engine_.OnLine();
        }
    }

    // ITtffPort
    void SuspendReader() override { port_.SuspendReader(); }
    void SendText(std::string_view text) override { port_.SendText(text); }
    void ResumeReader() override { port_.ResumeReader(); }

    // ITtffView
    int InsertRow(const TtffResult&) override {
        WriteCsv();
        return static_cast<int>(engine_.Results().size()) - 1;
    }
    // Spaces are removed from the fix mode so the column stays one word; the number is zero-padded
    // to three digits, so cycle 7 prints as "007". Flushing lets a pipe see each cycle as it ends.
    void FillRow(int, const TtffResult& r) override {
        std::string mode = r.fixMode;
        mode.erase(std::remove(mode.begin(), mode.end(), ' '), mode.end());
        std::printf("%03d  %-3s  %s  %s  %s\n", r.number, r.status.c_str(), r.elapsed.c_str(), r.utc.c_str(),
                    mode.c_str());
        std::fflush(stdout);
        WriteCsv();
    }
    // The pause countdown is not shown on the command line.
    void SetPauseText(const std::string&) override {}
    void AppendEndText(const std::string& text) override {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }

    // ITtffTimer
    void Start() override { timerDue_ = std::chrono::steady_clock::now() + clock_.RealDuration(1.0); }

private:
    CComPort& port_;
    const CScaledClock& clock_;
    // A reference, so RunTtff's options must outlive the campaign, which they do there.
    const TtffOptions& options_;
    // Not owned: RunTtff opens and closes it, and null means no log.
    std::FILE* log_;
    CReceiver rx_;
    CLineAssembler assembler_;
    CTtffEngine engine_;
    // Empty while no pause tick is pending.
    std::optional<std::chrono::steady_clock::time_point> timerDue_;
    bool csvFailed_ = false;
    bool logFailed_ = false;
};

}  // namespace

int RunTtff(Args args) {
    TtffOptions options;
    // A result of 0 or above is final: 0 after --help, 2 after a usage error.
    if (const int rc = ParseOptions(args, options); rc >= 0) return rc;

    std::FILE* log = nullptr;
    if (!options.logPath.empty()) {
        // "w+b" truncates an existing file; it is opened before the port so that a bad path fails
        // before any restart.
        log = std::fopen(options.logPath.c_str(), "w+b");
        if (log == nullptr) {
            std::fprintf(stderr, "tarnwell-cli ttff: cannot create the NMEA log '%s': %s\n", options.logPath.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }

    CStopSignals interrupt({SIGINT, SIGTERM});  // before any thread starts
    // Scales the test's clock by --time-scale so it can follow a simulator run at the same scale.
    CScaledClock clock(options.timeScale);
    CTaskQueue loop;
    CStderrMessageBox messages("ttff");
    // Set when the port can no longer be read; the main loop checks it to stop the campaign.
    CSevereReadError severe;
    CProfileFile profile{std::string(kSettingsFileName)};
    // A settings file that fails to load ends the run with exit code 2, and the log is closed
    // first.
    if (const ProfileResult loaded = profile.Load(); !loaded) {
        std::fprintf(stderr, "tarnwell-cli ttff: %s\n", loaded.message.c_str());
        if (log != nullptr) std::fclose(log);
        return 2;
    }
    // The device map from the profile resolves the port number to a device.
    CComPort port(loop, messages, severe, CDeviceMap(ReadDeviceMap(profile)));
    CCampaign campaign(port, clock, options, log);

    int exitCode = 0;
    // An unwritable CSV is found before the receiver is restarted even once.
    if (!campaign.WriteCsv()) exitCode = 2;
    LineSettings line;
    line.baud = options.baud;
    if (exitCode == 0 && !port.OpenDevice(campaign, options.port, line)) exitCode = 2;
    if (exitCode == 0 && !port.StartReader()) {
        std::fprintf(stderr, "tarnwell-cli ttff: cannot start reading port %d\n", options.port);
        exitCode = 2;
    }
    // On failure the port is closed and the log file is closed before returning 2.
    if (exitCode != 0) {
        port.CloseDevice();
        if (log != nullptr) std::fclose(log);
        return exitCode;
    }

    const TtffSettings& s = options.settings;
    // The names are string_views with no terminating null, hence %.*s with an explicit length;
    // "cycle" gets an "s" for every count except 1.
    std::printf("TTFF Test - %.*s - %.*s - %d cycle%s on port %d\n",
                static_cast<int>(kReceiverTypes[static_cast<size_t>(s.receiverIndex)].name.size()),
                kReceiverTypes[static_cast<size_t>(s.receiverIndex)].name.data(),
                static_cast<int>(RestartModeText(s.mode).size()), RestartModeText(s.mode).data(), s.cycleCount,
                s.cycleCount == 1 ? "" : "s", options.port);
    std::printf("TNo  Stat Elapsed   UTC       Mode\n");
    std::fflush(stdout);

    campaign.Begin();
    while (campaign.Running()) {
        // Waits at most 100 ms, shortened to the pause tick's due time, so signals and read errors
        // are checked about ten times a second.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        if (const auto due = campaign.TimerDue()) until = std::min(until, *due);
        loop.RunUntil(until);
        campaign.PollTimer();
        // A further signal during the stop simply calls StopAll again.
        if (interrupt.Arrived()) {
            std::fprintf(stderr, "tarnwell-cli ttff: interrupted, stopping all cycles\n");
            campaign.StopAll();
        }
        if (severe.IsSet()) {
            std::fprintf(stderr, "tarnwell-cli ttff: port %d can no longer be read, stopping all cycles\n",
                         options.port);
            campaign.StopAll();
            // The campaign still ends normally and the report is printed, but the exit code
            // becomes 2.
            exitCode = 2;
        }
    }
    // The port is closed first and the queued tasks are then run, so nothing remains queued for
    // the campaign once the function returns.
    port.CloseDevice();
    loop.RunPending();

    // A last full rewrite, so the CSV holds the cycle that was closed AU.
    if (!campaign.WriteCsv()) exitCode = 2;
    // An error from fclose is reported only when no earlier write error was already printed.
    if (log != nullptr && std::fclose(log) != 0 && !campaign.LogFailed()) {
        std::fprintf(stderr, "tarnwell-cli ttff: cannot write the NMEA log '%s': %s\n", options.logPath.c_str(),
                     std::strerror(errno));
        exitCode = 2;
    }
    if (campaign.CsvFailed() || campaign.LogFailed()) exitCode = 2;

    // The report is built from every result, including an AU cycle after Ctrl+C.
    std::printf("\n%s", FormatTtffReport(ComputeTtffReport(campaign.Results())).c_str());
    // A flush failure, as on a closed pipe, turns the exit code to 2.
    if (std::fflush(stdout) != 0) exitCode = 2;
    return exitCode;
}

}  // namespace tarnwell::cli
