/*
 * Holds the TTFF window's behaviour without its toolkit. Free functions turn list choices, results
 * and the report into settings and texts, and ExportTtffCsv drives the save dialog.
 * CTtffController ties the form, the engine and the station together: it registers itself as the
 * station's TTFF hook and, after each engine call that starts, stops or steps a test, copies the
 * engine's hook flags to the station through SyncHooks. Logging state is shared with the station
 * and with TtffLoggingMark, which steers the prompts on opening and closing.
 */
#include "ttff/TtffWindow.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tarnwell {
namespace {

constexpr const char* kLoggingCaption = "NmeaLog";
constexpr const char* kAppCaption = "GPSTarnwell";

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::vector<std::string> TtffOffsetTexts() {
    std::vector<std::string> texts = {"0", "Random"};
    for (int s = 1; s <= 29; ++s) texts.push_back(std::to_string(s));
    return texts;
}

std::vector<std::string> TtffMinuteTexts() {
    std::vector<std::string> texts;
    for (int m = 0; m <= 60; ++m) texts.push_back(std::to_string(m));
    return texts;
}

std::array<std::string, 8> TtffRowTexts(const TtffResult& r) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", r.number);
    return {number, r.date, r.start, r.end, r.elapsed, r.utc, r.status, r.fixMode};
}

TtffSettings TtffSettingsFrom(const TtffFormValues& v) {
    TtffSettings s;
    s.receiverIndex = v.receiverIndex;
    s.mode = v.mode.value_or(RestartMode::Cold);
    // atoi reads a leading number and yields 0 for text without one, so "50" gives 50 and "" gives
    // 0.
    s.cycleCount = std::atoi(v.countText.c_str());
    s.timeoutOn = v.timeoutOn;
    s.timeoutMinutes = v.timeoutMinutes;
    // "Random" sets only randomOffset and leaves offsetSeconds at its default; "12" gives a
    // 12-second pause.
    if (v.offsetText == "Random") {
        s.randomOffset = true;
    } else {
        s.offsetSeconds = std::atoi(v.offsetText.c_str());
    }
    return s;
}

TtffReportTexts TtffReportFields(const TtffReport& rep) {
    TtffReportTexts t;
    if (rep.hasResults) {
        t.receiver = rep.receiver;
        t.restart = rep.restart;
        t.cycles = std::to_string(rep.lastNumber);
    }
    char buf[64];
    t.valid = std::to_string(rep.validCount);
    t.maxTtff = std::to_string(rep.maxTtff);
    t.minTtff = std::to_string(rep.minTtff);
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(rep.average));
    t.average = buf;
    std::snprintf(buf, sizeof buf, "%.1f", rep.median);
    t.median = buf;
    t.percentile95 = std::to_string(rep.percentile95);
    return t;
}

