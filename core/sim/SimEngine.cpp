/*
 * Simulates a GPS receiver one epoch at a time. CSimEngine finds the true position on the
 * configured track, asks the GPS constellation what is visible, decides which satellites are
 * tracked and used, and writes GGA, GSA, GSV and RMC sentences, which may be damaged on purpose.
 * Three random streams derived from one seed drive noise and signal, acquisition timing, and
 * damage. Restarts and blockages both go through BeginAcquisition. Epoch needs non-decreasing
 * times because noise and blockage state advance from the previous call.
 */
#include "sim/SimEngine.h"

#include <algorithm>
#include <cmath>

#include "sim/NmeaFormat.h"

namespace tarnwell {
namespace {

constexpr double kWanderTimeConstant = 300.0;  // seconds: the slow drift of a fix at rest
constexpr double kKnotsPerMetrePerSecond = 1.9438444924406;
constexpr int kMaxUsed = 12;
constexpr int kMinUsableSnr = 20;

// Independent streams from one seed, so that switching a hostile option on
// does not change the noise of the position.
uint64_t StreamSeed(uint64_t seed, uint64_t stream) {
    // Each stream number gives a different starting state for the same seed. The first output of
    // that generator becomes the stream's seed.
    CSimRandom mix(seed ^ (stream * 0xD1B54A32D192ED03ull));
    return mix.Next();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

double Draw(CSimRandom& rng, const SecondsRange& r) { return rng.Uniform(r.min, std::max(r.min, r.max)); }

}  // namespace

// Accepts a trimmed line that starts with '$'. A checksum is optional, but if a '*' is present it
// must be followed by exactly two hex digits of either case that match the body. Exactly eight
// commas are required, and the field after the last one picks the mode. Example:
// kColdRestartCommand ends in ",4" and yields Cold.
std::optional<RestartMode> ParseRestartCommand(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == '\r' || line.front() == '\n' || line.front() == ' ')) line.remove_prefix(1);
    if (line.empty() || line.front() != '$') return std::nullopt;
    std::string_view body = line.substr(1);
    const size_t star = body.find('*');
    if (star != std::string_view::npos) {
        if (body.size() != star + 3) return std::nullopt;
        const int hi = HexValue(body[star + 1]);
        const int lo = HexValue(body[star + 2]);
        if (hi < 0 || lo < 0 || NmeaChecksum(body.substr(0, star)) != hi * 16 + lo) return std::nullopt;
        body = body.substr(0, star);
    }
    // PSRF101: X, Y, Z, clock drift, time of week, week, channels, reset configuration.
    static constexpr std::string_view kAddress = "PSRF101,";
    if (body.substr(0, kAddress.size()) != kAddress) return std::nullopt;
    const size_t lastComma = body.rfind(',');
    if (std::count(body.begin(), body.end(), ',') != 8) return std::nullopt;
    const std::string_view reset = body.substr(lastComma + 1);
    if (reset == "4" || reset == "8") return RestartMode::Cold;
    if (reset == "2" || reset == "3") return RestartMode::Warm;
    if (reset == "0" || reset == "1") return RestartMode::Hot;
    return std::nullopt;
}

CSimEngine::CSimEngine(const SimConfig& config)
    : config_(config),
      gps_(CConstellation::Gps()),
      glonass_(CConstellation::Glonass()),
      noiseRng_(StreamSeed(config.seed, 1)),
      acquireRng_(StreamSeed(config.seed, 2)),
      hostileRng_(StreamSeed(config.seed, 3)) {
    // A non-positive time scale would make the acquisition-time division break down, so it falls
    // back to 1. Rates below 1 become 1.
    if (config_.timeScale <= 0.0) config_.timeScale = 1.0;
    if (config_.rateHz < 1) config_.rateHz = 1;
    heldAltitude_ = config_.position.altitude;
    // Start from the wander's steady state rather than from zero.
    for (int axis = 0; axis < 3; ++axis) {
        const double sigma = config_.noiseMetres * (axis == 2 ? 1.5 : 1.0);
        wander_[axis] = sigma * noiseRng_.Gauss();
    }
    if (config_.fixLossMeanInterval > 0.0) nextBlockage_ = acquireRng_.Exponential(config_.fixLossMeanInterval);
    // A cold start at time 0 makes the first fix wait for a cold acquisition and hides untracked
    // satellites until then.
    if (config_.startAcquiring) Restart(RestartMode::Cold, 0.0);
}

