#pragma once
// Where the station keeps VELK.INI, its logs and recordings: the directory it
// was started from when that holds a VELK.INI (as a hand-made setup or the
// demo expects), otherwise the per-user directory under XDG_CONFIG_HOME, so a
// start from the desktop's menu does not scatter files into the home folder.

#include <functional>
#include <optional>
#include <string>

namespace tarnwell {

enum class WorkingDirectorySource {
    SettingsFileHere,  // the start directory holds a VELK.INI
    PerUser,           // $XDG_CONFIG_HOME/tarnwell, created when missing
    StartFallback,     // the per-user directory could not be had: the start directory after all
};

struct WorkingDirectory {
    std::string path;
    WorkingDirectorySource source = WorkingDirectorySource::SettingsFileHere;
    std::string problem;  // why the per-user directory could not be used (StartFallback only)
};

// Looks up an environment variable; null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// $XDG_CONFIG_HOME/tarnwell, or $HOME/.config/tarnwell when XDG_CONFIG_HOME is
// unset, empty or relative (such a value is to be ignored); nothing when no
// absolute HOME is known either.
std::optional<std::string> PerUserDirectory(const EnvLookup& env);

// Picks the working directory for a start in `startDirectory`, creating the
// per-user directory (mode 0700) when it is the one and does not exist yet.
WorkingDirectory ChooseWorkingDirectory(const std::string& startDirectory, const EnvLookup& env);

// The About box's line: which directory and why.
std::string WorkingDirectoryText(const WorkingDirectory& choice);
// The warning shown when the per-user directory could not be used.
std::string WorkingDirectoryProblemText(const WorkingDirectory& choice);

}  // namespace tarnwell
