/*
 * Builds small lofted vessels through Loft::GenerateLoftedMesh and compares the resulting buffers
 * with counts, radii and volumes worked out by hand. CylinderLoft supplies the basic model, which
 * tests alter before meshing, and Vertex reads positions back out of the flat array. The tests
 * rely on the vertex order: outer rings from the bottom up, then the bottom centre, then the inner
 * rings and the centre of the inside floor. At Low quality a ring has 64 points and a gap between
 * two layers has 4 steps, so two layers give 5 outer rings. Closedness is judged by welding
 * vertices by position and counting edge uses, through CheckClosed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "meshing/LoftMesher.h"
#include "meshing/MeshChecks.h"
#include "model/CrossSectionTemplates.h"

namespace {

using Kelmora::Models::CeramicModel;
using Kelmora::Models::DrawnCrossSection;
using Kelmora::Models::DrawnPoint;
using Kelmora::Models::DrawShapeStyle;
using Kelmora::Models::MeshQuality;
using Kelmora::Services::MeshResult;
namespace Loft = Kelmora::Services::Loft;

constexpr double kPi = std::numbers::pi;

// Sets only height, points and scale, so the style keeps the model's default. Tests that need
// straight edges set Polygon on the layers afterwards.
DrawnCrossSection Layer(double heightRatio, std::vector<DrawnPoint> points = {}, double scale = 1) {
    DrawnCrossSection layer;
    layer.HeightRatio = heightRatio;
    layer.Points = std::move(points);
    layer.Scale = scale;
    return layer;
}

// Two point-less layers (unit circles) at the bottom and the top of a 100 x 100 vessel.
CeramicModel CylinderLoft(bool closedSolid, bool openTop) {
    CeramicModel m;
    m.Height = 100;
    m.Diameter = 100;
    m.ClosedSolid = closedSolid;
    m.OpenTop = openTop;
    m.WallThickness = 2.5;
    // At Low quality this 3 falls between ring 0 at y = 0 and ring 1 at y = 25, which is why the
    // inner wall of the closed fixture starts at 25.
    m.BottomThickness = 3;
    m.DrawnLayers = {Layer(0), Layer(1)};
    return m;
}

// The square template: from +x towards -z, against the sense of the angle.
std::vector<DrawnPoint> SquarePoints() {
    return {{0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}, {-0.7, 0.7}};
}

// Runs with the sense of the angle, from +x towards +z, so a mirrored ScaleX is needed to turn it
// the other way round.
std::vector<DrawnPoint> CirclePoints(int n, double r) {
    std::vector<DrawnPoint> pts;
    for (int i = 0; i < n; ++i) pts.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n)});
    return pts;
}

struct V3 {
    double X, Y, Z;
};
// Vertices are flat x, y, z triples with Y as the height, so vertex i starts at 3 * i. There is no
// range check; callers assert the counts first or derive i from OuterVertexCount or the index
// list.
V3 Vertex(const MeshResult& mesh, size_t i) {
    return {mesh.Vertices[3 * i], mesh.Vertices[3 * i + 1], mesh.Vertices[3 * i + 2]};
}

// Closed and consistently oriented once coincident vertices are welded, and
// the enclosed volume (positive when the triangles face out).
struct Closure {
    bool Watertight = false;
    double SignedVolume = 0;
    std::string Report;
};
// Edges are counted on the welded copy, because separate vertices at one position would otherwise
// look like open borders. The volume comes from the unwelded mesh and means an enclosed volume
// only if the edges turn out closed. The braces fill Closure in field order.
Closure CheckClosed(const MeshResult& mesh) {
    namespace T = Kelmora::Testing;
    const T::WeldedMesh welded = T::WeldByPosition(mesh.Vertices, mesh.Indices);
    const T::EdgeReport edges = T::CheckEdges(welded);
    return {edges.ClosedAndOriented(), T::SignedVolume(mesh.Vertices, mesh.Indices), edges.Describe()};
}

// The area of a regular n-gon with its corners at radius r, as n triangles of r * r * sin(2 pi /
// n) / 2. For n = 64 and r = 50 this is about 7841.4, against 7854.0 for the circle, a gap wide
// enough to matter in the volume test.
double PolygonArea(int n, double r) { return 0.5 * n * r * r * std::sin(2 * kPi / n); }

// Also fails when the index count is not a multiple of 3, as IndicesInRange checks both.
void ExpectIndicesInRange(const MeshResult& mesh) {
    EXPECT_TRUE(Kelmora::Testing::IndicesInRange(mesh.Vertices, mesh.Indices));
}

TEST(LoftMesher, FewerThanTwoLayersGiveAnEmptyMesh) {
    CeramicModel m = CylinderLoft(true, true);
    for (size_t count : {0u, 1u}) {
        // Resizing from 0 to 1 appends a default layer, so the second pass covers a single layer
        // with nothing set.
        m.DrawnLayers.resize(count);
        const auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
        EXPECT_TRUE(mesh.Vertices.empty());
        EXPECT_TRUE(mesh.Indices.empty());
        EXPECT_EQ(mesh.OuterVertexCount, 0);
        // Too few layers count as an empty result and not as an error, unlike a mesh over the
        // vertex budget.
        EXPECT_TRUE(mesh.Ok());
    }
}

TEST(LoftMesher, OpenCylinderFixture) {
    const auto mesh = Loft::GenerateLoftedMesh(CylinderLoft(false, true), MeshQuality::Low);
    ASSERT_TRUE(mesh.Ok());
    // 5 rings of 64 points make 320, and the centre of the bottom cap is one more. The 576
    // triangles below are 4 bands of 64 quads, two triangles each, plus a fan of 64 for the
    // bottom.
    EXPECT_EQ(mesh.Vertices.size() / 3, 321u);
    EXPECT_EQ(mesh.Indices.size() / 3, 576u);
    EXPECT_EQ(mesh.OuterVertexCount, 320);
    ExpectIndicesInRange(mesh);
    for (int r = 0; r < 5; ++r) {
        for (int p = 0; p < 64; ++p) {
            const V3 v = Vertex(mesh, static_cast<size_t>(r * 64 + p));
            EXPECT_NEAR(v.Y, 25.0 * r, 1e-12);
            EXPECT_NEAR(std::hypot(v.X, v.Z), 50, 1e-12);
            // atan2 answers within -pi to pi, while the expected angle runs up to nearly 2 pi. The
            // remainder brings it into the same range: for p = 48, 3 pi / 2 becomes -pi / 2.
            EXPECT_NEAR(std::atan2(v.Z, v.X), std::remainder(2 * kPi * p / 64, 2 * kPi), 1e-12);
        }
    }
    // The bottom centre directly follows the outer rings and is not included in OuterVertexCount.
    const V3 bottom = Vertex(mesh, 320);
    EXPECT_NEAR(bottom.X, 0, 1e-12);
    EXPECT_EQ(bottom.Y, 0);
    EXPECT_NEAR(bottom.Z, 0, 1e-12);
}

TEST(LoftMesher, ClosedCylinderFixture) {
    const auto mesh = Loft::GenerateLoftedMesh(CylinderLoft(true, true), MeshQuality::Low);
    ASSERT_TRUE(mesh.Ok());
    // 320 outer vertices and the bottom centre, then 4 inner rings of 64 and the centre of the
    // inside floor: 321 + 256 + 1.
    EXPECT_EQ(mesh.Vertices.size() / 3, 578u);
    EXPECT_EQ(mesh.Indices.size() / 3, 1152u);  // 512 outer, 64 bottom, 384 inner, 64 floor, 128 rim
    EXPECT_EQ(mesh.OuterVertexCount, 320);
    ExpectIndicesInRange(mesh);
    // Ring 0 lies below the floor: the inner wall runs from y = 25, the outline
    // moved 2.5 inward along its normals (a 64-gon of radius 47.5 and a little,
    // resampled along its edges).
    for (int k = 0; k < 4; ++k) {
        // A step of 7 does not divide 64, so the samples do not fall only on the axes or other
        // symmetric places.
        for (int p = 0; p < 64; p += 7) {
            const V3 v = Vertex(mesh, static_cast<size_t>(321 + k * 64 + p));
            EXPECT_NEAR(v.Y, 25.0 * (k + 1), 1e-12);
            EXPECT_NEAR(std::hypot(v.X, v.Z), 47.5, 0.01);
        }
    }
    const V3 floor = Vertex(mesh, 577);  // the inside floor lies at the first inner ring, not at 3
    EXPECT_EQ(floor.Y, 25);
}

// Covers both directions of drawing, since an outline that runs the other way round would turn the
// triangles inside out unless the mesher allows for it. ScaleX = -1 reverses the direction without
// touching the points.
TEST(LoftMesher, ClosedBodiesAreWatertightAndFaceOut) {
    struct Case {
        const char* Name;
        bool Closed, OpenTop;
        std::vector<DrawnPoint> Points;
        double ScaleX;
    };
    const std::vector<Case> cases = {
        {"closed solid, open top", true, true, {}, 1},
        {"closed solid, closed top", true, false, {}, 1},
        {"outer surface with both caps", false, false, {}, 1},
        {"clockwise square", true, true, SquarePoints(), 1},
        {"clockwise square, closed top", true, false, SquarePoints(), 1},
        {"mirrored circle", true, true, CirclePoints(16, 0.7), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CeramicModel m = CylinderLoft(c.Closed, c.OpenTop);
        m.ScaleX = c.ScaleX;
        for (auto& layer : m.DrawnLayers) {
            layer.Points = c.Points;
            layer.Style = DrawShapeStyle::Polygon;
        }
        const auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
        ASSERT_TRUE(mesh.Ok());
        const Closure closure = CheckClosed(mesh);
        EXPECT_TRUE(closure.Watertight) << closure.Report;
        // The edge check alone would pass a body whose triangles all face inwards; only the sign
        // of the volume tells the two apart.
        EXPECT_GT(closure.SignedVolume, 0);
    }
}

TEST(LoftMesher, ClosedCylinderVolumeIsTheClay) {
    const auto mesh = Loft::GenerateLoftedMesh(CylinderLoft(true, true), MeshQuality::Low);
    const Closure closure = CheckClosed(mesh);
    ASSERT_TRUE(closure.Watertight) << closure.Report;
    // The cavity is the outline offset by the wall: its sides lie 2.5 inside the outer sides.
    const double clay = PolygonArea(64, 50) * 100 - PolygonArea(64, 50 - 2.5 / std::cos(kPi / 64)) * 75;
    // The cavity is 75 high because its floor lies at y = 25. Moving the sides in by 2.5 moves the
    // corners by 2.5 / cos(pi / 64), to a radius of about 47.497. That leaves about 253442 of
    // clay, and the tolerance of about 76 leaves room for the resampled inner outline.
    EXPECT_NEAR(closure.SignedVolume, clay, 3e-4 * clay);
}

TEST(LoftMesher, TwistTurnsRingsInProportionToHeight) {
    CeramicModel m = CylinderLoft(false, true);
    m.LoftContourRotate = 90;
    const auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    // Point 0 of rings 0, 2 and 4, at heights 0, 50 and 100. Untwisted they all lie on +x, so
    // their angle is the twist itself: 0, 45 and 90 degrees.
    const V3 bottom = Vertex(mesh, 0), middle = Vertex(mesh, 2 * 64), top = Vertex(mesh, 4 * 64);
    EXPECT_NEAR(std::atan2(bottom.Z, bottom.X), 0, 1e-12);
    EXPECT_NEAR(std::atan2(middle.Z, middle.X), kPi / 4, 1e-12);
    EXPECT_NEAR(std::atan2(top.Z, top.X), kPi / 2, 1e-12);
}

TEST(LoftMesher, SeededWobbleMovesOnlyInBetweenRings) {
    CeramicModel m = CylinderLoft(false, true);
    m.LoftRandom = true;
    const auto a = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    const auto b = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    // Compared bit for bit: the generator must restart from its seed on each call, or the same
    // model would give a different mesh every time.
    EXPECT_EQ(a.Vertices, b.Vertices);
    // The first draw of the generator seeded with 4343 is 0.6193827933722096.
    const V3 first = Vertex(a, 64);
    // A draw u scales the radius by 0.96 + 0.08 * u. With u = 0.61938 the factor is 1.0095506,
    // which makes 50 into 50.47753.
    EXPECT_NEAR(first.X, 50.47753117348884, 1e-12);
    EXPECT_EQ(first.Y, 25);
    EXPECT_NEAR(first.Z, 0, 1e-12);
    // The next point has a factor of its own, about 0.97075, so the draws go point by point and
    // not ring by ring. Changing the order of the draws would break both figures.
    EXPECT_NEAR(Vertex(a, 65).X, 48.53752621288296 * std::cos(2 * kPi / 64), 1e-12);
    for (int r = 0; r < 5; ++r) {
        for (int p = 0; p < 64; ++p) {
            const V3 v = Vertex(a, static_cast<size_t>(r * 64 + p));
            const double d = std::hypot(v.X, v.Z);
            // Rings 0 and 4 are the drawn layers themselves and must keep their exact shape.
            if (r == 0 || r == 4) {
                EXPECT_NEAR(d, 50, 1e-12);
            } else {
                EXPECT_GE(d, 0.96 * 50 - 1e-9);
                // Strictly below, because a draw never reaches 1.
                EXPECT_LT(d, 1.04 * 50);
            }
        }
    }
}

TEST(LoftMesher, LayerScalesAndOrder) {
    CeramicModel m = CylinderLoft(false, true);
    // Given top first: the layers are used by height. Scale 0 counts as 1.
    m.DrawnLayers = {Layer(1, {}, 2), Layer(0, {}, 0)};
    const auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    auto radius = [&](int ring) {
        const V3 v = Vertex(mesh, static_cast<size_t>(ring * 64));
        return std::hypot(v.X, v.Z);
    };
    EXPECT_NEAR(radius(0), 50, 1e-12);
    // Halfway up, the scale is the mean of 1 and 2, so the radius is 75.
    EXPECT_NEAR(radius(2), 75, 1e-12);
    EXPECT_NEAR(radius(4), 100, 1e-12);
    EXPECT_EQ(Vertex(mesh, 4 * 64).Y, 100);
}

// With no height between the layers the share of the twist would be 0 / 0. The rings must still
// come out finite, unturned and evenly widened from 50 to 100 in steps of 12.5.
TEST(LoftMesher, LayersOfEqualHeightGiveFlatRingsWithoutTwist) {
    CeramicModel m = CylinderLoft(false, true);
    m.LoftContourRotate = 90;
    m.DrawnLayers = {Layer(0.5), Layer(0.5, {}, 2)};
    const auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    ASSERT_EQ(mesh.OuterVertexCount, 320);
    for (int r = 0; r < 5; ++r) {
        const V3 v = Vertex(mesh, static_cast<size_t>(r * 64));
        EXPECT_EQ(v.Y, 50);
        EXPECT_NEAR(v.Z, 0, 1e-12);  // not turned
        EXPECT_NEAR(v.X, 50 + 12.5 * r, 1e-12);
    }
    // A broken height does not upset the sort.
    m.DrawnLayers = {Layer(1), Layer(std::nan("")), Layer(0)};
    // NaN compares false with everything, which breaks the ordering std::sort demands. All three
    // layers are kept, and two gaps of 4 steps give 9 rings.
    EXPECT_EQ(Loft::GenerateLoftedMesh(m, MeshQuality::Low).OuterVertexCount, 9 * 64);
}

TEST(LoftMesher, ThickWallCollapsesTheInnerRings) {
    CeramicModel m = CylinderLoft(true, true);
    m.WallThickness = 60;  // more than the radius: no inner wall at all
    auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    // The same counts as the open outer surface: 5 rings and the bottom centre, with no inner
    // vertices left over.
    EXPECT_EQ(mesh.Vertices.size() / 3, 321u);
    EXPECT_EQ(mesh.Indices.size() / 3, 576u);
    m.OpenTop = false;  // then the top is capped
    mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    // The cap adds one centre vertex and a fan of 64 triangles, and closes the body without any
    // cavity.
    EXPECT_EQ(mesh.Vertices.size() / 3, 322u);
    EXPECT_EQ(mesh.Indices.size() / 3, 640u);
    EXPECT_TRUE(CheckClosed(mesh).Watertight);
}

// A crescent and a flower fold the wall matched point for point, and some matches that unfold it
// pinch a ring between them too narrow for the cavity, which then ended there and closed the open
// vessel halfway up. The top stays a rim: its flat triangles cover far less than the top ring.
TEST(LoftMesher, MatchingAgainNeverClosesAnOpenVessel) {
    // Builds a template's outline at its default value. An unknown name gives no points, which the
    // mesher takes for a unit circle, so the names must match the templates exactly.
    auto points = [](const std::string& name) {
        for (const auto& t : Kelmora::Services::CrossSectionTemplates::All())
            if (t.Name == name) return t.Build(t.DefaultValue);
        return std::vector<DrawnPoint>{};
    };
    for (const auto& [lower, upper] : {std::pair{"Crescent", "Flower"}, std::pair{"Flower", "Crescent"},
                                       std::pair{"Crescent", "Gear"}}) {
        CeramicModel m;
        m.Height = 160;
        m.Diameter = 120;
        m.OpenTop = true;
        m.DrawnLayers = {Layer(0, points(lower)), Layer(1, points(upper))};
        for (auto& l : m.DrawnLayers) l.Style = DrawShapeStyle::Polygon;
        const MeshResult mesh = Loft::GenerateLoftedMesh(m, MeshQuality::High);
        ASSERT_TRUE(mesh.Ok()) << lower << " " << upper;
        double top = -1e300;
        for (size_t i = 0; i < mesh.VertexCount(); ++i) top = std::max(top, mesh.Vertices[3 * i + 1]);
        double flat = 0;
        // Adds up the area, seen from above, of the triangles that lie wholly at the top height.
        // Exact comparison works because top was copied from one of these vertices.
        for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
            const V3 a = Vertex(mesh, mesh.Indices[t]), b = Vertex(mesh, mesh.Indices[t + 1]),
                     c = Vertex(mesh, mesh.Indices[t + 2]);
            if (a.Y == top && b.Y == top && c.Y == top)
                flat += std::abs((b.X - a.X) * (c.Z - a.Z) - (c.X - a.X) * (b.Z - a.Z)) / 2;
        }
        const int P = Loft::LoftPointsPerRing(MeshQuality::High);
        // The first vertex of the topmost outer ring, as the outer rings are stored from the
        // bottom up and OuterVertexCount ends with that ring.
        const size_t ring = static_cast<size_t>(mesh.OuterVertexCount - P);
        double area = 0;
        // The shoelace sum over the closed ring; its sign depends on the direction of drawing,
        // hence the absolute value below.
        for (int p = 0; p < P; ++p) {
            const V3 a = Vertex(mesh, ring + p), b = Vertex(mesh, ring + (p + 1) % P);
            area += (a.X * b.Z - b.X * a.Z) / 2;
        }
        // A lid over the opening would cover about the whole ring, while a rim covers only the
        // strip between the outer and the inner outline.
        EXPECT_LT(flat, 0.5 * std::abs(area)) << lower << " under " << upper;
    }
}

// Quality values outside 0 to 4 fall back to the row for 1, so 7 and -1 also give 128 points and
// 12 steps. One gap of n steps has n + 1 rings: quality 0 gives 64 * 5 = 320.
TEST(LoftMesher, QualityTable) {
    struct Case {
        int Quality, Points, Rings;
    };
    for (const Case c : {Case{0, 64, 4}, Case{1, 128, 12}, Case{2, 256, 24}, Case{3, 512, 48}, Case{4, 1024, 96},
                         Case{7, 128, 12}, Case{-1, 128, 12}}) {
        const auto mesh = Loft::GenerateLoftedMesh(CylinderLoft(false, true), static_cast<MeshQuality>(c.Quality));
        EXPECT_EQ(mesh.OuterVertexCount, c.Points * (c.Rings + 1)) << c.Quality;
    }
}

TEST(LoftMesher, RefusesAMeshOverTheVertexBudget) {
    CeramicModel m = CylinderLoft(true, true);
    m.DrawnLayers.clear();
    for (int i = 0; i < 1000; ++i) m.DrawnLayers.push_back(Layer(i / 999.0));
    // 999 gaps of 96 steps and one closing ring make 95905 rings. Times 1024 that is 98206720, and
    // the message counts 2 vertices more.
    const auto mesh = Loft::GenerateLoftedMesh(m, MeshQuality::Ultra);  // 95905 rings of 1024 points
    EXPECT_FALSE(mesh.Ok());
    EXPECT_NE(mesh.Message().find("98206722"), std::string::npos) << mesh.Message();
    EXPECT_EQ(mesh.Kind(), Kelmora::ErrorKind::TooLarge);
    // A refusal must not leave a partial mesh behind for a caller to use.
    EXPECT_TRUE(mesh.Vertices.empty());
    EXPECT_TRUE(mesh.Indices.empty());
    EXPECT_EQ(mesh.OuterVertexCount, 0);
    // The same layers at the lowest quality fit.
    const auto low = Loft::GenerateLoftedMesh(m, MeshQuality::Low);
    EXPECT_TRUE(low.Ok());
    EXPECT_EQ(low.OuterVertexCount, (999 * 4 + 1) * 64);
}

}  // namespace

#include "meshing/ModelingService.h"

namespace {

TEST(LoftMesher, ServiceEntryPointsDelegate) {
    const Kelmora::Services::ModelingService service;
    const CeramicModel m = CylinderLoft(true, true);
    const auto mesh = service.GenerateLoftedMesh(m, MeshQuality::Low, true);
    EXPECT_EQ(mesh.Vertices, Loft::GenerateLoftedMesh(m, MeshQuality::Low).Vertices);
    EXPECT_EQ(mesh.Indices.size(), 3u * 1152);
    EXPECT_EQ(Kelmora::Services::ModelingService::ResampleLayer(Layer(0), 4).size(), 4u);
    std::vector<double> vertices = mesh.Vertices;
    // Taken before the move, since the vector gives up its buffer there. Equal pointers afterwards
    // show that nothing was copied, which equal contents could not.
    const double* data = vertices.data();
    const auto out = service.ApplyPotteryVertexMarks(std::move(vertices), m, mesh.OuterVertexCount);
    EXPECT_EQ(out.data(), data);  // no marks: the same buffer comes back
}

}  // namespace
