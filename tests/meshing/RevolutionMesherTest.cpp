#include <gtest/gtest.h>

#include <cmath>

#include "MeshChecks.h"
#include "RevolutionFixtures.h"
#include "meshing/RevolutionMesher.h"
#include "model/Numeric.h"

namespace Kelmora::Services {
namespace {

using Testing::CylinderModel;
using Testing::Profile;
using Testing::Quality;

// Vertex i as (x, y, z).
std::array<double, 3> Vertex(const MeshResult& mesh, size_t i) {
    return {mesh.Vertices[3 * i], mesh.Vertices[3 * i + 1], mesh.Vertices[3 * i + 2]};
}

// Area of a regular polygon of S sides inscribed in a circle of radius r.
double PolygonArea(int segments, double r) { return 0.5 * segments * r * r * std::sin(TwoPi / segments); }

void ExpectClosedAndOutward(const MeshResult& mesh) {
    ASSERT_TRUE(Testing::IndicesInRange(mesh.Vertices, mesh.Indices));
    auto report = Testing::CheckSolid(mesh.Vertices, mesh.Indices);
    EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
}

TEST(RevolutionDensity, QualityTable) {
    struct Row { int quality, segments, factor; };
    for (Row row : {Row{0, 64, 4}, Row{1, 192, 16}, Row{2, 384, 32}, Row{3, 768, 64}, Row{4, 1536, 128},
                    Row{7, 192, 16}, Row{-1, 192, 16}}) {
        RevolutionDensity d = RevolutionDensityFor(Quality(row.quality));
        EXPECT_EQ(d.Segments, row.segments) << row.quality;
        EXPECT_EQ(d.ProfileFactor, row.factor) << row.quality;
    }
    EXPECT_EQ(RevolutionSampleCount(5, 4), 32);
    EXPECT_EQ(RevolutionSampleCount(5, 16), 80);
    EXPECT_EQ(RevolutionSampleCount(10, 128), 1280);
}

TEST(RevolutionMesh, OuterCountFollowsQuality) {
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile = Profile({{0.5, 0}, {0.7, 0.25}, {0.6, 0.5}, {0.4, 0.75}, {0.45, 1}});
    EXPECT_EQ(GenerateRevolutionMeshInternal(model, Quality(0), false).OuterVertexCount, 65 * 32);
    MeshResult q1 = GenerateRevolutionMeshInternal(model, Quality(1), false);
    EXPECT_EQ(q1.OuterVertexCount, 193 * 80);
    MeshResult q7 = GenerateRevolutionMeshInternal(model, Quality(7), false);
    EXPECT_EQ(q7.Vertices, q1.Vertices);
    EXPECT_EQ(q7.Indices, q1.Indices);
}

TEST(RevolutionMesh, TooFewProfilePoints) {
    Models::CeramicModel model = CylinderModel();
    for (size_t n : {0u, 1u}) {
        model.RevolutionProfile = Profile({{1, 0}});
        model.RevolutionProfile.resize(n);
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
        EXPECT_TRUE(mesh.Ok());
        EXPECT_TRUE(mesh.Vertices.empty());
        EXPECT_TRUE(mesh.Indices.empty());
        EXPECT_EQ(mesh.OuterVertexCount, 0);
    }
}

TEST(RevolutionMesh, CylinderCountsAndLayout) {
    MeshResult mesh = GenerateRevolutionMeshInternal(CylinderModel(), Quality(0), false);
    ASSERT_TRUE(mesh.Ok());
    EXPECT_EQ(mesh.VertexCount(), 4162u);  // 2080 outer, 1950 inner, 66 disk, 66 floor
    EXPECT_EQ(mesh.TriangleCount(), 7936u);
    EXPECT_EQ(mesh.OuterVertexCount, 2080);

    // Samples crowd towards both ends; j0 = 2 puts the floor at Y_2 H.
    EXPECT_NEAR(Vertex(mesh, 1)[1], 1.766, 1e-3);
    EXPECT_NEAR(Vertex(mesh, 2)[1], 3.823, 1e-3);
    const size_t floorCentre = 2080 + 1950 + 66;
    EXPECT_NEAR(Vertex(mesh, floorCentre)[1], 3.823, 1e-3);
    EXPECT_NEAR(Vertex(mesh, floorCentre + 1)[0], 47.5, 1e-12);
    EXPECT_NEAR(Vertex(mesh, 2080)[0], 47.5, 1e-12);     // first inner vertex
    EXPECT_NEAR(Vertex(mesh, 0)[0], 50, 1e-12);          // first outer vertex

    // Index order: outer wall, inner wall, bottom disk, inside floor, top rim.
    // The disk fans from its centre (4030) over the outer wall's bottom ring, so
    // it stays closed when the wall is displaced; its own ring stays unused.
    struct Block { size_t triangles; uint32_t lo, hi; };
    const Block blocks[] = {{3968, 0, 2080}, {3712, 2080, 4030}, {64, 4030, 4096}, {64, 4096, 4162}};
    size_t t = 0;
    for (const Block& b : blocks) {
        const bool disk = b.lo == 4030;
        for (size_t k = 0; k < b.triangles; ++k, ++t)
            for (int c = 0; c < 3; ++c) {
                uint32_t i = mesh.Indices[3 * t + c];
                if (disk) ASSERT_TRUE(i == 4030 || (i < 2080 && i % 32 == 0)) << "triangle " << t;
                else ASSERT_TRUE(i >= b.lo && i < b.hi) << "triangle " << t;
            }
    }
    // The rim joins top outer and top inner vertices and adds none.
    for (; t < mesh.TriangleCount(); ++t)
        for (int c = 0; c < 3; ++c) {
            uint32_t i = mesh.Indices[3 * t + c];
            bool outerTop = i < 2080 && i % 32 == 31;
            bool innerTop = i >= 2080 && i < 4030 && (i - 2080) % 30 == 29;
            ASSERT_TRUE(outerTop || innerTop) << "rim triangle " << t;
        }
}

TEST(RevolutionMesh, CylinderIsClosedWithItsVolume) {
    MeshResult mesh = GenerateRevolutionMeshInternal(CylinderModel(), Quality(0), false);
    ExpectClosedAndOutward(mesh);
    const double floorY = Vertex(mesh, 2)[1];
    const double expected = PolygonArea(64, 50) * 100 - PolygonArea(64, 47.5) * (100 - floorY);
    EXPECT_NEAR(Testing::SignedVolume(mesh.Vertices, mesh.Indices), expected, 1e-6 * expected);
}

TEST(RevolutionMesh, EveryTriangleFacesOutOfTheClay) {
    // On the cylinder each wall triangle faces away from (outer) or towards
    // (inner) the axis, the disk down, the floor and rim up.
    MeshResult mesh = GenerateRevolutionMeshInternal(CylinderModel(), Quality(0), false);
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        auto n = Testing::TriangleNormal(mesh.Vertices, mesh.Indices, t);
        auto c = Testing::TriangleCentroid(mesh.Vertices, mesh.Indices, t);
        double radial = n[0] * c[0] + n[2] * c[2];
        if (t < 3968) EXPECT_GT(radial, 0) << t;
        else if (t < 7680) EXPECT_LT(radial, 0) << t;
        else if (t < 7744) EXPECT_LT(n[1], 0) << t;
        else EXPECT_GT(n[1], 0) << t;
    }
}

TEST(RevolutionMesh, OpenBodyIsTheOuterSurfaceOnly) {
    Models::CeramicModel model = CylinderModel();
    model.ClosedSolid = false;
    Models::PotteryMark punch;
    punch.Type = Models::PotteryMarkType{1};
    punch.Radius = 10;
    punch.HeightRatio = 0.5;
    model.PotteryMarks.push_back(punch);
    Models::SurfaceEffectSettings effect;
    effect.Type = Models::SurfaceEffectType{2};
    effect.CutThrough = true;
    effect.CutAmount = 1;
    model.SurfaceEffect = effect;
    for (int q : {0, 1}) {
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(q), false);
        RevolutionDensity d = RevolutionDensityFor(Quality(q));
        const size_t N = size_t(RevolutionSampleCount(2, d.ProfileFactor));
        EXPECT_EQ(mesh.VertexCount(), (d.Segments + 1) * N);
        EXPECT_EQ(mesh.TriangleCount(), 2 * d.Segments * (N - 1));
        EXPECT_EQ(size_t(mesh.OuterVertexCount), mesh.VertexCount());
        auto edges = Testing::CheckEdges(Testing::WeldByPosition(mesh.Vertices, mesh.Indices));
        EXPECT_EQ(edges.BoundaryEdges, size_t(2 * d.Segments));  // bottom and top rings stay open
        EXPECT_EQ(edges.NonManifoldEdges + edges.MisorientedEdges, 0u);
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            auto n = Testing::TriangleNormal(mesh.Vertices, mesh.Indices, t);
            auto c = Testing::TriangleCentroid(mesh.Vertices, mesh.Indices, t);
            ASSERT_GT(n[0] * c[0] + n[2] * c[2], 0) << t;
        }
    }
}

