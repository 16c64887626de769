/*
 * Fills a 55-entry table from the seed, then makes each number by subtracting two table entries
 * and storing the difference back, so every draw changes the state that later draws read. Entry 0
 * is never used: the indices run from 1 to 55.
 */
#include "model/SeededRandom.h"

#include <cstdint>
#include <limits>

namespace Kelmora::Services {

namespace {

constexpr int32_t Mbig = std::numeric_limits<int32_t>::max();  // 2147483647
constexpr int32_t Mseed = 161803398;

// 32-bit wrapping arithmetic: with a large seed the first table entry is negative
// and the differences of the mixing passes can leave the int range.
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t AddMbigIfNegative(int32_t v) {
    return v < 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(Mbig)) : v;
}

}  // namespace

SeededRandom::SeededRandom(int32_t seed) {
    // Negating the smallest int32 would overflow, so that seed takes Mbig; seeds 5 and -5 give the
    // same sequence.
    int32_t m = seed == std::numeric_limits<int32_t>::min() ? Mbig : (seed < 0 ? -seed : seed);
    int32_t mj = WrapSub(Mseed, m);
    table_[55] = mj;
    int32_t mk = 1;
    int ii = 0;
    for (int i = 1; i < 55; ++i) {
        // Steps of 21 modulo 55 visit 1 to 54 once each, beginning 21, 42, 8.
        ii += 21;
        if (ii >= 55) ii -= 55;
        table_[ii] = mk;
        mk = AddMbigIfNegative(WrapSub(mj, mk));
        mj = table_[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i < 56; ++i) {
            int n = i + 30;
            if (n >= 55) n -= 55;
            table_[i] = AddMbigIfNegative(WrapSub(table_[i], table_[1 + n]));
        }
    }
    first_ = 0;
    second_ = 21;
}

int32_t SeededRandom::Sample() {
    if (++first_ >= 56) first_ = 1;
    if (++second_ >= 56) second_ = 1;
    int32_t x = WrapSub(table_[first_], table_[second_]);
    // Mbig itself would make NextDouble return 1, so it drops by one.
    if (x == Mbig) x--;
    x = AddMbigIfNegative(x);
    table_[first_] = x;
    return x;
}

double SeededRandom::NextDouble() { return Sample() * (1.0 / Mbig); }

}  // namespace Kelmora::Services
