/*
 * Decides where the station's files live. A start directory holding a regular settings file wins.
 * Otherwise a per-user directory is derived from XDG_CONFIG_HOME or HOME, created if missing, and
 * used. Any failure falls back on the start directory and keeps the reason for the warning text.
 * The two text functions only format a WorkingDirectory that has already been chosen.
 */
#include "settings/WorkingDirectory.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/SystemError.h"
#include "settings/AppSettings.h"

namespace tarnwell {
namespace {

// A null pointer, an empty value and a relative path are all rejected, since each fails the
// leading '/' test.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Trailing slashes are dropped except on the root itself. Join("/home/u/", ".config") gives
// "/home/u/.config", and Join("/", "x") gives "/x".
std::string Join(std::string directory, const std::string& name) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    if (directory != "/") directory += '/';
    return directory + name;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates `path` and any missing parents with mode 0700; empty on success,
// else the reason.
std::string MakeDirectories(const std::string& path) {
    struct stat st {};
    // An existing path ends the recursion: it is fine when it is a directory and an ENOTDIR error
    // when it is anything else.
    if (::stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? std::string() : path + ": " + SystemErrorText(ENOTDIR);
    }
    const size_t slash = path.find_last_of('/');
    // Parents are created first. A slash at position 0 means the parent is the root, which is not
    // created.
    if (slash != std::string::npos && slash > 0) {
        if (std::string parent = MakeDirectories(path.substr(0, slash)); !parent.empty()) return parent;
    }
    // EEXIST is accepted in case the directory appeared between the stat and the mkdir.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return path + ": " + SystemErrorText(errno);
    return {};
}

}  // namespace

std::optional<std::string> PerUserDirectory(const EnvLookup& env) {
    if (const char* xdg = env("XDG_CONFIG_HOME"); IsAbsolute(xdg)) return Join(xdg, "tarnwell");
    if (const char* home = env("HOME"); IsAbsolute(home)) return Join(Join(home, ".config"), "tarnwell");
    return std::nullopt;
}

WorkingDirectory ChooseWorkingDirectory(const std::string& startDirectory, const EnvLookup& env) {
    // An existing settings file keeps the start directory, without reading the environment or
    // creating anything.
    if (IsRegularFile(SettingsFilePath(startDirectory))) {
        return {startDirectory, WorkingDirectorySource::SettingsFileHere, {}};
    }
    const std::optional<std::string> perUser = PerUserDirectory(env);
    if (!perUser) {
        return {startDirectory, WorkingDirectorySource::StartFallback,
                "Neither XDG_CONFIG_HOME nor HOME names an absolute directory."};
    }
    if (std::string problem = MakeDirectories(*perUser); !problem.empty()) {
        return {startDirectory, WorkingDirectorySource::StartFallback, problem};
    }
    return {*perUser, WorkingDirectorySource::PerUser, {}};
}

std::string WorkingDirectoryText(const WorkingDirectory& choice) {
    std::string text = "Working directory: " + choice.path + "\n";
    switch (choice.source) {
    case WorkingDirectorySource::SettingsFileHere: text += "(the start directory: it holds VELK.INI)"; break;
    case WorkingDirectorySource::PerUser: text += "(the per-user directory: no VELK.INI in the start directory)"; break;
    case WorkingDirectorySource::StartFallback:
        text += "(the start directory: the per-user directory could not be created)";
        break;
    }
    return text;
}

std::string WorkingDirectoryProblemText(const WorkingDirectory& choice) {
    return "The per-user directory for the settings could not be created:\n" + choice.problem +
           "\nThe station keeps VELK.INI, logs and recordings in " + choice.path + " instead.";
}

}  // namespace tarnwell
