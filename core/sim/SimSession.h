#pragma once
// Runs a simulated receiver against a line of limited speed: epochs fall due
// on the simulator's clock, their bytes leave no faster than baud / 10 bytes
// a second, and lines coming back from the station are read as commands.
// The caller owns the clock and the port, so tests can drive hours of
// simulated time in milliseconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/SimEngine.h"
#include "terminal/LineAssembler.h"

namespace tarnwell {

struct SimCounters {
    uint64_t epochs = 0;         // epochs generated
    uint64_t epochsSkipped = 0;  // epochs the line had no room for
    uint64_t gsvDeferred = 0;    // epochs sent without their GSV group for lack of line time
    uint64_t sentences = 0;      // sentences queued intact (what a decoder should accept)
    uint64_t bytesQueued = 0;
    uint64_t bytesSent = 0;
    uint64_t bytesDropped = 0;   // thrown away because nobody was reading
};

class CSimSession {
public:
    // Called for every complete line received, with the restart it caused (if any).
    using LineObserver = std::function<void(std::string_view line, std::optional<RestartMode> restart, double now)>;

    explicit CSimSession(const SimConfig& config);

    void SetLineObserver(LineObserver observer) { observer_ = std::move(observer); }

    // Bytes read from the port.
    void Receive(const uint8_t* bytes, size_t count, double now);

    // Generates the epochs due by `now` (only the latest when several are overdue).
    void Advance(double now);

    // The bytes the line may carry now (a prefix of the queue); report what
    // was actually written with Sent().
    std::string_view Sendable(double now);
    void Sent(size_t count);

    // Throws the queue away (the reader is gone and the port is full).
    void DropQueued();

    // When something next needs doing: an epoch falls due or line time frees up.
    double NextWake(double now) const;

    // Time of epoch k, and the number of bytes the line carries per second.
    double EpochTime(uint64_t k) const { return static_cast<double>(k) / engine_.Config().rateHz; }
    double BytesPerSecond() const { return bytesPerSecond_; }
    // The largest write the pacing allows at once.
    double BurstBytes() const { return burst_; }

    std::string_view Queued() const { return std::string_view(queue_).substr(queueStart_); }
    const SimCounters& Counters() const { return counters_; }
    CSimEngine& Engine() { return engine_; }

private:
    void Refill(double now);

    CSimEngine engine_;
    bool pacing_;
    double bytesPerSecond_;
    double burst_;
    double tokens_;
    double tokensAt_ = 0.0;
    uint64_t nextEpoch_ = 0;
    double lastGsvAt_ = -1e300;
    std::string queue_;
    size_t queueStart_ = 0;
    SimCounters counters_;
    CLineAssembler lines_;
    LineObserver observer_;
};

}  // namespace tarnwell
