#pragma once
// The main window's settings, kept in VELK.INI: the program's key table, the
// window placements and the window order, read once and written once.

#include <string>

#include "app/FrameSettings.h"
#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsAccessor.h"

namespace tarnwell::gui {

class CIniFrameSettings final : public IFrameSettings {
public:
    explicit CIniFrameSettings(std::string path);

    // Reads the file (a missing one gives the defaults). False with the reason
    // when it exists but cannot be read; the defaults stand then.
    bool Load(std::string& error);

    AppSettings& Values() { return values_; }
    CProfileFile& Profile() { return profile_; }

    PortValues Ports() const override;
    void SetPorts(const PortValues& ports) override;
    bool WindowOpen(ViewKind kind) const override;
    void SetWindowOpen(ViewKind kind, bool open) override;
    std::vector<ViewKind> WindowsToReopen() const override;
    void RecordWindowClosed(ViewKind kind) override;
    std::optional<FramePlacement> Placement(const std::string& section) const override;
    void WritePlacement(const std::string& section, const FramePlacement& placement) override;
    int Measure() const override { return values_.measure; }
    void SetMeasure(int measure) override { values_.measure = measure; }
    int PositionFormat() const override { return values_.position; }
    void SetPositionFormat(int format) override { values_.position = format; }
    int SurveyZoomFactor() const override { return values_.surveyZoomFactor; }
    bool Save(std::string& error) override;

private:
    CProfileFile profile_;
    CSettingsAccessor access_{profile_};
    AppSettings values_;
};

}  // namespace tarnwell::gui
