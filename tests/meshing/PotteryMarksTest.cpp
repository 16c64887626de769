#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "meshing/PotteryMarks.h"
#include "meshing/PotteryToolShapes.h"

namespace {

using Kelmora::Models::CeramicModel;
using Kelmora::Models::PotteryMark;
using Kelmora::Models::PotteryMarkType;
using Kelmora::Models::PotteryToolShape;
namespace PM = Kelmora::Services::PotteryMarks;

constexpr double kPi = std::numbers::pi;

// A straight wall: `columns` angles by `rows` heights, radius r, from y = 0 to
// y = height inclusive; vertex (row, column) at row * columns + column.
struct Wall {
    int Columns, Rows;
    double Radius, Height;
    std::vector<double> Vertices;

    Wall(int columns, int rows, double radius, double height)
        : Columns(columns), Rows(rows), Radius(radius), Height(height) {
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                const double a = -kPi + 2 * kPi * (i + 0.5) / columns;
                Vertices.push_back(radius * std::cos(a));
                Vertices.push_back(height * j / (rows - 1));
                Vertices.push_back(radius * std::sin(a));
            }
        }
    }
    int Count() const { return Columns * Rows; }
};

CeramicModel WallModel(double height = 100, double diameter = 100) {
    CeramicModel m;
    m.Height = height;
    m.Diameter = diameter;
    m.WallThickness = 2.5;
    return m;
}

PotteryMark Mark(PotteryMarkType type, double theta, double heightRatio, double radius, double depth,
                 PotteryToolShape shape = PotteryToolShape::Round) {
    PotteryMark mark;
    mark.Type = type;
    mark.Theta = theta;
    mark.HeightRatio = heightRatio;
    mark.Radius = radius;
    mark.Depth = depth;
    mark.Falloff = 0.5;
    mark.Shape = shape;
    return mark;
}

// Single probe vertices placed exactly where a test wants them.
std::vector<double> Probe(double radius, double angle, double y) {
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

double RadiusOf(const std::vector<double>& v, size_t i = 0) { return std::hypot(v[3 * i], v[3 * i + 2]); }

double MarkedRadius(const CeramicModel& model, std::vector<double> probe) {
    auto out = PM::ApplyPotteryVertexMarks(std::move(probe), model, 1);
    return RadiusOf(out);
}

TEST(PotteryMarks, NothingToDoHandsBackTheSameBuffer) {
    Wall wall(64, 33, 50, 100);
    const std::vector<double> before = wall.Vertices;
    std::vector<std::vector<PotteryMark>> cases = {
        {},
        {Mark(PotteryMarkType::Punched, 0, 0.5, 10, 2)},
        {Mark(PotteryMarkType::Pressed, 0, 0.5, 0, 2), Mark(PotteryMarkType::Pressed, 0, 0.5, 10, -1),
         Mark(PotteryMarkType::Pressed, 0, 0.5, std::nan(""), 2),
         Mark(PotteryMarkType::Pressed, 0, 0.5, 10, std::nan(""))},
        // Non-finite places and sizes are skipped.
        {Mark(PotteryMarkType::Pressed, std::nan(""), 0.5, 10, 2),
         Mark(PotteryMarkType::Pressed, 0, std::numeric_limits<double>::infinity(), 10, 2),
         Mark(PotteryMarkType::Raised, 0, 0.5, std::numeric_limits<double>::infinity(), 2)},
        {Mark(static_cast<PotteryMarkType>(7), 0, 0.5, 10, 2)},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        CeramicModel model = WallModel();
        model.PotteryMarks = cases[c];
        std::vector<double> v = wall.Vertices;
        const double* data = v.data();
        auto out = PM::ApplyPotteryVertexMarks(std::move(v), model, wall.Count());
        EXPECT_EQ(out.data(), data) << "case " << c;
        EXPECT_EQ(out, before) << "case " << c;
    }
}

TEST(PotteryMarks, PressedMarkWorkedExample) {
    // Shape 0 with radius 10 and falloff 0.5: a cone of half-size 5.5 mm.
    CeramicModel model = WallModel();
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 2)};
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 50)), 48, 1e-12);       // the full depth at the centre
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 52.75)), 49, 1e-12);    // half way: cone weight 0.5
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 55.5)), 50, 1e-12);     // the edge: no displacement
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 2.75 / 50, 50)), 49, 1e-12);  // along the circumference
    // The inner wall (after the outer count) never moves.
    std::vector<double> two = Probe(50, 0, 50);
    const auto inner = Probe(47.5, 0, 50);
    two.insert(two.end(), inner.begin(), inner.end());
    auto out = PM::ApplyPotteryVertexMarks(two, model, 1);
    EXPECT_NEAR(RadiusOf(out, 0), 48, 1e-12);
    EXPECT_EQ(RadiusOf(out, 1), RadiusOf(two, 1));
}

