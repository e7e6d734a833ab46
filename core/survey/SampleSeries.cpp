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
    windowsKnown_ = true;
    nextAge_ = 0;
    minWindow_.clear();
    maxWindow_.clear();
}

void SampleSeries::Assign(std::vector<double> storage, const Fields& fields) {
    values_ = std::move(storage);
    f_ = fields;
    // Rebuilt at the first rescan, from what the slots hold.
    windowsKnown_ = false;
    minWindow_.clear();
    maxWindow_.clear();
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

    // The running mean of a full buffer. After a wrap the cache is 0 until Mean()
    // recomputes it exactly; updating it from 0 meanwhile would make Mean() trust
    // a sum of differences as the mean, so a full buffer's cache of 0 stays 0.
    if (!(oldHeld && f_.meanCache == 0.0)) f_.meanCache = f_.meanCache - old * kRunningWeight + v * kRunningWeight;
    if (f_.writeIndex == 0) f_.meanCache = 0.0;

    UpdateExtremes(old, oldHeld, v);
}

double SampleSeries::ScanMinimum(bool& plain) const {
    double m = values_[0];
    plain = true;
    for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) {
        const double x = values_[i];
        if (x < m) m = x;
        if (!Plain(x)) plain = false;
    }
    return m;
}

double SampleSeries::ScanMaximum(bool& plain) const {
    double m = values_[0];
    plain = true;
    for (size_t i = 0; i < static_cast<size_t>(f_.count); ++i) {
        const double x = values_[i];
        if (x > m) m = x;
        if (!Plain(x)) plain = false;
    }
    return m;
}

void SampleSeries::PushWindows(double v) {
    while (!minWindow_.empty() && minWindow_.back().value > v) minWindow_.pop_back();
    minWindow_.push_back({v, nextAge_});
    while (!maxWindow_.empty() && maxWindow_.back().value < v) maxWindow_.pop_back();
    maxWindow_.push_back({v, nextAge_});
    ++nextAge_;
}

void SampleSeries::RebuildWindows() {
    minWindow_.clear();
    maxWindow_.clear();
    nextAge_ = 0;
    for (int i = 0; i < f_.count; ++i) PushWindows(At(i));
    windowsKnown_ = true;
}

void SampleSeries::UpdateExtremes(double old, bool oldHeld, double v) {
    if (windowsKnown_) {
        if (!Plain(v)) {
            windowsKnown_ = false;
            minWindow_.clear();
            maxWindow_.clear();
        } else {
            if (oldHeld) {
                const int64_t oldestAge = nextAge_ - kMaxSamples;
                if (!minWindow_.empty() && minWindow_.front().age == oldestAge) minWindow_.pop_front();
                if (!maxWindow_.empty() && maxWindow_.front().age == oldestAge) maxWindow_.pop_front();
            }
            PushWindows(v);
        }
    }
    // A rescan over plain values finds the true extreme, which the windows hold.
    const double minBefore = f_.minimum;
    if (minBefore == 0.0 || old <= minBefore + kSlack) {
        if (windowsKnown_) {
            f_.minimum = minWindow_.front().value;
        } else {
            bool plain = false;
            f_.minimum = ScanMinimum(plain);
            if (plain) RebuildWindows();
        }
    } else if (v < minBefore) {
        // The overwritten value was above the minimum, so only v can change it.
        f_.minimum = v;
    }
    const double maxBefore = f_.maximum;
    if (maxBefore == 0.0 || old >= maxBefore - kSlack) {
        if (windowsKnown_) {
            f_.maximum = maxWindow_.front().value;
        } else {
            bool plain = false;
            f_.maximum = ScanMaximum(plain);
            if (plain) RebuildWindows();
        }
    } else if (v > maxBefore) {
        f_.maximum = v;
    }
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
