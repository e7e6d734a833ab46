#pragma once
// Opens a written KML document in whatever program the desktop associates with
// it. Behind an interface so tests see the path instead of starting a viewer.

#include <string>

namespace tarnwell::gui {

class IKmlViewer {
public:
    virtual ~IKmlViewer() = default;
    // Asks the desktop to open the file and returns at once; the result is not checked.
    virtual void Open(const std::string& path) = 0;
};

// The desktop's URL handler (QDesktopServices).
class CDesktopKmlViewer final : public IKmlViewer {
public:
    void Open(const std::string& path) override;
};

}  // namespace tarnwell::gui
