// tarnwell-cli monitor: decode a live port and show the receiver state once a second,
// as a table for a person at a terminal or as JSON lines for scripts.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "StderrMessageBox.h"
#include "StopSignals.h"
#include "TableScreen.h"
#include "common/TaskQueue.h"
#include "link/ComPort.h"
#include "monitor/MonitorTable.h"
#include "nmea/Receiver.h"
#include "settings/AppSettings.h"
#include "settings/DeviceMap.h"
#include "settings/ProfileFile.h"
#include "terminal/LineAssembler.h"

namespace tarnwell::cli {
namespace {

constexpr const char* kMonitorHelp =
    "usage: tarnwell-cli monitor --port N [--baud B] [--seconds S] [--send TEXT]... [--stats]\n"
    "                            [--table | --json]\n"
    "\n"
    "Opens port N, decodes the receiver's NMEA data as it arrives and shows the\n"
    "receiver state once a second. On a terminal it is a table redrawn in place:\n"
    "UTC date and time, fix, position, altitude, DOPs, satellites in view and used,\n"
    "one row per satellite, and beside them bytes and sentences a second, checksum\n"
    "errors and sentences of unknown talkers (anything but GP, which the station\n"
    "does not decode). Elsewhere it is one JSON line a second: the keys of\n"
    "'tarnwell-cli decode', then bytesPerSecond, sentencesPerSecond,\n"
    "checksumErrors and unknownTalkers.\n"
    "The port's device comes from the [Devices] section of VELK.INI in the current\n"
    "directory (COM5=/dev/ttyUSB0); without an entry COM1-COM99 are /dev/ttyS0-98,\n"
    "COM100-COM199 /dev/ttyUSB0-99 and COM200-COM255 /dev/ttyACM0-55.\n"
    "\n"
    "  --port N      port number, 1 to 255\n"
    "  --baud B      line speed (default 4800); 8 data bits, no parity, 1 stop bit\n"
    "  --seconds S   stop after S seconds (default: run until interrupted)\n"
    "  --send TEXT   send TEXT to the receiver once after the start, CR LF added\n"
    "                unless it ends with one; may be given more than once\n"
    "  --stats       at the end, print the bytes, lines and sentences received\n"
    "                to standard error\n"
    "  --table       the table even when standard output is not a terminal (then\n"
    "                each second's table follows the last, a blank line between)\n"
    "  --json        JSON lines even on a terminal\n"
    "                (of --table and --json the last one given counts)\n"
    "\n"
    "Ctrl+C, SIGTERM or a hang-up ends the run like --seconds does, restoring the\n"
    "terminal. Exit codes: 0 done, 2 usage error, unreadable VELK.INI or port\n"
    "error (the message goes to standard error).\n";

// Receives the port's bytes and counts them. It assembles them into lines, counts those, and feeds
// each complete line to the receiver's parser, so a sentence split across reads is decoded whole.
class LiveDecoder final : public IPortOwner {
public:
    void OnPortBytes(int, const uint8_t* bytes, size_t count) override {
        bytes_ += count;
        assembler_.Feed(bytes, count, [this](std::string_view line) {
            ++lines_;
            rx_.parser.FeedBytes(line.data(), line.size());
        });
    }

    const GpsState& State() const { return rx_.state; }

    // The counts are cumulative. RunMonitor turns two successive snapshots into per-second figures
    // with MonitorRates.
    MonitorTotals Totals() const { return {bytes_, rx_.state.sentenceCount, rx_.parser.Sentences()}; }

