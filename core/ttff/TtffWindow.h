#pragma once
// What the TTFF window does, without the toolkit: reading its controls into a
// test, the engine hooked into the station's data path, the "NmeaLog" box,
// the questions on opening and closing, the report's texts and the CSV
// export. The Qt window only lays out controls and forwards their events, so
// tests drive all of this with a fake clock, a scripted port and scripted
// prompts.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Station.h"
#include "common/Clock.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "ttff/TtffEngine.h"
#include "ttff/TtffReport.h"

namespace tarnwell {

// The choices of the window's lists, in list order.
inline constexpr std::array<const char*, 9> kTtffCountTexts = {"1", "5", "10", "50", "100", "200", "300", "400", "500"};
std::vector<std::string> TtffOffsetTexts();  // "0", "Random", "1" ... "29"
std::vector<std::string> TtffMinuteTexts();  // "0" ... "60"

struct TtffColumn {
    const char* title;
    int width;  // pixels
};
inline constexpr std::array<TtffColumn, 8> kTtffColumns = {{{"TNo", 35},
                                                            {"Date", 70},
                                                            {"Reset", 55},
                                                            {"End", 55},
                                                            {"Elapsed", 55},
                                                            {"UTC", 55},
                                                            {"Stat", 40},
                                                            {"Mode", 40}}};

// A result as its list row shows it: number "%03d", date, start, end,
// elapsed, utc, status, fix mode.
std::array<std::string, 8> TtffRowTexts(const TtffResult& result);

// The controls as "Start test" reads them.
struct TtffFormValues {
    int receiverIndex = 0;
    std::string countText = "1";
    std::optional<RestartMode> mode;  // none until a test option is chosen
    bool timeoutOn = false;
    int timeoutMinutes = 0;
    std::string offsetText = "0";
};

// "0" is no pause, "Random" a drawn one, any other text its number.
TtffSettings TtffSettingsFrom(const TtffFormValues& values);

// The report dialog's values as shown. Receiver, restart and cycles are empty
// when there are no results: the dialog then keeps what it showed before.
struct TtffReportTexts {
    std::optional<std::string> receiver, restart, cycles;
    std::string valid, maxTtff, minTtff, average, median, percentile95;
};
TtffReportTexts TtffReportFields(const TtffReport& report);

// The save dialog, the overwrite question and the file. A file that cannot
// be created or written is reported with the reason; returns true only when
// the whole file was written.
bool ExportTtffCsv(IFileChooser& files, IMessageBox& messages, const std::vector<TtffResult>& results);

// What the window shows beyond the engine's rows and texts.
class ITtffForm : public ITtffView {
public:
    virtual void ClearRows() = 0;
    virtual void ClearEndText() = 0;
    // The running cycle's row: its elapsed time so far.
    virtual void ShowRunningElapsed(int row, const std::string& elapsed) = 0;
    virtual void SetLoggingChecked(bool checked) = 0;
    virtual void SetLoggingCaption(const std::string& caption) = 0;
};

// Outlives the windows: whether NMEA logging was started from a TTFF window.
struct TtffLoggingMark {
    bool fromTtffWindow = false;
};

// One per TTFF window. It owns the engine and is the station's TTFF hook
// while the window exists; everything runs on the user-interface thread.
class CTtffController final : public ITtffHook {
public:
    struct Services {
        CStation& station;
        const IClock& clock;
        ITtffPort& port;
        IMessageBox& messages;
        TtffLoggingMark& mark;
        std::function<void()> startPauseTimer;  // one shot, 1000 ms, then ClearWaiting
        std::function<void()> loggingChanged;   // command states to refresh
    };

    CTtffController(Services services, ITtffForm& form);
    ~CTtffController() override;
    CTtffController(const CTtffController&) = delete;
    CTtffController& operator=(const CTtffController&) = delete;

    // Asks whether to stop NMEA logging that another window started.
    void InitialUpdate();
    void Start(const TtffFormValues& values);
    void StopCurrent();
    void StopAll();
    void SetTimeout(bool on, int minutes);
    void LoggingBoxClicked();
    // The view's repaint: the box follows whether NMEA logging is on.
    void SyncLogging();
    // The window closes: the test ends, its results go, and logging started
    // here may be stopped. Safe to call more than once.
    void Close();
    // Shows the running cycle's elapsed time in its row.
    void ShowRunningRow();

    // ITtffHook
    void Step() override;
    void ClearWaiting() override;

    const CTtffEngine& Engine() const { return engine_; }
    const std::vector<TtffResult>& Results() const { return engine_.Results(); }
    bool LoggingFlag() const { return loggingFlag_; }

private:
    class PauseTimer final : public ITtffTimer {
    public:
        explicit PauseTimer(std::function<void()> start) : start_(std::move(start)) {}
        void Start() override {
            if (start_) start_();
        }

    private:
        std::function<void()> start_;
    };

    void SyncHooks();
    void StopLogging();

    Services s_;
    ITtffForm& form_;
    PauseTimer timer_;
    CTtffEngine engine_;
    bool loggingFlag_ = false;
    bool closed_ = false;
};

}  // namespace tarnwell