Geodetic CSimEngine::TruthAt(double t, double& speed, double& course) const {
    const SimTrack& tr = config_.track;
    double east = 0.0, north = 0.0;
    speed = 0.0;
    // Without movement, the course stays at the last one reported with a fix.
    course = lastCourse_;
    switch (tr.kind) {
    case TrackKind::Fixed:
        break;
    case TrackKind::Line: {
        const double d = tr.speed * t;
        east = d * std::sin(tr.heading * kDegToRad);
        north = d * std::cos(tr.heading * kDegToRad);
        speed = std::fabs(tr.speed);
        // A negative speed runs the line backwards, so the course turns by 180 degrees. Adding 360
        // keeps the result of fmod non-negative.
        course = std::fmod(tr.heading + (tr.speed < 0.0 ? 180.0 : 0.0) + 360.0, 360.0);
        break;
    }
    case TrackKind::Circle: {
        // Clamping the radius to at least one metre keeps the angle from dividing by zero.
        const double r = std::max(1.0, tr.radius);
        const double phi = tr.speed * t / r;  // clockwise from north
        east = r * std::sin(phi);
        north = r * std::cos(phi);
        speed = std::fabs(tr.speed);
        // The course is the tangent: 90 degrees past the bearing from the centre when going
        // clockwise, 270 when the speed is negative. Example: a quarter turn with radius 100 puts
        // the point 100 m east of the centre, heading 180.
        course = std::fmod(phi * kRadToDeg + (tr.speed < 0.0 ? 270.0 : 90.0), 360.0);
        if (course < 0.0) course += 360.0;
        break;
    }
    }
    return OffsetByMetres(config_.position, east, north, tr.kind == TrackKind::Fixed ? 0.0 : tr.climb * t);
}

void CSimEngine::UpdateNoise(double dt) {
    if (dt <= 0.0) return;
    // A first-order Gauss-Markov walk per axis: drifts slowly, stays bounded.
    const double keep = std::exp(-dt / kWanderTimeConstant);
    // fresh keeps the variance at sigma squared. For dt = 1 s, keep is about 0.99667 and fresh
    // about 0.0815, so each step mixes in only a small share of new noise.
    const double fresh = std::sqrt(std::max(0.0, 1.0 - keep * keep));
    for (int axis = 0; axis < 3; ++axis) {
        const double sigma = config_.noiseMetres * (axis == 2 ? 1.5 : 1.0);
        wander_[axis] = wander_[axis] * keep + sigma * fresh * noiseRng_.Gauss();
    }
}

void CSimEngine::BeginAcquisition(double t, double duration, bool knowsSky) {
    acquiring_ = true;
    knowsSky_ = knowsSky;
    fixAt_ = t + duration;
    // Each satellite is found at its own moment within the acquisition time;
    // the fix comes when the time is up.
    for (double& at : trackAt_) at = t + duration * acquireRng_.Uniform(0.2, 0.95);
}

void CSimEngine::Restart(RestartMode mode, double t) {
    const SecondsRange& range = mode == RestartMode::Cold ? config_.cold : mode == RestartMode::Warm ? config_.warm : config_.hot;
    // Only a cold start forgets the sky; after warm and hot starts, untracked satellites are still
    // listed with no signal. The drawn time shrinks by the time scale.
    BeginAcquisition(t, Draw(acquireRng_, range) / config_.timeScale, mode != RestartMode::Cold);
    blockedUntil_ = -1.0;
}

