#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "texturing/EffectTestSupport.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using Models::SurfaceEffectSettings;
using T = Models::SurfaceEffectType;

namespace {

double Hex0() {  // N = 10: 6 columns, W = 6 sqrt 3
    return 0.5 / std::sqrt(6 * std::sqrt(3.0) * 10);
}

CellSample Classify(T type, double u, double v, const SurfaceEffectSettings& s) {
    return SurfaceEffectService::GetCellClassifier(type)(u, v, s);
}

}  // namespace

// Hand-worked points of every pattern at the default density (10 cells around).
TEST(EffectClassifiers, TableOfPoints) {
    const double r2 = std::sqrt(2.0);
    const double cos2 = std::cos(2.0);
    struct Case { T type; double u, v, e; int32_t id; };
    const Case cases[] = {
        // Diagonal lattice: distance to the two diagonals of the square.
        {T::DiagonalLattice, 0.05, 0.05, 0.0, 0},
        {T::DiagonalLattice, 0.025, 0.075, 0.0, 0},
        {T::DiagonalLattice, 0.05, 0.0, 0.025, 0},
        {T::DiagonalLattice, 0.15, 0.0, 0.025, 1286363518},
        // Triangulated: lower-left and upper-right halves carry their own ids.
        {T::Triangulated, 0.02, 0.02, 0.01, 0},
        {T::Triangulated, 0.08, 0.08, 0.01, 1286363518},
        {T::Triangulated, 0.05, 0.05, 0.0, 1286363518},
        // Pinwheel: radial distance to a four-lobed rosette of radius 0.5.
        {T::Pinwheel, 0.05, 0.05, 0.05, 0},
        {T::Pinwheel, 0.075, 0.05, 0.025, 0},
        {T::Pinwheel, 0.05, 0.075, 0.025, 0},
        {T::Pinwheel, 0.075, 0.075, std::sqrt(0.125) / 10, 0},
        // Curl cushion: the rosette turned by 4 rho.
        {T::CurlCushion, 0.05, 0.05, 0.05, 0},
        {T::CurlCushion, 0.075, 0.05, std::fabs(0.25 - 0.5 * std::fabs(cos2)) / 10, 0},
        // Star lattice: radius 0.45 at the points, 0.25 between them.
        {T::StarLattice, 0.05, 0.05, 0.045, 0},
        {T::StarLattice, 0.095, 0.05, 0.0, 0},
        {T::StarLattice, (0.5 + 0.25 * std::cos(Pi / 6)) / 10, (0.5 + 0.25 * std::sin(Pi / 6)) / 10, 0.0, 0},
        // Gyroid: N' = 10.
        {T::Gyroid, 0.0, 0.0, 0.0, 0},
        {T::Gyroid, 0.025, 0.0, 0.016, 0},
        {T::Gyroid, 0.125, 0.0, 0.016, 1286363518},
        // Penrose: five plane waves, all in phase at the origin.
        {T::Penrose, 0.0, 0.0, 0.05, 0},
        // Hexagonal lattice: the centre of the hexagon at the origin, a quarter of the way to the
        // next, and the side between the two (a line: no distance left).
        {T::HexLattice, 0.0, 0.0, Hex0(), 0},
        {T::HexLattice, 1.0 / 24, 0.0, 0.5 * Hex0(), 0},
        {T::HexLattice, 1.0 / 12 - 1e-13, 0.0, 0.0, 0},
        // Truchet arcs pass through the edge midpoints whichever way the tile is flipped.
        {T::Truchet, 0.05, 0.0, 0.0, 0},
        {T::Truchet, 0.05, 0.05, (1 / r2 - 0.5) * 0.05, 0},
    };
    SurfaceEffectSettings s;
    for (const Case& c : cases) {
        CellSample got = Classify(c.type, c.u, c.v, s);
        EXPECT_NEAR(got.EdgeDistance, c.e, 1e-12) << static_cast<int>(c.type) << " at " << c.u << ", " << c.v;
        EXPECT_EQ(got.CellId, c.id) << static_cast<int>(c.type) << " at " << c.u << ", " << c.v;
        EXPECT_GE(got.EdgeDistance, 0.0);
    }
}

TEST(EffectClassifiers, TruchetTileFlipFollowsTheSeed) {
    SurfaceEffectSettings s;
    // Tile (0, 0) flips by HashCell(0, 0 + RandomSeed); near the corner (0, 0) the two
    // flips give different distances.
    for (int32_t seed : {0, 1, 2, 3, 4, 5}) {
        s.RandomSeed = seed;
        bool odd = (SurfaceEffectService::HashCellPublic(0, seed) & 1) == 1;
        double expect = odd ? std::fabs(std::sqrt(0.82) - 0.5) : std::fabs(std::sqrt(0.02) - 0.5);
        EXPECT_NEAR(Classify(T::Truchet, 0.01, 0.01, s).EdgeDistance, expect * 0.05, 1e-12) << seed;
        EXPECT_EQ(Classify(T::Truchet, 0.01, 0.01, s).CellId, 0);
    }
}

