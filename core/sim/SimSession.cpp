#include "sim/SimSession.h"

#include <algorithm>
#include <cmath>

namespace tarnwell {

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

    // What the line can carry until the next epoch; a receiver on a slow line
    // leaves out the satellites first, then whole epochs.
    const size_t pending = Queued().size();
    const double room = pacing_ ? bytesPerSecond_ / rate : 1e300;
    const size_t core = epoch.head.size() + epoch.tail.size();
    const size_t full = core + epoch.gsv.size();
    int sentences = epoch.headSentences + epoch.tailSentences;
    if (static_cast<double>(pending + full) <= room) {
        sentences += epoch.gsvSentences;
    } else if (static_cast<double>(pending + core) <= room) {
        epoch.gsv.clear();
        ++counters_.gsvDeferred;
    } else {
        ++counters_.epochsSkipped;
        return;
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
    const auto allowed = static_cast<size_t>(std::max(0.0, std::floor(tokens_)));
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
        wake = std::min(wake, need <= have ? now : now + (need - have) / bytesPerSecond_);
    }
    return std::max(wake, now);
}

}  // namespace tarnwell
