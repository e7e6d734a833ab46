#pragma once
// Everything that shapes a simulated receiver's output. Times are seconds of
// the simulator's own clock (wall time when it runs live) unless noted.

#include <cstdint>
#include <string_view>

#include "sim/Geodesy.h"

namespace tarnwell {

enum class RestartMode { Cold, Warm, Hot };

// The restart commands a station sends, with their checksums (the line end
// follows them on the wire).
inline constexpr std::string_view kColdRestartCommand = "$PSRF101,0,0,0,0,0,0,12,4*10";
inline constexpr std::string_view kWarmRestartCommand = "$PSRF101,0,0,0,0,0,0,12,2*16";
inline constexpr std::string_view kHotRestartCommand = "$PSRF101,0,0,0,0,0,0,12,0*14";

struct SecondsRange {
    double min = 0.0;
    double max = 0.0;
};

enum class TrackKind { Fixed, Line, Circle };

struct SimTrack {
    TrackKind kind = TrackKind::Fixed;
    double speed = 0.0;       // metres per second along the track
    double heading = 0.0;     // Line: degrees true
    double radius = 100.0;    // Circle: metres, around the configured position
    double climb = 0.0;       // metres per second, up positive
};

struct SimConfig {
    Geodetic position{48.1173, 11.516667, 545.4};
    int rateHz = 1;          // epochs per second, 1..10
    int baud = 4800;         // the line carries baud / 10 bytes per second
    bool pacing = true;      // false: no line-speed limit (recordings made as fast as possible)
    uint64_t seed = 1;
    double timeScale = 1.0;  // sky motion runs this much faster; acquisition times shrink by it
    double maskDeg = 5.0;    // elevation mask
    double noiseMetres = 2.5;  // one-sigma wander per horizontal axis; white noise a third of it, height 1.5 times
    SimTrack track;
    SecondsRange cold{32.0, 45.0};
    SecondsRange warm{25.0, 35.0};
    SecondsRange hot{1.0, 5.0};
    double fixLossMeanInterval = 0.0;  // seconds between sky blockages on average; 0 = none
    SecondsRange fixLossDuration{5.0, 20.0};
    bool startAcquiring = false;       // begin with a cold start instead of a fix
    double startUtc = 0.0;             // UTC of time 0, seconds since 1970

    // Hostile stream, for testing the station's robustness.
    double checksumErrorRate = 0.0;  // share of sentences with a wrong checksum
    double truncateRate = 0.0;       // share of sentences cut short
    double garbageRate = 0.0;        // share of sentences preceded by random bytes
    bool otherTalkers = false;       // add GNGGA and GLGSV sentences to every epoch
};

}  // namespace tarnwell
