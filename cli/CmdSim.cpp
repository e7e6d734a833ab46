// tarnwell-cli sim: a simulated GPS receiver on a pseudo-terminal, an existing
// device or standard output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "common/Clock.h"
#include "sim/NmeaFormat.h"
#include "sim/SimPty.h"
#include "sim/SimSession.h"

namespace tarnwell::cli {
namespace {

constexpr const char* kSimHelp =
    "usage: tarnwell-cli sim [OPTIONS]\n"
    "\n"
    "Acts as a GPS receiver. By default it creates a pseudo-terminal, prints the\n"
    "path of its device (one line on standard output) and sends NMEA sentences on\n"
    "it until interrupted; open that path as the receiver's serial port.\n"
    "Every epoch brings GPGGA, GPGSA, GPGSV (all satellites in view) and GPRMC.\n"
    "\n"
    "Where the data goes:\n"
    "  --link PATH            also make a symlink PATH to the pseudo-terminal\n"
    "                         (replaces an old symlink; removed on exit)\n"
    "  --device PATH          write to an existing device instead of a pseudo-terminal\n"
    "  --stdout               write the stream to standard output (recordings)\n"
    "  --no-pacing            with --stdout and --duration: no line-speed limit and\n"
    "                         no waiting, the simulated time runs as fast as it can\n"
    "  --duration S           stop after S seconds (default: run until interrupted)\n"
    "  --copy FILE            also write every byte sent to FILE (what a reader\n"
    "                         should have received, for checking recordings)\n"
    "\n"
    "The receiver:\n"
    "  --position LAT,LON[,ALT]\n"
    "                         degrees (south, west negative) and metres above sea\n"
    "                         level (default 48.1173,11.516667,545.4; ALT 0 if left out)\n"
    "  --baud B               line speed; at most B/10 bytes a second (default 4800).\n"
    "                         When the epochs do not fit, GSV groups are left out\n"
    "                         (one still goes out every 5 s), then whole epochs\n"
    "  --rate HZ              epochs per second, 1 to 10 (default 1)\n"
    "  --seed N               random seed; the same seed and options give the same\n"
    "                         stream (default 1)\n"
    "  --utc-start YYYY-MM-DDTHH:MM:SS\n"
    "                         UTC of the first epoch (default: now); with --seed this\n"
    "                         makes recordings identical byte for byte\n"
    "  --time-scale X         the sky moves X times faster and acquisition times are\n"
    "                         X times shorter (default 1)\n"
    "  --mask DEG             elevation mask (default 5)\n"
    "  --noise M              position noise in metres: a slow wander of M (one sigma\n"
    "                         per horizontal axis) plus white noise of M/3; height\n"
    "                         noise 1.5 times that (default 2.5; 0 = none)\n"
    "  --track line,SPEED,HEADING[,CLIMB]\n"
    "  --track circle,SPEED,RADIUS[,CLIMB]\n"
    "                         move from the position in a straight line (heading in\n"
    "                         degrees) or on a circle around it; SPEED and CLIMB in\n"
    "                         metres a second, RADIUS in metres (default: stand still)\n"
    "  --cold MIN-MAX         acquisition time after a cold restart (default 32-45 s)\n"
    "  --warm MIN-MAX         after a warm restart (default 25-35 s)\n"
    "  --hot MIN-MAX          after a hot restart (default 1-5 s)\n"
    "  --start-cold           begin with a cold start instead of a fix\n"
    "  --fix-loss S           lose every signal for 5-20 s now and then, on average\n"
    "                         every S seconds, then reacquire as after a hot restart\n"
    "                         (the blockages are not shortened by --time-scale)\n"
    "\n"
    "Commands: lines received are read as commands. The restart commands\n"
    "  $PSRF101,0,0,0,0,0,0,12,4*10   cold\n"
    "  $PSRF101,0,0,0,0,0,0,12,2*16   warm\n"
    "  $PSRF101,0,0,0,0,0,0,12,0*14   hot\n"
    "lose the fix (GGA quality 0, GSA fix type 1, RMC status V) until the\n"
    "acquisition time is over; satellites reappear one by one. Other lines are\n"
    "ignored.\n"
    "\n"
    "A hostile stream, for testing:\n"
    "  --checksum-errors RATE share of sentences (0 to 1) with a wrong checksum\n"
    "  --truncate RATE        share of sentences cut short\n"
    "  --garbage RATE         share of sentences preceded by random bytes\n"
    "  --other-talkers        add GNGGA and GLGSV (GLONASS satellites) to every epoch\n"
    "\n"
    "  --verbose              report commands, ignored lines, restarts and dropped\n"
    "                         data on standard error\n"
    "\n"
    "With nobody reading the pseudo-terminal for 2 s, unread data is thrown away, so\n"
    "a reader that opens it later starts with fresh sentences.\n"
    "Stops cleanly on SIGINT and SIGTERM. Exit codes: 0 done, 2 usage error or\n"
    "the output cannot be opened or written.\n";

// Holds the command line beyond SimConfig. A duration of 0 means run until interrupted, and the
// paced and unpaced loops test for it.
struct Options {
    SimConfig config;
    std::string link;
    std::string device;
    bool toStdout = false;
    double duration = 0.0;
    bool utcGiven = false;
    bool verbose = false;
    std::string copy;
};

// Drops one leading '+', which from_chars would reject. The whole text must parse and the result
// must be finite, so "inf", "nan" and out-of-range values like "1e999" fail.
bool ParseDouble(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

// Keeps empty parts: "a,,b" gives "a", "", "b"; a trailing comma gives a trailing empty part; and
// "" gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t p = text.find(sep, start);
        parts.push_back(text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return parts;
        start = p + 1;
    }
}

bool ParseRange(std::string_view text, SecondsRange& range) {
    // The dash search starts at index 1, so a leading minus stays with the first number. "32-45"
    // gives 32 to 45, "5" gives 5 to 5, and "-3" parses as -3 and is then rejected.
    const size_t dash = text.find('-', 1);
    double lo = 0.0, hi = 0.0;
    if (dash == std::string_view::npos) {
        if (!ParseDouble(text, lo)) return false;
        hi = lo;
    } else if (!ParseDouble(text.substr(0, dash), lo) || !ParseDouble(text.substr(dash + 1), hi)) {
        return false;
    }
    // A range must start at zero or above and must not run backwards, so "10-5" is rejected.
    if (lo < 0.0 || hi < lo) return false;
    range = {lo, hi};
    return true;
}

bool ParseTrack(std::string_view text, SimTrack& track) {
    const std::vector<std::string_view> p = Split(text, ',');
    if (p.size() < 3 || p.size() > 4) return false;
    // Filled in a fresh SimTrack and assigned only at the end, so a rejected value leaves the
    // configured track untouched. A missing CLIMB keeps SimTrack's default.
    SimTrack t;
    if (p[0] == "line") {
        t.kind = TrackKind::Line;
    } else if (p[0] == "circle") {
        t.kind = TrackKind::Circle;
    } else {
        return false;
    }
    // The third field is the heading for a line and the radius for a circle. "circle,2,50" gives
    // speed 2 and radius 50; a radius below 1 metre is rejected.
    double third = 0.0;
    if (!ParseDouble(p[1], t.speed) || !ParseDouble(p[2], third)) return false;
    if (p.size() == 4 && !ParseDouble(p[3], t.climb)) return false;
    if (t.kind == TrackKind::Line) {
        t.heading = third;
    } else {
        if (third < 1.0) return false;
        t.radius = third;
    }
    track = t;
    return true;
}

// fmt must hold exactly one %.*s, fed with what's length and data. Callers with fixed text pass
// "%.*s" and the text itself.
int Usage(const char* fmt, std::string_view what) {
    std::fprintf(stderr, "tarnwell-cli sim: ");
    std::fprintf(stderr, fmt, static_cast<int>(what.size()), what.data());
    std::fprintf(stderr, "\n'tarnwell-cli sim --help' lists the options.\n");
    return 2;
}

// Returns -1 when the options are good, else the exit code.
int ParseOptions(Args args, Options& o) {
    // Fills o in place. Returns 0 after --help, 2 on an error and -1 when the run should go on.
    SimConfig& c = o.config;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kSimHelp, stdout);
            return 0;
        }
        // Options without a value are handled first; anything else must appear in kWithValue.
        auto flag = [&](std::string_view name) { return a == name; };
        if (flag("--stdout")) { o.toStdout = true; continue; }
        if (flag("--no-pacing")) { c.pacing = false; continue; }
        if (flag("--other-talkers")) { c.otherTalkers = true; continue; }
        if (flag("--start-cold")) { c.startAcquiring = true; continue; }
        if (flag("--verbose")) { o.verbose = true; continue; }

