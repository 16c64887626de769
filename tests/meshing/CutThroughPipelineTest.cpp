// The cut-through mesh operations of the surface-effect service: cut values and
// masks, clipping at a level, stitching, sealing, hard edges and culling.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshChecks.h"
#include "meshing/ModelingService.h"
#include "texturing/SurfaceEffectService.h"

namespace {

using namespace Kelmora;
using Models::SurfaceEffectType;
using Services::CutMesh;
using Services::SurfaceEffectService;

const SurfaceEffectService service;

// Three corners far from the axis (r about 50), counter-clockwise seen from +x.
std::vector<double> Triangle() { return {50, 0, 0, 50, 1, 0, 50, 0, 1}; }

std::array<double, 3> Normal(const CutMesh& m, size_t t) {
    return Testing::TriangleNormal(m.Vertices, m.Indices, t);
}

TEST(CutThroughClip, CornersAboveTheLevel) {
    struct Case {
        const char* name;
        std::vector<double> t;
        size_t triangles;
        size_t newVertices;
    };
    const Case cases[] = {
        {"none above", {0, 0, 0}, 1, 0},
        {"one above", {0, 0, 1}, 2, 2},
        {"two above", {0, 1, 1}, 1, 2},
        {"all above", {1, 1, 1}, 0, 0},
        // Both crossings snap onto the cut corner: what is left is the corner triangle.
        {"crossings near the cut corner", {0, 0, 0.51}, 1, 0},
        // Both snap onto the kept corners: only slivers without area would remain.
        {"crossings near the kept corners", {0, 0, 20}, 0, 0},
        {"not a number stays", {0, 0, NAN}, 1, 0},
    };
    for (const Case& c : cases) {
        CutMesh m = service.ClipCutTriangles(Triangle(), {0, 1, 2}, c.t, 0.5);
        EXPECT_EQ(m.Indices.size() / 3, c.triangles) << c.name;
        EXPECT_EQ(m.Vertices.size() / 3 - 3, c.newVertices) << c.name;
        for (size_t k = 0; k < m.Indices.size() / 3; ++k) EXPECT_GT(Normal(m, k)[0], 0) << c.name;
    }
    // The one-corner case clips at the middle of both edges to the high corner.
    CutMesh m = service.ClipCutTriangles(Triangle(), {0, 1, 2}, std::vector<double>{0, 0, 1}, 0.5);
    EXPECT_DOUBLE_EQ(m.Vertices[9 + 2], 0.5);
    EXPECT_DOUBLE_EQ(m.Vertices[12 + 2], 0.5);
}

TEST(CutThroughClip, SharedEdgesShareTheirCrossing) {
    // Two triangles of a quad, both crossing the level on their shared edge 1-2.
    std::vector<double> v = {50, 0, 0, 50, 0, 1, 50, 1, 0, 50, 1, 1};
    CutMesh m = service.ClipCutTriangles(v, {0, 1, 2, 2, 1, 3}, std::vector<double>{0, 0.2, 1, 1}, 0.6);
    EXPECT_EQ(m.Vertices.size() / 3, 7u);  // crossings on 1-2 (once), 2-0 and 1-3
    EXPECT_EQ(m.Indices.size() / 3, 3u);
    auto report = Testing::CheckEdges(m.Indices);
    EXPECT_EQ(report.NonManifoldEdges + report.MisorientedEdges, 0u);
    EXPECT_EQ(report.BoundaryEdges, 5u);  // the clipped outline, no crack inside
}

TEST(CutThroughClip, TrianglesItCannotClipPassThrough) {
    // Near the axis, and naming a vertex without a cut value.
    std::vector<double> v = {0.1, 0, 0, 0.1, 0, 0.3, 0.1, 1, 0, 50, 0, 0};
    CutMesh m = service.ClipCutTriangles(v, {0, 1, 2, 3, 1, 7}, std::vector<double>{1, 1, 1, 1}, 0.5);
    EXPECT_EQ(m.Indices, (std::vector<uint32_t>{0, 1, 2, 3, 1, 7}));
    EXPECT_EQ(m.Vertices, v);
}

TEST(CutThroughClip, KeepsTheVertexBufferItWasGiven) {
    // Cutting needs no new vertex here, so the positions are not copied.
    std::vector<double> v = Triangle();
    const double* vp = v.data();
    CutMesh m = service.ClipCutTriangles(std::move(v), {0, 1, 2}, std::vector<double>{0, 0, 0}, 0.5);
    EXPECT_EQ(m.Vertices.data(), vp);
    EXPECT_EQ(m.Vertices, Triangle());
}

// An outer strip at r 50 and its inner twin at r 47, both open along their edges.
CutMesh TwoWalls() {
    CutMesh m;
    for (double r : {50.0, 47.0})
        for (double y : {0.0, 10.0})
            for (double a : {0.0, 0.1}) m.Vertices.insert(m.Vertices.end(), {r * std::cos(a), y, r * std::sin(a)});
    // outer 0..3 (y0 a0, y0 a1, y1 a0, y1 a1), inner 4..7
    m.Indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
    return m;
}

TEST(CutThroughStitch, BridgesTheOuterBorderToTheInnerWall) {
    CutMesh in = TwoWalls();
    CutMesh m = service.StitchCutEdges(in.Vertices, in.Indices);
    ASSERT_EQ(m.Indices.size(), in.Indices.size() + 4 * 6);  // four border edges of the outer strip
    EXPECT_TRUE(std::equal(in.Indices.begin(), in.Indices.end(), m.Indices.begin()));
    for (size_t k = in.Indices.size(); k < m.Indices.size(); ++k) EXPECT_LT(m.Indices[k], 8u);
}

TEST(CutThroughStitch, NothingToDoReturnsTheSameBuffers) {
    CutMesh in = TwoWalls();
    in.Indices.resize(6);
    in.Vertices.resize(12);  // the outer strip alone: no inner partner
    const double* vp = in.Vertices.data();
    const uint32_t* ip = in.Indices.data();
    CutMesh m = service.StitchCutEdges(std::move(in.Vertices), std::move(in.Indices));
    EXPECT_EQ(m.Vertices.data(), vp);
    EXPECT_EQ(m.Indices.data(), ip);
    // Non-finite positions are left out of the groups instead of failing.
    CutMesh bad = TwoWalls();
    bad.Vertices[13] = NAN;
    bad.Indices.push_back(99);  // a triangle naming a missing vertex is not read
    bad.Indices.push_back(1);
    bad.Indices.push_back(0);
    CutMesh s = service.StitchCutEdges(bad.Vertices, bad.Indices);
    for (size_t k = bad.Indices.size(); k < s.Indices.size(); ++k) EXPECT_LT(s.Indices[k], 8u);
}

// A cube of the given edge at x 10 as 12 consistently wound triangles.
CutMesh Cube(double size = 1) {
    CutMesh m;
    for (int i = 0; i < 8; ++i)
        m.Vertices.insert(m.Vertices.end(), {10.0 + size * (i & 1), size * ((i >> 1) & 1), size * (i >> 2)});
    m.Indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

TEST(CutThroughSeal, ClosedMeshesStayAndOpenLoopsGetAFan) {
    CutMesh cube = Cube();
    ASSERT_TRUE(Testing::CheckEdges(cube.Indices).ClosedAndOriented());
    const uint32_t* ip = cube.Indices.data();
    CutMesh same = service.SealRemainingOpenEdges(std::move(cube.Vertices), std::move(cube.Indices));
    EXPECT_EQ(same.Indices.data(), ip);

    CutMesh open = Cube();
    open.Indices.resize(open.Indices.size() - 6);  // one face missing: a loop of four border edges
    CutMesh sealed = service.SealRemainingOpenEdges(open.Vertices, open.Indices);
    EXPECT_EQ(sealed.Indices.size(), open.Indices.size() + 6);
    EXPECT_TRUE(Testing::CheckEdges(sealed.Indices).ClosedAndOriented());
}

TEST(CutThroughHardEdges, SplitsOnlyAcrossTheWall) {
    // Radii span less than 1 mm: nothing to do.
    CutMesh cube = Cube(0.8);
    const double* vp = cube.Vertices.data();
    CutMesh same = service.DuplicateHardEdges(std::move(cube.Vertices), cube.Indices);
    EXPECT_EQ(same.Vertices.data(), vp);

    // Outer strip, inner strip and one face across the wall between them.
    CutMesh walls = TwoWalls();
    walls.Indices.insert(walls.Indices.end(), {0, 1, 4});
    std::vector<uint32_t> moved = walls.Indices;
    const uint32_t* mp = moved.data();
    EXPECT_EQ(service.DuplicateHardEdges(walls.Vertices, std::move(moved)).Indices.data(), mp);  // renumbered in place
    CutMesh split = service.DuplicateHardEdges(walls.Vertices, walls.Indices);
    ASSERT_EQ(split.Vertices.size() / 3, 11u);  // vertices 0, 1 and 4 get copies
    EXPECT_EQ(split.Indices.size(), walls.Indices.size());
    EXPECT_EQ((std::vector<uint32_t>(split.Indices.end() - 3, split.Indices.end())), (std::vector<uint32_t>{8, 9, 10}));
    EXPECT_TRUE(std::equal(walls.Indices.begin(), walls.Indices.end() - 3, split.Indices.begin()));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(split.Vertices[3 * 10 + k], walls.Vertices[3 * 4 + k]);
}

TEST(CutThroughCull, DropsOnlyFullyCutTriangles) {
    std::vector<uint32_t> idx = {0, 1, 2, 1, 2, 3, 2, 3, 9};
    Services::CutMask mask = {1, 1, 1, 1};
    EXPECT_EQ(service.CullCutTriangles(idx, mask), (std::vector<uint32_t>{2, 3, 9}));
    const uint32_t* ip = idx.data();
    std::vector<uint32_t> kept = service.CullCutTriangles(std::move(idx), Services::CutMask{0, 0, 0, 0});
    EXPECT_EQ(kept.data(), ip);
}

TEST(CutThroughMasks, MasksAndValuesAgree) {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Cut");
    model.ClosedSolid = false;
    auto mesh = Services::ModelingService().GenerateRevolutionMeshWithOuter(model, Models::MeshQuality{1}, true);
    for (SurfaceEffectType type : {SurfaceEffectType::Voronoi, SurfaceEffectType::HexLattice, SurfaceEffectType::Penrose}) {
        for (bool invert : {false, true}) {
            SCOPED_TRACE(static_cast<int>(type) * 2 + invert);
            Models::SurfaceEffectSettings s;
            s.Type = type;
            s.CutThrough = true;
            s.CutAmount = 0.4;
            s.Invert = invert;
            s.UnhollowArea = Models::VoronoiUnhollowArea::Bottom;
            auto mask = service.ComputeVoronoiCutMask(mesh.Vertices, &s, model);
            auto values = service.ComputeCutTValues(mesh.Vertices, &s, model);
            ASSERT_TRUE(mask && values);
            ASSERT_EQ(mask->size(), mesh.VertexCount());
            size_t cut = 0;
            for (size_t i = 0; i < mask->size(); ++i) {
                double v = mesh.Vertices[3 * i + 1] / model.Height;
                if (v < s.UnhollowRangeBottom) {
                    EXPECT_EQ((*mask)[i], 0);
                    EXPECT_EQ((*values)[i], 0.0);
                    continue;
                }
                EXPECT_EQ((*mask)[i] != 0, (*values)[i] > 1 - s.CutAmount) << i;
                cut += (*mask)[i];
            }
            EXPECT_GT(cut, 0u);
            EXPECT_LT(cut, mask->size());
        }
    }
}

TEST(CutThroughMasks, WhenThereIsNoMask) {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Cut");
    std::vector<double> v = {50, 50, 0, 0, 50, 50};
    Models::SurfaceEffectSettings s;
    s.Type = SurfaceEffectType::Triangulated;
    s.CutThrough = true;
    // Type 5 through the Voronoi entry is the tessellation mask.
    EXPECT_EQ(service.ComputeVoronoiCutMask(v, &s, model), service.ComputeTessellationCutMask(v, &s, model));
    EXPECT_TRUE(service.ComputeVoronoiCutMask(v, &s, model).has_value());
    s.Type = SurfaceEffectType::Voronoi;
    s.CutAmount = 0;
    EXPECT_FALSE(service.ComputeVoronoiCutMask(v, &s, model));
    EXPECT_FALSE(service.ComputeCutTValues(v, &s, model));
    s.CutAmount = 0.5;
    s.CutThrough = false;
    EXPECT_FALSE(service.ComputeVoronoiCutMask(v, &s, model));
    s.CutThrough = true;
    s.Type = SurfaceEffectType::Strip;
    EXPECT_FALSE(service.ComputeVoronoiCutMask(v, &s, model));
    EXPECT_FALSE(service.ComputeCutTValues(v, &s, model));
    s.Type = SurfaceEffectType::Voronoi;
    model.Height = 0;
    EXPECT_FALSE(service.ComputeVoronoiCutMask(v, &s, model));
    EXPECT_FALSE(service.ComputeVoronoiCutMask(v, nullptr, model));
}

TEST(CutThroughPipeline, ChainOnAClosedVessel) {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Lantern");
    auto mesh = Services::ModelingService().GenerateRevolutionMeshWithOuter(model, Models::MeshQuality{0}, true);
    Models::SurfaceEffectSettings s;
    s.Type = SurfaceEffectType::Voronoi;
    s.CutThrough = true;
    s.CutAmount = 0.3;
    auto t = service.ComputeCutTValues(mesh.Vertices, &s, model);
    ASSERT_TRUE(t);
    CutMesh m = service.ClipCutTriangles(mesh.Vertices, mesh.Indices, *t, 1 - s.CutAmount);
    EXPECT_NE(m.Indices, mesh.Indices);
    m = service.DuplicateHardEdges(std::move(m.Vertices), std::move(m.Indices));
    m = service.StitchCutEdges(std::move(m.Vertices), std::move(m.Indices));
    m = service.SealRemainingOpenEdges(std::move(m.Vertices), std::move(m.Indices));
    EXPECT_TRUE(Testing::IndicesInRange(m.Vertices, m.Indices));
}

}  // namespace
