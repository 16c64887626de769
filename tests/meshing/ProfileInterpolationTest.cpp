/*
 * Checks the resampling of a profile into a requested number of points, spread evenly over the
 * stretches between control points. The interpolation mode of a stretch's first point decides
 * whether it is a straight line or a Catmull-Rom curve. Curved results are compared with a closed
 * formula or with CatmullRom itself, whose end values the last test pins down.
 */
#include <gtest/gtest.h>

#include "model/ProfileInterpolation.h"
#include "RevolutionFixtures.h"

namespace Kelmora::Services {
namespace {

using Testing::Point;
using Testing::Profile;

// The requested count of 100 has no effect here. The point keeps its selection and mode, which
// resampled points do not.
TEST(ProfileInterpolation, FewerThanTwoPointsComeBackAsTheyAre) {
    EXPECT_TRUE(InterpolateProfile({}, 100).empty());
    std::vector<Models::ProfilePoint> one{Point(0.3, 0.4, true)};
    one[0].IsSelected = true;
    auto result = InterpolateProfile(one, 100);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].X, 0.3);
    EXPECT_EQ(result[0].Y, 0.4);
    EXPECT_TRUE(result[0].IsSelected);
    EXPECT_EQ(result[0].Interpolation, Models::PointInterpolation::Linear);
}

TEST(ProfileInterpolation, CountBelowTwo) {
    auto points = Profile({{1, 0}, {0.5, 0.5}, {2, 1}});
    EXPECT_TRUE(InterpolateProfile(points, 0).empty());
    EXPECT_TRUE(InterpolateProfile(points, -3).empty());
    // A single sample has no spacing, since i / (count - 1) would divide by zero; the first point
    // is the answer.
    auto single = InterpolateProfile(points, 1);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].X, 1);
    EXPECT_EQ(single[0].Y, 0);
}

TEST(ProfileInterpolation, TwoSmoothPointsCrowdTowardsTheEnds) {
    const int count = 11;
    auto result = InterpolateProfile(Profile({{1, 0}, {3, 2}}), count);
    ASSERT_EQ(result.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        double t = double(i) / (count - 1);
        // This is Catmull-Rom with each end point doubled as its own missing neighbour. Its slope
        // is 0.5 at both ends and 1.25 in the middle; t = 0.1 gives f = 0.064, so X = 1.128.
        double f = 0.5 * t + 1.5 * t * t - t * t * t;
        EXPECT_NEAR(result[i].X, 1 + 2 * f, 1e-12) << i;
        EXPECT_NEAR(result[i].Y, 2 * f, 1e-12) << i;
        EXPECT_FALSE(result[i].IsSelected);
        EXPECT_EQ(result[i].Interpolation, Models::PointInterpolation::Smooth);
    }
    EXPECT_EQ(result.front().X, 1);
    EXPECT_EQ(result.front().Y, 0);
}

TEST(ProfileInterpolation, StraightFirstPointSpacesEvenly) {
    // The second point is smooth, yet the stretch stays straight because only its starting point
    // counts.
    auto result = InterpolateProfile({Point(1, 0, true), Point(3, 2)}, 5);
    ASSERT_EQ(result.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(result[i].X, 1 + 0.5 * i, 1e-12);
        EXPECT_NEAR(result[i].Y, 0.5 * i, 1e-12);
        // Samples carry the default interpolation, not that of their stretch.
        EXPECT_EQ(result[i].Interpolation, Models::PointInterpolation::Smooth);
    }
}

TEST(ProfileInterpolation, ThreePointsFiveSamples) {
    auto points = Profile({{0.2, 0}, {0.8, 0.3}, {0.5, 1}});
    auto result = InterpolateProfile(points, 5);
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0].X, 0.2);
    EXPECT_EQ(result[0].Y, 0);
    // Five samples over two stretches step by half a stretch, so sample 2 falls on the middle
    // control point and must match it exactly.
    EXPECT_EQ(result[2].X, 0.8);
    EXPECT_EQ(result[2].Y, 0.3);
    EXPECT_NEAR(result[4].X, 0.5, 1e-12);
    EXPECT_NEAR(result[4].Y, 1, 1e-12);
    // Sample 1 is halfway along stretch 0. No point comes before it, so 0.2 is passed twice,
    // giving X = 0.51875.
    EXPECT_DOUBLE_EQ(result[1].X, CatmullRom(0.2, 0.2, 0.8, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(result[1].Y, CatmullRom(0, 0, 0.3, 1, 0.5));
    EXPECT_DOUBLE_EQ(result[3].X, CatmullRom(0.2, 0.8, 0.5, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(result[3].Y, CatmullRom(0, 0.3, 1, 1, 0.5));
}

TEST(ProfileInterpolation, StraightStretchBetweenSmoothOnes) {
    // Stretch 1 (from point 1 to 2) is straight; stretch 0 bends towards point 2.
    std::vector<Models::ProfilePoint> points{Point(0, 0), Point(1, 0.5, true), Point(1, 1), Point(0, 1.5)};
    const int count = 31;  // ten samples per stretch
    auto result = InterpolateProfile(points, count);
    // Both ends of the straight stretch are included, so the joins with the curves are checked
    // too.
    for (int i = 10; i <= 20; ++i) {
        EXPECT_NEAR(result[i].X, 1, 1e-12) << i;
        EXPECT_NEAR(result[i].Y, 0.5 + 0.05 * (i - 10), 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(result[5].X, CatmullRom(0, 0, 1, 1, 0.5));
    // A straight line would give 0.25 here; the pull of point 2 lowers it to 0.21875.
    EXPECT_DOUBLE_EQ(result[5].Y, CatmullRom(0, 0, 0.5, 1, 0.5));
}

TEST(ProfileInterpolation, InputIsNotChanged) {
    auto points = Profile({{0.2, 0}, {0.8, 0.3}, {0.5, 1}});
    // Selecting one point makes a cleared or moved flag visible.
    points[1].IsSelected = true;
    auto copy = points;
    InterpolateProfile(points, 17);
    ASSERT_EQ(points.size(), copy.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].X, copy[i].X);
        EXPECT_EQ(points[i].Y, copy[i].Y);
        EXPECT_EQ(points[i].IsSelected, copy[i].IsSelected);
    }
}

TEST(ProfileInterpolation, CatmullRomPassesThroughItsEnds) {
    // At t = 0 the outer values 3 and 2 must drop out completely; at t = 1 the terms are summed,
    // so rounding is allowed.
    EXPECT_EQ(CatmullRom(3, -1.25, 7, 2, 0), -1.25);
    EXPECT_NEAR(CatmullRom(3, -1.25, 7, 2, 1), 7, 1e-12);
    EXPECT_EQ(Lerp(2, 6, 0.25), 3);
}

}  // namespace
}  // namespace Kelmora::Services