TEST(EffectClassifiers, TruchetTubes) {
    SurfaceEffectSettings s;
    s.TruchetCut = Models::TruchetCutShape::Tube;
    // Without cut-through the pattern stays arcs.
    EXPECT_NEAR(Classify(T::Truchet, 0.05, 0.05, s).EdgeDistance, (1 / std::sqrt(2.0) - 0.5) * 0.05, 1e-12);
    s.CutThrough = true;
    EXPECT_NEAR(Classify(T::Truchet, 0.05, 0.0, s).EdgeDistance, 0.5, 1e-12);  // on an arc
    EXPECT_EQ(Classify(T::Truchet, 0.05, 0.05, s).EdgeDistance, 0.0);          // farther than 0.15
    struct Case { double radius, expect; };
    const double centre = 1 / std::sqrt(2.0) - 0.5;
    const Case cases[] = {{0.9, (1 - centre / 0.5) * 0.5}, {0.3, (1 - centre / 0.3) * 0.5}, {0.001, 0.0}};
    for (const Case& c : cases) {
        s.TruchetTubeRadius = c.radius;
        EXPECT_NEAR(Classify(T::Truchet, 0.05, 0.05, s).EdgeDistance, c.expect, 1e-12) << c.radius;
    }
    // 0.001 acts as 0.01: 0.005 off the arc is halfway across the tube.
    s.TruchetTubeRadius = 0.001;
    EXPECT_NEAR(Classify(T::Truchet, 0.0505, 0.0, s).EdgeDistance, 0.25, 1e-9);
}

TEST(EffectClassifiers, SignedDistances) {
    SurfaceEffectSettings s;  // Width 2.5 %, CutAmount 0.5
    EXPECT_NEAR(SurfaceEffectService::EvalDiagonalLatticeSignedDist(0.05, 0.05, s), -0.0125, 1e-12);
    EXPECT_NEAR(SurfaceEffectService::EvalDiagonalLatticeSignedDist(0.05, 0.0, s), 0.0125, 1e-12);
    s.CutAmount = 3;  // clamped to 1: the bars shrink to the lines
    EXPECT_NEAR(SurfaceEffectService::EvalDiagonalLatticeSignedDist(0.05, 0.0, s), 0.025, 1e-12);
    // Tubes: negative inside, whatever the cut shape says.
    SurfaceEffectSettings t;
    EXPECT_NEAR(SurfaceEffectService::EvalTruchetTubeSignedDist(0.05, 0.0, t), -0.015, 1e-12);
    EXPECT_NEAR(SurfaceEffectService::EvalTruchetTubeSignedDist(0.05, 0.05, t),
                (1 / std::sqrt(2.0) - 0.5 - 0.15) / 10, 1e-12);
}

TEST(EffectClassifiers, ClosesAroundTheVessel) {
    SurfaceEffectSettings s;
    for (int32_t density : {200, 150, 37}) {
        s.Density = density;
        for (T type : EffectTest::AllTessellations) {
            for (double u : {0.013, 0.27, 0.5, 0.777, 0.999}) {
                for (double v : {0.0, 0.31, 0.93}) {
                    CellSample a = Classify(type, u, v, s), b = Classify(type, u + 1, v, s);
                    EXPECT_NEAR(a.EdgeDistance, b.EdgeDistance, 1e-9)
                        << static_cast<int>(type) << " d=" << density << " " << u << "," << v;
                    EXPECT_EQ(a.CellId, b.CellId) << static_cast<int>(type) << " d=" << density << " " << u;
                }
            }
        }
    }
}

TEST(EffectClassifiers, FallbackAndCache) {
    SurfaceEffectSettings s;
    for (int t : {0, 1, 2, 3, 13, -5}) {
        CellClassifier c = SurfaceEffectService::GetCellClassifier(static_cast<T>(t));
        ASSERT_NE(c, nullptr);
        CellSample got = c(0.37, 0.42, s);
        EXPECT_EQ(got.EdgeDistance, 0.0);
        EXPECT_EQ(got.CellId, 0);
        EXPECT_EQ(c, SurfaceEffectService::GetCellClassifier(T::None));
    }
    // Nine distinct patterns, each returned again on later requests.
    std::vector<CellClassifier> seen;
    for (T type : EffectTest::AllTessellations) {
        CellClassifier c = SurfaceEffectService::GetCellClassifier(type);
        EXPECT_EQ(c, SurfaceEffectService::GetCellClassifier(type));
        EXPECT_NE(c, SurfaceEffectService::GetCellClassifier(T::None));
        for (CellClassifier o : seen) EXPECT_NE(c, o);
        seen.push_back(c);
    }
}

TEST(EffectClassifiers, DiagonalLatticeCellCount) {
    // Density 200: 10 squares around and 10 rows, each with its own id.
    SurfaceEffectSettings s;
    std::vector<int32_t> ids;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            CellSample c = Classify(T::DiagonalLattice, (col + 0.5) / 10, (row + 0.5) / 10 + 0.01, s);
            EXPECT_EQ(c.CellId, SurfaceEffectService::HashCellPublic(col, row));
            ids.push_back(c.CellId);
        }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    // Column 10 is column 0 again.
    EXPECT_EQ(Classify(T::DiagonalLattice, 1.05, 0.05, s).CellId, 0);
    EXPECT_EQ(Classify(T::DiagonalLattice, -0.05, 0.05, s).CellId, SurfaceEffectService::HashCellPublic(9, 0));
}

TEST(EffectClassifiers, OddInputsGiveFiniteAnswers) {
    SurfaceEffectSettings s;
    s.Density = 0;
    for (T type : EffectTest::AllTessellations) {
        for (double u : {-1e12, -3.5, 1e12}) {
            CellSample c = Classify(type, u, 0.5, s);
            EXPECT_TRUE(std::isfinite(c.EdgeDistance)) << static_cast<int>(type) << " " << u;
        }
    }
}
