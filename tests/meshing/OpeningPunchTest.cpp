// Punch marks through the wall of a revolution body: which quads go, the side
// walls that close the wall again, each shape, the seam, and the edge pass that
// pulls the rim onto the shape's outline.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "MeshChecks.h"
#include "OpeningTestSupport.h"
#include "RevolutionFixtures.h"
#include "meshing/OpeningFields.h"
#include "meshing/PotteryMarks.h"
#include "meshing/RevolutionMesher.h"
#include "model/Numeric.h"

namespace {

using namespace Kelmora;
using namespace Kelmora::Testing;
using Models::PunchPattern;
using Services::GenerateRevolutionMeshInternal;
using Services::MeshResult;

const double* Vertex(const MeshResult& mesh, uint32_t i) { return &mesh.Vertices[3 * static_cast<size_t>(i)]; }

TEST(OpeningPunch, CircleOnTheCylinderRemovesTheKnownQuads) {
    Models::CeramicModel model = CylinderModel();
    model.PotteryMarks.push_back(PunchMark(0, 0.5, 10));
    for (bool draft : {false, true}) {
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), draft);
        auto L = LayoutOf(model, Quality(0));
        OpeningParts parts = PartsOf(mesh, L);
        std::set<std::pair<int, int>> expected = {{63, 13}, {0, 13}, {63, 17}, {0, 17}};
        for (int c : {62, 63, 0, 1})
            for (int row : {14, 15, 16}) expected.insert({c, row});
        EXPECT_EQ(parts.Removed, expected);
        EXPECT_EQ(mesh.VertexCount(), 4162u);
        EXPECT_EQ(mesh.TriangleCount(), 7908u);
        EXPECT_EQ(parts.OuterWallTriangles, 3936u);
        EXPECT_EQ(parts.InnerWallTriangles, 3680u);
        EXPECT_EQ(parts.SideWallTriangles, 36u);  // 18 open sides
        auto report = CheckSolid(mesh.Vertices, mesh.Indices);
        EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
    }
}

TEST(OpeningPunch, HoleThroughTheTopIsANotch) {
    // The top row opens upwards: no face across the notch, the rim skips those
    // columns, and the body is still closed.
    Models::CeramicModel model = CylinderModel();
    model.PotteryMarks.push_back(PunchMark(1.0, 1.0, 8, PunchPattern::Square));
    MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(0), false);
    auto L = LayoutOf(model, Quality(0));
    OpeningParts parts = PartsOf(mesh, L);
    size_t topRemoved = 0;
    for (auto [r, j] : parts.Removed) topRemoved += j == L.Samples - 2;
    ASSERT_GT(topRemoved, 0u);
    const double H = L.Height;
    for (size_t t = parts.SideWallBegin; t < parts.SideWallBegin + parts.SideWallTriangles; ++t) {
        bool flatOnTop = true;
        for (int k = 0; k < 3; ++k) flatOnTop = flatOnTop && Vertex(mesh, mesh.Indices[3 * t + k])[1] == H;
        EXPECT_FALSE(flatOnTop) << "triangle " << t;
    }
    // The rim lost two triangles per notched column.
    const size_t rim = mesh.TriangleCount() - parts.SideWallBegin - parts.SideWallTriangles - 64 - 64;
    EXPECT_EQ(rim, 128 - 2 * topRemoved);
    auto report = CheckSolid(mesh.Vertices, mesh.Indices);
    EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
}

TEST(OpeningPunch, FieldMatchesAPlainScanOverEveryShape) {
    // The field skips shapes that cannot matter at a point; its answers must be
    // those of the scan that evaluates all of them.
    Models::CeramicModel model = CylinderModel();
    model.RevolutionProfile = Profile({{0.8, 0}, {1.1, 0.4}, {0.7, 1}});
    for (int i = 0; i < 60; ++i)
        model.PotteryMarks.push_back(PunchMark(0.37 * i - 3, 0.02 + 0.016 * i, 2 + (i % 7),
                                               static_cast<PunchPattern>(i % 6), 17.0 * i));
    auto L = LayoutOf(model, Quality(1));
    auto shapes = Services::BuildPunchShapes(model);
    ASSERT_EQ(shapes.size(), 60u);
    Services::PunchField field(shapes, L);
    int near = 0, insideCount = 0;
    for (int k = 0; k < 4000; ++k) {
        const double theta = -4 + 0.00213 * k * 3.7, v = std::fmod(0.000617 * k * 7.1, 1.05) - 0.02;
        const double y = v * L.Height;
        // Profile radius at y, linear between the samples.
        double rho = L.Profile.back().X * L.Radius;
        if (y <= L.Profile.front().Y * L.Height) rho = L.Profile.front().X * L.Radius;
        for (size_t j = 0; j + 1 < L.Profile.size(); ++j) {
            double y0 = L.Profile[j].Y * L.Height, y1 = L.Profile[j + 1].Y * L.Height;
            if (y0 <= y && y <= y1) {
                double f = y1 > y0 ? (y - y0) / (y1 - y0) : 0;
                rho = L.Profile[j].X * L.Radius + (L.Profile[j + 1].X * L.Radius - L.Profile[j].X * L.Radius) * f;
                break;
            }
        }
        double best = -1;
        bool inside = false;
        for (const auto& s : shapes) {
            double value = Services::PunchShapeValue(s, theta, y, rho, L.Height);
            best = std::max(best, value);
            inside = inside || value >= 0;
        }
        ASSERT_EQ(field.Eval(theta, v), best) << k;
        ASSERT_EQ(field.Inside(theta, y, rho), inside) << k;
        near += best > -1;
        insideCount += inside;
    }
    EXPECT_GT(near, 200);
    EXPECT_GT(insideCount, 20);
}

