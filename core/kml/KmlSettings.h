#pragma once
// The KML export's settings as the user sets them, with their start values,
// and the job one conversion runs from.

#include <cstdint>
#include <string>

namespace tarnwell {

enum class KmlAltitudeMode : int32_t { ClampToGround = 0, Absolute = 1 };

// 0x00BBGGRR, the way the colour buttons exchange colours.
constexpr uint32_t RgbColour(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
}

// KML colours are aabbggrr; the documents we write are always opaque.
constexpr uint32_t OpaqueKmlColour(uint32_t rgb) { return 0xFF000000u | (rgb & 0x00FFFFFFu); }

// The values the settings dialog accepts.
struct KmlLimits {
    static constexpr int32_t kMinTrackWidth = 1, kMaxTrackWidth = 100;
    static constexpr double kMinTickScale = 0.01, kMaxTickScale = 1.00;
    static constexpr int32_t kMinRange = 100, kMaxRange = 30000;
    static constexpr int32_t kMinTilt = 0, kMaxTilt = 90;
};

// Lives while the program runs; never written to the settings file.
struct KmlSettings {
    uint32_t trackColour = RgbColour(255, 255, 0);
    uint32_t noFixColour = RgbColour(255, 0, 0);
    uint32_t fix2dColour = RgbColour(0, 0, 255);
    uint32_t fix3dColour = RgbColour(0, 255, 0);
    int32_t trackWidth = 1;
    float tickScale = 0.15f;
    int32_t range = 5000;  // LookAt range, metres
    int32_t tilt = 0;      // LookAt tilt, degrees
    KmlAltitudeMode altitudeMode = KmlAltitudeMode::ClampToGround;
    bool startViewer = false;
    std::string inputPath;
    std::string outputPath;
    std::string outputFileName;  // the output path's last component, chosen with it
};

// Everything one conversion reads. Plain values, so a worker thread can own a copy.
struct KmlJob {
    std::string inputPath;
    std::string outputPath;
    std::string outputFileName;  // the document's name; empty means the output path's last component
    uint32_t trackColour = 0;    // 0xAABBGGRR, written as they are
    uint32_t noFixColour = 0;
    uint32_t fix2dColour = 0;
    uint32_t fix3dColour = 0;
    int32_t trackWidth = 1;
    float tickScale = 0.15f;
    int32_t range = 5000;
    int32_t tilt = 0;
    KmlAltitudeMode altitudeMode = KmlAltitudeMode::ClampToGround;
};

// The job for the current settings: their paths, their values, the colours made opaque.
KmlJob MakeKmlJob(const KmlSettings& settings);

}  // namespace tarnwell
