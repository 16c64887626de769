/*
 * Checks that a ring crossing itself loses its crossings in place while a simple ring comes back
 * bit for bit. Rings are flat x, y, z triples: the circle builder makes the input, the test swaps
 * points to form a loop, and the crossing counter, working in x and z, judges the state before and
 * after the call.
 */
#include "meshing/RingUntangling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kelmora::Services::UntangleRing;

// Proper crossings of the ring's segments with one another (not neighbours).
int Crossings(const std::vector<double>& ring) {
    const int n = static_cast<int>(ring.size() / 3);
    auto at = [&](int i) { return std::pair(ring[3 * (i % n)], ring[3 * (i % n) + 2]); };
    auto orient = [](auto o, auto a, auto b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    int count = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            // Segment n - 1 runs back to point 0, so it is a neighbour of segment 0 despite the
            // index gap.
            if (i == 0 && j == n - 1) continue;
            const auto a = at(i), b = at(i + 1), c = at(j), d = at(j + 1);
            const double d1 = orient(a, b, c), d2 = orient(a, b, d), d3 = orient(c, d, a), d4 = orient(c, d, b);
            // An orientation of exactly 0 means touching or collinear, which does not count as a
            // crossing.
            count += ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
        }
    return count;
}

std::vector<double> Circle(int n) {
    std::vector<double> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        ring.insert(ring.end(), {10 * std::cos(a), 5.0, 10 * std::sin(a)});
    }
    return ring;
}

TEST(RingUntangling, CutsOffALoopAndLeavesASimpleRingAlone) {
    std::vector<double> simple = Circle(32);
    const std::vector<double> before = simple;
    EXPECT_FALSE(UntangleRing(simple.data(), 32));
    EXPECT_EQ(simple, before);

    // Three points of the circle swapped round make a small loop.
    std::vector<double> looped = Circle(32);
    // Slots 4 to 8 end up holding circle points 7, 8, 6, 4, 5, so the path doubles back; heights
    // are not swapped.
    for (int i : {5, 7})
        for (int c : {0, 2}) std::swap(looped[3 * i + c], looped[3 * (i == 5 ? 8 : 4) + c]);
    ASSERT_GT(Crossings(looped), 0);
    EXPECT_TRUE(UntangleRing(looped.data(), 32));
    EXPECT_EQ(Crossings(looped), 0);
    for (size_t i = 1; i < looped.size(); i += 3) EXPECT_EQ(looped[i], 5.0);  // heights stay
    // Points away from the loop keep their places; no two points meet.
    for (int i : {0, 12, 20, 31})
        for (int c : {0, 2}) EXPECT_EQ(looped[3 * i + c], before[3 * i + c]);
    for (int i = 0; i < 32; ++i) {
        const int k = (i + 1) % 32;
        EXPECT_GT(std::hypot(looped[3 * i] - looped[3 * k], looped[3 * i + 2] - looped[3 * k + 2]), 1e-6);
    }
}

}  // namespace