TEST(RevolutionMesh, DiameterGivesTheRadius) {
    Models::CeramicModel model = CylinderModel();
    struct Row { double diameter, radius; };
    for (Row row : {Row{0, 40}, Row{-3, 40}, Row{std::nan(""), 40}, Row{150, 75}}) {
        model.Diameter = row.diameter;
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
        EXPECT_DOUBLE_EQ(Vertex(mesh, 0)[0], row.radius) << row.diameter;
    }
}

TEST(RevolutionMesh, WallAndBottomLimits) {
    Models::CeramicModel model = CylinderModel();
    model.WallThickness = 0;
    MeshResult thin = GenerateRevolutionMeshInternal(model, Quality(0), false);
    EXPECT_NEAR(Vertex(thin, 2080)[0], 49.9, 1e-12);

    // No bottom: the inner wall starts at sample 0 on the disk, no floor.
    model = CylinderModel();
    model.BottomThickness = -5;
    MeshResult flat = GenerateRevolutionMeshInternal(model, Quality(0), false);
    EXPECT_EQ(flat.VertexCount(), 2080u + 2080u + 66u);
    EXPECT_EQ(flat.TriangleCount(), 3968u + 3968u + 64u + 128u);
    EXPECT_EQ(Vertex(flat, 2080)[1], 0);

    // Bottom above the body: no cavity, so a solid body: outer wall, disk, and a
    // fan over the top ring (one more vertex, its centre) so it is not left open.
    model = CylinderModel();
    model.BottomThickness = 150;
    MeshResult solid = GenerateRevolutionMeshInternal(model, Quality(0), false);
    EXPECT_EQ(solid.VertexCount(), 2080u + 66u + 1u);
    EXPECT_EQ(solid.TriangleCount(), 3968u + 64u + 64u);
    ExpectClosedAndOutward(solid);
}

