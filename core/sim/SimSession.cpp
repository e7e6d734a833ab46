#include "sim/SimSession.h"

#include <algorithm>
#include <cmath>

namespace tarnwell {
namespace {
constexpr double kSlack = 1e-6;  // bytes
constexpr double kGsvAtLeastEvery = 5.0;  // seconds
}  // namespace

CSimSession::CSimSession(const SimConfig& config)
    : engine_(config),
      pacing_(config.pacing),
      bytesPerSecond_(std::max(1.0, config.baud / 10.0)),
      // Writes go out in small bursts (1/32 s of line time, at least 16 bytes)
      // so the pacing stays close to the line speed without waking too often.
      burst_(std::max(16.0, bytesPerSecond_ / 32.0)),
      tokens_(burst_) {}

void CSimSession::Receive(const uint8_t* bytes, size_t count, double now) {
    lines_.Feed(bytes, count, [&](std::string_view line) {
        const std::optional<RestartMode> restart = engine_.HandleLine(line, now);
        if (observer_) observer_(line, restart, now);
    });
}

void CSimSession::Advance(double now) {
    if (EpochTime(nextEpoch_) > now) return;
    // After a stall, send only the newest epoch: a receiver does not replay the past.
    const double rate = engine_.Config().rateHz;
    const auto due = static_cast<uint64_t>(std::floor(now * rate + 1e-9));
    if (due > nextEpoch_) counters_.epochsSkipped += due - nextEpoch_;
    nextEpoch_ = std::max(nextEpoch_, due);

    const double t = EpochTime(nextEpoch_);
    ++nextEpoch_;
    SimEpoch epoch = engine_.Epoch(t);
    ++counters_.epochs;

    // A receiver on a slow line keeps up rather than falling ever further
    // behind: it leaves out the satellites first, then whole epochs. The
    // satellites still go out every few seconds, even if that costs the
    // epochs after them.
    const size_t pending = Queued().size();
    const double room = pacing_ ? bytesPerSecond_ / rate : 1e300;
    const size_t core = epoch.head.size() + epoch.tail.size();
    const size_t full = core + epoch.gsv.size();
    if (static_cast<double>(pending) > room) {
        ++counters_.epochsSkipped;
        return;
    }
    int sentences = epoch.headSentences + epoch.tailSentences;
    if (static_cast<double>(pending + full) <= room || t - lastGsvAt_ >= kGsvAtLeastEvery) {
        sentences += epoch.gsvSentences;
        lastGsvAt_ = t;
    } else {
        epoch.gsv.clear();
        ++counters_.gsvDeferred;
    }
    if (queueStart_ > 0) {
        queue_.erase(0, queueStart_);
        queueStart_ = 0;
    }
    const size_t before = queue_.size();
    queue_ += epoch.head;
    queue_ += epoch.gsv;
    queue_ += epoch.tail;
    counters_.bytesQueued += queue_.size() - before;
    counters_.sentences += static_cast<uint64_t>(sentences);
}

void CSimSession::Refill(double now) {
    if (now > tokensAt_) {
        tokens_ = std::min(burst_, tokens_ + (now - tokensAt_) * bytesPerSecond_);
        tokensAt_ = now;
    }
}

std::string_view CSimSession::Sendable(double now) {
    const std::string_view q = Queued();
    if (!pacing_) return q;
    Refill(now);
    // The small allowance keeps rounding from stalling a wake-up that NextWake promised.
    const auto allowed = static_cast<size_t>(std::max(0.0, std::floor(tokens_ + kSlack)));
    return q.substr(0, std::min(q.size(), allowed));
}

void CSimSession::Sent(size_t count) {
    count = std::min(count, Queued().size());
    queueStart_ += count;
    counters_.bytesSent += count;
    if (pacing_) tokens_ -= static_cast<double>(count);
    if (queueStart_ == queue_.size()) {
        queue_.clear();
        queueStart_ = 0;
    }
}

void CSimSession::DropQueued() {
    counters_.bytesDropped += Queued().size();
    queue_.clear();
    queueStart_ = 0;
}

double CSimSession::NextWake(double now) const {
    double wake = EpochTime(nextEpoch_);
    const size_t pending = Queued().size();
    if (pending > 0) {
        if (!pacing_) return now;
        const double need = std::min(static_cast<double>(pending), burst_);
        const double have = std::min(burst_, tokens_ + std::max(0.0, now - tokensAt_) * bytesPerSecond_);
        wake = std::min(wake, need <= have + kSlack ? now : now + (need - have) / bytesPerSecond_);
    }
    return std::max(wake, now);
}

}  // namespace tarnwell
