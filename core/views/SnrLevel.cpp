/*
 * Keeps the SNR dialog's slider position and edit value in step: both start from a clamped
 * position, and leaving the edit box either adopts the parsed number for both or resets the value
 * to the slider.
 */
#include "views/SnrLevel.h"

#include <algorithm>
#include <charconv>

namespace tarnwell::views {

// max_ is raised to minLevel when the bounds come reversed, so clamp never gets lo > hi; (40, 10,
// 25) gives the range 40..40 and a slider at 40.
CSnrLevelModel::CSnrLevelModel(int minLevel, int maxLevel, int threshold)
    : min_(minLevel), max_(std::max(minLevel, maxLevel)), slider_(std::clamp(threshold, min_, max_)),
      value_(static_cast<unsigned>(slider_)) {}

void CSnrLevelModel::OnSliderMoved(int position) {
    slider_ = std::clamp(position, min_, max_);
    value_ = static_cast<unsigned>(slider_);
}

CSnrLevelModel::EditOutcome CSnrLevelModel::OnEditLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    unsigned v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // Signed text and trailing junk fail here. An overflow such as 4294967296 sets ec, so it is
    // reported as NotANumber, not OutOfRange.
    if (text.empty() || res.ec != std::errc{} || res.ptr != text.data() + text.size()) {
        value_ = static_cast<unsigned>(slider_);
        return EditOutcome::NotANumber;
    }
    // Compared as long long so that a large unsigned value cannot wrap to a negative int.
    if (static_cast<long long>(v) < min_ || static_cast<long long>(v) > max_) {
        value_ = static_cast<unsigned>(slider_);
        return EditOutcome::OutOfRange;
    }
    value_ = v;
    slider_ = static_cast<int>(v);
    return EditOutcome::Accepted;
}

}  // namespace tarnwell::views
