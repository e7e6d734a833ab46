#pragma once
// The rules by which a terminal window takes new text: bounded size, backspaces
// that reach back into what is already shown, and CR LF line ends. Pure, so the
// widget only applies the edit it is given.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwell {

struct TerminalEdit {
    static constexpr size_t kTrimAt = 16384;   // a text this long first loses its head
    static constexpr size_t kTrimCount = 4097;

    size_t dropFront = 0;    // characters removed from the start of the shown text
    size_t replaceTail = 0;  // characters then replaced at its end (leading backspaces)
    std::string insert;      // what goes in their place
};

// Plans the append of `text` to a terminal currently showing `shownLength`
// characters. Played-back text keeps its backspaces as they are.
TerminalEdit PlanTerminalAppend(size_t shownLength, std::string_view text, bool interpretBackspaces = true);

// Applies a planned edit to a text held as a string.
void ApplyTerminalEdit(std::string& shown, const TerminalEdit& edit);

}  // namespace tarnwell
