#pragma once
// A ring buffer of up to 100000 double samples with cached mean, population
// standard deviation, minimum and maximum. The survey keeps six of them.
//
// The caches are part of the survey data file, so every operation follows one
// fixed arithmetic: sums left to right in double precision (the core is built
// without contracted multiply-adds), the running mean after a full buffer, the
// extreme rescans with their 1e-12 slack. A file written on one build reads the
// same figures on every other.

#include <cstdint>
#include <deque>
#include <vector>

namespace tarnwell::survey {

// The sample limit of a series, and the modulus of its ring index.
inline constexpr int kMaxSamples = 100000;

class SampleSeries {
public:
    // The record fields other than the storage, in the order the data file keeps them.
    struct Fields {
        int32_t capacity = 2;
        int32_t writeIndex = 0;
        int32_t count = 0;
        double meanCache = 0.0;
        double sdCache = 0.0;
        int32_t sdValidAt = -1;
        int32_t meanValidAt = -1;
        double minimum = 0.0;
        double maximum = 0.0;
        bool operator==(const Fields&) const = default;
    };

    SampleSeries() { Reset(); }

    // Empty, capacity 2, caches cleared.
    void Reset();
    void Add(double v);

    // The i-th sample, oldest first once the ring has wrapped. Indices fold into
    // 0..99999; a folded index beyond the storage (a series not yet grown that far)
    // reads 0.0 rather than past the end.
    double At(int i) const;

    // Mean and deviation update their caches (which the data file stores). A full
    // buffer keeps its mean by a running update and recomputes it once per wrap.
    double Mean();
    double StandardDeviation();
    double Minimum() const { return f_.minimum; }
    double Maximum() const { return f_.maximum; }
    int Count() const { return f_.count; }
    int WriteIndex() const { return f_.writeIndex; }
    int Capacity() const { return f_.capacity; }

    // Raw access for the data file and the figures that walk every slot.
    const std::vector<double>& Storage() const { return values_; }
    const Fields& RecordFields() const { return f_; }
    // Replaces the whole series with a record read from a file; the caller has
    // checked it (storage length equal to capacity, count and index in range).
    void Assign(std::vector<double> storage, const Fields& fields);

private:
    struct Entry {
        double value;
        int64_t age;  // number of the sample, counted from the last rebuild
    };
    // The extremes a rescan finds, and whether the slots hold only plain values.
    double ScanMinimum(bool& plain) const;
    double ScanMaximum(bool& plain) const;
    void PushWindows(double v);
    void RebuildWindows();
    void UpdateExtremes(double old, bool oldHeld, double v);

    std::vector<double> values_;
    Fields f_;

    // Bookkeeping that makes the rescans cheap without changing their results.
    // While the series holds only plain values (no NaN, no negative zero), the
    // rescan's outcome is the true minimum or maximum of the held samples, which
    // two monotonic queues over the ring (oldest first) give at once. Otherwise
    // the slots are scanned as the rules say.
    bool windowsKnown_ = false;
    int64_t nextAge_ = 0;
    std::deque<Entry> minWindow_;
    std::deque<Entry> maxWindow_;
};

}  // namespace tarnwell::survey