TEST(OpeningPunch, OnlyTheNewestMarksPunch) {
    // A document may hold any number of marks; like the pressed ones, only the
    // newest are used, so the field's buckets and the marking work stay bounded.
    Models::CeramicModel model = CylinderModel();
    const size_t extra = 5;
    for (size_t i = 0; i < Services::PotteryMarks::MaxMarks + extra; ++i)
        model.PotteryMarks.push_back(PunchMark(0.001 * static_cast<double>(i), 0.5, 2));
    auto shapes = Services::BuildPunchShapes(model);
    ASSERT_EQ(shapes.size(), Services::PotteryMarks::MaxMarks);
    EXPECT_DOUBLE_EQ(shapes.front().Theta, 0.001 * static_cast<double>(extra));
}

TEST(OpeningPunch, MarksThatMakeNoOpening) {
    struct Case {
        const char* name;
        Models::PotteryMarkType type;
        double radius;
        bool closed;
    };
    const Case cases[] = {
        {"zero radius", Models::PotteryMarkType::Punched, 0, true},
        {"pressed mark", Models::PotteryMarkType::Pressed, 10, true},
        {"raised mark", Models::PotteryMarkType::Raised, 10, true},
        {"open shell", Models::PotteryMarkType::Punched, 10, false},
    };
    for (const Case& c : cases) {
        Models::CeramicModel model = CylinderModel();
        model.ClosedSolid = c.closed;
        Models::PotteryMark m = PunchMark(0, 0.5, c.radius);
        m.Type = c.type;
        model.PotteryMarks.push_back(m);
        MeshResult punched = GenerateRevolutionMeshInternal(model, Quality(0), false);
        model.PotteryMarks.clear();
        MeshResult plain = GenerateRevolutionMeshInternal(model, Quality(0), false);
        EXPECT_EQ(punched.Indices, plain.Indices) << c.name;
        EXPECT_EQ(punched.Vertices, plain.Vertices) << c.name;
    }
}

TEST(OpeningPunch, ShapesOpenTheirArea) {
    // Removed quad area against the shape's own area, on a cylinder of radius 50
    // sampled finely at quality 2 (quads about 0.8 mm wide and 0.5 mm high).
    struct Case {
        PunchPattern pattern;
        double rotation;
        double area;       // in units of radius^2
        double widthOverHeight;  // of the removed region's extent
    };
    const double radius = 12;
    const Case cases[] = {
        {PunchPattern::Circle, 0, Pi, 1.0},
        {PunchPattern::Oval, 0, Pi * 1.4 * 0.7, 2.0},
        {PunchPattern::Oval, 90, Pi * 1.4 * 0.7, 0.5},
        {PunchPattern::Diamond, 0, 2.0, 1.0},
        {PunchPattern::Square, 0, 4.0, 1.0},
        {PunchPattern::Triangle, 0, 1.5, 2.0 / 1.5},
        {static_cast<PunchPattern>(9), 0, Pi, 1.0},  // unknown values take the circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern));
        Models::CeramicModel model = CylinderModel();
        model.RevolutionProfile = Profile({{1, 0}, {1, 0.2}, {1, 0.4}, {1, 0.6}, {1, 0.8}, {1, 1}});
        model.PotteryMarks.push_back(PunchMark(Pi / 2, 0.5, radius, c.pattern, c.rotation));
        MeshResult mesh = GenerateRevolutionMeshInternal(model, Quality(2), true);
        auto L = LayoutOf(model, Quality(2));
        OpeningParts parts = PartsOf(mesh, L);
        double area = 0, minA = 1e9, maxA = -1e9, minY = 1e9, maxY = -1e9;
        for (auto [r, j] : parts.Removed) {
            double arc = TwoPi / L.Segments * L.Radius;
            double dy = (L.Profile[j + 1].Y - L.Profile[j].Y) * L.Height;
            area += arc * dy;
            double a = TwoPi * (r + 0.5) / L.Segments * L.Radius;
            double y = (L.Profile[j].Y + L.Profile[j + 1].Y) / 2 * L.Height;
            minA = std::min(minA, a - arc / 2);
            maxA = std::max(maxA, a + arc / 2);
            minY = std::min(minY, y - dy / 2);
            maxY = std::max(maxY, y + dy / 2);
        }
        EXPECT_NEAR(area / (radius * radius), c.area, 0.08 * c.area);
        EXPECT_NEAR((maxA - minA) / (maxY - minY), c.widthOverHeight, 0.12 * c.widthOverHeight);
    }
}

