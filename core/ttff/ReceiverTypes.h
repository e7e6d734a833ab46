#pragma once
// The receiver types a TTFF test can restart, and the restart command of each
// mode. All rows share the same navigation-initialisation sentences; they differ
// only in the name stored with every result.

#include <array>
#include <string_view>

namespace tarnwell {

class ITtffPort;

enum class RestartMode { Cold = 0, Warm = 1, Hot = 2 };

struct ReceiverType {
    std::string_view name;
    std::string_view coldCommand;
    std::string_view warmCommand;
    std::string_view hotCommand;
};

// Reset configuration 4 / 2 / 0 with position, clock drift, time of week and
// week all zero on 12 channels; checksum and CR LF are part of the text.
inline constexpr std::string_view kColdRestart = "$PSRF101,0,0,0,0,0,0,12,4*10\r\n";
inline constexpr std::string_view kWarmRestart = "$PSRF101,0,0,0,0,0,0,12,2*16\r\n";
inline constexpr std::string_view kHotRestart = "$PSRF101,0,0,0,0,0,0,12,0*14\r\n";

// In list order: the TTFF window shows the names in this order and the
// selected position is the row index.
inline constexpr std::array<ReceiverType, 6> kReceiverTypes = {{
    {"PetrelD", kColdRestart, kWarmRestart, kHotRestart},
    {"PetrelH", kColdRestart, kWarmRestart, kHotRestart},
    {"Siskin", kColdRestart, kWarmRestart, kHotRestart},
    {"Linnet", kColdRestart, kWarmRestart, kHotRestart},
    {"Finch", kColdRestart, kWarmRestart, kHotRestart},
    {"Wren", kColdRestart, kWarmRestart, kHotRestart},
}};

// "Cold Start", "Warm Start" or "Hot Start".
std::string_view RestartModeText(RestartMode mode);

std::string_view RestartCommand(const ReceiverType& type, RestartMode mode);

// Sends the mode's command of that row on the port, exactly as stored, in one write.
void IssueRestart(ITtffPort& port, const ReceiverType& type, RestartMode mode);

// Index into kReceiverTypes of the name (case-insensitive), or -1.
int FindReceiverType(std::string_view name);

}  // namespace tarnwell
