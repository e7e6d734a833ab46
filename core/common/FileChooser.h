#pragma once
// File choices the core asks of the user go through this interface: the GUI
// shows its file dialogs, tests script the answers.

#include <optional>
#include <string>
#include <vector>

namespace tarnwell {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // `filter` is written as "Description (*.ext)|*.ext||". Returns the chosen
    // path, or nothing when the user cancelled. A name saved without an
    // extension gets the chosen filter's extension.
    virtual std::optional<std::string> SaveFileName(const std::string& filter,
                                                    const std::string& defaultExtension) = 0;
    virtual std::optional<std::string> OpenFileName(const std::string& filter,
                                                    const std::string& defaultExtension) = 0;
};

// One entry of a filter string: what the dialog shows, and the patterns it lists.
struct FileFilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};

// Splits "Description (*.ext)|*.ext|...||" into its entries. The pattern "*.*"
// means every file, also names without a dot, so it becomes "*" here and in
// the description's pattern list ("Nmea File (*.*)" -> "Nmea File (*)").
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// The extension a save dialog gives a name typed without one: ".txt" for the
// patterns "*.txt", else the default extension if it names one ("txt" or
// ".txt"), else "" (for "*", "*.*" and wildcards).
std::string FilterExtension(const FileFilterEntry& entry, const std::string& defaultExtension = {});

// `path` with `extension` appended when its file name has no extension of its own.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace tarnwell