TEST(RevolutionMesh, ClosedTopMakesALid) {
    Models::CeramicModel model = CylinderModel();
    model.OpenTop = false;
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
    EXPECT_EQ(mesh.VertexCount(), 4162u);
    const auto top = Vertex(mesh, 2080 + 29);  // last inner sample of ring 0
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 0);
    EXPECT_DOUBLE_EQ(top[1], 100);
    ExpectClosedAndOutward(mesh);
}

TEST(RevolutionMesh, ProfileAboveTheGroundStillGetsItsDiskAtZero) {
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile = Profile({{1, 0.2}, {1, 1}});
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
    // j0 = 0: the inner rings hold all 32 samples; the disk follows them.
    ASSERT_EQ(mesh.VertexCount(), 2080u + 2080u + 66u + 66u);
    const size_t centre = 2080 + 2080;
    for (size_t k = centre; k < centre + 66; ++k) EXPECT_EQ(Vertex(mesh, k)[1], 0);
    EXPECT_GT(Vertex(mesh, 0)[1], 19.9);
}

TEST(RevolutionMesh, ProfileStartingOnTheAxis) {
    // The disk and the lower half of the first outer row would have no area:
    // they are left out, and the wall closes on the axis by itself.
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile = Profile({{0, 0}, {1, 0.1}, {1, 1}});
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
    auto report = Testing::CheckSolid(mesh.Vertices, mesh.Indices);
    EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
    EXPECT_EQ(report.DegenerateTriangles, 0u);
}

