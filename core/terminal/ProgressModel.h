#pragma once
// The status-bar progress bar without its widget: text, range, position and
// step, where the bar goes inside its pane, and the playback's use of it (shown
// at Play, one step of 5 % per report, removed at Stop or connect). The widget
// wraps these and draws; all calls come from the user-interface thread.

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/TerminalLayout.h"

namespace tarnwell {

class CProgressBarModel {
public:
    // `paneText` is what the pane shows now; Clear puts it back. Range 0 ... maximum, step 1.
    void Create(std::string text, int size, int maximum, bool smooth, int pane, std::string paneText);

    void SetText(std::string text) { text_ = std::move(text); }
    // The next three also make the bar visible. Positions are kept inside the range.
    void SetPos(int position);
    void SetStep(int step);
    // Advances by one step; past the maximum it starts over from the beginning.
    void StepIt();
    // Hides the bar and returns the text the pane gets back: the remembered one,
    // or "Ready" on pane 0. Nothing (and no change) before Create.
    std::optional<std::string> Clear();

    // Where the bar goes in a pane, with the text in front of it measured by the
    // widget in the status bar's font: after the text and four blanks, `size` %
    // of the remaining width, a tenth of the height off at the top and bottom.
    PixelRect BarRect(const PixelRect& paneRect, int textWidth, int blankWidth) const;
    // Notes the bar's new place; false when it is already there (no move needed).
    bool Place(const PixelRect& rect);

    bool Created() const { return created_; }
    bool Visible() const { return visible_; }
    bool Smooth() const { return smooth_; }
    int Pane() const { return pane_; }
    int Position() const { return position_; }
    int Step() const { return step_; }
    int Maximum() const { return maximum_; }
    const std::string& Text() const { return text_; }

private:
    bool created_ = false;
    bool visible_ = false;
    bool smooth_ = false;
    std::string text_;
    std::string previousText_;
    int size_ = 100;
    int pane_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int step_ = 1;
    std::optional<PixelRect> lastRect_;
};

// "5%", "10%", ... for report step k.
std::string ProgressText(int32_t step);

// How the pane that holds the bar looks.
struct PaneLook {
    int width = 100;
    bool border = false;
    bool operator==(const PaneLook&) const = default;
};

// The playback's progress display on status pane 1.
class CPlaybackProgress {
public:
    static constexpr int kPane = 1;
    static constexpr PaneLook kShownPane{200, true};
    static constexpr PaneLook kPlainPane{100, false};

    explicit CPlaybackProgress(CProgressBarModel& bar) : bar_(bar) {}

    // Creates the bar on first use; "0%" at position 0, step 5. Returns the
    // pane's new look. `paneText` is the pane's text before the first use.
    PaneLook Show(const std::string& paneText = {});
    // One report from the playback: the text of step k and one step on. Nothing while not shown.
    void Report(int32_t step);
    // Only while shown: position 0, bar cleared; returns the pane's look then.
    std::optional<PaneLook> Remove();

    bool Shown() const { return shown_; }

private:
    CProgressBarModel& bar_;
    bool shown_ = false;
};

}  // namespace tarnwell
