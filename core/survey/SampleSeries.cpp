#include "survey/SampleSeries.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tarnwell::survey {
namespace {

// NaN and negative zero are the values whose comparisons or bits make the
// first-found extreme of a scan differ from a plain minimum or maximum.
bool Plain(double v) { return !std::isnan(v) && !(v == 0.0 && std::signbit(v)); }

constexpr double kSlack = 1e-12;
constexpr double kRunningWeight = 0.00001;  // 1 / kMaxSamples

}  // namespace

void SampleSeries::Reset() {
    // Cut or grown to two slots: what the first two slots held stays there.
    values_.resize(2, 0.0);
    f_ = Fields{};
    minKnown_ = maxKnown_ = false;
    minTies_ = maxTies_ = 0;
}

void SampleSeries::Assign(std::vector<double> storage, const Fields& fields) {
    values_ = std::move(storage);
    f_ = fields;
    minKnown_ = maxKnown_ = false;
    minTies_ = maxTies_ = 0;
}

void SampleSeries::Add(double v) {
    if (f_.count + 1 > f_.capacity) {
        f_.capacity *= 2;
        if (f_.capacity > kMaxSamples) f_.capacity = kMaxSamples;
        values_.resize(static_cast<size_t>(f_.capacity), 0.0);
    }
    const auto slot = static_cast<size_t>(f_.writeIndex);
    const double old = values_[slot];
    // Before the first wrap the slot at the write index holds no sample.
    const bool oldHeld = f_.count == kMaxSamples;
    values_[slot] = v;
    if (++f_.writeIndex == kMaxSamples) f_.writeIndex = 0;
    if (f_.count < kMaxSamples) ++f_.count;

    f_.meanCache = f_.meanCache - old * kRunningWeight + v * kRunningWeight;
    // Once per wrap the running mean is dropped and recomputed exactly.
    if (f_.writeIndex == 0) f_.meanCache = 0.0;

    UpdateMinimum(old, oldHeld, v);
    UpdateMaximum(old, oldHeld, v);
}

SampleSeries::Scan SampleSeries::ScanMinimum() const {
    Scan s{values_[0], 0, true};
    for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) {
        const double x = values_[i];
        if (x < s.extreme) s.extreme = x;
        if (!Plain(x)) s.plain = false;
    }
    if (s.plain) {
        for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) s.ties += values_[i] == s.extreme ? 1 : 0;
    }
    return s;
}

SampleSeries::Scan SampleSeries::ScanMaximum() const {
    Scan s{values_[0], 0, true};
    for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) {
        const double x = values_[i];
        if (x > s.extreme) s.extreme = x;
        if (!Plain(x)) s.plain = false;
    }
    if (s.plain) {
        for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) s.ties += values_[i] == s.extreme ? 1 : 0;
    }
    return s;
}

void SampleSeries::UpdateMinimum(double old, bool oldHeld, double v) {
    const double before = f_.minimum;
    const bool rescan = before == 0.0 || old <= before + kSlack;
    if (!rescan) {
        // The overwritten value was above the minimum, so only v can change it.
        if (v < before) f_.minimum = v;
        if (minKnown_) {
            if (!Plain(v)) {
                minKnown_ = false;
            } else if (v < before) {
                minTies_ = 1;
            } else if (v == before) {
                ++minTies_;
            }
        }
        return;
    }
    if (minKnown_ && Plain(v)) {
        // Every held value is plain and `before` is their minimum, held minTies_ times:
        // the scan would find min(before, v) unless the last copy of `before` left.
        int ties = minTies_;
        if (oldHeld && old == before) --ties;
        if (ties > 0) {
            if (v < before) {
                f_.minimum = v;
                minTies_ = 1;
            } else {
                minTies_ = ties + (v == before ? 1 : 0);
            }
            return;
        }
    }
    const Scan s = ScanMinimum();
    f_.minimum = s.extreme;
    minKnown_ = s.plain;
    minTies_ = s.ties;
}

void SampleSeries::UpdateMaximum(double old, bool oldHeld, double v) {
    const double before = f_.maximum;
    const bool rescan = before == 0.0 || old >= before - kSlack;
    if (!rescan) {
        if (v > before) f_.maximum = v;
        if (maxKnown_) {
            if (!Plain(v)) {
                maxKnown_ = false;
            } else if (v > before) {
                maxTies_ = 1;
            } else if (v == before) {
                ++maxTies_;
            }
        }
        return;
    }
    if (maxKnown_ && Plain(v)) {
        int ties = maxTies_;
        if (oldHeld && old == before) --ties;
        if (ties > 0) {
            if (v > before) {
                f_.maximum = v;
                maxTies_ = 1;
            } else {
                maxTies_ = ties + (v == before ? 1 : 0);
            }
            return;
        }
    }
    const Scan s = ScanMaximum();
    f_.maximum = s.extreme;
    maxKnown_ = s.plain;
    maxTies_ = s.ties;
}

double SampleSeries::At(int i) const {
    int64_t index = f_.writeIndex == f_.count ? int64_t{i} : int64_t{f_.writeIndex} + i;
    if (index < 0) {
        index = (kMaxSamples - 1) - ((kMaxSamples - 1) - index) % kMaxSamples;
    } else if (index >= kMaxSamples) {
        index %= kMaxSamples;
    }
    const auto slot = static_cast<size_t>(index);
    return slot < values_.size() ? values_[slot] : 0.0;
}

double SampleSeries::Mean() {
    if (f_.count == 0) {
        f_.meanCache = 0.0;
        return 0.0;
    }
    if (f_.count >= kMaxSamples && f_.meanCache != 0.0) return f_.meanCache;
    if (f_.meanCache != 0.0 && f_.meanValidAt == f_.writeIndex) return f_.meanCache;
    double sum = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) sum += values_[i];
    f_.meanCache = sum / f_.count;
    f_.meanValidAt = f_.writeIndex;
    return f_.meanCache;
}

double SampleSeries::StandardDeviation() {
    if (f_.count == 0) return 0.0;
    if (f_.sdValidAt == f_.writeIndex) return f_.sdCache;
    const double m = Mean();
    double s = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) {
        const double d = m - values_[i];
        s += d * d;
    }
    f_.sdCache = std::sqrt(s / f_.count);
    f_.sdValidAt = f_.writeIndex;
    return f_.sdCache;
}

}  // namespace tarnwell::survey
