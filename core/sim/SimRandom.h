#pragma once
// A small pseudo-random generator with a fixed algorithm, so that a seed gives
// the same stream on every compiler and library (the standard distributions
// differ from one library to the next).

#include <cmath>
#include <cstdint>

namespace tarnwell {

class CSimRandom {
public:
    explicit CSimRandom(uint64_t seed = 0) : state_(seed) {}

    // splitmix64: good enough for simulation noise, and trivially seedable.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

    // Uniform integer in [0, n); n > 0.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Uniform() * n); }

    bool Chance(double p) { return p > 0.0 && Uniform() < p; }

    // Standard normal (Box-Muller; the second value is thrown away to keep
    // the generator's state the only state).
    double Gauss() {
        double u1 = Uniform();
        if (u1 < 1e-300) u1 = 1e-300;
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

    // Exponentially distributed with the given mean.
    double Exponential(double mean) { return -mean * std::log(1.0 - Uniform()); }

private:
    uint64_t state_;
};

}  // namespace tarnwell