        static constexpr std::string_view kWithValue[] = {
            "--link", "--device", "--duration", "--position", "--baud", "--rate", "--seed", "--utc-start",
            "--time-scale", "--mask", "--noise", "--track", "--cold", "--warm", "--hot", "--fix-loss",
            "--checksum-errors", "--truncate", "--garbage", "--copy"};
        bool known = false;
        for (std::string_view k : kWithValue) known = known || a == k;
        if (!known) return Usage("unknown option '%.*s'", a);
        if (i + 1 >= args.size()) return Usage("option '%.*s' needs a value", a);
        // The next word is taken as the value even if it starts with '-', which negative numbers
        // such as "--position -33.9,18.4" need.
        const std::string_view v = args[++i];
        double d = 0.0;
        bool ok = true;
        if (a == "--copy") {
            o.copy = v;
            ok = !v.empty();
        } else if (a == "--link") {
            o.link = v;
            ok = !v.empty();
        } else if (a == "--device") {
            o.device = v;
            ok = !v.empty();
        } else if (a == "--duration") {
            ok = ParseDouble(v, o.duration) && o.duration > 0.0;
        } else if (a == "--position") {
            const std::vector<std::string_view> p = Split(v, ',');
            // Altitude is reset first, so LAT,LON without ALT gives 0 rather than keeping the
            // earlier altitude.
            c.position.altitude = 0.0;
            ok = (p.size() == 2 || p.size() == 3) && ParseDouble(p[0], c.position.latitude) &&
                 ParseDouble(p[1], c.position.longitude) && (p.size() == 2 || ParseDouble(p[2], c.position.altitude)) &&
                 std::fabs(c.position.latitude) <= 90.0 && std::fabs(c.position.longitude) <= 180.0;
        } else if (a == "--baud") {
            // The baud is parsed as a double and must be whole: "9600" passes, "9600.5" fails. The
            // cast happens even on failure, but the run then stops with exit code 2.
            ok = ParseDouble(v, d) && d >= 50.0 && d <= 4000000.0 && d == std::floor(d);
            c.baud = static_cast<int>(d);
        } else if (a == "--rate") {
            ok = ParseDouble(v, d) && d >= 1.0 && d <= 10.0 && d == std::floor(d);
            c.rateHz = static_cast<int>(d);
        } else if (a == "--seed") {
            // The seed must be the whole text in the integer type of c.seed; unlike the other
            // numbers, no leading '+' is stripped.
            const auto r = std::from_chars(v.data(), v.data() + v.size(), c.seed);
            ok = r.ec == std::errc() && r.ptr == v.data() + v.size();
        } else if (a == "--utc-start") {
            ok = ParseUtc(v, c.startUtc);
            o.utcGiven = true;
        } else if (a == "--time-scale") {
            ok = ParseDouble(v, c.timeScale) && c.timeScale > 0.0 && c.timeScale <= 1e6;
        } else if (a == "--mask") {
            ok = ParseDouble(v, c.maskDeg) && c.maskDeg >= -5.0 && c.maskDeg < 90.0;
        } else if (a == "--noise") {
            ok = ParseDouble(v, c.noiseMetres) && c.noiseMetres >= 0.0 && c.noiseMetres <= 10000.0;
        } else if (a == "--track") {
            ok = ParseTrack(v, c.track);
        } else if (a == "--cold") {
            ok = ParseRange(v, c.cold);
        } else if (a == "--warm") {
            ok = ParseRange(v, c.warm);
        } else if (a == "--hot") {
            ok = ParseRange(v, c.hot);
        } else if (a == "--fix-loss") {
            ok = ParseDouble(v, c.fixLossMeanInterval) && c.fixLossMeanInterval > 0.0;
        } else if (a == "--checksum-errors") {
            ok = ParseDouble(v, c.checksumErrorRate) && c.checksumErrorRate >= 0.0 && c.checksumErrorRate <= 1.0;
        } else if (a == "--truncate") {
            ok = ParseDouble(v, c.truncateRate) && c.truncateRate >= 0.0 && c.truncateRate <= 1.0;
        } else if (a == "--garbage") {
            ok = ParseDouble(v, c.garbageRate) && c.garbageRate >= 0.0 && c.garbageRate <= 1.0;
        }
        // One message names both the rejected value and its option, for every option in the list.
        if (!ok) {
            std::fprintf(stderr, "tarnwell-cli sim: bad value '%.*s' for %.*s\n", static_cast<int>(v.size()), v.data(),
                         static_cast<int>(a.size()), a.data());
            return 2;
        }
    }
    // These combinations are checked only after all arguments are read, so the order of the
    // options does not matter.
    if (o.toStdout && !o.device.empty()) return Usage("%.*s", "--stdout and --device exclude each other");
    if (!o.link.empty() && (o.toStdout || !o.device.empty()))
        return Usage("%.*s", "--link needs the pseudo-terminal (no --stdout or --device)");
    // A duration of 0 stands for none given, so --no-pacing needs a positive --duration as well as
    // --stdout.
    if (!c.pacing && (!o.toStdout || o.duration <= 0.0))
        return Usage("%.*s", "--no-pacing needs --stdout and --duration");
    return -1;
}