TEST(OpeningPunch, MarksAcrossTheSeamAgreeAndStayClosed) {
    Models::CeramicModel a = CylinderModel(), b = CylinderModel();
    a.PotteryMarks.push_back(PunchMark(TwoPi - 0.1, 0.4, 9));
    b.PotteryMarks.push_back(PunchMark(-0.1, 0.4, 9));
    for (bool draft : {true, false}) {
        MeshResult ma = GenerateRevolutionMeshInternal(a, Quality(1), draft);
        MeshResult mb = GenerateRevolutionMeshInternal(b, Quality(1), draft);
        ASSERT_EQ(ma.Indices, mb.Indices);
        ASSERT_EQ(ma.Vertices.size(), mb.Vertices.size());
        for (size_t i = 0; i < ma.Vertices.size(); ++i) ASSERT_NEAR(ma.Vertices[i], mb.Vertices[i], 1e-9);

        auto L = LayoutOf(a, Quality(1));
        OpeningParts parts = PartsOf(ma, L);
        bool left = false, right = false;
        for (auto [r, j] : parts.Removed) {
            left = left || r == L.Segments - 1;
            right = right || r == 0;
        }
        EXPECT_TRUE(left && right);
        // The seam ring keeps its twin's position exactly.
        for (int j = 0; j < L.Samples; ++j)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Vertex(ma, Services::OuterIdx(L.Segments, j, L))[k], Vertex(ma, Services::OuterIdx(0, j, L))[k]);
        auto report = CheckSolid(ma.Vertices, ma.Indices);
        EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
    }
}

TEST(OpeningPunch, EdgePassPullsTheRimOntoTheOutline) {
    // Full quality-2 build: the rim vertices end on the outline, where the punch
    // value is 0, and no wall triangle turns over; the draft build leaves them on
    // the grid, well off it. Where a kept triangle has all three corners on the rim,
    // one of them stays just off the outline so that the triangle keeps its turn.
    const PunchPattern patterns[] = {PunchPattern::Circle, PunchPattern::Oval, PunchPattern::Square};
    for (PunchPattern pattern : patterns) {
        SCOPED_TRACE(static_cast<int>(pattern));
        Models::CeramicModel model = CylinderModel();
        model.PotteryMarks.push_back(PunchMark(1.0, 0.45, 8, pattern, 30));
        auto L = LayoutOf(model, Quality(2));
        Services::PunchField field(Services::BuildPunchShapes(model), L);
        MeshResult full = GenerateRevolutionMeshInternal(model, Quality(2), false);
        MeshResult draft = GenerateRevolutionMeshInternal(model, Quality(2), true);
        OpeningParts parts = PartsOf(full, L);
        auto rim = EdgeGridVertices(parts, L);
        ASSERT_GT(rim.size(), 20u);
        double worstFull = 0, worstDraft = 0;
        size_t onOutline = 0;
        for (auto [r, j] : rim) {
            auto valueAt = [&](const MeshResult& m) {
                const double* p = Vertex(m, Services::OuterIdx(r, j, L));
                return field.Eval(std::atan2(p[2], p[0]), p[1] / L.Height);
            };
            worstFull = std::max(worstFull, std::fabs(valueAt(full)));
            worstDraft = std::max(worstDraft, std::fabs(valueAt(draft)));
            // 1e-3 of the radius is 8 micrometres.
            if (std::fabs(valueAt(full)) < 1e-3) ++onOutline;
        }
        EXPECT_GE(static_cast<double>(onOutline), 0.8 * static_cast<double>(rim.size()));
        EXPECT_LT(worstFull, 0.05);
        EXPECT_GT(worstDraft, 0.03);
        // The outer wall's triangles all face away from the axis.
        for (size_t t = 0; t < parts.OuterWallTriangles; ++t) {
            const double* a = Vertex(full, full.Indices[3 * t]);
            const double* b = Vertex(full, full.Indices[3 * t + 1]);
            const double* c = Vertex(full, full.Indices[3 * t + 2]);
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double nx = u[1] * w[2] - u[2] * w[1], nz = u[0] * w[1] - u[1] * w[0];
            ASSERT_GT(nx * (a[0] + b[0] + c[0]) + nz * (a[2] + b[2] + c[2]), 0) << "triangle " << t;
        }
        auto report = CheckSolid(full.Vertices, full.Indices);
        EXPECT_TRUE(report.ClosedOutward()) << report.Describe();
    }
}

}  // namespace
