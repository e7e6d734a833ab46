/*
 * Holds a status-bar progress bar's state without its widget: SetPos, SetStep and StepIt keep the
 * position within 0 to maximum and show the bar, Clear hides it and returns the pane text to
 * restore, and BarRect and Place give its geometry. CPlaybackProgress drives one such bar in 5 %
 * steps.
 */
#include "terminal/ProgressModel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tarnwell {

void CProgressBarModel::Create(std::string text, int size, int maximum, bool smooth, int pane, std::string paneText) {
    created_ = true;
    visible_ = true;
    text_ = std::move(text);
    size_ = std::clamp(size, 1, 100);
    maximum_ = std::max(maximum, 0);
    smooth_ = smooth;
    pane_ = pane;
    previousText_ = std::move(paneText);
    position_ = 0;
    step_ = 1;
    lastRect_.reset();
}

void CProgressBarModel::SetPos(int position) {
    visible_ = true;
    position_ = std::clamp(position, 0, maximum_);
}

void CProgressBarModel::SetStep(int step) {
    visible_ = true;
    step_ = step;
}

void CProgressBarModel::StepIt() {
    visible_ = true;
    const int64_t next = static_cast<int64_t>(position_) + step_;
    if (next > maximum_) {
        // Overshooting wraps: with maximum 100, position 95 and step 10, the sum 105 becomes 105 %
        // 100 = 5; the 64-bit sum cannot overflow.
        position_ = maximum_ > 0 ? static_cast<int>(next % maximum_) : 0;
    } else {
        position_ = static_cast<int>(std::max<int64_t>(next, 0));
    }
}

std::optional<std::string> CProgressBarModel::Clear() {
    if (!created_) return std::nullopt;
    visible_ = false;
    return pane_ == 0 ? std::string("Ready") : previousText_;
}

PixelRect CProgressBarModel::BarRect(const PixelRect& paneRect, int textWidth, int blankWidth) const {
    int left = paneRect.x;
    int right = paneRect.x + paneRect.width;
    if (!text_.empty()) left += textWidth + 4 * blankWidth;
    // The bar keeps size_ percent of the width the text leaves: a 200-pixel pane with no text and
    // size 50 ends at 100. The height loses a tenth at each edge.
    right -= std::max(right - left, 0) * (100 - size_) / 100;
    if (right < left) right = left;
    const int cut = paneRect.height / 10;
    return {left, paneRect.y + cut, right - left, std::max(paneRect.height - 2 * cut, 0)};
}

bool CProgressBarModel::Place(const PixelRect& rect) {
    // False for the rect last placed, so the caller can skip moving the widget; Create forgets it.
    if (lastRect_ && *lastRect_ == rect) return false;
    lastRect_ = rect;
    return true;
}

std::string ProgressText(int32_t step) {
    char text[24];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(static_cast<int64_t>(step) * 5));
    return text;
}

PaneLook CPlaybackProgress::Show(const std::string& paneText) {
    // Created only once, so later Shows keep the first pane text for Clear.
    if (!bar_.Created()) bar_.Create("", 100, 100, true, kPane, paneText);
    bar_.SetPos(0);
    bar_.SetStep(5);
    bar_.SetText("0%");
    shown_ = true;
    return kShownPane;
}

void CPlaybackProgress::Report(int32_t step) {
    if (!shown_) return;
    bar_.SetText(ProgressText(step));
    bar_.StepIt();
}

std::optional<PaneLook> CPlaybackProgress::Remove() {
    if (!shown_) return std::nullopt;
    shown_ = false;
    bar_.SetPos(0);
    bar_.Clear();
    return kPlainPane;
}

}  // namespace tarnwell