const char* ModeName(RestartMode m) {
    return m == RestartMode::Cold ? "cold" : m == RestartMode::Warm ? "warm" : "hot";
}

// Blocks the stop signals and returns a descriptor that becomes readable when one arrives.
int StopSignalFd() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGPIPE);  // a closed reader shows as EPIPE instead of killing us
    // The signals must be blocked before signalfd takes them; otherwise their default action would
    // end the process instead of making the descriptor readable.
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
    // SIGPIPE stays blocked but is left out of the descriptor's set, so it never counts as a stop
    // request. A write to a vanished reader then fails with EPIPE instead.
    sigdelset(&set, SIGPIPE);
    // Non-blocking, so StopRequested can check without waiting.
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

bool StopRequested(int sigFd) {
    signalfd_siginfo info{};
    // A full siginfo record is read only when a stop signal is pending; a failed setup (-1) never
    // requests a stop.
    return sigFd >= 0 && ::read(sigFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

// Owns the symlink made by Make. The destructor removes it only if it still points at the target
// recorded then.
class LinkGuard {
public:
    LinkGuard() = default;
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;
    ~LinkGuard() {
        if (path_.empty()) return;
        // Only our own link: someone may have replaced it meanwhile.
        char buf[4096];
        const ssize_t n = ::readlink(path_.c_str(), buf, sizeof buf - 1);
        if (n >= 0 && std::string(buf, static_cast<size_t>(n)) == target_) ::unlink(path_.c_str());
    }

    bool Make(const std::string& path, const std::string& target) {
        char buf[8];
        // A successful readlink shows only that the path is a symlink; its target is ignored. A
        // regular file at the path makes readlink fail, is left alone, and symlink then fails.
        if (::readlink(path.c_str(), buf, sizeof buf) >= 0) {
            ::unlink(path.c_str());  // an old link, left by a run that was killed
        }
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "tarnwell-cli sim: cannot make the link '%s': %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        // Recorded only after success, so the destructor does nothing when Make failed.
        path_ = path;
        target_ = target;
        return true;
    }

private:
    std::string path_;
    std::string target_;
};

// Loops over partial writes and retries after EINTR. Any other error, including EAGAIN on a
// non-blocking descriptor, returns false with errno set.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads errno, so it must follow the failing call directly. EPIPE gives exit code 0 and any other
// error gives 2.
int WriteFailed(const char* where) {
    if (errno == EPIPE) return 0;  // the reader of standard output has gone: a normal end
    std::fprintf(stderr, "tarnwell-cli sim: cannot write to %s: %s\n", where, std::strerror(errno));
    return 2;
}

// Simulated time as fast as possible, for recordings.
int RunUnpaced(CSimSession& session, double duration, int sigFd) {
    // Epoch k's time comes from the session. The loop ends at the first epoch at or past the
    // duration. Signals are read only every 256 epochs, and each epoch's output is written whole
    // before Sent is told its size.
    for (uint64_t k = 0;; ++k) {
        const double t = session.EpochTime(k);
        if (t >= duration) break;
        if (k % 256 == 0 && StopRequested(sigFd)) break;
        session.Advance(t);
        const std::string_view out = session.Sendable(t);
        if (!WriteAll(STDOUT_FILENO, out)) return WriteFailed("standard output");
        session.Sent(out.size());
    }
    return 0;
}

struct Output {
    int fd = -1;
    bool readable = false;   // commands can come back on it
    // On EAGAIN the queued data is dropped instead of kept for later.
    bool dropWhenFull = false;
    const char* name = "";
    CSimPty* pty = nullptr;  // for the unread-data check
    int copyFd = -1;         // gets every byte written too
};

// Each pass advances the session to the wall-clock time since start and writes as much as the
// output takes. It then checks the pseudo-terminal's unread backlog and polls for a stop signal or
// incoming commands until the session's next wake.
int RunPaced(CSimSession& session, const Output& out, double duration, int sigFd, bool verbose) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    double lastDrained = 0.0;
    // Seeded from the engine, so the first report comes only when the fix state actually changes.
    bool hadFix = !session.Engine().Acquiring();
    uint8_t buf[4096];

    for (;;) {
        double now = elapsed();
        if (duration > 0.0 && now >= duration) break;
        session.Advance(now);
        // Last() is read only once an epoch exists.
        if (verbose && session.Counters().epochs > 0) {
            const EpochInfo& last = session.Engine().Last();
            const bool fix = last.fixQuality > 0;
            if (fix != hadFix) {
                std::fprintf(stderr, "sim: %.1f s: %s (%zu satellites in view)\n", last.time,
                             fix ? "fix" : "no fix", last.sats.size());
            }
            hadFix = fix;
        }

        for (;;) {
            const std::string_view chunk = session.Sendable(now);
            if (chunk.empty()) break;
            // A single write may take part of the chunk. Only the n bytes written are passed to
            // Sent, and the rest comes back from Sendable on the next pass of this loop.
            const ssize_t n = ::write(out.fd, chunk.data(), chunk.size());
            if (n > 0) {
                // The copy gets exactly the bytes the output accepted, so it matches what a reader
                // should have received.
                if (out.copyFd >= 0 && !WriteAll(out.copyFd, chunk.substr(0, static_cast<size_t>(n)))) {
                    return WriteFailed("the copy file");
                }
                session.Sent(static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && out.dropWhenFull) {
                // Nobody is reading and the buffer is full: never block on it.
                if (verbose) std::fprintf(stderr, "sim: %s is full, dropping %zu bytes\n", out.name, session.Queued().size());
                session.DropQueued();
                if (out.pty != nullptr) out.pty->DiscardUnread();
                break;
            }
            // Without dropping, the data stays queued and is retried after the poll below.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // Any other failure ends the run; EPIPE ends it with status 0.
            return WriteFailed(out.name);
        }

        if (out.pty != nullptr) {
            // A reader keeps the unread backlog small; one that has taken
            // nothing for two seconds is not there, and stale data would only
            // greet the next one.
            const int unread = out.pty->Unread();
            // (The terminal's input buffer holds only a few kilobytes, hence the cap.)
            if (static_cast<double>(unread) <= std::min(2.0 * session.BurstBytes(), 1024.0)) {
                lastDrained = now;
            } else if (now - lastDrained > 2.0) {
                if (verbose) std::fprintf(stderr, "sim: nobody is reading, discarding %d unread bytes\n", unread);
                out.pty->DiscardUnread();
                lastDrained = now;
            }
        }

        now = elapsed();
        double wake = session.NextWake(now);
        // The wake time is capped at the duration, so the loop wakes in time to stop.
        if (duration > 0.0) wake = std::min(wake, duration);
        // The unread check needs an occasional look even when the line is idle.
        const double waitMs = std::clamp((wake - now) * 1000.0, 0.0, 250.0);
        // poll ignores a negative descriptor, so for an output that accepts no commands only the
        // signal descriptor is watched.
        pollfd fds[2] = {{sigFd, POLLIN, 0}, {out.readable ? out.fd : -1, POLLIN, 0}};
        // Rounding up turns a wait under a millisecond into 1 ms rather than 0, which would spin.
        const int r = ::poll(fds, 2, static_cast<int>(std::ceil(waitMs)));
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "tarnwell-cli sim: poll: %s\n", std::strerror(errno));
            return 2;
        }
        // A timeout or an interrupted poll just starts the next pass.
        if (r <= 0) continue;
        if ((fds[0].revents & POLLIN) != 0 && StopRequested(sigFd)) break;
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t n = ::read(out.fd, buf, sizeof buf);
            // Received bytes carry the current elapsed time; the session reads them as commands.
            if (n > 0) session.Receive(buf, static_cast<size_t>(n), elapsed());
        } else if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) {
            std::fprintf(stderr, "tarnwell-cli sim: %s hung up\n", out.name);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int RunSim(Args args) {
    Options o;
    // Any code from 0 upwards (help or an error) is the exit code; -1 means go on.
    if (const int code = ParseOptions(args, o); code >= 0) return code;
    // Without --utc-start, the first epoch's UTC is the moment of starting.
    if (!o.utcGiven) o.config.startUtc = static_cast<double>(SystemClock().Now());

    CSimSession session(o.config);
    if (o.verbose) {
        session.SetLineObserver([](std::string_view line, std::optional<RestartMode> restart, double now) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
            if (restart) {
                std::fprintf(stderr, "sim: %.1f s: %s restart: %.*s\n", now, ModeName(*restart),
                             static_cast<int>(line.size()), line.data());
            } else {
                std::fprintf(stderr, "sim: %.1f s: ignored: %.*s\n", now, static_cast<int>(line.size()), line.data());
            }
        });
    }

    // Set up before any output is opened, so a signal during setup is held for the run loop
    // instead of ending the process.
    const int sigFd = StopSignalFd();
    if (sigFd < 0) {
        std::fprintf(stderr, "tarnwell-cli sim: cannot watch for signals: %s\n", std::strerror(errno));
        return 2;
    }

    int copyFd = -1;
    if (!o.copy.empty()) {
        copyFd = ::open(o.copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (copyFd < 0) {
            std::fprintf(stderr, "tarnwell-cli sim: cannot create '%s': %s\n", o.copy.c_str(), std::strerror(errno));
            ::close(sigFd);
            return 2;
        }
    }

    int status = 0;
    if (o.toStdout) {
        if (!o.config.pacing) {
            status = RunUnpaced(session, o.duration, sigFd);
        } else {
            // Standard output takes no commands and is never dropped from, so a slow reader is
            // waited for through the poll-and-retry path.
            status = RunPaced(session, {STDOUT_FILENO, false, false, "standard output", nullptr, copyFd}, o.duration, sigFd,
                              o.verbose);
        }
    } else if (!o.device.empty()) {
        // O_NONBLOCK makes a full device return EAGAIN so its data can be dropped. O_NOCTTY keeps
        // the device from becoming the controlling terminal.
        const int fd = ::open(o.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "tarnwell-cli sim: cannot open '%s': %s\n", o.device.c_str(), std::strerror(errno));
            ::close(sigFd);
            return 2;
        }
        // Only a terminal is set to raw mode at the chosen baud and read for commands; other
        // devices are only written to.
        const bool tty = ::isatty(fd) == 1;
        if (tty && !SetRawTerminal(fd, o.config.baud)) {
            std::fprintf(stderr, "tarnwell-cli sim: cannot configure '%s': %s\n", o.device.c_str(), std::strerror(errno));
            ::close(fd);
            ::close(sigFd);
            return 2;
        }
        status = RunPaced(session, {fd, tty, true, o.device.c_str(), nullptr, copyFd}, o.duration, sigFd, o.verbose);
        ::close(fd);
    } else {
        CSimPty pty;
        std::string error;
        if (!pty.Open(o.config.baud, error)) {
            std::fprintf(stderr, "tarnwell-cli sim: cannot create a pseudo-terminal: %s\n", error.c_str());
            ::close(sigFd);
            return 2;
        }
        // Declared after the pseudo-terminal, so it is destroyed first and the link goes before
        // the device does.
        LinkGuard link;
        if (!o.link.empty() && !link.Make(o.link, pty.Path())) {
            ::close(sigFd);
            return 2;
        }
        // The path is printed and flushed only after the link exists, so a script reading this
        // line can open either at once.
        std::printf("%s\n", pty.Path().c_str());
        std::fflush(stdout);
        status = RunPaced(session, {pty.Master(), true, true, "the pseudo-terminal", &pty, copyFd}, o.duration, sigFd, o.verbose);
    }
    ::close(sigFd);
    // A failed close of the copy file can lose written data. It is reported only when the run had
    // otherwise succeeded.
    if (copyFd >= 0 && ::close(copyFd) != 0 && status == 0) status = WriteFailed("the copy file");

    if (o.verbose) {
        // The totals are printed whichever output was used and whatever the status.
        const SimCounters& k = session.Counters();
        std::fprintf(stderr,
                     "sim: %llu epochs, %llu skipped, %llu without GSV, %llu sentences, %llu bytes sent, %llu dropped\n",
                     static_cast<unsigned long long>(k.epochs), static_cast<unsigned long long>(k.epochsSkipped),
                     static_cast<unsigned long long>(k.gsvDeferred), static_cast<unsigned long long>(k.sentences),
                     static_cast<unsigned long long>(k.bytesSent), static_cast<unsigned long long>(k.bytesDropped));
    }
    return status;
}

}  // namespace tarnwell::cli
