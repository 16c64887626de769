/*
 * Holds the seeded generator to exact sequences, so that a seed gives the same numbers on each run
 * and after each change. Draw takes the first values of a fresh generator, and the tests compare
 * such runs with stored figures or with each other.
 */
#include "model/SeededRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using Kelmora::Services::SeededRandom;

namespace {
std::vector<double> Draw(int32_t seed, int n) {
    SeededRandom r(seed);
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextDouble());
    return out;
}
}  // namespace

// Compared without tolerance. Seeds 0 and 2147483647 differ here only in the third value, from the
// ninth decimal on, which a loose comparison would miss.
TEST(SeededRandom, KnownSequences) {
    struct Case { int32_t seed; std::vector<double> first; };
    const Case cases[] = {
        {0, {0.7262432699679598, 0.8173253595909687, 0.7680226893946634, 0.5581611914365372, 0.2060331540210327}},
        {1, {0.24866858415709278, 0.11074397718102856, 0.46701067987224587, 0.7716041220219825, 0.657518893786482}},
        {42, {0.6681064659115423, 0.14090729837348093, 0.12551828945312568, 0.5227642760252413, 0.16843422416990353}},
        {4343, {0.6193827933722096, 0.1343815532207403, 0.4728653335351801, 0.540808724025641, 0.008600955367368159}},
        {48, {0.8026583510463398, 0.9014190039138398, 0.3194462323186203, 0.8034218595379135, 0.8773486627625994}},
        {2147483647,
         {0.7262432699679598, 0.8173253595909687, 0.7680226921886312, 0.5581611914365372, 0.2060331540210327}},
    };
    for (const auto& c : cases) EXPECT_EQ(Draw(c.seed, 5), c.first) << c.seed;
}

// The sign of a seed is dropped. The smallest int has no positive counterpart in 32 bits, so it
// shares the sequence of the largest.
TEST(SeededRandom, SignAndExtremeSeeds) {
    EXPECT_EQ(Draw(42, 200), Draw(-42, 200));
    EXPECT_EQ(Draw(std::numeric_limits<int32_t>::min(), 200), Draw(std::numeric_limits<int32_t>::max(), 200));
    EXPECT_EQ(Draw(7, 100), Draw(7, 100));
    EXPECT_NE(Draw(7, 10), Draw(8, 10));
}

TEST(SeededRandom, StaysInUnitInterval) {
    for (int32_t seed : {0, 1, 31, 4343, -99999, std::numeric_limits<int32_t>::max()}) {
        SeededRandom r(seed);
        // ASSERT ends the test at the first bad value instead of reporting up to 100000 of them.
        // Zero is allowed, one is not.
        for (int i = 0; i < 100000; ++i) {
            double v = r.NextDouble();
            ASSERT_GE(v, 0.0);
            ASSERT_LT(v, 1.0);
        }
    }
}