TEST(RevolutionMesh, UnequalScalesKeepTheWallsApart) {
    Models::CeramicModel model = CylinderModel();
    model.ScaleX = 2;
    model.ScaleZ = 1;
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
    ExpectClosedAndOutward(mesh);
    const int S = 64, N = 32, j0 = 2, M = N - j0;
    for (int r = 0; r <= S; ++r) {
        for (int j = j0; j < N; ++j) {
            auto o = Vertex(mesh, size_t(r * N + j));
            auto i = Vertex(mesh, size_t(2080 + r * M + (j - j0)));
            // Same angle on the same ellipse family, strictly inside.
            double ro = std::hypot(o[0], o[2]), ri = std::hypot(i[0], i[2]);
            EXPECT_LT(ri, ro - 1.0) << r << "," << j;
            EXPECT_NEAR(std::atan2(i[2], i[0]), std::atan2(o[2], o[0]), 1e-9);
        }
    }
    // Mean wall thickness stays the wall: 2.5 * 2 / 1.5 along x, 2.5 / 1.5 along z.
    EXPECT_NEAR(Vertex(mesh, 0)[0] - Vertex(mesh, 2080)[0], 2.5 * 2 / 1.5, 1e-9);
    auto oz = Vertex(mesh, 16 * N), iz = Vertex(mesh, 2080 + 16 * M);  // ring at 90 degrees
    EXPECT_NEAR(oz[2] - iz[2], 2.5 / 1.5, 1e-9);
}

TEST(RevolutionMesh, MirroringScalesStillFaceOutwards) {
    struct Row { double sx, sy, sz; };
    for (Row row : {Row{-1, 1, 1}, Row{1, -1, 1}, Row{-1, -1, 1}, Row{1.5, 1, 0.5}}) {
        Models::CeramicModel model = CylinderModel();
        model.ScaleX = row.sx;
        model.ScaleY = row.sy;
        model.ScaleZ = row.sz;
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
        SCOPED_TRACE(testing::Message() << row.sx << " " << row.sy << " " << row.sz);
        auto welded = Testing::WeldByPosition(mesh.Vertices, mesh.Indices);
        auto edges = Testing::CheckEdges(welded);
        EXPECT_EQ(edges.NonManifoldEdges + edges.MisorientedEdges, 0u) << edges.Describe();
        EXPECT_GT(Testing::SignedVolume(mesh.Vertices, mesh.Indices), 0);
    }
}

TEST(RevolutionMesh, SeamRingRepeatsRingZero) {
    MeshResult mesh = GenerateRevolutionMeshInternal(CylinderModel(), Quality(1), false);
    const int S = 192, N = 32;
    for (int j = 0; j < N; ++j) EXPECT_EQ(Vertex(mesh, size_t(S * N + j)), Vertex(mesh, size_t(j)));
}

TEST(RevolutionMesh, RefusesMeshesOverTheBudget) {
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile.clear();
    for (int i = 0; i < 300; ++i) model.RevolutionProfile.push_back(Testing::Point(1, i / 299.0));
    MeshResult huge = GenerateRevolutionMeshInternal(model, Quality(4), false);
    EXPECT_FALSE(huge.Ok());
    EXPECT_NE(huge.Message().find("40000000"), std::string::npos) << huge.Message();
    EXPECT_EQ(huge.Kind(), Kelmora::ErrorKind::TooLarge);
    EXPECT_TRUE(huge.Vertices.empty());
    EXPECT_TRUE(huge.Indices.empty());

    // 200 points fit as an outer surface but not as a closed solid.
    model.RevolutionProfile.resize(200);
    model.ClosedSolid = false;
    EXPECT_TRUE(GenerateRevolutionMeshInternal(model, Quality(0), false).Ok());
    model.ClosedSolid = true;
    EXPECT_FALSE(GenerateRevolutionMeshInternal(model, Quality(4), false).Ok());
    EXPECT_TRUE(GenerateRevolutionMeshInternal(model, Quality(0), false).Ok());
}