TEST(PotteryMarks, DisplacementLimits) {
    struct Case {
        PotteryMarkType Type;
        double Depth, Wall, Want;
    };
    const Case cases[] = {
        {PotteryMarkType::Pressed, 10, 2.5, 48},     // cut at 0.8 x wall = 2
        {PotteryMarkType::Pressed, 10, 0.5, 49.5},   // cut at the 0.5 mm floor
        {PotteryMarkType::Raised, 10, 2.5, 53.75},   // cut at 1.5 x wall
        {PotteryMarkType::Raised, 1, 2.5, 51},
        // A negative wall never inverts the range: no outward room, 0.5 mm inward.
        {PotteryMarkType::Raised, 1, -1, 50},
        {PotteryMarkType::Pressed, 2, -1, 49.5},
        {PotteryMarkType::Pressed, 2, std::nan(""), 49.5},
    };
    for (const Case& c : cases) {
        CeramicModel model = WallModel();
        model.WallThickness = c.Wall;
        model.PotteryMarks = {Mark(c.Type, 0, 0.5, 10, c.Depth)};
        EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 50)), c.Want, 1e-12)
            << "type " << static_cast<int>(c.Type) << " depth " << c.Depth << " wall " << c.Wall;
    }
}

TEST(PotteryMarks, OverlappingMarksAddBeforeTheCut) {
    CeramicModel model = WallModel();
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 0.75),
                          Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 0.75)};
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 50)), 48.5, 1e-12);
    model.PotteryMarks.push_back(Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 0.75));
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 50)), 48, 1e-12);  // 2.25 cut at 2
    model.PotteryMarks.push_back(Mark(PotteryMarkType::Raised, 0, 0.5, 10, 1));
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 50)), 48.75, 1e-12);  // 2.25 - 1
}

TEST(PotteryMarks, TopEdgeNeverMoves) {
    CeramicModel model = WallModel();
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0, 1.0, 10, 2)};
    EXPECT_EQ(MarkedRadius(model, Probe(50, 0, 100)), 50);
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 99.9)), 50 - 2 * (1 - 0.1 / 5.5), 1e-9);
}

TEST(PotteryMarks, RotationSwapsTheMarkAxes) {
    // Shape 3 with radius 10: 16 mm along the circumference, 4.5 mm along the height.
    CeramicModel model = WallModel();
    PotteryMark mark = Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 1, PotteryToolShape::Ribbon);
    model.PotteryMarks = {mark};
    const auto around = Probe(50, 8.0 / 50, 50);  // 8 mm along the circumference
    const auto up = Probe(50, 0, 58);             // 8 mm up
    EXPECT_LT(MarkedRadius(model, around), 50);
    EXPECT_EQ(MarkedRadius(model, up), 50);
    mark.RotationDeg = 90;
    model.PotteryMarks = {mark};
    EXPECT_EQ(MarkedRadius(model, around), 50);
    EXPECT_LT(MarkedRadius(model, up), 50);
}

TEST(PotteryMarks, MarkAcrossTheSeamReachesBothSides) {
    CeramicModel model = WallModel();
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, kPi, 0.5, 10, 1)};
    EXPECT_NEAR(MarkedRadius(model, Probe(50, -kPi + 0.001, 50)), 49, 1e-2);
    EXPECT_NEAR(MarkedRadius(model, Probe(50, kPi - 0.001, 50)), 49, 1e-2);
}

