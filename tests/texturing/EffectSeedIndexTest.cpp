/*
 * Holds the seed index to the plain scan of the service: for one query both must name the same
 * nearest seed and give equal distances. A test prepares seeds as a flat list of u, v pairs, with
 * u as a fraction of the period, and hands them with query points to ExpectSameAsScan, which asks
 * both sides. The layout and random tests take their queries from Points; the tie and degenerate
 * tests bring their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "texturing/EffectTestSupport.h"
#include "texturing/SeedSpatialIndex.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using Models::SurfaceEffectSettings;

namespace {

// An ASSERT leaves only this helper, so after a mismatch the calling test goes on with its next
// seed set.
void ExpectSameAsScan(const std::vector<double>& seeds, double periodU, double noise, int32_t seed,
                      const std::vector<std::pair<double, double>>& points, const char* label) {
    SeedSpatialIndex index = SurfaceEffectService::BuildSeedIndex(seeds, periodU, noise, seed);
    for (auto [u, v] : points) {
        double n1, s1, n2, s2;
        int i1, i2;
        SurfaceEffectService::FindNearestTwoPublic(u, v, seeds, periodU, noise, seed, n1, s1, i1);
        index.FindNearestTwo(u, v, n2, s2, i2);
        ASSERT_EQ(i2, i1) << label << " at " << u << ", " << v;
        // Compared without tolerance, so an index that ends one rounding step away from the scan
        // fails.
        ASSERT_EQ(n2, n1) << label << " at " << u << ", " << v;
        ASSERT_EQ(s2, s1) << label << " at " << u << ", " << v;
    }
}

// Random points over and beyond the pattern, plus the seam and the seeds themselves.
std::vector<std::pair<double, double>> Points(const std::vector<double>& seeds, double periodU, uint32_t rngSeed) {
    std::mt19937 rng(rngSeed);
    std::uniform_real_distribution<double> uu(-0.6 * periodU, 1.6 * periodU), vv(-0.3, 1.3);
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 4000; ++i) p.emplace_back(uu(rng), vv(rng));
    std::uniform_real_distribution<double> tiny(-1e-9, 1e-9), any(0, 1);
    // 400 heights, each with five u values a hair to either side of the seam or half a period from
    // it, where the shorter way round flips.
    for (int i = 0; i < 400; ++i) {
        double v = any(rng);
        for (double u : {0.0, periodU, -periodU / 2, periodU / 2, 1.5 * periodU})
            p.emplace_back(u + tiny(rng), v);
    }
    for (size_t i = 0; i < seeds.size(); i += 2) p.emplace_back(seeds[i] * periodU, seeds[i + 1]);
    // Far outside: the plain scan answers these.
    p.emplace_back(1e7, 0.5);
    p.emplace_back(0.5, -1e6);
    // NaN is unequal to itself, so this point passes only if neither distance comes back as NaN.
    p.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0.5);
    p.emplace_back(0.5, std::numeric_limits<double>::infinity());
    return p;
}

}  // namespace

TEST(EffectSeedIndex, SameAnswersAsTheScanOnLayouts) {
    using P = Models::VoronoiSeedPattern;
    struct Case { P pattern; int32_t density; double jitter, periodU, noise; int32_t seed; };
    const Case cases[] = {
        {P::Random, 200, 1, 1.0, 0, 1},     {P::Random, 800, 1, 1.0, 0.8, 42},  {P::Random, 30, 1, 1.7, 0, 3},
        {P::Grid, 200, 0, 1.0, 0, 1},       {P::Grid, 64, 0, 1.0, 0, 1},        {P::Grid, 150, 0.5, 0.55, 1, 9},
        {P::Hex, 120, 0, 1.0, 0, 1},        {P::Hex, 500, 1, 1.2, 0.3, -77},    {P::Random, 4, 1, 1.0, 0, 5},
    };
    for (const Case& c : cases) {
        SurfaceEffectSettings s;
        s.Pattern = c.pattern;
        s.Density = c.density;
        s.Jitter = c.jitter;
        s.RandomSeed = c.seed;
        std::vector<double> seeds = SurfaceEffectService::GenerateSeedsPublic(s);
        std::string label = std::to_string(static_cast<int>(c.pattern)) + "/" + std::to_string(c.density);
        ExpectSameAsScan(seeds, c.periodU, c.noise, c.seed, Points(seeds, c.periodU, 11), label.c_str());
    }
}

TEST(EffectSeedIndex, SameAnswersOnRandomSeedsAcrossTheSeam) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> any(0, 1), nearSeam(-0.02, 0.02);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<double> seeds;
        int n = 24 + trial * 37;
        for (int i = 0; i < n; ++i) {
            // Half of them crowd the seam at u = 0 / 1.
            double u = i % 2 == 0 ? any(rng) : nearSeam(rng);
            // Wraps the seed into the pattern: -0.01 becomes 0.99, so the crowd lies on both sides
            // of the seam.
            if (u < 0) u += 1;
            seeds.push_back(u);
            seeds.push_back(any(rng));
        }
        ExpectSameAsScan(seeds, 1.0, trial % 3 == 0 ? 1.0 : 0.0, trial, Points(seeds, 1.0, trial + 100), "random");
    }
}

TEST(EffectSeedIndex, TiesKeepTheLowestIndex) {
    // Duplicated seeds and a regular lattice: many exact ties.
    std::vector<double> seeds;
    // Seed m of the first copy returns as seed m + 64. Eighths are exact in binary, so the ties
    // are exact too.
    for (int copy = 0; copy < 2; ++copy)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) {
                seeds.push_back(k / 8.0);
                seeds.push_back(j / 8.0);
            }
    std::vector<std::pair<double, double>> points;
    // Steps of a sixteenth: inside the lattice, odd j and k land midway between four lattice
    // points, which makes eight tied seeds with the copies.
    for (int j = -2; j <= 18; ++j)
        for (int k = -6; k <= 22; ++k) points.emplace_back(k / 16.0, j / 16.0);
    ExpectSameAsScan(seeds, 1.0, 0, 1, points, "lattice");
    SeedSpatialIndex index(seeds, 1.0, 0, 1);
    // Without this the test would also pass for an index that never used its grid.
    EXPECT_TRUE(index.UsesGrid());
    double n, s;
    int i;
    index.FindNearestTwo(3 / 8.0, 5 / 8.0, n, s, i);
    // Row 5, column 3 is seed 43; its copy, seed 107, must lose the tie.
    EXPECT_EQ(i, 5 * 8 + 3);
    EXPECT_EQ(n, 0.0);
    EXPECT_EQ(s, 0.0);  // its copy
}

TEST(EffectSeedIndex, DegenerateSeedSets) {
    std::vector<std::pair<double, double>> points = {{0.1, 0.2}, {0.9, 0.5}, {-0.4, 1.2}};
    std::vector<double> flat;  // every seed at the same height
    for (int i = 0; i < 40; ++i) {
        flat.push_back(i / 40.0);
        flat.push_back(0.5);
    }
    ExpectSameAsScan(flat, 1.0, 0, 1, points, "flat");
    std::vector<double> broken = flat;
    // Odd entries hold v, so this is the height of seed 3.
    broken[7] = std::numeric_limits<double>::infinity();
    ExpectSameAsScan(broken, 1.0, 0, 1, points, "non-finite");
    ExpectSameAsScan({}, 1.0, 0, 1, points, "empty");
    // Points could not serve here, as it reads seeds[i + 1].
    ExpectSameAsScan({0.5}, 1.0, 0, 1, points, "half a pair");
}
