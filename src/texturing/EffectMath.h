#pragma once
// Small arithmetic shared by the effect service, its sampler and the seed index.
// The carved mesh, the sampled print path and the cut-through openings must agree
// bit for bit, so every one of them computes through these functions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/Numeric.h"

namespace Kelmora::Services::EffectMath {

inline double Clamp(double x, double lo, double hi) {
    // NaN falls through unchanged, like std::clamp would not promise.
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

inline double SmoothStep(double x) {
    double c = Clamp(x, 0.0, 1.0);
    return c * c * (3.0 - 2.0 * c);
}

inline double Wrap01(double x) { return x - std::floor(x); }

inline double Hash01(int32_t n) {
    uint32_t h = static_cast<uint32_t>(n);
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFFu) / 16777216.0;
}

inline int32_t HashCell(int32_t x, int32_t y) {
    int32_t h = WrapMul(x, AsInt32(0x9E3779B1u)) ^ WrapMul(y, 0x9E37);
    h ^= h >> 13;  // arithmetic shifts: the sign is kept
    h = WrapMul(h, 0x5F356495);
    h ^= h >> 16;
    return h;
}

// Floor of a double as an int, saturated (NaN gives 0).
inline int32_t FloorToInt(double x) { return TruncToInt(std::floor(x)); }

// Position of seed i in pattern space, with the hashed border noise.
inline void SeedPosition(const double* seeds, int32_t i, double periodU, double borderNoise, int32_t seed,
                         double& su, double& sv) {
    su = seeds[2 * static_cast<size_t>(i)] * periodU;
    sv = seeds[2 * static_cast<size_t>(i) + 1];
    if (borderNoise > 0.001) {
        su = su + (Hash01(WrapAdd(seed, WrapMul(i, 7919))) - 0.5) * borderNoise * 0.05 * periodU;
        sv = sv + (Hash01(WrapAdd(WrapMul(i, 6151), WrapMul(seed, 17))) - 0.5) * borderNoise * 0.05;
    }
}

// Distance from (u, v) to a seed, wrapped once around the period in u.
inline double SeedDistance(double u, double v, double su, double sv, double periodU) {
    double du = u - su;
    if (du > periodU / 2) du = du - periodU;
    if (du < -periodU / 2) du = du + periodU;
    double dv = v - sv;
    return std::sqrt(du * du + dv * dv);
}

// Keeps the two smallest distances seen and the lowest index of the smallest, which
// is what a scan in index order yields whatever order the seeds are offered in.
struct NearestTwo {
    double Nearest = std::numeric_limits<double>::max();
    double Second = std::numeric_limits<double>::max();
    int32_t Index = -1;

    void Offer(double dist, int32_t i) {
        if (dist < Nearest || (dist == Nearest && Index >= 0 && i < Index)) {
            Second = Nearest;
            Nearest = dist;
            Index = i;
        } else if (dist < Second) {
            Second = dist;
        }
    }
};

}  // namespace Kelmora::Services::EffectMath