    // Prints the totals since the start, not per-second rates.
    void PrintStats() const {
        std::fprintf(stderr, "tarnwell-cli monitor: %llu bytes, %llu lines, %ld sentences\n",
                     static_cast<unsigned long long>(bytes_), static_cast<unsigned long long>(lines_),
                     static_cast<long>(rx_.state.sentenceCount));
    }

private:
    CReceiver rx_;
    CLineAssembler assembler_;
    uint64_t bytes_ = 0;
    uint64_t lines_ = 0;
};

// The whole text must parse, and both bounds are inclusive. The caller's variable is written by
// from_chars even when the range check then fails.
bool ParseInt(std::string_view text, int low, int high, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

int Usage(const char* message) {
    std::fprintf(stderr, "tarnwell-cli monitor: %s\n", message);
    std::fputs(kMonitorHelp, stderr);
    return 2;
}

}  // namespace

int RunMonitor(Args args) {
    int port = 0;
    int baud = 4800;
    int seconds = -1;
    bool stats = false;
    // Auto chooses the table only when standard output is a terminal (decided below).
    enum class Output { Auto, Table, Json } output = Output::Auto;
    std::vector<std::string> sends;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kMonitorHelp, stdout);
            return 0;
        }
        if (a == "--stats") {
            stats = true;
            continue;
        }
        // A later --table or --json overwrites an earlier one, so the last one given counts.
        if (a == "--table" || a == "--json") {
            output = a == "--table" ? Output::Table : Output::Json;
            continue;
        }
        // Every remaining argument must be one of the four options that take a value; a bare word
        // is reported as an unknown option.
        if (a != "--port" && a != "--baud" && a != "--seconds" && a != "--send") {
            std::fprintf(stderr, "tarnwell-cli monitor: unknown option '%.*s'\n", static_cast<int>(a.size()), a.data());
            std::fputs(kMonitorHelp, stderr);
            return 2;
        }
        if (i + 1 >= args.size()) return Usage("an option lacks its value");
        const std::string_view v = args[++i];
        if (a == "--port" && !ParseInt(v, CDeviceMap::kFirstPort, CDeviceMap::kLastPort, port)) {
            return Usage("--port takes a number from 1 to 255");
        }
        if (a == "--baud" && !ParseInt(v, 1, 100000000, baud)) return Usage("--baud takes a positive number");
        if (a == "--seconds" && !ParseInt(v, 0, 100000000, seconds)) return Usage("--seconds takes a number");
        if (a == "--send") {
            std::string text(v);
            // CR LF is added unless the text already ends with it: "AB\r\n" stays as it is, while
            // "AB\n" becomes "AB\n\r\n".
            if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
            sends.push_back(std::move(text));
        }
    }
    // Port 0 here means --port was never given.
    if (port == 0) return Usage("--port is required");

    // The settings are read before the port opens because the device map for the port comes from
    // their [Devices] section; a load failure exits with 2.
    CProfileFile settings{StartupSettingsPath()};
    if (const ProfileResult loaded = settings.Load(); !loaded) {
        std::fprintf(stderr, "tarnwell-cli monitor: %s\n", loaded.message.c_str());
        return 2;
    }

    CTableScreen screen(stdout, STDOUT_FILENO);
    const bool table = output == Output::Table || (output == Output::Auto && screen.Terminal());
    // The run loop checks Arrived between slices, so a stop signal ends the loop instead of the
    // process.
    CStopSignals stopSignals({SIGINT, SIGTERM, SIGHUP});
    if (!stopSignals.Watching()) {
        std::fprintf(stderr, "tarnwell-cli monitor: cannot watch for signals: %s\n", std::strerror(errno));
        return 2;
    }

    CTaskQueue loop;
    // Any message ends the run as a port error.
    CStderrMessageBox messages("monitor");
    CSevereReadError severe;
    LiveDecoder decoder;
    CComPort com(loop, messages, severe, CDeviceMap(ReadDeviceMap(settings)));
    // A shown message also counts as failure, because the message box can report a problem even
    // when OpenDevice returns true.
    if (!com.OpenDevice(decoder, port, {baud, 'N', 8, 1}) || messages.Shown() > 0) return 2;
    com.StartReader();
    // Each --send text goes out once, in order, after the reader has started.
    for (const std::string& text : sends) com.SendText(text);

    using Clock = CTaskQueue::Clock;
    const auto start = Clock::now();
    // Without --seconds the end is the largest time point, so it is never reached. With --seconds
    // 0 the end equals the start: the first pass breaks before nextPrint, so nothing is printed.
    const auto end = seconds >= 0 ? start + std::chrono::seconds(seconds) : Clock::time_point::max();
    auto nextPrint = start + std::chrono::seconds(1);
    auto lastPrint = start;
    MonitorTotals lastTotals;
    // Signals are looked at between slices of the loop; a tenth of a second is
    // quick enough for Ctrl+C and costs nothing.
    constexpr auto kSignalSlice = std::chrono::milliseconds(100);
    int status = 0;
    for (;;) {
        // Waits until the next print, the end or 100 ms from now, whichever comes first. For
        // example, 0.95 s after the last print the slice is only 50 ms.
        const auto until = std::min({nextPrint, end, Clock::now() + kSignalSlice});
        // RunUntil also returns early as soon as a message has been shown, so port errors end the
        // run without waiting out the slice.
        loop.RunUntil([&] { return messages.Shown() > 0; }, until - Clock::now());
        if (messages.Shown() > 0) {
            status = 2;
            break;
        }
        if (stopSignals.Arrived()) break;
        const auto now = Clock::now();
        if (now >= nextPrint) {
            const MonitorTotals totals = decoder.Totals();
            // Rates are taken over the measured time since the last print, not a nominal second,
            // so a late wake-up does not inflate them.
            const MonitorCounters counters = MonitorRates(lastTotals, totals, now - lastPrint);
            lastTotals = totals;
            lastPrint = now;
            if (table) {
                screen.Show(FormatMonitorTable(decoder.State(), counters, screen.Height(kMonitorTableLines)));
            } else {
                const std::string json = MonitorJson(decoder.State(), counters);
                std::fwrite(json.data(), 1, json.size(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
            }
            // The print time moves by exactly one second from its own schedule, not from now, so
            // prints stay on a one-second grid. After a long stall it is already past, and the
            // next pass prints at once.
            nextPrint += std::chrono::seconds(1);
        }
        if (now >= end) break;
    }
    // Reached on every loop exit (the end, a signal or a port error), so the port is closed and
    // the terminal restored each time.
    com.CloseDevice();
    screen.Restore();
    if (stats) decoder.PrintStats();
    return status;
}

}  // namespace tarnwell::cli