TEST(PotteryMarks, MarkCoveringTheWholeCircumferenceCountsOnce) {
    // A slender vessel: the mark's column range spans every column.
    CeramicModel model = WallModel(100, 10);
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0, 0.5, 30, 0.3)};
    EXPECT_NEAR(MarkedRadius(model, Probe(5, 0, 50)), 4.7, 1e-12);
    EXPECT_EQ(MarkedRadius(model, Probe(5, kPi * 0.999, 80)), 5);  // beyond its height
}

TEST(PotteryMarks, SquareStampDisplacesOnlyItsInscribedDisc) {
    CeramicModel model = WallModel();
    model.PotteryStampSnapStrength = 0;
    // Shape 18 is the square stamp: half-size = radius.
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 1, static_cast<PotteryToolShape>(18))};
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 5.0 / 50, 55)), 49, 1e-12);   // (0.5, 0.5): inside the disc
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 59.5)), 49, 1e-12);        // full depth up to the edge
    EXPECT_EQ(MarkedRadius(model, Probe(50, 7.5 / 50, 57.5)), 50);          // a corner: outside the disc
}

TEST(PotteryMarks, StampSnapMovesVerticesOntoTheOutlineAlongTheSurface) {
    Wall wall(720, 201, 50, 100);
    CeramicModel model = WallModel();
    PotteryMark star = Mark(PotteryMarkType::Pressed, 0.3, 0.5, 15, 1, PotteryToolShape::StampStar);
    model.PotteryMarks = {star};

    // Without snapping every vertex only moves radially.
    model.PotteryStampSnapStrength = 0;
    auto plain = PM::ApplyPotteryVertexMarks(wall.Vertices, model, wall.Count());
    int moved = 0;
    for (int i = 0; i < wall.Count(); ++i) {
        EXPECT_EQ(plain[3 * i + 1], wall.Vertices[3 * i + 1]);
        EXPECT_NEAR(std::atan2(plain[3 * i + 2], plain[3 * i]),
                    std::atan2(wall.Vertices[3 * i + 2], wall.Vertices[3 * i]), 1e-12);
        if (RadiusOf(plain, i) < 49.999) ++moved;
    }
    EXPECT_GT(moved, 0);

    // With full strength the vertices close to the edge end next to the
    // outline; those well away from it stay where they were.
    model.PotteryStampSnapStrength = 1;
    auto snapped = PM::ApplyPotteryVertexMarks(wall.Vertices, model, wall.Count());
    namespace PT = Kelmora::Services::PotteryTools;
    const auto* outline = PT::PolyForPatternProfile(PT::ShapeProfile(star.Shape, 15, 0.5).Profile);
    ASSERT_NE(outline, nullptr);
    auto edgeDistance = [&](const std::vector<double>& v, int i) {
        const double nu = std::remainder(std::atan2(v[3 * i + 2], v[3 * i]) - 0.3, 2 * kPi) * 50 / 15;
        const double nv = (v[3 * i + 1] - 50) / 15;
        return std::abs(PT::PolygonSdfSigned(*outline, -nu, nv));
    };
    int close = 0, onEdge = 0;
    for (int i = 0; i < wall.Count(); ++i) {
        const double r = RadiusOf(snapped, i);
        EXPECT_TRUE(std::abs(r - 50) < 1e-9 || std::abs(r - 49) < 1e-9) << i;  // slid, not pushed
        const double before = edgeDistance(wall.Vertices, i);
        if (before >= 0.15) {
            EXPECT_EQ(snapped[3 * i + 1], wall.Vertices[3 * i + 1]) << i;
        } else if (before <= 0.045) {
            ++close;
            if (edgeDistance(snapped, i) < 0.002) ++onEdge;
        }
    }
    EXPECT_GT(close, 100);
    EXPECT_GT(onEdge, close * 9 / 10);
}

