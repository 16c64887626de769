/*
 * Compares normals computed from the profile with the mesh built from the same model and quality.
 * Normals are laid out like the mesh vertices: outer rings first, then inner rings, then the
 * closing vertices, with three numbers a vertex. A zero vector means that no normal was written
 * there, as on the first and last row of each wall, so the tests check where zeros stand as well
 * as where normals point. The vertex count and outer count passed in must belong to the same
 * layout, or the indices used here address other rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MeshChecks.h"
#include "RevolutionFixtures.h"
#include "meshing/MeshNormals.h"
#include "meshing/RevolutionMesher.h"
#include "model/Numeric.h"

namespace Kelmora::Services {
namespace {

using Testing::CylinderModel;
using Testing::Quality;

std::array<double, 3> At(const std::vector<double>& v, size_t i) { return {v[3 * i], v[3 * i + 1], v[3 * i + 2]}; }

bool IsZero(const std::array<double, 3>& n) { return n[0] == 0 && n[1] == 0 && n[2] == 0; }

TEST(AnalyticalNormals, VerticalWallPointsOutOfTheClay) {
    MeshResult mesh = GenerateRevolutionMeshInternal(CylinderModel(), Quality(0), false);
    const int vertexCount = int(mesh.VertexCount());
    auto normals = ComputeAnalyticalNormals(CylinderModel(), Quality(0), vertexCount, mesh.OuterVertexCount);
    ASSERT_EQ(normals.size(), mesh.Vertices.size());
    // 65 rings of 32 outer samples fill vertices 0 to 2079, and the 65 inner rings of 30 start at
    // 2080. The outer wall comes to 65 rings because ring 64 repeats ring 0 at the seam, hence r %
    // S in the angle.
    const int S = 64, N = 32, M = 30;
    for (int r = 0; r <= S; ++r) {
        double a = TwoPi * (r % S) / S;
        for (int j = 0; j < N; ++j) {
            auto n = At(normals, size_t(r * N + j));
            if (j == 0 || j == N - 1) {
                EXPECT_TRUE(IsZero(n)) << r << "," << j;
                continue;
            }
            EXPECT_NEAR(n[0], std::cos(a), 1e-12);
            EXPECT_EQ(n[1], 0);
            EXPECT_NEAR(n[2], std::sin(a), 1e-12);
        }
        for (int t = 0; t < M; ++t) {
            auto n = At(normals, size_t(2080 + r * M + t));
            if (t == 0 || t == M - 1) {
                EXPECT_TRUE(IsZero(n)) << r << "," << t;
                continue;
            }
            // The inner wall faces the axis, so its normal is the outer one with the sign turned.
            EXPECT_NEAR(n[0], -std::cos(a), 1e-12);
            EXPECT_NEAR(n[2], -std::sin(a), 1e-12);
        }
    }
    // What follows the inner rings, from vertex 4030 on, belongs to neither wall and stays zero.
    for (int i = 2080 + 65 * M; i < vertexCount; ++i) EXPECT_TRUE(IsZero(At(normals, size_t(i))));
}

TEST(AnalyticalNormals, AgreeWithTheTrianglesAroundThem) {
    // On the vase every written normal leans the same way as the faces that
    // meet at its vertex, which all face out of the clay.
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile = Testing::Profile(
        {{0.32, 0}, {0.4, 0.04}, {0.55, 0.15}, {0.68, 0.3}, {0.72, 0.42}, {0.66, 0.55}, {0.5, 0.7}, {0.38, 0.83},
         {0.36, 0.93}, {0.42, 1}});
    model.Diameter = 150;
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
    auto normals = ComputeAnalyticalNormals(model, Quality(0), int(mesh.VertexCount()), mesh.OuterVertexCount);
    // Adds up the normals of the triangles around each vertex, giving a direction that does not
    // depend on the profile formula.
    std::vector<double> faceSum(mesh.Vertices.size(), 0.0);
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        auto n = Testing::TriangleNormal(mesh.Vertices, mesh.Indices, t);
        for (int c = 0; c < 3; ++c)
            for (int d = 0; d < 3; ++d) faceSum[3 * mesh.Indices[3 * t + c] + d] += n[d];
    }
    size_t written = 0;
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        auto n = At(normals, i);
        // Unwritten vertices are skipped here, so the count after the loop is what shows that no
        // others were missed.
        if (IsZero(n)) continue;
        ++written;
        EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1, 1e-12);
        auto f = At(faceSum, i);
        EXPECT_GT(n[0] * f[0] + n[1] * f[1] + n[2] * f[2], 0) << i;
    }
    // N = 40 outer samples, M inner ones; the end rows of each wall stay unwritten.
    const size_t M = (mesh.VertexCount() - 65 * 40 - 2 * 66) / 65;
    EXPECT_EQ(written, 65 * (40 - 2) + 65 * (M - 2));
}

TEST(AnalyticalNormals, NothingToCompute) {
    Models::CeramicModel model = CylinderModel();
    auto zeros = ComputeAnalyticalNormals(model, Quality(0), 100, 0);
    ASSERT_EQ(zeros.size(), 300u);
    for (double v : zeros) EXPECT_EQ(v, 0);
    // A single profile point gives no slope, so the array keeps its full size but holds zeros.
    model.RevolutionProfile.resize(1);
    zeros = ComputeAnalyticalNormals(model, Quality(0), 100, 50);
    for (double v : zeros) EXPECT_EQ(v, 0);
    EXPECT_TRUE(ComputeAnalyticalNormals(model, Quality(0), -4, 50).empty());
    // Uses a fresh model, since the one above has lost its profile and the limit alone should give
    // the empty result.
    EXPECT_TRUE(ComputeAnalyticalNormals(CylinderModel(), Quality(0), int(MaxMeshVertices) + 1, 2080).empty());
}

TEST(AnalyticalNormals, OnlyOuterRingsWithoutAnInnerWall) {
    for (int variant = 0; variant < 2; ++variant) {
        Models::CeramicModel model = CylinderModel();
        if (variant == 0) model.ClosedSolid = false;
        else model.BottomThickness = 500;
        // 4162 is the vertex count of the closed cylinder: 2080 outer, 1950 inner and 132 closing
        // ones. The array thus has room for inner normals, and they must still stay zero.
        auto normals = ComputeAnalyticalNormals(model, Quality(0), 4162, 2080);
        for (size_t i = 2080; i < 4162; ++i) EXPECT_TRUE(IsZero(At(normals, i))) << variant << "," << i;
        EXPECT_FALSE(IsZero(At(normals, 1)));
    }
}

TEST(AnalyticalNormals, ShortArrayStopsEachRing) {
    // 40 vertices hold ring 0 (0 to 31) and the first eight rows of ring 1 (32 to 39). Vertex 31
    // is zero as an end row, while 39 is the last that fits and is still written.
    auto normals = ComputeAnalyticalNormals(CylinderModel(), Quality(0), 40, 2080);
    ASSERT_EQ(normals.size(), 120u);
    EXPECT_FALSE(IsZero(At(normals, 30)));
    EXPECT_TRUE(IsZero(At(normals, 31)));
    EXPECT_FALSE(IsZero(At(normals, 33)));
    EXPECT_FALSE(IsZero(At(normals, 39)));
}

TEST(AnalyticalNormals, FlatBowlFollowsTheProfileFractions) {
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile = Testing::Profile({{0.2, 0}, {1, 1}});
    model.RevolutionProfile[0].Interpolation = Models::PointInterpolation::Linear;
    model.Diameter = 400;  // R = 200 against H = 100
    model.ClosedSolid = false;
    auto normals = ComputeAnalyticalNormals(model, Quality(0), 2080, 2080);
    auto n = At(normals, 5);  // ring 0: angle 0
    // Slope in fractions: dX = 0.8, dY = 1 per profile, not 160 mm against 100 mm.
    EXPECT_NEAR(n[0], 1 / std::sqrt(1.64), 1e-12);
    EXPECT_NEAR(n[1], -0.8 / std::sqrt(1.64), 1e-12);
}

TEST(AnalyticalNormals, SeamRingMatchesRingZero) {
    auto normals = ComputeAnalyticalNormals(CylinderModel(), Quality(1), 100000, 193 * 32);
    // Compared exactly: an angle of 2 pi put through the sine would leave a tiny nonzero value
    // where ring 0 has 0.
    for (int j = 0; j < 32; ++j) EXPECT_EQ(At(normals, size_t(192 * 32 + j)), At(normals, size_t(j)));
}

}  // namespace
}  // namespace Kelmora::Services
