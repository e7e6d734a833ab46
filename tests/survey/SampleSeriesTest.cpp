/*
 * Checks SampleSeries, a ring of doubles that grows and caches its mean, deviation and extremes.
 * Its results are compared against direct long-double sums and against LiteralSeries, a plain
 * reading of the same rules. ExpectSame compares every recorded field and every storage slot by
 * bit pattern. CopyOf seeds a LiteralSeries from a SampleSeries that has already been filled, so
 * only the adds that follow go through both. The last test checks the MetresPerDegree conversions
 * on the sphere.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "survey/LiteralSeries.h"
#include "survey/MetresPerDegree.h"
#include "survey/SampleSeries.h"

namespace tarnwell::survey {
namespace {

using test::LiteralSeries;

// Comparing bit patterns tells 0.0 from -0.0. It also lets a NaN match itself, which == never
// does.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// Every field and every storage slot, bit for bit.
void ExpectSame(const SampleSeries& s, const LiteralSeries& l, const char* where) {
    SCOPED_TRACE(where);
    const auto& f = s.RecordFields();
    // A failed ASSERT here returns only from this helper, not from the calling test. Each field is
    // checked before the storage.
    ASSERT_EQ(f.capacity, l.capacity);
    ASSERT_EQ(f.writeIndex, l.writeIndex);
    ASSERT_EQ(f.count, l.count);
    ASSERT_EQ(Bits(f.meanCache), Bits(l.meanCache));
    ASSERT_EQ(Bits(f.sdCache), Bits(l.sdCache));
    ASSERT_EQ(f.sdValidAt, l.sdValidAt);
    ASSERT_EQ(f.meanValidAt, l.meanValidAt);
    ASSERT_EQ(Bits(f.minimum), Bits(l.minimum)) << f.minimum << " vs " << l.minimum;
    ASSERT_EQ(Bits(f.maximum), Bits(l.maximum)) << f.maximum << " vs " << l.maximum;
    // The sizes must agree before the loop, or the slot index could run past s.Storage().
    ASSERT_EQ(s.Storage().size(), l.values.size());
    for (size_t i = 0; i < l.values.size(); ++i) ASSERT_EQ(Bits(s.Storage()[i]), Bits(l.values[i])) << "slot " << i;
}

// The literal series takes over the real one's state, so that a long fill need
// not be rescanned quadratically before the interesting part.
LiteralSeries CopyOf(const SampleSeries& s) {
    LiteralSeries l;
    const auto& f = s.RecordFields();
    // The whole storage is copied, including slots beyond count, because ExpectSame compares every
    // slot.
    l.values = s.Storage();
    l.capacity = f.capacity;
    l.writeIndex = f.writeIndex;
    l.count = f.count;
    l.meanCache = f.meanCache;
    l.sdCache = f.sdCache;
    l.sdValidAt = f.sdValidAt;
    l.meanValidAt = f.meanValidAt;
    l.minimum = f.minimum;
    l.maximum = f.maximum;
    return l;
}

// Capacity starts at 2 and doubles when an add would exceed it, but is capped at 100000. After
// 65537 adds it jumps to 100000, not to 131072. Once full, count stays at 100000 and the write
// index wraps: after 250003 adds it is 250003 mod 100000 = 50003.
TEST(SampleSeries, CapacityDoublesToTheLimitAndTheRingWraps) {
    struct Row {
        int added, capacity, count, writeIndex;
    };
    const Row rows[] = {
        {0, 2, 0, 0},           {1, 2, 1, 1},          {2, 2, 2, 2},         {3, 4, 3, 3},
        {5, 8, 5, 5},           {9, 16, 9, 9},         {1025, 2048, 1025, 1025}, {32769, 65536, 32769, 32769},
        {65536, 65536, 65536, 65536}, {65537, 100000, 65537, 65537}, {99999, 100000, 99999, 99999},
        {100000, 100000, 100000, 0}, {100001, 100000, 100000, 1}, {250003, 100000, 100000, 50003},
    };
    SampleSeries s;
    int added = 0;
    for (const Row& r : rows) {
        while (added < r.added) s.Add(++added);
        SCOPED_TRACE(r.added);
        EXPECT_EQ(s.Capacity(), r.capacity);
        EXPECT_EQ(static_cast<int>(s.Storage().size()), r.capacity);
        EXPECT_EQ(s.Count(), r.count);
        EXPECT_EQ(s.WriteIndex(), r.writeIndex);
        if (r.count > 0) {
            // The oldest sample first, the newest last, whether wrapped or not.
            EXPECT_EQ(s.At(0), r.added - r.count + 1);
            EXPECT_EQ(s.At(r.count - 1), r.added);
        }
    }
    // Reset shrinks the storage back to two slots, and every statistic reads 0.
    s.Reset();
    EXPECT_EQ(s.Capacity(), 2);
    EXPECT_EQ(s.Storage().size(), 2U);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.Mean(), 0.0);
    EXPECT_EQ(s.StandardDeviation(), 0.0);
    EXPECT_EQ(s.Minimum(), 0.0);
    EXPECT_EQ(s.Maximum(), 0.0);
}

TEST(SampleSeries, IndicesFoldIntoTheRingAndNeverReadPastTheStorage) {
    SampleSeries s;
    for (int i = 0; i < 5; ++i) s.Add(10 + i);  // capacity 8, not wrapped
    EXPECT_EQ(s.At(4), 14);
    // Indices fold modulo 100000, not modulo the capacity of 8. So 100004 reads slot 4, and -1
    // lands on slot 99999, which this storage lacks and which reads as 0.
    EXPECT_EQ(s.At(100004), 14);  // folds to 4
    EXPECT_EQ(s.At(-1), 0.0);     // folds to 99999, beyond this storage
    EXPECT_EQ(s.At(-100000 + 2), 12);

    SampleSeries full;
    // The last ten adds overwrite slots 0 to 9, leaving the write index at 10. At then counts from
    // slot 10.
    for (int i = 0; i < kMaxSamples + 10; ++i) full.Add(i);  // oldest is 10, in slot 10
    EXPECT_EQ(full.At(0), 10);
    EXPECT_EQ(full.At(-1), kMaxSamples + 9);  // slot 10 - 1: the newest
    EXPECT_EQ(full.At(kMaxSamples - 11), kMaxSamples - 1);
    EXPECT_EQ(full.At(kMaxSamples - 10), kMaxSamples);  // wrapped round to slot 0
}

TEST(SampleSeries, MeanAndDeviationMatchADirectComputation) {
    // A fixed seed keeps the run repeatable. The noise is tiny beside the mean, as with latitude
    // jitter, which tests cancellation in the deviation.
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(48.1, 0.00002);
    // n = 1 gives a deviation of 0. 123457 passes the 100000 limit, so only the newest samples
    // count.
    for (int n : {1, 2, 3, 17, 1000, 100000, 123457}) {
        SampleSeries s;
        std::vector<double> held;
        for (int i = 0; i < n; ++i) {
            const double v = noise(rng);
            s.Add(v);
            held.push_back(v);
        }
        // The reference keeps only the newest kMaxSamples values, the window the series holds.
        if (held.size() > static_cast<size_t>(kMaxSamples)) held.erase(held.begin(), held.end() - kMaxSamples);
        long double sum = 0;
        for (double v : held) sum += v;
        const long double mean = sum / static_cast<long double>(held.size());
        long double sq = 0;
        // The deviation divides by n, not n - 1.
        for (double v : held) sq += (v - mean) * (v - mean);
        const double sd = static_cast<double>(std::sqrt(sq / static_cast<long double>(held.size())));
        SCOPED_TRACE(n);
        EXPECT_NEAR(s.Mean(), static_cast<double>(mean), 1e-9);
        // The added 1e-15 lets the one-sample case, whose deviation is 0, pass with a relative
        // tolerance.
        EXPECT_NEAR(s.StandardDeviation(), sd, sd * 1e-6 + 1e-15);
        // The extremes are picked, not computed, so they must match exactly.
        EXPECT_EQ(s.Minimum(), *std::min_element(held.begin(), held.end()));
        EXPECT_EQ(s.Maximum(), *std::max_element(held.begin(), held.end()));
    }
}

TEST(SampleSeries, AgreesBitForBitWithTheLiteralRulesOverLongStreams) {
    // Mixed signs keep the literal rescans rare, so a long run stays cheap; mean
    // and deviation are asked at uneven moments to move the caches.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> spread(-5.0, 5.0);
    SampleSeries s;
    LiteralSeries l;
    // The run fills the ring and then wraps past it twice more.
    for (int i = 0; i < 2 * kMaxSamples + 777; ++i) {
        const double v = spread(rng);
        s.Add(v);
        l.Add(v);
        // Checks come every 9973 samples and on the seven samples around the moment the ring
        // fills. Mean is asked before deviation on both, so their cache indices move alike.
        if (i % 9973 == 0 || (i >= kMaxSamples - 3 && i <= kMaxSamples + 3)) {
            ASSERT_EQ(Bits(s.Mean()), Bits(l.Mean()));
            ASSERT_EQ(Bits(s.StandardDeviation()), Bits(l.StandardDeviation()));
            ExpectSame(s, l, "mixed");
        }
    }
    ExpectSame(s, l, "mixed end");
}

TEST(SampleSeries, AgreesWithTheLiteralRulesOnTiesZerosAndOddValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"positive altitudes", {500.1, 500.3, 500.0, 500.2, 500.3, 499.9, 500.0}},
        {"fix quality with gaps", {1, 1, 2, 0, 1, 1, 0, 0, 6, 2}},
        {"zeros of both signs", {0.0, -0.0, 0.0, 1.0, -0.0, -1.0, 0.0}},
        {"not a number", {3.0, nan, 2.0, 4.0, nan, 1.0}},
        {"infinities", {1.0, std::numeric_limits<double>::infinity(), -2.0,
                        -std::numeric_limits<double>::infinity(), 0.5}},
        {"within the slack", {1.0, 1.0 + 1e-13, 1.0 - 1e-13, 1.0}},
    };
    for (const Case& c : cases) {
        SampleSeries s;
        LiteralSeries l;
        // Forty rounds push the series through several capacity doublings. Every add is compared,
        // so the growth steps are covered too.
        for (int round = 0; round < 40; ++round) {
            for (double v : c.values) {
                s.Add(v);
                l.Add(v);
                ExpectSame(s, l, c.name);
            }
            ASSERT_EQ(Bits(s.Mean()), Bits(l.Mean())) << c.name;
            ASSERT_EQ(Bits(s.StandardDeviation()), Bits(l.StandardDeviation())) << c.name;
        }
        s.Reset();
        l.Reset();
        ExpectSame(s, l, c.name);
    }
}

TEST(SampleSeries, AFullBufferRescansWhenItsExtremeIsOverwritten) {
    struct Case {
        const char* name;
        double (*fill)(int);
    };
    const Case cases[] = {
        // Slot 0 holds the only maximum and slot 1 the only minimum.
        {"unique extremes first", [](int i) { return i == 0 ? 9.0 : i == 1 ? -9.0 : (i % 7) * 0.25 - 0.5; }},
        // A constant fix type: every overwritten sample is both extremes.
        {"constant", [](int) { return 3.0; }},
        // Two classes, so extremes are tied many times over.
        {"two classes", [](int i) { return i % 3 == 0 ? 2.0 : 1.0; }},
    };
    for (const Case& c : cases) {
        SampleSeries s;
        // Exactly kMaxSamples adds fill the ring, so the next add overwrites slot 0.
        for (int i = 0; i < kMaxSamples; ++i) s.Add(c.fill(i));
        // Mean is asked once here, so the copied state carries a filled mean cache.
        s.Mean();
        LiteralSeries l = CopyOf(s);
        for (int i = 0; i < 120; ++i) {
            // Every fifth add is 1.5, which is never an extreme of any case. The other adds
            // continue the fill pattern.
            const double v = (i % 5 == 4) ? 1.5 : c.fill(i + 2);
            s.Add(v);
            l.Add(v);
            ExpectSame(s, l, c.name);
        }
    }
    SampleSeries s;
    for (int i = 0; i < kMaxSamples; ++i) s.Add(i == 0 ? 9.0 : i == 1 ? -9.0 : 0.5);
    EXPECT_EQ(s.Maximum(), 9.0);
    // With the only 9 gone, the maximum must be found by a rescan of what remains.
    s.Add(0.5);  // overwrites the 9
    EXPECT_EQ(s.Maximum(), 0.5);
    EXPECT_EQ(s.Minimum(), -9.0);
    s.Add(0.5);  // overwrites the -9
    EXPECT_EQ(s.Minimum(), 0.5);
}

TEST(SampleSeries, AFilledThenResetSeriesAgreesWithTheLiteralRules) {
    SampleSeries s;
    LiteralSeries l;
    for (double v : {48.5, 48.25, 48.75}) {
        s.Add(v);
        l.Add(v);
    }
    // The reset keeps two slots whose old values are stale. The adds that follow must not take
    // those values into the extremes.
    s.Reset();
    l.Reset();
    // The two slots kept by the reset still hold 48.5 and 48.25.
    for (double v : {47.0, 49.0, 48.0, 48.0, 46.0}) {
        s.Add(v);
        l.Add(v);
        ExpectSame(s, l, "after reset");
    }
}

TEST(MetresPerDegree, ConvertsOnTheSphere) {
    // 111195.08372419141 is 2π·6371009/360, the metres in one degree of a great circle on that
    // radius.
    EXPECT_DOUBLE_EQ(MetresPerDegree::LatitudeToMetres(1.0), 111195.08372419141);
    EXPECT_NEAR(MetresPerDegree::MetresToLatitude(111195.08372419141), 1.0, 1e-15);
    const MetresPerDegree equator(0.0);
    EXPECT_NEAR(equator.LongitudeToMetres(1.0), 111195.08372419141, 1e-6);
    const MetresPerDegree sixty(60.0);
    // At 60° a degree of longitude is cos 60° = 0.5 times the equator figure.
    EXPECT_NEAR(sixty.LongitudeToMetres(1.0), 111195.08372419141 / 2, 1e-6);
    EXPECT_NEAR(sixty.MetresToLongitude(sixty.LongitudeToMetres(0.25)), 0.25, 1e-15);
    // 0.001° of latitude is about 111.195 m, and 111.195 m × kFeetPerMetre is about 364.81 ft.
    EXPECT_NEAR(MetresPerDegree::LatitudeToMetres(0.001) * kFeetPerMetre, 364.81, 0.005);
}

}  // namespace
}  // namespace tarnwell::survey
