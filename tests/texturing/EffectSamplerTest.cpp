/*
 * Checks the sampler that CreateSampler builds from effect settings and a model: SampleMm takes an
 * angle, a relative height and a radius and returns the surface shift in millimetres, negative
 * inward. A four-cell layout gives values that are easy to work out, and a run over a whole
 * cylinder ties the sampler to Apply, which carves the mesh. The sampler refers to the settings
 * record instead of copying it, so edits show in the next sample and the record must outlive the
 * sampler.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "texturing/EffectTestSupport.h"
#include "model/SeededRandom.h"
#include "texturing/SurfaceEffectSampler.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using Models::CeramicModel;
using Models::SurfaceEffectSettings;
using T = Models::SurfaceEffectType;
using EffectTest::Effect;

namespace {

// GoogleTest builds a new fixture for each test, so changes to the model do not carry over.
struct EffectSampler : ::testing::Test {
    SurfaceEffectService service;
    CeramicModel model;
};

// Four seeds on a grid without jitter: (0.25, 0.25) is a seed, (0.5, 0.25) on a border.
SurfaceEffectSettings FourCells() {
    // Density 4 gives two columns and two rows, with seeds at 0.25 and 0.75 in both directions.
    SurfaceEffectSettings s = Effect(T::Voronoi);
    s.Pattern = Models::VoronoiSeedPattern::Grid;
    s.Density = 4;
    s.Jitter = 0;
    return s;
}

}  // namespace

TEST_F(EffectSampler, OnlyCellReliefsHaveOne) {
    EXPECT_EQ(service.CreateSampler(nullptr, model), nullptr);
    for (int t = 0; t <= 14; ++t) {
        SurfaceEffectSettings s = Effect(static_cast<T>(t));
        auto sampler = service.CreateSampler(&s, model);
        // Voronoi (2) and the nine tessellations (4 to 12) get a sampler; other types and null
        // settings give a null pointer that callers must check.
        bool expected = t == 2 || (t >= 4 && t <= 12);
        EXPECT_EQ(sampler != nullptr, expected) << t;
        if (sampler) {
            EXPECT_TRUE(sampler->HasEffect()) << t;
        }
    }
}

TEST_F(EffectSampler, CellsAroundIsNotRounded) {
    struct Case { int32_t density; double cells; };
    // Same rule as CellsFromDensity but without rounding: 150 stays at 8.66 instead of 9. The
    // limits still apply, so density 7, with sqrt(3.5) = 1.87, is raised to 2.
    const Case cases[] = {{200, 10.0}, {150, std::sqrt(75.0)}, {0, 2.0}, {7, 2.0}, {100000, 20.0}};
    for (const Case& c : cases) {
        SurfaceEffectSettings s = Effect(T::Voronoi);
        s.Density = c.density;
        EXPECT_DOUBLE_EQ(service.CreateSampler(&s, model)->CellsAround(), c.cells) << c.density;
        // The count must not depend on the type, so a tessellation gives the same number as
        // Voronoi.
        s.Type = T::Gyroid;
        EXPECT_DOUBLE_EQ(service.CreateSampler(&s, model)->CellsAround(), c.cells) << c.density;
    }
}

TEST_F(EffectSampler, BorderInteriorAndBands) {
    // Turns off the inward limit of closed solids, which could cut the full 3 mm depth expected
    // below.
    model.ClosedSolid = false;
    SurfaceEffectSettings s = FourCells();
    auto sampler = service.CreateSampler(&s, model);
    // The angle maps to u = angle / 2π, so Pi is u = 0.5, halfway between the seeds, and Pi / 2 is
    // u = 0.25, on a seed.
    EXPECT_NEAR(sampler->SampleMm(Pi, 0.25, 40), 0.0, 1e-12);         // border between two cells
    EXPECT_NEAR(sampler->SampleMm(Pi / 2, 0.25, 40), -3.0, 1e-12);    // at a seed
    // The sampler reads the shape options from the record at every sample.
    s.RaiseEdges = true;
    EXPECT_NEAR(sampler->SampleMm(Pi, 0.25, 40), 0.5, 1e-12);
    s.RaiseHeight = -2;
    // A negative raise height counts as zero, so the border does not sink.
    EXPECT_NEAR(sampler->SampleMm(Pi, 0.25, 40), 0.0, 1e-12);
    s.UnhollowArea = Models::VoronoiUnhollowArea::Bottom;
    s.UnhollowRangeBottom = 0.3;
    // The sample height 0.25 lies below 0.3, inside the bottom band, so the 3 mm sink at this seed
    // disappears entirely.
    EXPECT_EQ(sampler->SampleMm(Pi / 2, 0.25, 40), 0.0);
}

TEST_F(EffectSampler, FloorKeepsATenthOfAMillimetre) {
    model.ClosedSolid = false;
    SurfaceEffectSettings s = FourCells();
    auto sampler = service.CreateSampler(&s, model);
    // Sinking by 3 would take radius 1.0 to -2; the result is held at 0.1, a shift of -0.9. A
    // radius already below the floor, 0.05, is pushed outward to it.
    EXPECT_NEAR(sampler->SampleMm(Pi / 2, 0.25, 1.0), -0.9, 1e-12);
    EXPECT_NEAR(sampler->SampleMm(Pi / 2, 0.25, 0.05), 0.05, 1e-12);
    // The inward limit of a closed solid holds here too.
    model.ClosedSolid = true;
    model.WallThickness = 2.5;
    auto limited = service.CreateSampler(&s, model);
    // With a 2.5 mm wall the 3 mm depth is cut to 2 mm.
    EXPECT_NEAR(limited->SampleMm(Pi / 2, 0.25, 40), -2.0, 1e-12);
}

TEST_F(EffectSampler, SamplesWhereTheMeshHasNoHeight) {
    // SampleMm receives the relative height directly, so a model height of zero does not stop it.
    model.Height = 0;
    model.ClosedSolid = false;
    SurfaceEffectSettings s = FourCells();
    EXPECT_NEAR(service.CreateSampler(&s, model)->SampleMm(Pi / 2, 0.25, 40), -3.0, 1e-12);
}

// The sampled displacement is exactly the radius change that carving a vertex gives.
TEST_F(EffectSampler, AgreesWithTheCarvedMesh) {
    std::vector<double> mesh = EffectTest::Cylinder(35, 200, 128, 65);
    // The last vertex is left out of the count given to Apply and of the comparison.
    size_t count = mesh.size() / 3 - 1;
    const T types[] = {T::Voronoi, T::HexLattice, T::Triangulated, T::Truchet, T::Pinwheel, T::CurlCushion,
                       T::StarLattice, T::DiagonalLattice, T::Gyroid, T::Penrose};
    for (T type : types) {
        SurfaceEffectSettings s = Effect(type);
        // Noise, random depth, twist, stretch and a kept band are all switched on, so a step that
        // only one of the two paths applies shows up as a difference.
        s.BorderNoise = 0.6;
        s.RandomDepth = 0.7;
        s.Twist = 45;
        s.Anisotropy = 1.7;
        s.UnhollowArea = Models::VoronoiUnhollowArea::Top;
        std::vector<double> out = service.Apply(mesh, &s, model, static_cast<int>(count));
        auto sampler = service.CreateSampler(&s, model);
        for (size_t i = 0; i < count; ++i) {
            double x = mesh[3 * i], y = mesh[3 * i + 1], z = mesh[3 * i + 2];
            double r = std::sqrt(x * x + z * z);
            double expected = EffectTest::RadiusAt(out, i) - r;
            // atan2 returns negative angles for half of the circle, so the sampler has to accept
            // them. The original radius goes in as well, because the floor depends on it.
            ASSERT_NEAR(sampler->SampleMm(std::atan2(z, x), y / 200, r), expected, 1e-9)
                << static_cast<int>(type) << " vertex " << i;
        }
    }
}

TEST_F(EffectSampler, FromTheModelRecord) {
    // A new model has no effect set, and the empty field behaves like null settings.
    EXPECT_EQ(service.CreateSampler(model.SurfaceEffect, model), nullptr);
    model.SurfaceEffect = FourCells();
    model.ClosedSolid = false;
    auto sampler = service.CreateSampler(model.SurfaceEffect, model);
    ASSERT_NE(sampler, nullptr);
    EXPECT_NEAR(sampler->SampleMm(Pi / 2, 0.25, 40), -3.0, 1e-12);
    model.SurfaceEffect->Depth = 1;  // held by reference
    EXPECT_NEAR(sampler->SampleMm(Pi / 2, 0.25, 40), -1.0, 1e-12);
}

// Cell ids index the 1024-entry depth table by their remainder.
TEST_F(EffectSampler, CellIdsPickTheirDepthFactor) {
    model.ClosedSolid = false;
    SurfaceEffectSettings s = Effect(T::DiagonalLattice);
    s.RandomDepth = 1;
    s.RandomSeed = 3;
    s.Width = 1;  // the point below lies deeper than the band, so it sinks by Depth × factor
    std::vector<double> table(1024);
    // The seed, 3 × 17 + 31 = 82, and the order of the draws must match the service's own table,
    // or every entry would differ.
    SeededRandom rng(3 * 17 + 31);
    for (double& e : table) e = 1 - rng.NextDouble();
    auto sampler = service.CreateSampler(&s, model);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            int32_t id = SurfaceEffectService::HashCellPublic(col, row);
            // The remainder of a negative number is negative in C++, so adding 1024 and reducing
            // again keeps the index in range: -1 becomes 1023, while 1286363518 gives 382 either
            // way.
            int32_t entry = ((id % 1024) + 1024) % 1024;
            double angle = NormalizeAngle(TwoPi * (col + 0.5) / 10);
            EXPECT_NEAR(sampler->SampleMm(angle, (row + 0.1) / 10, 40), -3.0 * table[entry], 1e-9)
                << col << "," << row << " id " << id;
        }
}
