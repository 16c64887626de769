// Cut-through of a surface effect in the revolution mesh: when it opens the wall,
// where, how the edge pass and the rounding shape the rims, and that the body
// stays one closed solid across the seam and down to the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MeshChecks.h"
#include "OpeningTestSupport.h"
#include "RevolutionFixtures.h"
#include "meshing/ModelingService.h"
#include "meshing/OpeningEdges.h"
#include "meshing/OpeningFields.h"
#include "meshing/RevolutionMesher.h"
#include "model/Numeric.h"

namespace {

using namespace Kelmora;
using namespace Kelmora::Testing;
using Models::SurfaceEffectType;
using Services::GenerateRevolutionMeshInternal;
using Services::MeshResult;

const double* Vertex(const MeshResult& mesh, uint32_t i) { return &mesh.Vertices[3 * static_cast<size_t>(i)]; }

size_t RemovedQuads(const Models::CeramicModel& model, Models::MeshQuality q) {
    MeshResult mesh = GenerateRevolutionMeshInternal(model, q, true);
    return PartsOf(mesh, LayoutOf(model, q)).Removed.size();
}

TEST(OpeningCut, OnlyCellEffectsOnClosedBodiesCutThrough) {
    struct Case {
        const char* name;
        SurfaceEffectType type;
        double amount;
        bool cutThrough;
        bool closed;
        bool opens;
    };
    const Case cases[] = {
        {"voronoi", SurfaceEffectType::Voronoi, 0.5, true, true, true},
        {"hex lattice", SurfaceEffectType::HexLattice, 0.5, true, true, true},
        {"triangulated", SurfaceEffectType::Triangulated, 0.5, true, true, true},
        {"strip", SurfaceEffectType::Strip, 0.5, true, true, false},
        {"low poly", SurfaceEffectType::LowPoly, 0.5, true, true, false},
        {"option off", SurfaceEffectType::Voronoi, 0.5, false, true, false},
        {"tiny amount", SurfaceEffectType::Voronoi, 0.001, true, true, false},
        {"open shell", SurfaceEffectType::Voronoi, 0.5, true, false, false},
    };
    for (const Case& c : cases) {
        Models::CeramicModel model = CylinderModel();
        model.ClosedSolid = c.closed;
        model.SurfaceEffect = CutEffect(c.type, c.amount);
        model.SurfaceEffect->CutThrough = c.cutThrough;
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(1), false);
        model.SurfaceEffect.reset();
        MeshResult plain = GenerateRevolutionMeshInternal(model, Quality(1), false);
        EXPECT_EQ(mesh.Indices != plain.Indices, c.opens) << c.name;
        EXPECT_EQ(mesh.VertexCount(), plain.VertexCount()) << c.name;
        if (c.closed) {
            auto report = CheckSolid(mesh.Vertices, mesh.Indices);
            EXPECT_TRUE(report.ClosedOutward()) << c.name << ": " << report.Describe();
        }
    }
}

TEST(OpeningCut, LargerAmountsCutMoreAndTheKeptAreaStays) {
    Models::CeramicModel model = CylinderModel();
    model.SurfaceEffect = CutEffect(SurfaceEffectType::Voronoi, 0.3);
    size_t little = RemovedQuads(model, Quality(1));
    model.SurfaceEffect->CutAmount = 0.7;
    size_t more = RemovedQuads(model, Quality(1));
    model.SurfaceEffect->CutAmount = 1.0;  // threshold 0: every quad with some t above 0
    size_t all = RemovedQuads(model, Quality(1));
    EXPECT_LT(0u, little);
    EXPECT_LT(little, more);
    EXPECT_LT(more, all);

    model.SurfaceEffect->CutAmount = 0.7;
    model.SurfaceEffect->UnhollowArea = Models::VoronoiUnhollowArea::Both;
    model.SurfaceEffect->UnhollowRange = 0.25;
    model.SurfaceEffect->UnhollowRangeBottom = 0;  // falls back to the range
    model.SurfaceEffect->UnhollowRangeTop = 0.1;
    // A punch inside the kept-free band still opens it.
    model.PotteryMarks.push_back(PunchMark(2.0, 0.95, 6));
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(1), false);
    auto L = LayoutOf(model, Quality(1));
    OpeningParts parts = PartsOf(mesh, L);
    size_t punched = 0;
    for (auto [r, j] : parts.Removed) {
        double vc = (L.Profile[j].Y + L.Profile[j + 1].Y) / 2;
        EXPECT_GE(vc, 0.25);
        if (vc > 0.9) ++punched;
    }
    EXPECT_GT(punched, 0u);
    EXPECT_LT(parts.Removed.size(), more);
}