std::optional<RestartMode> CSimEngine::HandleLine(std::string_view line, double t) {
    const std::optional<RestartMode> mode = ParseRestartCommand(line);
    if (mode) Restart(*mode, t);
    return mode;
}

int CSimEngine::SignalFor(const SkySatellite& s) {
    // Stronger overhead, a fixed offset per satellite, and a little jitter.
    const double bias = static_cast<double>(static_cast<int>(s.prn * 7u % 5u) - 2);
    const double snr = 26.0 + 22.0 * std::sin(s.elevation * kDegToRad) + bias + noiseRng_.Gauss();
    return static_cast<int>(std::lround(std::clamp(snr, 18.0, 55.0)));
}

void CSimEngine::Emit(std::string& out, std::string_view body, int& intact) {
    // When every damage rate is zero, hostileRng_ is never drawn from.
    const bool hostile = config_.garbageRate > 0.0 || config_.checksumErrorRate > 0.0 || config_.truncateRate > 0.0;
    if (!hostile) {
        AppendSentence(out, body);
        ++intact;
        return;
    }
    if (hostileRng_.Chance(config_.garbageRate)) {
        // Random bytes placed before the sentence do not count as damage, because the sentence
        // itself stays whole.
        const uint32_t n = 1 + hostileRng_.Below(16);
        for (uint32_t i = 0; i < n; ++i) out += static_cast<char>(hostileRng_.Below(256));
    }
    std::string sentence;
    AppendSentence(sentence, body);
    bool damaged = false;
    if (hostileRng_.Chance(config_.checksumErrorRate)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto wrong = static_cast<uint8_t>(NmeaChecksum(body) ^ (1 + hostileRng_.Below(255)));
        // The sentence ends in "*HH\r\n", so the '*' sits five characters from its end.
        const size_t star = sentence.size() - 5;
        sentence[star + 1] = kHex[wrong >> 4];
        sentence[star + 2] = kHex[wrong & 0x0F];
        damaged = true;
    }
    if (hostileRng_.Chance(config_.truncateRate)) {
        // Cut somewhere before the line end; sometimes the line end survives.
        const size_t keep = 1 + hostileRng_.Below(static_cast<uint32_t>(sentence.size() - 3));
        sentence.resize(keep);
        if (hostileRng_.Chance(0.5)) sentence += "\r\n";
        damaged = true;
    }
    out += sentence;
    // Only a sentence with neither a wrong checksum nor a cut counts as intact.
    if (!damaged) ++intact;
}

void CSimEngine::AppendGsvGroup(std::string& out, std::string_view talker, const std::vector<SimSatellite>& sats,
                                int& intact) {
    // Each message carries four satellites. An empty list still yields one message with a count of
    // 00. Example: 10 satellites give 3 messages carrying 4, 4 and 2.
    const size_t total = std::min<size_t>(sats.size(), 36);  // nine messages of four
    const size_t messages = total == 0 ? 1 : (total + 3) / 4;
    std::string body;
    for (size_t m = 0; m < messages; ++m) {
        body.clear();
        body += talker;
        body += "GSV,";
        AppendInt(body, static_cast<int64_t>(messages));
        body += ',';
        AppendInt(body, static_cast<int64_t>(m + 1));
        body += ',';
        AppendInt(body, static_cast<int64_t>(total), 2);
        for (size_t k = m * 4; k < std::min(total, m * 4 + 4); ++k) {
            const SimSatellite& s = sats[k];
            body += ',';
            AppendInt(body, s.prn, 2);
            body += ',';
            AppendInt(body, std::lround(std::max(0.0, s.elevation)), 2);
            body += ',';
            AppendInt(body, std::lround(s.azimuth) % 360, 3);
            body += ',';
            if (s.snr > 0) AppendInt(body, s.snr, 2);
        }
        Emit(out, body, intact);
    }
}

