/*
 * Checks how the drawn points of a layer become a ring of a given number of (x, z) samples.
 * ExpandLayerPoints first completes the outline by the symmetry of the draw mode, and
 * ResampleLayer then walks the closed loop from its first point. Polygon outlines are sampled at
 * equal steps of length, while smooth ones take equal steps of the curve parameter between points.
 * The tests pin down the order of the samples as well as their positions, because the start and
 * the direction of a ring are part of the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "meshing/LayerResampling.h"

namespace {

using Kelmora::Models::DrawMode;
using Kelmora::Models::DrawnCrossSection;
using Kelmora::Models::DrawnPoint;
using Kelmora::Models::DrawShapeStyle;
namespace LR = Kelmora::Services::LayerResampling;

constexpr double kPi = std::numbers::pi;

// Defaults to a free, smooth outline; tests of straight edges have to ask for Polygon.
DrawnCrossSection Layer(std::vector<DrawnPoint> points, DrawMode mode = DrawMode::Free,
                        DrawShapeStyle style = DrawShapeStyle::Smooth) {
    DrawnCrossSection layer;
    layer.Points = std::move(points);
    layer.Mode = mode;
    layer.Style = style;
    return layer;
}

// A tolerance of 0 demands equal values. The size assertion leaves only this helper, which keeps
// the loop from reading past the shorter list while the calling test goes on.
void ExpectPoints(const std::vector<std::pair<double, double>>& got,
                  const std::vector<std::pair<double, double>>& want, double tol = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tol) << "point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, tol) << "point " << i;
    }
}

// Brings the symmetry helpers' DrawnPoint lists into the pair form that ResampleLayer returns, so
// one comparison serves both.
std::vector<std::pair<double, double>> AsPairs(const std::vector<DrawnPoint>& pts) {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : pts) out.emplace_back(p.X, p.Z);
    return out;
}

// With no points there is nothing to mirror or smooth, so mode and style must not matter. The 8
// samples start at (1, 0) and go round in steps of 45 degrees towards +z.
TEST(LoftResampling, LayerWithoutPointsIsTheUnitCircleWhateverModeAndStyle) {
    for (int mode = 0; mode <= 4; ++mode) {
        for (int style = 0; style <= 1; ++style) {
            const auto got = LR::ResampleLayer(
                Layer({}, static_cast<DrawMode>(mode), static_cast<DrawShapeStyle>(style)), 8);
            std::vector<std::pair<double, double>> want;
            for (int i = 0; i < 8; ++i) want.emplace_back(std::cos(2 * kPi * i / 8), std::sin(2 * kPi * i / 8));
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " style " << style);
            ExpectPoints(got, want);
        }
    }
}

// The outline has no length here, so dividing by the perimeter would give NaN. The tolerance of 0
// requires exact copies of the point.
TEST(LoftResampling, CoincidentPointsGiveCopiesOfThatPoint) {
    const std::vector<std::vector<DrawnPoint>> cases = {
        {{0.3, -0.2}},
        {{0.3, -0.2}, {0.3, -0.2}, {0.3, -0.2}, {0.3, -0.2}},
    };
    for (const auto& pts : cases) {
        for (int style = 0; style <= 1; ++style) {
            const auto got = LR::ResampleLayer(Layer(pts, DrawMode::Free, static_cast<DrawShapeStyle>(style)), 5);
            ExpectPoints(got, std::vector<std::pair<double, double>>(5, {0.3, -0.2}), 0);
        }
    }
}

TEST(LoftResampling, TwoSmoothPointsFollowThePolygonRule) {
    const auto got = LR::ResampleLayer(Layer({{0, 0}, {1, 0}}), 4);
    // Two points form a loop that goes there and back, 2 long in all. Four samples lie 0.5 apart,
    // so the last one is on the way back.
    ExpectPoints(got, {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 0}});
}

TEST(LoftResampling, SquarePolygonGivesCornersAndMidpointsInDrawingOrder) {
    const std::vector<DrawnPoint> square = {{0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}, {-0.7, 0.7}};
    const auto got = LR::ResampleLayer(Layer(square, DrawMode::Free, DrawShapeStyle::Polygon), 8);
    // The perimeter is 5.6, so 8 samples lie 0.7 apart and fall in turn on a corner and on the
    // middle of a side.
    ExpectPoints(got, {{0.7, 0.7}, {0.7, 0}, {0.7, -0.7}, {0, -0.7}, {-0.7, -0.7}, {-0.7, 0}, {-0.7, 0.7}, {0, 0.7}});
}

TEST(LoftResampling, PolygonSpreadsByLengthNotByPointNumber) {
    // A long edge and a short edge: the long one gets most samples.
    const std::vector<DrawnPoint> tri = {{0, 0}, {3, 0}, {3, 1}};
    const auto got = LR::ResampleLayer(Layer(tri, DrawMode::Free, DrawShapeStyle::Polygon), 12);
    const double perimeter = 3 + 1 + std::sqrt(10.0);
    for (int i = 0; i < 12; ++i) {
        const double target = i * perimeter / 12;
        // The perimeter is about 7.162 and the step about 0.597, so samples 0 to 5 lie on the long
        // edge. Later ones are on the other edges and are not checked here.
        if (target <= 3) {
            EXPECT_NEAR(got[i].first, target, 1e-12);
            EXPECT_NEAR(got[i].second, 0, 1e-12);
        }
    }
    // Counting by points would give each edge 4 samples and put this one at x = 1.5; by length it
    // lies at about 1.194.
    EXPECT_NEAR(got[2].first, 2 * perimeter / 12, 1e-12);
}

TEST(LoftResampling, SmoothOutlinePassesThroughEveryDrawnPoint) {
    const std::vector<DrawnPoint> pts = {{0.7, 0}, {0, 0.5}, {-0.6, 0}, {0.1, -0.8}};
    const auto got = LR::ResampleLayer(Layer(pts), 12);
    ASSERT_EQ(got.size(), 12u);
    // 12 samples over 4 points are 3 to an edge, so sample 3 * k falls on drawn point k whatever
    // the lengths of the edges.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[3 * k].first, pts[k].X, 1e-12);
        EXPECT_NEAR(got[3 * k].second, pts[k].Z, 1e-12);
    }
    // Catmull-Rom at t = 1/3 on the first edge.
    const double t = 1.0 / 3, t2 = t * t, t3 = t2 * t;
    // The x values around the first edge. The outline is closed, so the neighbour before the first
    // point is the last one, 0.1. The result is about 0.559, where a straight edge would give
    // 0.467.
    const double p0 = 0.1, p1 = 0.7, p2 = 0, p3 = -0.6;
    const double want =
        0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
    EXPECT_NEAR(got[1].first, want, 1e-12);
}

TEST(LoftResampling, ZeroOrNegativeCountGivesEmptyList) {
    const std::vector<DrawnPoint> pts = {{0.7, 0}, {0, 0.5}, {-0.6, 0}};
    // Checked with and without points, as the unit circle must respect the count too. A negative
    // count must not reach a container size, where it would turn into a huge unsigned number.
    for (int n : {0, -1, -1000}) {
        EXPECT_TRUE(LR::ResampleLayer(Layer(pts), n).empty()) << n;
        EXPECT_TRUE(LR::ResampleLayer(Layer({}), n).empty()) << n;
    }
}

TEST(LoftResampling, SymmetryExpansions) {
    // One point shows the order of the quadrants but not the direction within them; the two-point
    // cases below show that every second copy runs backwards, so that the outline goes on without
    // a jump.
    ExpectPoints(AsPairs(LR::MirrorBoth({{0.3, 0.4}})), {{0.3, 0.4}, {-0.3, 0.4}, {-0.3, -0.4}, {0.3, -0.4}}, 0);
    // Quarter turns from +x towards +z. The small tolerance is needed because the cosine of a
    // rounded pi / 2 is not exactly 0.
    ExpectPoints(AsPairs(LR::RotateCopies({{1, 0}}, 4)), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, 1e-15);
    ExpectPoints(AsPairs(LR::MirrorAlongZ({{0.2, 0.1}, {0.5, 0.3}})),
                 {{0.2, 0.1}, {0.5, 0.3}, {0.5, -0.3}, {0.2, -0.1}}, 0);
    // Two points of a quadrant, walked in the documented order.
    ExpectPoints(AsPairs(LR::MirrorBoth({{0.1, 0.9}, {0.8, 0.2}})),
                 {{0.1, 0.9}, {0.8, 0.2}, {-0.8, 0.2}, {-0.1, 0.9}, {-0.1, -0.9}, {-0.8, -0.2}, {0.8, -0.2},
                  {0.1, -0.9}},
                 0);
    EXPECT_TRUE(LR::RotateCopies({{1, 0}}, 0).empty());
}

// The mirrored half is appended in reverse, so a first point with Z = 0 comes back as the last
// one. Resampling has to cope with such a zero-length edge.
TEST(LoftResampling, PointOnMirrorLineIsRepeated) {
    const auto got = LR::MirrorAlongZ({{0.7, 0}, {0, 0.5}});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].X, 0.7);
    EXPECT_EQ(got[3].Z, 0.0);  // the repeat of the first point, a zero-length edge back to it
}

TEST(LoftResampling, ExpansionFollowsTheDrawMode) {
    const std::vector<DrawnPoint> pts = {{0.7, 0.1}, {0.3, 0.5}};
    struct Case {
        int Mode;
        size_t Count;
    };
    // Mode 0 doubles the two points, modes 1 and 2 make four copies, and mode 3 and values outside
    // the enum leave them as drawn.
    for (const Case c : {Case{0, 4}, Case{1, 8}, Case{2, 8}, Case{3, 2}, Case{9, 2}, Case{-1, 2}}) {
        const auto got = LR::ExpandLayerPoints(Layer(pts, static_cast<DrawMode>(c.Mode)));
        ASSERT_EQ(got.size(), c.Count) << "mode " << c.Mode;
        // The drawn points come first and unchanged in every mode, so the start of the ring does
        // not depend on the symmetry.
        EXPECT_EQ(got[0].X, 0.7);
        EXPECT_EQ(got[1].Z, 0.5);
    }
    // No points stay no points under symmetry, in keeping with the unit circle that such a layer
    // gives in every mode.
    EXPECT_TRUE(LR::ExpandLayerPoints(Layer({}, DrawMode::MirrorBoth)).empty());
    // The resampled outline starts at the first expanded point.
    const auto ring = LR::ResampleLayer(Layer(pts, DrawMode::Rotate4, DrawShapeStyle::Polygon), 16);
    EXPECT_EQ(ring[0].first, 0.7);
    EXPECT_EQ(ring[0].second, 0.1);
}

}  // namespace