// A small grid: S = 4, N = 3, j0 = 1.
RevolutionLayout SmallLayout() {
    RevolutionLayout layout;
    layout.Segments = 4;
    layout.Samples = 3;
    layout.OuterStride = 3;
    layout.InnerBase = 15;
    layout.InnerStride = 2;
    layout.InnerStart = 1;
    return layout;
}

TEST(RevolutionMesh, WallsLeaveOutRemovedQuads) {
    RevolutionLayout layout = SmallLayout();
    std::vector<uint32_t> outer, inner;
    AddOuterWall(layout, outer);
    AddInnerWall(layout, inner);
    EXPECT_EQ(outer.size(), 4u * 2 * 6);
    EXPECT_EQ(inner.size(), 4u * 1 * 6);

    layout.Mask = RemovalMask(4, 2);
    layout.Mask.Set(1, 1);
    layout.Mask.Set(2, 0);  // below j0: only the outer wall has that quad
    outer.clear();
    inner.clear();
    AddOuterWall(layout, outer);
    AddInnerWall(layout, inner);
    EXPECT_EQ(outer.size(), 6u * 6);
    EXPECT_EQ(inner.size(), 3u * 6);
    // The removed inner quad's corners (ring 1 and 2, samples 1 and 2) form no triangle together.
    for (size_t t = 0; t < inner.size(); t += 3) {
        int inRing12 = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t i = inner[t + c];
            inRing12 += (i >= InnerIdx(1, 1, layout) && i <= InnerIdx(2, 2, layout));
        }
        EXPECT_LT(inRing12, 3);
    }
}

TEST(RevolutionMesh, TopRimSkipsOpenedColumns) {
    std::vector<uint32_t> rim;
    AddTopRing(rim, 4, 0, 3, 15, 2, RemovalMask());
    EXPECT_EQ(rim.size(), 4u * 6);
    RemovalMask mask(4, 2);
    mask.Set(1, 1);  // topmost quad of column 1
    mask.Set(3, 0);  // a lower quad does not matter
    rim.clear();
    AddTopRing(rim, 4, 0, 3, 15, 2, mask);
    ASSERT_EQ(rim.size(), 3u * 6);
    // Column 1 would use outer tops 5 and 8 together.
    for (size_t t = 0; t < rim.size(); t += 3) {
        bool has5 = false, has8 = false;
        for (int c = 0; c < 3; ++c) {
            has5 |= rim[t + c] == 5;
            has8 |= rim[t + c] == 8;
        }
        EXPECT_FALSE(has5 && has8);
    }
}

TEST(RevolutionMesh, ClosuresAddTheirVertices) {
    RingTrig trig = MakeRingTrig(8);
    std::vector<double> v;
    std::vector<uint32_t> idx;
    Models::ProfilePoint first = Testing::Point(0.5, 0.3);
    AddBottomDisk(v, idx, 8, first, 10, 2, 1, trig);
    ASSERT_EQ(v.size(), 3u * 10);
    EXPECT_EQ(idx.size(), 3u * 8);
    EXPECT_DOUBLE_EQ(v[3], 10);   // ring vertex 0: 0.5 * 10 * 2
    EXPECT_DOUBLE_EQ(v[3 * 9], 10);  // ring vertex S repeats it
    for (size_t i = 1; i < v.size(); i += 3) EXPECT_EQ(v[i], 0);
    AddInsideFloorCap(v, idx, 8, 4, 3, 1, 1, trig);
    ASSERT_EQ(v.size(), 3u * 20);
    EXPECT_EQ(idx.size(), 3u * 16);
    EXPECT_EQ(idx[3 * 8], 10u);  // the floor's centre
    EXPECT_DOUBLE_EQ(v[3 * 11], 4);
    EXPECT_DOUBLE_EQ(v[3 * 11 + 1], 3);
}

}  // namespace
}  // namespace Kelmora::Services