TEST(PotteryMarks, OnlyTheNewest4000MarksCount) {
    CeramicModel model = WallModel();
    model.PotteryMarks.push_back(Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 2));  // the oldest
    for (int i = 0; i < 3999; ++i) model.PotteryMarks.push_back(Mark(PotteryMarkType::Pressed, 2, 0.5, 1, 1));
    EXPECT_NEAR(MarkedRadius(model, Probe(50, 0, 50)), 48, 1e-12);
    model.PotteryMarks.push_back(Mark(PotteryMarkType::Pressed, 2, 0.5, 1, 1));
    EXPECT_EQ(MarkedRadius(model, Probe(50, 0, 50)), 50);
}

TEST(PotteryMarks, OuterCountIsBoundedByTheArray) {
    CeramicModel model = WallModel();
    model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0, 0.5, 10, 2)};
    auto out = PM::ApplyPotteryVertexMarks(Probe(50, 0, 50), model, 1000);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(RadiusOf(out), 48, 1e-12);
    EXPECT_EQ(RadiusOf(PM::ApplyPotteryVertexMarks(Probe(50, 0, 50), model, -5)), 50);
}

}  // namespace

namespace {

// Two triangles per quad of the wall, facing out; the seam column joins the last to the first.
std::vector<uint32_t> WallTriangles(const Wall& wall) {
    std::vector<uint32_t> t;
    for (int j = 0; j + 1 < wall.Rows; ++j)
        for (int i = 0; i < wall.Columns; ++i) {
            const uint32_t a = j * wall.Columns + i, b = j * wall.Columns + (i + 1) % wall.Columns;
            const uint32_t c = a + wall.Columns, d = b + wall.Columns;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    return t;
}

// Triangles turned over round the axis (angle, height) or left with next to no area.
int FoldedTriangles(const std::vector<double>& before, const std::vector<double>& after, const std::vector<uint32_t>& t) {
    auto flat = [](const std::vector<double>& v, uint32_t a, uint32_t b, uint32_t c) {
        auto phi = [&](uint32_t k) { return std::atan2(v[3 * k + 2], v[3 * k]); };
        const double ub = std::remainder(phi(b) - phi(a), 2 * kPi), uc = std::remainder(phi(c) - phi(a), 2 * kPi);
        return ub * (v[3 * c + 1] - v[3 * a + 1]) - uc * (v[3 * b + 1] - v[3 * a + 1]);
    };
    int folded = 0;
    for (size_t k = 0; k < t.size(); k += 3) {
        const double was = flat(before, t[k], t[k + 1], t[k + 2]), is = flat(after, t[k], t[k + 1], t[k + 2]);
        if (is * was <= 0) ++folded;
    }
    return folded;
}

}  // namespace

// Sliding onto a square's straight edges pulls whole rows onto one line and its corners'
// neighbours onto one point; given the triangles, those slides are taken back.
TEST(PotteryMarks, StampSnapNeverFoldsTheWallItIsGivenTheTrianglesOf) {
    Wall wall(384, 161, 30, 60);
    const auto triangles = WallTriangles(wall);
    CeramicModel model = WallModel(60, 60);
    for (auto shape : {PotteryToolShape::StampSquare, PotteryToolShape::StampStar, PotteryToolShape::RollerHeart}) {
        model.PotteryMarks = {Mark(PotteryMarkType::Pressed, 0.4, 0.5, 6, 1.2, shape)};
        const auto loose = PM::ApplyPotteryVertexMarks(wall.Vertices, model, wall.Count());
        const auto kept = PM::ApplyPotteryVertexMarks(wall.Vertices, model, wall.Count(), triangles);
        EXPECT_GT(FoldedTriangles(wall.Vertices, loose, triangles), 0) << static_cast<int>(shape);
        EXPECT_EQ(FoldedTriangles(wall.Vertices, kept, triangles), 0) << static_cast<int>(shape);
        // Away from the outlines both agree: the stamp's floor and the untouched wall.
        int same = 0;
        for (int i = 0; i < wall.Count(); ++i) same += loose[3 * i] == kept[3 * i] && loose[3 * i + 2] == kept[3 * i + 2];
        EXPECT_GT(same, wall.Count() * 9 / 10);
    }
}