SimEpoch CSimEngine::Epoch(double t) {
    const double dt = started_ ? t - lastTime_ : 0.0;
    started_ = true;
    lastTime_ = t;
    UpdateNoise(dt);

    // A blockage (a tunnel, a bridge): every signal is lost for a while, then
    // the receiver reacquires as after a hot start.
    if (nextBlockage_ >= 0.0 && t >= nextBlockage_ && !acquiring_) {
        const double blocked = Draw(acquireRng_, config_.fixLossDuration);
        blockedUntil_ = t + blocked;
        BeginAcquisition(blockedUntil_, Draw(acquireRng_, config_.hot) / config_.timeScale, true);
        nextBlockage_ = blockedUntil_ + acquireRng_.Exponential(config_.fixLossMeanInterval);
    }

    EpochInfo info;
    info.time = t;
    info.truth = TruthAt(t, info.speed, info.course);
    // The sky runs timeScale times faster than the clock, but the UTC written in the sentences
    // below is not scaled.
    const double skyTime = config_.startUtc + t * config_.timeScale;
    const std::vector<SkySatellite> visible = gps_.Visible(info.truth, skyTime, config_.maskDeg);

    for (const SkySatellite& s : visible) {
        // PRNs at or beyond kMaxPrn have no track time, so they are tracked only outside an
        // acquisition.
        const bool tracked = t >= blockedUntil_ && (!acquiring_ || (s.prn < kMaxPrn && t >= trackAt_[s.prn]));
        if (!tracked && !knowsSky_) continue;  // without an almanac only tracked satellites are known
        SimSatellite sat;
        sat.prn = s.prn;
        sat.azimuth = s.azimuth;
        sat.elevation = s.elevation;
        sat.enu = s.enu;
        sat.snr = tracked ? SignalFor(s) : 0;
        info.sats.push_back(sat);
    }

    // The strongest twelve make the fix.
    std::vector<size_t> order;
    for (size_t i = 0; i < info.sats.size(); ++i) {
        if (info.sats[i].snr >= kMinUsableSnr) order.push_back(i);
    }
    // The stable sort keeps channel order among equal signals before the cut to twelve.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return info.sats[a].snr > info.sats[b].snr; });
    if (order.size() > kMaxUsed) order.resize(kMaxUsed);
    std::sort(order.begin(), order.end());  // listed in channel order, not by strength

    const bool timeUp = !acquiring_ || t >= fixAt_;
    // A fix needs both the end of the acquisition time and at least three usable satellites;
    // otherwise acquiring_ stays set and the epoch has no fix. Three satellites give a
    // two-dimensional fix and four or more a three-dimensional one, and only a valid DOP counts.
    if (timeUp && order.size() >= 3) {
        std::vector<Vec3> los;
        for (size_t i : order) los.push_back(info.sats[i].enu);
        const bool threeD = order.size() >= 4;
        info.dop = ComputeDop(los, !threeD);
        if (info.dop.valid) {
            info.fixType = threeD ? 3 : 2;
            info.fixQuality = 1;
            acquiring_ = false;
            // The first fix after a cold start restores knowledge of the sky.
            knowsSky_ = true;
            for (size_t i : order) {
                info.sats[i].used = true;
                info.usedPrns.push_back(info.sats[i].prn);
            }
        }
    }
    info.acquiring = acquiring_;

    const bool fix = info.fixQuality > 0;
    if (fix) {
        // The report adds the slow wander plus white noise of a third of noiseMetres on each
        // horizontal axis and half of noiseMetres vertically.
        const double white = config_.noiseMetres / 3.0;
        const double e = wander_[0] + white * noiseRng_.Gauss();
        const double n = wander_[1] + white * noiseRng_.Gauss();
        const double u = wander_[2] + 1.5 * white * noiseRng_.Gauss();
        info.reported = OffsetByMetres(info.truth, e, n, 0.0);
        if (info.fixType == 3) {
            info.reported.altitude = info.truth.altitude + u;
            heldAltitude_ = info.reported.altitude;
        } else {
            // A two-dimensional fix holds the last three-dimensional height, or the configured
            // altitude if there has been none yet.
            info.reported.altitude = heldAltitude_;
        }
        // Doppler speed is good to a few centimetres a second; at rest it never reads negative.
        info.speed = std::fabs(info.speed + 0.05 * noiseRng_.Gauss());
        lastCourse_ = info.course;
    }

    const UtcFields utc = SplitUnixTime(config_.startUtc + t);
    SimEpoch out;
    std::string body;

    // GGA
    body = "GPGGA,";
    AppendNmeaTime(body, utc);
    body += ',';
    if (fix) {
        AppendLatitude(body, info.reported.latitude);
        body += ',';
        AppendLongitude(body, info.reported.longitude);
        body += ",1,";
        AppendInt(body, static_cast<int64_t>(info.usedPrns.size()), 2);
        body += ',';
        AppendFixed(body, info.dop.hdop, 1);
        body += ',';
        AppendFixed(body, info.reported.altitude, 1);
        body += ",M,0.0,M,,0000";
    } else {
        // Without a fix every position field is empty and the quality is 0.
        body += ",,,,0,00,,,M,,M,,0000";
    }
    Emit(out.head, body, out.headSentences);
    if (config_.otherTalkers) {
        // Index 1 is the 'P' of "GPGGA", so this body becomes "GNGGA" with otherwise identical
        // fields.
        body[1] = 'N';  // the same fix from a combined-constellation talker
        Emit(out.head, body, out.headSentences);
    }

    // GSA
    body = "GPGSA,A,";
    AppendInt(body, info.fixType);
    for (int i = 0; i < kMaxUsed; ++i) {
        body += ',';
        if (static_cast<size_t>(i) < info.usedPrns.size()) AppendInt(body, info.usedPrns[static_cast<size_t>(i)], 2);
    }
    if (fix) {
        body += ',';
        AppendFixed(body, info.dop.pdop, 1);
        body += ',';
        AppendFixed(body, info.dop.hdop, 1);
        body += ',';
        AppendFixed(body, info.dop.vdop, 1);
    } else {
        body += ",,,";
    }
    Emit(out.head, body, out.headSentences);

    // GSV
    AppendGsvGroup(out.gsv, "GP", info.sats, out.gsvSentences);
    if (config_.otherTalkers) {
        std::vector<SimSatellite> others;
        for (const SkySatellite& s : glonass_.Visible(info.truth, skyTime, config_.maskDeg)) {
            SimSatellite sat;
            sat.prn = s.prn;
            sat.azimuth = s.azimuth;
            sat.elevation = s.elevation;
            // GLONASS satellites are never marked as used and carry no line of sight. They go
            // silent whenever the GPS side is acquiring.
            sat.snr = acquiring_ ? 0 : SignalFor(s);  // the same receiver: lost and found together
            others.push_back(sat);
        }
        AppendGsvGroup(out.gsv, "GL", others, out.gsvSentences);
    }

    // RMC
    body = "GPRMC,";
    AppendNmeaTime(body, utc);
    if (fix) {
        body += ",A,";
        AppendLatitude(body, info.reported.latitude);
        body += ',';
        AppendLongitude(body, info.reported.longitude);
        body += ',';
        AppendFixed(body, info.speed * kKnotsPerMetrePerSecond, 2);
        body += ',';
        AppendFixed(body, info.course, 2);
        body += ',';
        AppendNmeaDate(body, utc);
        body += ",,,A";
    } else {
        // Without a fix, RMC still carries the time and date, with status V and mode N.
        body += ",V,,,,,,,";
        AppendNmeaDate(body, utc);
        body += ",,,N";
    }
    Emit(out.tail, body, out.tailSentences);

    last_ = std::move(info);
    return out;
}

}  // namespace tarnwell
