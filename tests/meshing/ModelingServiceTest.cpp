/*
 * Checks the service that creates default models and hands them to the revolution mesher. The
 * first tests fix its plain results: angles, cross sections and the default values of a new model.
 * The later ones build meshes, first comparing the two entry points with each other, then testing
 * the default vase at three qualities as a closed solid and as an open surface. The topology
 * checks weld vertices by position first, because the seam ring repeats the positions of ring 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MeshChecks.h"
#include "RevolutionFixtures.h"
#include "meshing/ModelingService.h"
#include "meshing/RevolutionLayout.h"
#include "model/Numeric.h"

namespace Kelmora::Services {
namespace {

using Testing::Quality;

TEST(ModelingService, NormalizeAngle) {
    struct Row { double in, out; };
    // Angles are brought back by whole turns, also over several at once: 7 turns and 0.5 give 0.5.
    for (Row row : {Row{4, 4 - TwoPi}, Row{3 * Pi, Pi}, Row{-Pi, -Pi}, Row{Pi, Pi}, Row{0, 0}, Row{-4, -4 + TwoPi},
                    Row{7 * TwoPi + 0.5, 0.5}}) {
        EXPECT_NEAR(ModelingService::NormalizeAngle(row.in), row.out, 1e-12) << row.in;
    }
    // Both ends of the range are kept exactly, so -pi is not turned into pi although they are the
    // same direction.
    EXPECT_EQ(ModelingService::NormalizeAngle(-Pi), -Pi);
    EXPECT_EQ(ModelingService::NormalizeAngle(Pi), Pi);
    EXPECT_TRUE(std::isnan(ModelingService::NormalizeAngle(std::nan(""))));
}

TEST(ModelingService, DefaultCrossSection) {
    ModelingService service;
    EXPECT_TRUE(service.CreateDefaultCrossSection(0).empty());
    EXPECT_TRUE(service.CreateDefaultCrossSection(-2).empty());
    auto square = service.CreateDefaultCrossSection(4);
    ASSERT_EQ(square.size(), 4u);
    // The points lie on a circle of radius 0.5 about (0.5, 0.5), starting at angle 0 and a quarter
    // turn apart: point 1 is (0.5, 0.5 + 0.5).
    const double expected[4][2] = {{1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(square[i].X, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(square[i].Y, expected[i][1], 1e-12) << i;
        EXPECT_EQ(square[i].Interpolation, Models::PointInterpolation::Smooth);
        EXPECT_FALSE(square[i].IsSelected);
    }
}

TEST(ModelingService, NewModelDefaults) {
    ModelingService service;
    Models::CeramicModel model = service.CreateNewModel("Jug");
    EXPECT_EQ(model.Name, "Jug");
    EXPECT_EQ(model.Height, 100);
    EXPECT_EQ(model.Diameter, 150);
    EXPECT_EQ(model.CrossSectionProfile.size(), 32u);
    EXPECT_TRUE(model.Texture.has_value());
    EXPECT_FALSE(model.SurfaceEffect.has_value());
    ASSERT_EQ(model.RevolutionProfile.size(), 10u);  // the vase
    EXPECT_EQ(model.RevolutionProfile.front().X, 0.32);
    EXPECT_EQ(model.RevolutionProfile.front().Y, 0);
    EXPECT_EQ(model.RevolutionProfile.back().X, 0.42);
    EXPECT_EQ(model.RevolutionProfile.back().Y, 1);
    EXPECT_EQ(model.ScaleUniform, 1);
    EXPECT_EQ(model.ScaleX, 1);
    EXPECT_EQ(model.ScaleY, 1);
    EXPECT_EQ(model.ScaleZ, 1);
    EXPECT_EQ(model.BaseLayerOffset, 5);
    EXPECT_EQ(model.BaseLayerHeight, 1);
    EXPECT_EQ(model.BaseLayerCount, 1);
    EXPECT_EQ(model.BaseLayersRatio, 100);
    EXPECT_EQ(static_cast<int>(model.ViewMode), 1);
    EXPECT_TRUE(model.ClosedSolid);
    EXPECT_TRUE(model.OpenTop);
    EXPECT_EQ(model.WallThickness, 2.5);

    // Each call builds its own profile.
    auto profile = service.CreateDefaultRevolutionProfile();
    // Changing one returned profile must not show in the next, as it would if calls shared the
    // same points.
    profile[0].X = 9;
    EXPECT_EQ(service.CreateDefaultRevolutionProfile()[0].X, 0.32);
    // The Id does not come from the name: two models called the same still differ.
    EXPECT_NE(service.CreateNewModel("a").Id, service.CreateNewModel("a").Id);
}

TEST(ModelingService, EntryPointsGiveTheRevolutionMesh) {
    ModelingService service;
    Models::CeramicModel model = Testing::CylinderModel();
    MeshResult withOuter = service.GenerateRevolutionMeshWithOuter(model, Quality(0), true);
    MeshResult plain = service.GenerateRevolutionMesh(model, Quality(0), true);
    EXPECT_EQ(withOuter.OuterVertexCount, 2080);
    EXPECT_EQ(withOuter.Vertices, plain.Vertices);
    EXPECT_EQ(withOuter.Indices, plain.Indices);
    // The last argument leaves the triangles as they are for this model; only indices are
    // compared, not positions.
    EXPECT_EQ(service.GenerateRevolutionMeshWithOuter(model, Quality(0), false).Indices, withOuter.Indices);
}

// The default design at the qualities the viewport and exports use: closed and
// outward, open as an outer surface.
class DefaultDesign : public testing::TestWithParam<int> {};

TEST_P(DefaultDesign, ClosedSolidIsClosedAndOutward) {
    ModelingService service;
    Models::CeramicModel model = service.CreateNewModel("Vase");
    MeshResult mesh = service.GenerateRevolutionMeshWithOuter(model, Quality(GetParam()), false);
    ASSERT_TRUE(mesh.Ok()) << mesh.Message();
    ASSERT_TRUE(Testing::IndicesInRange(mesh.Vertices, mesh.Indices));
    auto welded = Testing::WeldByPosition(mesh.Vertices, mesh.Indices);
    EXPECT_EQ(welded.DegenerateCount, 0u);
    auto edges = Testing::CheckEdges(welded);
    EXPECT_TRUE(edges.ClosedAndOriented()) << edges.Describe();
    // The edge check only shows that neighbouring triangles agree in direction, which a body
    // turned inside out would pass too. The sign of the volume tells the two apart.
    EXPECT_GT(Testing::SignedVolume(mesh.Vertices, mesh.Indices), 0);
}

TEST_P(DefaultDesign, OpenBodyHasOnlyItsTwoRims) {
    ModelingService service;
    Models::CeramicModel model = service.CreateNewModel("Vase");
    model.ClosedSolid = false;
    MeshResult mesh = service.GenerateRevolutionMeshWithOuter(model, Quality(GetParam()), false);
    RevolutionDensity d = RevolutionDensityFor(Quality(GetParam()));
    // Without an inner wall or closures, every vertex belongs to the outer surface.
    EXPECT_EQ(mesh.OuterVertexCount, int(mesh.VertexCount()));
    auto edges = Testing::CheckEdges(Testing::WeldByPosition(mesh.Vertices, mesh.Indices));
    // The bottom and top rims each have one edge a segment, so 64 segments give 128. The welded
    // seam adds none.
    EXPECT_EQ(edges.BoundaryEdges, size_t(2 * d.Segments));
    // Both counts are unsigned, so a sum of zero means that each is zero.
    EXPECT_EQ(edges.NonManifoldEdges + edges.MisorientedEdges, 0u);
}

// Each parameterised test runs once per quality, so a failure names the density at which the body
// breaks.
INSTANTIATE_TEST_SUITE_P(Qualities, DefaultDesign, testing::Values(0, 1, 2));

}  // namespace
}  // namespace Kelmora::Services
