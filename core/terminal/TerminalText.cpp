#include "terminal/TerminalText.h"

#include <algorithm>

namespace tarnwell {

TerminalEdit PlanTerminalAppend(size_t shownLength, std::string_view text, bool interpretBackspaces) {
    TerminalEdit edit;
    size_t n = shownLength;
    if (n >= TerminalEdit::kTrimAt) {
        edit.dropFront = TerminalEdit::kTrimCount;
        n -= TerminalEdit::kTrimCount;
    }

    // A backspace eats the character of the new text before it; with none left
    // it reaches into the shown text instead, but never past its start.
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c != '\b' || !interpretBackspaces) {
            kept.push_back(c);
        } else if (!kept.empty()) {
            kept.pop_back();
        } else if (edit.replaceTail < n) {
            ++edit.replaceTail;
        }
    }

    // Every line end becomes CR LF, whatever the sender used around its CRs.
    edit.insert.reserve(kept.size() + kept.size() / 16);
    for (char c : kept) {
        if (c == '\n') continue;
        edit.insert.push_back(c);
        if (c == '\r') edit.insert.push_back('\n');
    }
    return edit;
}

void ApplyTerminalEdit(std::string& shown, const TerminalEdit& edit) {
    shown.erase(0, std::min(edit.dropFront, shown.size()));
    shown.erase(shown.size() - std::min(edit.replaceTail, shown.size()));
    shown += edit.insert;
}

}  // namespace tarnwell
