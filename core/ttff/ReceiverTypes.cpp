/*
 * Turns a restart mode into its display text and into the matching command of a receiver row,
 * sends that command on a port, and finds a row by its name without regard to ASCII case.
 */
#include "ttff/ReceiverTypes.h"

#include "ttff/TtffEngine.h"

namespace tarnwell {

std::string_view RestartModeText(RestartMode mode) {
    switch (mode) {
        case RestartMode::Cold: return "Cold Start";
        case RestartMode::Warm: return "Warm Start";
        case RestartMode::Hot: return "Hot Start";
    }
    // A mode value outside the three enumerators gives empty text.
    return "";
}

std::string_view RestartCommand(const ReceiverType& type, RestartMode mode) {
    switch (mode) {
        case RestartMode::Cold: return type.coldCommand;
        case RestartMode::Warm: return type.warmCommand;
        case RestartMode::Hot: return type.hotCommand;
    }
    // Likewise, an unknown mode gives an empty command, and IssueRestart passes that on as is.
    return {};
}

void IssueRestart(ITtffPort& port, const ReceiverType& type, RestartMode mode) {
    port.SendText(RestartCommand(type, mode));
}

int FindReceiverType(std::string_view name) {
    // Only ASCII A to Z are folded; every other byte must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < kReceiverTypes.size(); ++i) {
        const std::string_view candidate = kReceiverTypes[i].name;
        // Names of a different length are skipped before any comparison. The first row that
        // matches wins, so "finch" gives 4.
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k) same = lower(candidate[k]) == lower(name[k]);
        if (same) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tarnwell
