#pragma once
// The "SNR Level" dialog's rules without its toolkit: a slider over the scale's
// range and an edit box that must stay inside it.

#include <string_view>

namespace tarnwell::views {

inline constexpr const char* kLevelOutOfRange = "Level out of range";
inline constexpr const char* kNotAnUnsignedInteger = "Please enter an unsigned integer.";

class CSnrLevelModel {
public:
    // The slider spans minLevel .. maxLevel and starts at the threshold (held inside the range).
    CSnrLevelModel(int minLevel, int maxLevel, int threshold);

    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    int SliderPosition() const { return slider_; }
    // The dialog's value, shown in the edit box.
    unsigned Value() const { return value_; }

    void OnSliderMoved(int position);

    enum class EditOutcome { Accepted, OutOfRange, NotANumber };
    // The edit box was left with `text`. Out of range or not a number: the value
    // falls back to the slider's position and the caller tells the user why.
    EditOutcome OnEditLeft(std::string_view text);

private:
    int min_, max_;
    int slider_;
    unsigned value_;
};

}  // namespace tarnwell::views