TEST(OpeningCut, DraftChangesPositionsOnly) {
    Models::CeramicModel model = CylinderModel();
    model.SurfaceEffect = CutEffect(SurfaceEffectType::Voronoi, 0.5);
    model.SurfaceEffect->CutEdgeRounding = 0.8;
    MeshResult full = GenerateRevolutionMeshInternal(model, Quality(1), false);
    MeshResult draft = GenerateRevolutionMeshInternal(model, Quality(1), true);
    EXPECT_EQ(full.Indices, draft.Indices);
    EXPECT_EQ(full.VertexCount(), draft.VertexCount());
    EXPECT_NE(full.Vertices, draft.Vertices);
}

// The edge steps run serially in scan order and spread over threads give the
// same numbers, and those of the mesher's own full build.
TEST(OpeningCut, EdgePassIsTheSameOnAnyNumberOfThreads) {
    struct Case {
        SurfaceEffectType type;
        bool tube;
    };
    for (Case c : {Case{SurfaceEffectType::Voronoi, false}, Case{SurfaceEffectType::DiagonalLattice, false},
                   Case{SurfaceEffectType::Truchet, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Models::CeramicModel model = CylinderModel();
        model.SurfaceEffect = CutEffect(c.type, 0.5);
        if (c.tube) model.SurfaceEffect->TruchetCut = Models::TruchetCutShape::Tube;
        MeshResult draft = GenerateRevolutionMeshInternal(model, Quality(1), true);
        MeshResult full = GenerateRevolutionMeshInternal(model, Quality(1), false);
        auto L = LayoutOf(model, Quality(1));
        L.Mask = MaskOf(PartsOf(draft, L), L);
        Services::CutField field(*model.SurfaceEffect);
        auto edges = Services::FindEdgeVertices(L);
        ASSERT_FALSE(edges.empty());
        std::vector<double> serial = draft.Vertices, parallel = draft.Vertices;
        Services::RunCutEdgePass(L, serial, field, edges, 1);
        Services::RunCutEdgePass(L, parallel, field, edges, 8);
        EXPECT_EQ(serial, parallel);
        // The closures follow the wall, which they touch only in the floor ring here.
        size_t walls = 3 * static_cast<size_t>(L.InnerBase + (L.Segments + 1) * L.InnerStride);
        EXPECT_TRUE(std::equal(serial.begin(), serial.begin() + walls, full.Vertices.begin()));
        EXPECT_NE(serial, draft.Vertices);
    }
}

TEST(OpeningCut, RefinedEdgesLieOnTheLevelLine) {
    struct Case {
        SurfaceEffectType type;
        bool tube;
        double level;         // of the refined field
        double tolerance;     // on |field - level|
        double share;         // of the rim vertices that must be within it
    };
    const Case cases[] = {
        // Three short steps for the cut values; some rim vertices sit where t is
        // saturated and stay. The signed distances get ten wider steps. A few more
        // stay just off the line where a kept triangle has all three corners on the
        // rim: on a straight line they would leave it no area.
        {SurfaceEffectType::Voronoi, false, 0.5, 0.02, 0.9},
        {SurfaceEffectType::HexLattice, false, 0.5, 0.02, 0.85},
        {SurfaceEffectType::DiagonalLattice, false, 0.0, 1e-3, 0.93},
        {SurfaceEffectType::Truchet, true, 0.0, 1e-3, 0.92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Models::CeramicModel model = CylinderModel();
        model.SurfaceEffect = CutEffect(c.type, 0.5);
        if (c.tube) model.SurfaceEffect->TruchetCut = Models::TruchetCutShape::Tube;
        Services::CutField field(*model.SurfaceEffect);
        MeshResult full = GenerateRevolutionMeshInternal(model, Quality(2), false);
        MeshResult draft = GenerateRevolutionMeshInternal(model, Quality(2), true);
        auto L = LayoutOf(model, Quality(2));
        auto rim = EdgeGridVertices(PartsOf(full, L), L);
        ASSERT_GT(rim.size(), 100u);
        auto within = [&](const MeshResult& m) {
            size_t near = 0;
            for (auto [r, j] : rim) {
                const double* p = Vertex(m, Services::OuterIdx(r, j, L));
                double f = field.EvalRefined(std::atan2(p[2], p[0]), p[1] / L.Height);
                if (std::fabs(f - c.level) <= c.tolerance) ++near;
            }
            return static_cast<double>(near) / static_cast<double>(rim.size());
        };
        EXPECT_GE(within(full), c.share);
        EXPECT_LT(within(draft), 0.5);
    }
}

Models::CeramicModel DefaultWithOpenings() {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Lantern");
    model.SurfaceEffect = CutEffect(SurfaceEffectType::Voronoi, 0.45);
    model.SurfaceEffect->CutEdgeRounding = 0.8;
    model.SurfaceEffect->UnhollowArea = Models::VoronoiUnhollowArea::Top;
    model.SurfaceEffect->UnhollowRangeTop = 0.05;
    // Across the seam, down at the floor and through the top row.
    model.PotteryMarks.push_back(PunchMark(0.02, 0.5, 7));
    model.PotteryMarks.push_back(PunchMark(1.5, 0.03, 6, Models::PunchPattern::Square));
    model.PotteryMarks.push_back(PunchMark(3.0, 1.0, 6, Models::PunchPattern::Diamond));
    return model;
}

// A closed top ends on the axis, one vertex copy per ring: rounding the rims of openings
// near it must keep those copies together, or the top splits open there.
TEST(OpeningCut, RoundingKeepsAClosedTopClosed) {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Cylinder");
    model.OpenTop = false;
    model.SurfaceEffect = CutEffect(SurfaceEffectType::Voronoi, 0.5);
    model.SurfaceEffect->Density = 120;
    model.SurfaceEffect->CutEdgeRounding = 0.4;
    for (int q : {0, 1}) {
        SCOPED_TRACE(q);
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(q), false);
        ASSERT_TRUE(mesh.Ok());
        auto report = CheckSolid(mesh.Vertices, mesh.Indices);
        EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
    }
}

TEST(OpeningCut, BodyWithOpeningsStaysClosed) {
    Models::CeramicModel model = DefaultWithOpenings();
    for (int q : {0, 1, 2}) {
        for (bool draft : {false, true}) {
            SCOPED_TRACE(q * 10 + draft);
            MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(q), draft);
            ASSERT_TRUE(mesh.Ok());
            ASSERT_TRUE(IndicesInRange(mesh.Vertices, mesh.Indices));
            auto L = LayoutOf(model, Quality(q));
            OpeningParts parts = PartsOf(mesh, L);
            bool floorRow = false, topRow = false, seam = false;
            for (auto [r, j] : parts.Removed) {
                floorRow = floorRow || j == L.InnerStart;
                topRow = topRow || j == L.Samples - 2;
                seam = seam || (r == 0 && parts.Removed.count({L.Segments - 1, j}));
            }
            EXPECT_TRUE(floorRow && topRow && seam);
            // No two openings meet at a corner only (the walls would share one edge four times).
            for (int r = 0; r < L.Segments; ++r) {
                const int rl = (r - 1 + L.Segments) % L.Segments;
                for (int j = 1; j < L.Samples - 1; ++j) {
                    bool a = parts.Removed.count({rl, j - 1}), b = parts.Removed.count({r, j - 1});
                    bool c = parts.Removed.count({rl, j}), d = parts.Removed.count({r, j});
                    ASSERT_FALSE((a && d && !b && !c) || (b && c && !a && !d)) << r << " " << j;
                }
            }
            for (int j = 0; j < L.Samples; ++j) {
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(Vertex(mesh, Services::OuterIdx(L.Segments, j, L))[k],
                              Vertex(mesh, Services::OuterIdx(0, j, L))[k]);
                    if (j >= L.InnerStart) {
                        ASSERT_EQ(Vertex(mesh, Services::InnerIdx(L.Segments, j, L))[k],
                                  Vertex(mesh, Services::InnerIdx(0, j, L))[k]);
                    }
                }
            }
            auto report = CheckSolid(mesh.Vertices, mesh.Indices);
            EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
            EXPECT_EQ(report.DegenerateTriangles, 0u);
        }
    }
}