bool ExportTtffCsv(IFileChooser& files, IMessageBox& messages, const std::vector<TtffResult>& results) {
    for (;;) {
        // Cancelling the dialog ends the export with false. Refusing to overwrite asks for a path
        // again, while a failed write ends the export after its message.
        const std::optional<std::string> path = files.SaveFileName("CSV Files (*.csv)|*.csv||", "*.*");
        if (!path) return false;
        if (FileExists(*path) &&
            messages.Show("Overwrite existing file?", "SaveAs", MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes) {
            continue;
        }
        std::string error;
        if (WriteTtffCsv(*path, results, error)) return true;
        // Silence here would look like a successful export.
        messages.Show("Exporting the TTFF results failed:\n" + error, "Application Error", MsgIcon::Error,
                      MsgButtons::Ok);
        return false;
    }
}

// Members initialise in declaration order, so s_ holds the moved services before timer_ takes its
// callback and engine_ takes references into s_ and timer_; reordering the fields would hand the
// engine unbuilt objects. The lambda lets the engine reset the station's measured values.
CTtffController::CTtffController(Services services, ITtffForm& form)
    : s_(std::move(services)),
      form_(form),
      timer_(s_.startPauseTimer),
      engine_(TtffEnvironment{s_.station.Receiver().state, s_.clock, s_.port, form_, timer_,
                              [this] { s_.station.ResetMeasuredValues(); }}) {
    // The controller registers only once engine_ is built, then copies the hook flags so that the
    // station's data path matches the engine.
    s_.station.ttff = this;
    SyncHooks();
}

CTtffController::~CTtffController() {
    // Only a controller that is still registered clears the hook, so destroying an older window
    // leaves a newer window's registration intact.
    if (s_.station.ttff == this) {
        s_.station.ttff = nullptr;
        s_.station.ttffByteHook = false;
        s_.station.ttffLineHook = false;
    }
}

void CTtffController::SyncHooks() {
    if (s_.station.ttff != this) return;
    s_.station.ttffByteHook = engine_.ByteHook();
    s_.station.ttffLineHook = engine_.LineHook();
}

void CTtffController::InitialUpdate() {
    if (!s_.station.nmeaLogging) s_.mark.fromTtffWindow = false;
    // Only logging that no TTFF window started is questioned; Yes stops it, and the box is
    // synchronised either way.
    if (s_.station.nmeaLogging && !s_.mark.fromTtffWindow &&
        s_.messages.Show("Nmea logging is in progress, stop data logging", kAppCaption, MsgIcon::None,
                         MsgButtons::YesNo) == MsgAnswer::Yes) {
        StopLogging();
    }
    SyncLogging();
}

void CTtffController::Start(const TtffFormValues& values) {
    // A running test or a closed window ignores the button. The pause text is set before the mode
    // check, so it changes even when the warning follows.
    if (engine_.Running() || closed_) return;
    form_.SetPauseText("[s]");
    // The rows of the previous test stay on screen, and so do the results
    // behind them, so the report and the export still match the list.
    if (!values.mode) {
        s_.messages.Show("Please select the test option first", kAppCaption, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    form_.ClearEndText();
    form_.ClearRows();
    engine_.StartTest(TtffSettingsFrom(values));
    SyncHooks();
}

void CTtffController::StopCurrent() {
    engine_.StopCurrent();
    SyncHooks();
}

void CTtffController::StopAll() {
    engine_.StopAll();
    SyncHooks();
}

void CTtffController::SetTimeout(bool on, int minutes) { engine_.SetTimeout(on, minutes); }

void CTtffController::Step() {
    engine_.Step();
    SyncHooks();
    ShowRunningRow();
}

void CTtffController::ClearWaiting() { engine_.OnTimer(); }

void CTtffController::ShowRunningRow() {
    if (engine_.AwaitingFix()) form_.ShowRunningElapsed(engine_.CurrentRow(), FormatElapsed(engine_.SecondsSinceRestart()));
}

// Clears logging in the station, the shared mark, this controller and the box, then lets the owner
// refresh command states.
void CTtffController::StopLogging() {
    s_.station.CloseNmeaLog();
    s_.station.nmeaLogging = false;
    s_.mark.fromTtffWindow = false;
    loggingFlag_ = false;
    form_.SetLoggingCaption(kLoggingCaption);
    form_.SetLoggingChecked(false);
    if (s_.loggingChanged) s_.loggingChanged();
}

void CTtffController::LoggingBoxClicked() {
    // Synchronising first makes loggingFlag_ follow the station, so a click after a log was
    // stopped elsewhere starts logging instead of stopping it again.
    SyncLogging();
    if (loggingFlag_) {
        StopLogging();
        return;
    }
    if (s_.station.OpenNmeaLog() == kLogCancelled) {
        form_.SetLoggingChecked(false);
        return;
    }
    s_.station.nmeaLogging = true;
    // Marking the log as started here is what later makes Close offer to stop it.
    s_.mark.fromTtffWindow = true;
    loggingFlag_ = true;
    form_.SetLoggingChecked(true);
    if (s_.loggingChanged) s_.loggingChanged();
}

void CTtffController::SyncLogging() {
    if (s_.station.nmeaLogging) {
        loggingFlag_ = true;
        form_.SetLoggingChecked(true);
    } else {
        loggingFlag_ = false;
        form_.SetLoggingCaption(kLoggingCaption);
        // A log stopped elsewhere leaves no tick behind.
        form_.SetLoggingChecked(false);
    }
}

void CTtffController::Close() {
    // closed_ makes repeated calls do nothing and also makes Start ignore the button afterwards.
    if (closed_) return;
    closed_ = true;
    // The test ends here: nothing of this window is reached from the data
    // path any more, so no further restart goes out and no row is touched.
    if (s_.station.ttff == this) {
        s_.station.ttff = nullptr;
        s_.station.ttffByteHook = false;
        s_.station.ttffLineHook = false;
    }
    // There is no question while the station itself is closing, and only logging started from a
    // TTFF window is questioned; the mark is shared, so that may be another TTFF window.
    if (!s_.station.closing && s_.station.nmeaLogging && s_.mark.fromTtffWindow &&
        s_.messages.Show("Data logging is still in progress, stop data logging", kAppCaption, MsgIcon::None,
                         MsgButtons::YesNo) == MsgAnswer::Yes) {
        StopLogging();
    }
}

}  // namespace tarnwell
