#pragma once
// A simulated GPS receiver: a moving sky seen from a (possibly moving)
// position, a fix with realistic noise, restarts with acquisition times, and
// the NMEA sentences of each epoch. Deterministic: the output depends only on
// the configuration (seed included) and on the times the caller passes in.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Constellation.h"
#include "sim/Dop.h"
#include "sim/SimConfig.h"
#include "sim/SimRandom.h"

namespace tarnwell {

// The restart a command line asks for, or nothing for any other line
// (a "$PSRF101" with a wrong checksum or an unknown reset configuration included).
std::optional<RestartMode> ParseRestartCommand(std::string_view line);

struct SimSatellite {
    uint16_t prn = 0;
    double azimuth = 0.0, elevation = 0.0;
    int snr = 0;  // 0 = not tracked
    bool used = false;
    Vec3 enu;
};

// What the receiver reported in the latest epoch (for tests and the verbose log).
struct EpochInfo {
    double time = 0.0;
    int fixQuality = 0;  // 0 no fix, 1 GPS fix
    int fixType = 1;     // 1 none, 2 two-dimensional, 3 three-dimensional
    bool acquiring = false;
    Geodetic truth;      // where the antenna is
    Geodetic reported;   // what the fix says (valid only with a fix)
    double speed = 0.0;  // metres per second
    double course = 0.0; // degrees true
    Dop dop;
    std::vector<SimSatellite> sats;  // as listed in the GSV group, in order
    std::vector<uint16_t> usedPrns;  // as listed in the GSA sentence
};

// One epoch's bytes. The GSV group is separate so that a slow line can leave it out.
struct SimEpoch {
    std::string head;  // GGA, GSA (and GNGGA with other talkers)
    std::string gsv;   // the GSV group (and GLGSV)
    std::string tail;  // RMC
    int headSentences = 0, gsvSentences = 0, tailSentences = 0;  // sentences sent intact
};

class CSimEngine {
public:
    explicit CSimEngine(const SimConfig& config);

    // The epoch at time `t` (seconds since the start). Times must not decrease.
    SimEpoch Epoch(double t);

    // Loses the fix now and reacquires after a time drawn from the mode's range.
    void Restart(RestartMode mode, double t);

    // A line read from the port: restarts on a restart command; returns what it did.
    std::optional<RestartMode> HandleLine(std::string_view line, double t);

    const EpochInfo& Last() const { return last_; }
    const SimConfig& Config() const { return config_; }
    bool Acquiring() const { return acquiring_; }
    // When the current acquisition may end (valid while acquiring).
    double FixDueAt() const { return fixAt_; }

private:
    static constexpr size_t kMaxPrn = 100;

    Geodetic TruthAt(double t, double& speed, double& course) const;
    void UpdateNoise(double dt);
    void BeginAcquisition(double t, double duration, bool knowsSky);
    int SignalFor(const SkySatellite& s);
    void Emit(std::string& out, std::string_view body, int& intact);
    void AppendGsvGroup(std::string& out, std::string_view talker, const std::vector<SimSatellite>& sats, int& intact);

    SimConfig config_;
    CConstellation gps_;
    CConstellation glonass_;
    CSimRandom noiseRng_;
    CSimRandom acquireRng_;
    CSimRandom hostileRng_;

    EpochInfo last_;
    bool started_ = false;
    double lastTime_ = 0.0;
    double wander_[3] = {};  // east, north, up metres

    bool acquiring_ = false;
    bool knowsSky_ = true;   // false after a cold start until the first fix
    double fixAt_ = 0.0;
    double blockedUntil_ = -1.0;
    double nextBlockage_ = -1.0;
    std::array<double, kMaxPrn> trackAt_{};
    double heldAltitude_ = 0.0;
    double lastCourse_ = 0.0;
};

}  // namespace tarnwell
