/*
 * Pins the numeric helpers behind the surface effects: cell hashes, easing and wrapping, density
 * to cell count, height bands, seed layouts and the nearest-two search. Calls go through
 * SurfaceEffectService's public wrappers or the Access test helper and are compared with literal
 * values or formulas written out in the tests. A seed layout is one flat vector of u, v pairs,
 * which the generator returns and the search takes. The coordinate u is periodic, so distances are
 * measured the short way round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "texturing/EffectTestSupport.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;
using Access = SurfaceEffectServiceTestAccess;

// HashCell results serve as cell ids, choose the flip of Truchet tiles and select entries of the
// depth table. A changed constant or mixing step would therefore alter the relief that the same
// settings produce, and these fixed outputs catch it.
TEST(EffectHashes, KnownValues) {
    EXPECT_EQ(Access::Hash01(0), 0.0);
    EXPECT_DOUBLE_EQ(Access::Hash01(1), 0.144953191280365);
    EXPECT_DOUBLE_EQ(Access::Hash01(-1), 0.15832990407943726);
    EXPECT_DOUBLE_EQ(Access::Hash01(12345), 0.16185146570205688);
    EXPECT_EQ(SurfaceEffectService::HashCellPublic(0, 0), 0);
    EXPECT_EQ(SurfaceEffectService::HashCellPublic(1, 0), 1286363518);
    EXPECT_EQ(SurfaceEffectService::HashCellPublic(0, 1), 340333593);
    EXPECT_EQ(SurfaceEffectService::HashCellPublic(-1, -1), 11481986);
    EXPECT_EQ(SurfaceEffectService::HashCellPublic(3, 7), 1781749004);
    // Products wrap instead of overflowing.
    SurfaceEffectService::HashCellPublic(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min());
}

TEST(EffectHashes, SmoothStepAndWrap) {
    EXPECT_EQ(SurfaceEffectService::SmoothStepPublic(-1), 0.0);
    EXPECT_EQ(SurfaceEffectService::SmoothStepPublic(0.5), 0.5);
    EXPECT_EQ(SurfaceEffectService::SmoothStepPublic(2), 1.0);
    // Input is clamped to 0..1 before the cubic 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 =
    // 0.15625.
    EXPECT_DOUBLE_EQ(SurfaceEffectService::SmoothStepPublic(0.25), 0.15625);
    // Wrapping measures up from the floor, so a negative input lands in range instead of keeping
    // its sign as fmod would.
    EXPECT_DOUBLE_EQ(Access::Wrap01(-0.25), 0.75);
    EXPECT_DOUBLE_EQ(Access::Wrap01(1.25), 0.25);
}

TEST(EffectDensity, CellsFromDensity) {
    struct Case { int32_t density; int32_t cells; };
    // The count is round(sqrt(density / 2)) held between 2 and 20: 150 gives sqrt(75) = 8.66, so
    // 9, while 5000 would give 50 and is cut to 20. Zero and negative densities end at the lower
    // bound.
    const Case cases[] = {{200, 10}, {150, 9}, {0, 2}, {-50, 2}, {18, 3}, {800, 20}, {5000, 20},
                          {std::numeric_limits<int32_t>::max(), 20}};
    for (const Case& c : cases) {
        SurfaceEffectSettings s;
        s.Density = c.density;
        EXPECT_EQ(Access::CellsFromDensity(s), c.cells) << c.density;
    }
}

TEST(EffectDensity, TessellationTypes) {
    // The loop runs past both ends of the accepted range, so a check that is open on one side
    // fails. Voronoi, value 2, does not count as a tessellation.
    for (int t = -1; t <= 14; ++t)
        EXPECT_EQ(Access::IsTessellation(static_cast<SurfaceEffectType>(t)), t >= 4 && t <= 12) << t;
}


TEST(EffectUnhollow, Bands) {
    using A = Models::VoronoiUnhollowArea;
    struct Case { A area; double range, bottom, top, v; bool kept; };
    // A height is inside the bottom band when v < range and inside the top band when v > 1 -
    // range; at the lower end 0.149 is in and 0.15 is out. In the rows with bottom 0, the bottom
    // falls back to 0.3, so 0.25 is in, while the top keeps its own 0.1 and starts at 0.9, so 0.85
    // is out. An area value outside the enum matches no band.
    const Case cases[] = {
        {A::None, 0.15, 0.15, 0.15, 0.01, false},
        {A::Both, 0.15, 0.15, 0.15, 0.149, true},
        {A::Both, 0.15, 0.15, 0.15, 0.15, false},
        {A::Both, 0.15, 0.15, 0.15, 0.851, true},
        {A::Both, 0.15, 0.15, 0.15, 0.5, false},
        {A::Top, 0.15, 0.15, 0.15, 0.1, false},
        {A::Top, 0.15, 0.15, 0.15, 0.9, true},
        {A::Bottom, 0.15, 0.15, 0.15, 0.1, true},
        {A::Bottom, 0.15, 0.15, 0.15, 0.9, false},
        // An end without its own positive value uses the shared range.
        {A::Both, 0.3, 0, 0.1, 0.25, true},
        {A::Both, 0.3, 0, 0.1, 0.85, false},
        // Every range is clamped to half the height.
        {A::Bottom, 0.15, 0.9, 0.15, 0.55, false},
        {A::Bottom, 0.15, 0.9, 0.15, 0.45, true},
        {static_cast<A>(7), 0.15, 0.15, 0.15, 0.01, false},
    };
    for (const Case& c : cases) {
        SurfaceEffectSettings s;
        s.UnhollowArea = c.area;
        s.UnhollowRange = c.range;
        s.UnhollowRangeBottom = c.bottom;
        s.UnhollowRangeTop = c.top;
        EXPECT_EQ(SurfaceEffectService::IsInUnhollowAreaPublic(c.v, s), c.kept)
            << static_cast<int>(c.area) << " v=" << c.v;
    }
}

TEST(EffectSeeds, CountFollowsDensity) {
    using P = Models::VoronoiSeedPattern;
    struct Case { P pattern; int32_t density; size_t seeds; };
    // The seed count is the density clamped to 4..800, whatever the pattern. Grid and hex layouts
    // must hit it exactly, even when their last row is not full.
    const Case cases[] = {{P::Random, 0, 4},    {P::Random, 3, 4},     {P::Grid, -7, 4},   {P::Hex, 2, 4},
                          {P::Random, 200, 200}, {P::Grid, 150, 150},  {P::Hex, 199, 199},
                          {P::Random, 100000, 800}, {P::Grid, std::numeric_limits<int32_t>::max(), 800}};
    for (const Case& c : cases) {
        SurfaceEffectSettings s;
        s.Pattern = c.pattern;
        s.Density = c.density;
        std::vector<double> seeds = SurfaceEffectService::GenerateSeedsPublic(s);
        ASSERT_EQ(seeds.size(), 2 * c.seeds) << static_cast<int>(c.pattern) << " " << c.density;
        // u = 1 is the same place as u = 0, so u has to stay below 1, while v may reach 1.
        for (size_t i = 0; i < seeds.size(); i += 2) {
            EXPECT_GE(seeds[i], 0.0);
            EXPECT_LT(seeds[i], 1.0);
            EXPECT_GE(seeds[i + 1], 0.0);
            EXPECT_LE(seeds[i + 1], 1.0);
        }
    }
}

// Columns are round(sqrt(10)) = 3 and rows are 10 / 3 rounded up, which is 4. Seeds fill row by
// row and sit at cell centres when there is no jitter.
TEST(EffectSeeds, GridOfTenIsThreeColumnsFourRows) {
    SurfaceEffectSettings s;
    s.Pattern = Models::VoronoiSeedPattern::Grid;
    s.Density = 10;
    s.Jitter = 0;
    std::vector<double> seeds = SurfaceEffectService::GenerateSeedsPublic(s);
    ASSERT_EQ(seeds.size(), 20u);
    for (int i = 0; i < 10; ++i) {
        int row = i / 3, col = i % 3;
        EXPECT_DOUBLE_EQ(seeds[2 * i], (col + 0.5) / 3) << i;
        EXPECT_DOUBLE_EQ(seeds[2 * i + 1], (row + 0.5) / 4) << i;
    }
    // The fourth row holds the tenth seed only.
    EXPECT_DOUBLE_EQ(seeds[19], 3.5 / 4);
}

TEST(EffectSeeds, HexRowsAreStaggered) {
    SurfaceEffectSettings s;
    s.Pattern = Models::VoronoiSeedPattern::Hex;
    s.Density = 12;  // rows = round(sqrt(10.392)) = 3, 4 per row
    s.Jitter = 0;
    // Index 8 is the u of seed 4, the first in row 1, and index 14 is the u of seed 7, the last in
    // that row.
    std::vector<double> seeds = SurfaceEffectService::GenerateSeedsPublic(s);
    ASSERT_EQ(seeds.size(), 24u);
    EXPECT_DOUBLE_EQ(seeds[0], 0.5 / 4);
    EXPECT_DOUBLE_EQ(seeds[1], 0.5 / 3);
    EXPECT_DOUBLE_EQ(seeds[8], 1.0 / 4);  // row 1 shifted by half a cell
    EXPECT_DOUBLE_EQ(seeds[9], 1.5 / 3);
    EXPECT_DOUBLE_EQ(seeds[14], 0.0);     // (3 + 0.5 + 0.5) / 4 wraps to 0
}

TEST(EffectSeeds, JitterStaysInsideTheCell) {
    SurfaceEffectSettings s;
    s.Pattern = Models::VoronoiSeedPattern::Grid;
    s.Density = 16;
    s.Jitter = 5;  // clamped to 1: at most half a cell either way
    std::vector<double> seeds = SurfaceEffectService::GenerateSeedsPublic(s);
    for (int i = 0; i < 16; ++i) {
        // Sixteen seeds make a 4 by 4 grid with cells 0.25 wide, so half a cell is 0.125; the
        // small extra term absorbs rounding.
        EXPECT_LE(std::fabs(seeds[2 * i] - (i % 4 + 0.5) / 4), 0.125 + 1e-12);
        EXPECT_LE(std::fabs(seeds[2 * i + 1] - (i / 4 + 0.5) / 4), 0.125 + 1e-12);
    }
}

TEST(EffectSeeds, RandomLayoutIsRepeatableAndSpaced) {
    SurfaceEffectSettings s;
    s.Density = 200;
    s.RandomSeed = 7;
    std::vector<double> a = SurfaceEffectService::GenerateSeedsPublic(s);
    EXPECT_EQ(a, SurfaceEffectService::GenerateSeedsPublic(s));
    s.RandomSeed = 8;
    EXPECT_NE(a, SurfaceEffectService::GenerateSeedsPublic(s));
    // The default density fits by the spacing rule, so every pair keeps the minimum distance.
    double minD = 0.55 / std::sqrt(200.0);
    // The minimum distance is 0.55 / 14.14, about 0.039. Each pair is visited once and compared by
    // squares, which needs no root.
    for (size_t i = 0; i < a.size(); i += 2)
        for (size_t j = i + 2; j < a.size(); j += 2) {
            // Seeds at u = 0.99 and 0.01 are 0.02 apart, not 0.98. Without this step, pairs
            // crowded together at the seam would pass unnoticed.
            double du = a[i] - a[j];
            if (du > 0.5) du -= 1;
            else if (du < -0.5) du += 1;
            double dv = a[i + 1] - a[j + 1];
            ASSERT_GE(du * du + dv * dv, minD * minD) << i / 2 << " " << j / 2;
        }
}

TEST(EffectSeeds, NearestTwoScan) {
    // Two seeds across the seam: the distance wraps around in u.
    std::vector<double> seeds = {0.0625, 0.5, 0.875, 0.5, 0.5, 0.875};
    double d1, d2;
    int idx;
    SurfaceEffectService::FindNearestTwoPublic(0.0, 0.5, seeds, 1.0, 0, 1, d1, d2, idx);
    EXPECT_EQ(idx, 0);
    // All inputs are exact binary fractions, so strict equality holds. The second seed is reached
    // across the seam, 1 - 0.875 = 0.125, and the third is 0.625 away.
    EXPECT_EQ(d1, 0.0625);
    EXPECT_EQ(d2, 0.125);
    // A tie keeps the first index and gives equal distances.
    SurfaceEffectService::FindNearestTwoPublic(0.96875, 0.5, seeds, 1.0, 0, 1, d1, d2, idx);
    // From 0.96875, seed 0 is 0.90625 away directly but 0.09375 across the seam, the same as seed
    // 1. Replacing the nearest only on a strictly smaller distance keeps index 0.
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(d1, 0.09375);
    EXPECT_EQ(d2, 0.09375);
    // The period stretches the u of the seeds.
    SurfaceEffectService::FindNearestTwoPublic(0.125, 0.5, seeds, 2.0, 0, 1, d1, d2, idx);
    // With period 2 the first seed moves to 0.0625 × 2 = 0.125, right under the sample.
    EXPECT_EQ(idx, 0);
    EXPECT_DOUBLE_EQ(d1, 0.0);
    // No seeds: nothing found.
    SurfaceEffectService::FindNearestTwoPublic(0.1, 0.5, {}, 1.0, 0, 1, d1, d2, idx);
    // The outputs still hold the previous results here, so the search must write them even for an
    // empty list. A caller has to test for -1 before using the index.
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(d1, std::numeric_limits<double>::max());
}
