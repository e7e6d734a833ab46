#pragma once
// File choices the core asks of the user go through this interface: the GUI
// shows its file dialogs, tests script the answers.

#include <optional>
#include <string>

namespace tarnwell {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // `filter` is written as "Description (*.ext)|*.ext||". Returns the chosen
    // path, or nothing when the user cancelled.
    virtual std::optional<std::string> SaveFileName(const std::string& filter,
                                                    const std::string& defaultExtension) = 0;
    virtual std::optional<std::string> OpenFileName(const std::string& filter,
                                                    const std::string& defaultExtension) = 0;
};

}  // namespace tarnwell
