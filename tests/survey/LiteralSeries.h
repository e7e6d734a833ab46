#pragma once
// A second, deliberately plain sample series: every step written as the rules
// read, rescanning the slots whenever they say so. The real series must agree
// with it bit for bit, caches included.

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarnwell::survey::test {

struct LiteralSeries {
    static constexpr int kLimit = 100000;
    std::vector<double> values = std::vector<double>(2, 0.0);
    int32_t writeIndex = 0, count = 0, capacity = 2;
    double meanCache = 0, sdCache = 0;
    int32_t sdValidAt = -1, meanValidAt = -1;
    double minimum = 0, maximum = 0;

    void Reset() {
        writeIndex = count = 0;
        meanCache = sdCache = minimum = maximum = 0;
        meanValidAt = sdValidAt = -1;
        capacity = 2;
        values.resize(2);
    }

    void Add(double v) {
        if (count + 1 > capacity) {
            capacity *= 2;
            if (capacity > kLimit) capacity = kLimit;
            values.resize(static_cast<size_t>(capacity), 0.0);
        }
        const double old = values[static_cast<size_t>(writeIndex)];
        const bool full = count == kLimit;
        values[static_cast<size_t>(writeIndex)] = v;
        writeIndex++;
        if (writeIndex == kLimit) writeIndex = 0;
        if (count != kLimit) count++;
        // One mend: a full buffer's mean cache of 0 (dropped at the wrap) waits
        // for its exact recomputation instead of restarting the running update.
        if (!(full && meanCache == 0)) meanCache = meanCache - old * 0.00001 + v * 0.00001;
        if (writeIndex == 0) meanCache = 0;
        if (minimum == 0 || old <= minimum + 1e-12) {
            minimum = values[0];
            for (int i = 0; i < count; i++) {
                if (values[static_cast<size_t>(i)] < minimum) minimum = values[static_cast<size_t>(i)];
            }
        } else if (v < minimum) {
            minimum = v;
        }
        if (maximum == 0 || old >= maximum - 1e-12) {
            maximum = values[0];
            for (int i = 0; i < count; i++) {
                if (values[static_cast<size_t>(i)] > maximum) maximum = values[static_cast<size_t>(i)];
            }
        } else if (v > maximum) {
            maximum = v;
        }
    }

    double Mean() {
        if (count == 0) {
            meanCache = 0;
            return 0;
        }
        if (count >= kLimit && meanCache != 0) return meanCache;
        if (meanCache != 0 && meanValidAt == writeIndex) return meanCache;
        double sum = 0;
        for (int i = 0; i < count; i++) sum += values[static_cast<size_t>(i)];
        meanCache = sum / count;
        meanValidAt = writeIndex;
        return meanCache;
    }

    double StandardDeviation() {
        if (count == 0) return 0;
        if (sdValidAt == writeIndex) return sdCache;
        const double m = Mean();
        double s = 0;
        for (int i = 0; i < count; i++) s += (m - values[static_cast<size_t>(i)]) * (m - values[static_cast<size_t>(i)]);
        sdCache = std::sqrt(s / count);
        sdValidAt = writeIndex;
        return sdCache;
    }
};

}  // namespace tarnwell::survey::test