TEST(OpeningCut, SideWallsFaceIntoTheOpening) {
    Models::CeramicModel model = DefaultWithOpenings();
    model.SurfaceEffect->CutEdgeRounding = 0;  // the draft build leaves the grid as it is then
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(1), true);
    auto L = LayoutOf(model, Quality(1));
    OpeningParts parts = PartsOf(mesh, L);
    ASSERT_GT(parts.SideWallTriangles, 0u);
    // Unshaped, a side wall's normal is horizontal or vertical and points away
    // from the clay: towards a removed quad's centre from the side it closes.
    for (size_t t = parts.SideWallBegin; t < parts.SideWallBegin + parts.SideWallTriangles; ++t) {
        auto n = TriangleNormal(mesh.Vertices, mesh.Indices, t);
        auto c = TriangleCentroid(mesh.Vertices, mesh.Indices, t);
        double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ASSERT_GT(len, 0);
        // A point a little way along the normal lies in an opening, i.e. in a removed quad.
        double p[3] = {c[0] + n[0] / len * 0.05, c[1] + n[1] / len * 0.05, c[2] + n[2] / len * 0.05};
        double a = std::atan2(p[2], p[0]);
        if (a < 0) a += TwoPi;
        int r = std::min(L.Segments - 1, static_cast<int>(a / TwoPi * L.Segments));
        double v = p[1] / L.Height;
        int j = 0;
        while (j + 2 < L.Samples && L.Profile[j + 1].Y < v) ++j;
        bool open = parts.Removed.count({r, j}) > 0 || v > 1.0;
        EXPECT_TRUE(open) << "triangle " << t << " n " << n[0] / len << " " << n[1] / len << " " << n[2] / len
                          << " a " << a << " v " << v << " r " << r << " j " << j << " idx "
                          << mesh.Indices[3 * t] << " " << mesh.Indices[3 * t + 1] << " " << mesh.Indices[3 * t + 2];
    }
}

}  // namespace
