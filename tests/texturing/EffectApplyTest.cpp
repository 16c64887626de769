/*
 * Checks how SurfaceEffectService::Apply moves the vertices of a mesh, stored as a flat array of
 * x, y, z triples. Most tests take the fixture's cylinder, adjust the model or the effect
 * settings, carve it through Run and compare radii before and after. Tests of exact formulas pass
 * a single hand-placed vertex instead, so the expected radius can be worked out by hand. Between
 * them they cover the choice of vertices, the direction and limits of the move, the shape of the
 * effects, and independence from how the work is split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "texturing/EffectTestSupport.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using Models::CeramicModel;
using Models::SurfaceEffectSettings;
using T = Models::SurfaceEffectType;
using EffectTest::Cylinder;
using EffectTest::Effect;
using EffectTest::RadiusAt;

namespace {

// A closed-solid vase of radius 40 mm and the default 200 mm height.
struct EffectApply : ::testing::Test {
    SurfaceEffectService service;
    // Tests change the height, wall or solidity here before calling Run. Googletest makes a new
    // fixture for each test, so such changes do not carry over.
    CeramicModel model;
    std::vector<double> mesh = Cylinder(40, 200, 96, 61);
    size_t vertexCount() const { return mesh.size() / 3; }

    // A negative count stands for the whole mesh. Run passes the mesh as a const member, so Apply
    // works on a copy and the original remains for comparison.
    std::vector<double> Run(const SurfaceEffectSettings& s, int outer = -1) const {
        return service.Apply(mesh, &s, model, outer < 0 ? static_cast<int>(vertexCount()) : outer);
    }
    // Largest inward move over all vertices.
    double DeepestCut(const std::vector<double>& out) const {
        // Starting at 0 means outward moves are ignored, so a mesh that was only raised gives 0.
        double deepest = 0;
        for (size_t i = 0; i < vertexCount(); ++i) deepest = std::max(deepest, RadiusAt(mesh, i) - RadiusAt(out, i));
        return deepest;
    }
};

// The effects that take their depth from Depth. Strip has its own StripDepth and is tested apart
// from these.
const T ReliefTypes[] = {T::Voronoi, T::HexLattice, T::Triangulated, T::Truchet, T::Pinwheel, T::CurlCushion,
                         T::StarLattice, T::DiagonalLattice, T::Gyroid, T::Penrose};

}  // namespace

TEST_F(EffectApply, NoEffectHandsBackTheSameBuffer) {
    // The address is noted before the mesh is moved away. Finding it again in the result shows
    // that the buffer was handed through without a copy, for a null pointer, for default settings
    // and for an empty optional.
    const double* data = mesh.data();
    std::vector<double> out = service.Apply(std::move(mesh), nullptr, model, 5);
    EXPECT_EQ(out.data(), data);
    SurfaceEffectSettings none;
    data = out.data();
    std::vector<double> again = service.Apply(std::move(out), &none, model, 5);
    EXPECT_EQ(again.data(), data);
    std::optional<SurfaceEffectSettings> absent;
    data = again.data();
    EXPECT_EQ(service.Apply(std::move(again), absent, model, 5).data(), data);
}

TEST_F(EffectApply, UnknownTypeGivesAnEqualCopy) {
    SurfaceEffectSettings s = Effect(static_cast<T>(13));
    std::vector<double> out = Run(s);
    EXPECT_EQ(out, mesh);
    // The caller's mesh was not moved in, so the result must be a separate buffer even though
    // nothing was carved.
    EXPECT_NE(out.data(), mesh.data());
}

TEST_F(EffectApply, CallerArrayIsNeverChanged) {
    std::vector<double> before = mesh;
    for (T type : {T::Strip, T::Voronoi, T::LowPoly, T::Gyroid}) {
        SurfaceEffectSettings s = Effect(type);
        std::vector<double> out = Run(s);
        // Makes sure the effect really moved something, since an effect that did nothing would
        // leave the caller's array unchanged as well.
        EXPECT_NE(out, mesh) << static_cast<int>(type);
        EXPECT_EQ(mesh, before);
    }
}

TEST_F(EffectApply, OuterCountLimitsTheVisitedVertices) {
    SurfaceEffectSettings s = Effect(T::Strip);
    s.StripWidth = 1000;  // every vertex lies in a groove
    size_t half = vertexCount() / 2;
    std::vector<double> out = Run(s, static_cast<int>(half));
    for (size_t i = 0; i < vertexCount() - 1; ++i) {
        // Vertices inside the count go from 40 to 38 mm, a 2 mm cut. Those beyond it are compared
        // exactly, because they must not be recomputed at all.
        if (i < half) EXPECT_NEAR(RadiusAt(out, i), 38.0, 1e-9) << i;
        else EXPECT_EQ(RadiusAt(out, i), RadiusAt(mesh, i)) << i;
    }
    // 0, negative or more than the array holds: every vertex.
    for (int outer : {0, -3, static_cast<int>(vertexCount()) + 1, std::numeric_limits<int>::max()}) {
        std::vector<double> all = service.Apply(mesh, &s, model, outer);
        for (size_t i = 0; i < vertexCount() - 1; ++i) ASSERT_NEAR(RadiusAt(all, i), 38.0, 1e-9) << outer;
    }
}

TEST_F(EffectApply, MovesOnlyAlongTheRadius) {
    for (T type : {T::Strip, T::Voronoi, T::LowPoly, T::Truchet}) {
        SurfaceEffectSettings s = Effect(type);
        std::vector<double> out = Run(s);
        for (size_t i = 0; i < vertexCount(); ++i) {
            ASSERT_EQ(out[3 * i + 1], mesh[3 * i + 1]);
            // A vertex on the axis has no direction to move in, so it must come back unchanged and
            // its angle is not compared.
            if (RadiusAt(mesh, i) < 0.001) {
                ASSERT_EQ(out[3 * i], mesh[3 * i]);
                ASSERT_EQ(out[3 * i + 2], mesh[3 * i + 2]);
                continue;
            }
            // Near the half turn, atan2 can jump between π and -π for almost the same direction.
            // NormalizeAngle takes that whole turn out of the difference.
            double a0 = std::atan2(mesh[3 * i + 2], mesh[3 * i]), a1 = std::atan2(out[3 * i + 2], out[3 * i]);
            ASSERT_NEAR(NormalizeAngle(a1 - a0), 0.0, 1e-12) << static_cast<int>(type) << " " << i;
        }
    }
}

TEST_F(EffectApply, InwardLimitOnAClosedSolid) {
    struct Case { bool closed; double wall, limit; };
    // A 2.5 mm wall allows 0.8 × 2.5 = 2.0 mm. For the 0.3 mm wall that share would be 0.24 mm,
    // but the limit does not go below 0.4 mm. An open shell gets the full 10 mm asked for.
    const Case cases[] = {{true, 2.5, 2.0}, {true, 0.3, 0.4}, {false, 2.5, 10.0}};
    for (const Case& c : cases) {
        model.ClosedSolid = c.closed;
        model.WallThickness = c.wall;
        for (T type : ReliefTypes) {
            SurfaceEffectSettings s = Effect(type);
            // Deeper than both closed-solid limits, so the limit and not the setting decides the
            // result in those cases.
            s.Depth = 10;
            s.Width = 0.5;
            double deepest = DeepestCut(Run(s));
            EXPECT_LE(deepest, c.limit + 1e-9) << static_cast<int>(type) << " wall " << c.wall;
            // A relief reaches its full depth only in parts of a cell, and no vertex has to lie
            // exactly there, so the deepest cut may fall short of the limit by up to 0.2 mm.
            EXPECT_GT(deepest, c.limit - 0.2) << static_cast<int>(type) << " wall " << c.wall;
        }
        SurfaceEffectSettings strip = Effect(T::Strip);
        strip.StripDepth = 10;
        // A groove has full depth across its width, so here the limit is met exactly.
        EXPECT_NEAR(DeepestCut(Run(strip)), c.limit, 1e-9) << "strip wall " << c.wall;
    }
}

TEST_F(EffectApply, RadiusNeverDropsBelowATenthOfAMillimetre) {
    // With a radius of 1 mm, a cut of 3 mm would pass through the axis to -2 mm. The model is made
    // an open shell so that the wall limit does not stop the cut first.
    mesh = Cylinder(1.0, 200, 64, 41);
    model.ClosedSolid = false;
    for (T type : {T::Strip, T::Voronoi, T::DiagonalLattice, T::Penrose}) {
        SurfaceEffectSettings s = Effect(type);
        s.Depth = 3;
        // Both depths are set because Strip reads this one and the other types read Depth.
        s.StripDepth = 3;
        std::vector<double> out = Run(s);
        double smallest = 1e9;
        for (size_t i = 0; i + 1 < vertexCount(); ++i) smallest = std::min(smallest, RadiusAt(out, i));
        EXPECT_NEAR(smallest, 0.1, 1e-12) << static_cast<int>(type);
    }
}

TEST_F(EffectApply, KeptFreeBandsApplyToCellReliefsOnly) {
    for (T type : {T::Voronoi, T::Pinwheel, T::Strip, T::LowPoly}) {
        SurfaceEffectSettings s = Effect(type);
        s.UnhollowArea = Models::VoronoiUnhollowArea::Both;
        // Only Strip uses this width. It puts the whole height in a groove, so Strip is sure to
        // move vertices inside the bands.
        s.StripWidth = 1000;
        std::vector<double> out = Run(s);
        bool relief = type == T::Voronoi || type == T::Pinwheel;
        bool movedInBand = false, movedInside = false;
        for (size_t i = 0; i + 1 < vertexCount(); ++i) {
            // The share of the 200 mm height. The bands are the lowest and the highest 15 %, below
            // 30 mm and above 170 mm.
            double v = mesh[3 * i + 1] / 200;
            bool moved = RadiusAt(out, i) != RadiusAt(mesh, i);
            if (v < 0.15 || v > 0.85) movedInBand |= moved;
            else movedInside |= moved;
        }
        // The cell reliefs must leave the bands untouched, while Strip and LowPoly must move at
        // least one vertex there.
        EXPECT_EQ(movedInBand, !relief) << static_cast<int>(type);
        // Guards against a relief that passes the band check because it moved nothing anywhere.
        EXPECT_TRUE(movedInside) << static_cast<int>(type);
    }
}

TEST_F(EffectApply, NonPositiveHeightLeavesTheCopyAlone) {
    model.Height = 0;
    for (T type : {T::Strip, T::Voronoi, T::LowPoly, T::HexLattice}) {
        SurfaceEffectSettings s = Effect(type);
        EXPECT_EQ(Run(s), mesh) << static_cast<int>(type);
    }
    model.Height = 200;
    // The height is positive again, but a negative scale must stop the effect in the same way.
    model.ScaleY = -1;
    SurfaceEffectSettings s = Effect(T::Voronoi);
    EXPECT_EQ(Run(s), mesh);
}

TEST_F(EffectApply, StripPeriodAndBoundaries) {
    model.ClosedSolid = false;
    // One vertex at each height on the x axis (angle 0).
    struct Case { double width, gap, y; bool groove; };
    // A point is in a groove when its place within the period is at most the width. With 5 and 5
    // the period is 10, so 5 is still in and 5.01 is out. Negative heights wrap upward: -6 becomes
    // 4, in the groove, and -3 becomes 7, in the gap.
    const Case cases[] = {
        {5, 5, 0, true},     {5, 5, 5, true},    {5, 5, 5.01, false}, {5, 5, 9.99, false},
        {5, 5, 10, true},    {5, 5, -3, false},  {5, 5, -6, true},
        // Width and gap 0: the period floors at 0.5 mm and only its boundaries are grooves.
        {0, 0, 0, true},     {0, 0, 0.5, true},  {0, 0, 1.5, true},   {0, 0, 0.25, false},
        {-1, 0.2, 0.3, false},
    };
    for (const Case& c : cases) {
        SurfaceEffectSettings s = Effect(T::Strip);
        s.StripWidth = c.width;
        s.StripGap = c.gap;
        s.StripDepth = 2;
        // With z = 0 the radius is x itself, so a groove of 2 mm turns 30 into exactly 28.
        std::vector<double> v = {30.0, c.y, 0.0};
        std::vector<double> out = service.Apply(v, &s, model, 1);
        EXPECT_EQ(out[0] == 28.0, c.groove) << c.width << "/" << c.gap << " at " << c.y << ": " << out[0];
    }
}

TEST_F(EffectApply, DiagonalStripsRiseThirtyMillimetresPerTurn) {
    model.ClosedSolid = false;
    SurfaceEffectSettings s = Effect(T::Strip);
    s.StripDiagonal = true;
    s.StripWidth = 5;
    s.StripGap = 5;
    // At a quarter turn the helix has risen 7.5 mm: y = 2.5 is at 10 mm along it.
    std::vector<double> quarter = {0.0, 2.5, 30.0};
    EXPECT_NEAR(service.Apply(quarter, &s, model, 1)[2], 28.0, 1e-12);
    std::vector<double> between = {0.0, 0.0, 30.0};  // at 7.5 mm: between grooves
    // 7.5 mm is past the 5 mm groove and before the next one at 10 mm, so the vertex keeps its
    // radius exactly.
    EXPECT_EQ(service.Apply(between, &s, model, 1)[2], 30.0);
}

TEST_F(EffectApply, LowPolyRadiusFactor) {
    model.ClosedSolid = false;  // an open shell: no wall to keep
    // The factor is the new radius over the old one: 1 - 0.06 × flatness² × (1 - e), where e is 0
    // at a facet corner and 1 half a facet away. Flatness 0.5 at a corner gives 1 - 0.06 × 0.25 =
    // 0.985.
    struct Case { double flat, angle, v, factor; };
    const Case cases[] = {
        {1.0, 0.0, 0.0, 0.94},                 // a facet corner: 6 % × flatness²
        {0.5, 0.0, 0.5, 1 - 0.06 * 0.25},
        {7.0, TwoPi / 16, 0.25, 0.94},         // flatness clamps to 1; 16 around, 8 rings
        {0.0, 0.0, 0.0, 1.0},
        {1.0, Pi / 16, 0.0, 1.0},              // half a facet away: e reaches 1
        {1.0, 0.0, 1.0 / 32, 1 - 0.06 * 0.75}, // a quarter ring away: e = 0.25
    };
    for (const Case& c : cases) {
        SurfaceEffectSettings s = Effect(T::LowPoly);
        s.FacetFlatness = c.flat;
        // The height share becomes millimetres of the 200 mm model, and the vertex starts at a
        // radius of 50 mm.
        std::vector<double> v = {50 * std::cos(c.angle), 200 * c.v, 50 * std::sin(c.angle)};
        std::vector<double> out = service.Apply(v, &s, model, 1);
        EXPECT_NEAR(RadiusAt(out, 0) / 50, c.factor, 1e-12) << c.flat << " " << c.angle << " " << c.v;
    }
    // At least 3 facets around and 2 rings are used.
    SurfaceEffectSettings s = Effect(T::LowPoly);
    s.FacetSegmentsAround = 0;
    s.FacetRingsTall = -4;
    // With 3 facets and 2 rings, a third of a turn at half the height is a facet corner. The
    // dimple is 6 % of 50, which is 3 mm, and leaves 47. Other counts would put this point off a
    // corner.
    std::vector<double> v = {50 * std::cos(TwoPi / 3), 100, 50 * std::sin(TwoPi / 3)};
    EXPECT_NEAR(RadiusAt(service.Apply(v, &s, model, 1), 0), 47.0, 1e-12);
    // A closed solid keeps its wall: the 3 mm dimple stops at 0.8 of the 2.5 mm wall.
    model.ClosedSolid = true;
    model.WallThickness = 2.5;
    EXPECT_NEAR(RadiusAt(service.Apply(v, &s, model, 1), 0), 48.0, 1e-12);
}

TEST_F(EffectApply, ReliefDepthFollowsTheCellInterior) {
    model.ClosedSolid = false;
    // A grid of four seeds without jitter: (0.25, 0.25) is a seed, so the cell interior there
    // sinks by the full depth; on the border between two seeds nothing moves.
    SurfaceEffectSettings s = Effect(T::Voronoi);
    s.Pattern = Models::VoronoiSeedPattern::Grid;
    s.Density = 4;
    s.Jitter = 0;
    s.Depth = 3;
    // Carves one vertex at the given share of a turn and of the height, and returns the change in
    // radius, negative for inward. It captures s by reference, so the changes to s between the
    // checks apply to the next call.
    auto at = [&](double turns, double v) {
        double a = NormalizeAngle(TwoPi * turns);
        std::vector<double> p = {40 * std::cos(a), 200 * v, 40 * std::sin(a)};
        return RadiusAt(service.Apply(p, &s, model, 1), 0) - 40;
    };
    EXPECT_NEAR(at(0.25, 0.25), -3.0, 1e-9);
    // Halfway between the seeds at a quarter and three quarters of the turn, so this point is on
    // the cell border.
    EXPECT_NEAR(at(0.5, 0.25), 0.0, 1e-9);
    s.RaiseEdges = true;
    // RaiseEdges lifts the border outward by 0.5 mm instead of leaving it level.
    EXPECT_NEAR(at(0.5, 0.25), 0.5, 1e-9);
    s.RaiseEdges = false;
    s.Invert = true;
    // Invert swaps the two roles: the seed keeps its radius, and the border sinks by the full 3
    // mm.
    EXPECT_NEAR(at(0.25, 0.25), 0.0, 1e-9);
    EXPECT_NEAR(at(0.5, 0.25), -3.0, 1e-9);
    s.Invert = false;
    s.DepthGradientBottom = 0;
    s.DepthGradientTop = 1;
    // The depth factor rises from 0 at the bottom to 1 at the top. At a quarter of the height it
    // is 0.25, and 0.25 × 3 = 0.75 mm.
    EXPECT_NEAR(at(0.25, 0.25), -0.75, 1e-9);
}

// Each vertex is carved on its own, so splitting the work over threads changes nothing:
// the whole mesh at once equals the same mesh carved in small single-threaded pieces.
TEST_F(EffectApply, ParallelCarvingMatchesSmallPieces) {
    // A denser mesh than the fixture's, so that the whole run has far more vertices than one of
    // the pieces below.
    mesh = Cylinder(40, 200, 256, 121);
    for (T type : {T::Strip, T::Voronoi, T::LowPoly, T::StarLattice, T::Gyroid}) {
        SurfaceEffectSettings s = Effect(type);
        // Noise, random depth and twist are switched on because they could come to depend on a
        // vertex's index. In the pieces the index starts again at 0, so values tied to it would
        // differ from the whole run.
        s.BorderNoise = 0.5;
        s.RandomDepth = 0.5;
        s.Twist = 90;
        std::vector<double> whole = Run(s);
        const size_t piece = 999;  // vertices per call, below the parallel chunk size
        for (size_t first = 0; first < vertexCount(); first += piece) {
            // The last piece holds whatever is left, which may be fewer than 999 vertices.
            size_t n = std::min(piece, vertexCount() - first);
            std::vector<double> part(mesh.begin() + 3 * first, mesh.begin() + 3 * (first + n));
            std::vector<double> done = service.Apply(part, &s, model, static_cast<int>(n));
            // The comparison is exact and starts at 3 × first, as a vertex takes three doubles.
            // Even a difference in rounding between the two paths would fail it.
            ASSERT_TRUE(std::equal(done.begin(), done.end(), whole.begin() + 3 * first))
                << static_cast<int>(type) << " piece at " << first;
        }
    }
}
