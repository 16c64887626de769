/*
 * Checks how a tool shape, blade orientation, radius and falloff turn into two extents, a
 * sharpness and a profile, and how that profile then weighs a point under the tool. Expected
 * numbers are written out as literals, so a changed factor or curve fails here. The helpers cast
 * plain integers to the enums, which lets the tests reach values that have no row or curve of
 * their own. The later tests cover the outline polygons and the stamp profiles, where an outline
 * decides the weight instead of the distance from the centre.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "meshing/PotteryToolShapes.h"

namespace {

using Kelmora::Models::BladeOrientation;
using Kelmora::Models::CarveFalloffProfile;
using Kelmora::Models::PotteryToolShape;
namespace PT = Kelmora::Services::PotteryTools;

PT::ToolProfile Shape(int shape, int orientation, double radius, double falloff) {
    return PT::ShapeProfile(static_cast<PotteryToolShape>(shape), static_cast<BladeOrientation>(orientation), radius,
                            falloff);
}

// The profile is compared as an integer so that a failure prints its number.
void ExpectProfile(const PT::ToolProfile& got, double u, double v, double sharpness, int profile) {
    EXPECT_NEAR(got.U, u, 1e-12);
    EXPECT_NEAR(got.V, v, 1e-12);
    EXPECT_NEAR(got.Sharpness, sharpness, 1e-12);
    EXPECT_EQ(static_cast<int>(got.Profile), profile);
}

TEST(PotteryToolShapes, WorkedProfilesAndOrientations) {
    // Orientation 1 gives the plain row: 10 * 0.55 = 5.5, and falloff 0.5 lies midway between
    // sharpness 0.45 and 0.1, at 0.275.
    ExpectProfile(Shape(0, 1, 10, 0.5), 5.5, 5.5, 0.275, 0);
    // Orientation 2 scales both extents by 0.55 (5.5 becomes 3.025), adds 0.15 to the sharpness
    // and turns the cone into profile 4. For shape 7 below, 0.9 + 0.15 would pass 1, so the
    // sharpness stops at 1.0.
    ExpectProfile(Shape(0, 2, 10, 0.5), 3.025, 3.025, 0.425, 4);
    // Orientation 0 widens by 1.25 to 6.875, takes 0.2 off the sharpness and turns the cone into a
    // plateau.
    ExpectProfile(Shape(0, 0, 10, 0.5), 6.875, 6.875, 0.075, 2);
    // The overload without an orientation must agree with orientation 1.
    ExpectProfile(PT::ShapeProfile(PotteryToolShape::Round, 10, 0.5), 5.5, 5.5, 0.275, 0);
    // Orientations outside the three cases leave the profile as it is.
    ExpectProfile(Shape(0, 3, 10, 0.5), 5.5, 5.5, 0.275, 0);
    ExpectProfile(Shape(0, -1, 10, 0.5), 5.5, 5.5, 0.275, 0);
    // Narrowing keeps a profile other than cone or plateau.
    ExpectProfile(Shape(7, 2, 10, 0), 11 * 0.55, 4.5 * 0.55, 1.0, 3);
}

// Falloff 2 acts as 1 and -1 as 0. NaN must also end up as 0, because it would otherwise spread
// into the sharpness.
TEST(PotteryToolShapes, FalloffIsClampedToUnitRange) {
    ExpectProfile(Shape(0, 1, 10, 2), 5.5, 5.5, 0.1, 0);
    ExpectProfile(Shape(0, 1, 10, -1), 5.5, 5.5, 0.45, 0);
    ExpectProfile(Shape(0, 1, 10, std::nan("")), 5.5, 5.5, 0.45, 0);
}

TEST(PotteryToolShapes, StampsIgnoreOrientationAndUnknownShapesTakeTheLastRow) {
    // Both extents stay at the full radius 7 and the sharpness at 0, so neither the orientation
    // factors nor the falloff reach a stamp.
    for (int o = 0; o <= 2; ++o) ExpectProfile(Shape(12, o, 7, 0.3), 7, 7, 0, 5);
    // 29 is the first value past the table below, so it guards the upper bound, as -1 guards the
    // lower one. At falloff 0.25 the sharpness is 0.5 - 0.1 = 0.4.
    for (int shape : {40, 29, -1}) {
        for (double f : {0.0, 0.25, 1.0}) ExpectProfile(Shape(shape, 1, 3, f), 3, 3, 0.5 - 0.4 * f, 0);
    }
}

TEST(PotteryToolShapes, ShapeTable) {
    struct Row {
        double Uf, Vf, S0, S1;
        int Profile;
    };
    // The row index is the numeric value of the shape, so reordering the enum breaks this table.
    // S0 and S1 are the sharpness at falloff 0 and 1.
    const Row rows[29] = {
        {0.55, 0.55, 0.45, 0.1, 0}, {1.7, 1.7, 0.1, 0, 0},      {0.85, 0.85, 0.75, 0.3, 0},
        {1.6, 0.45, 0.65, 0.25, 0}, {0.3, 0.3, 0.95, 0.55, 4},  {0.45, 0.55, 0.5, 0.2, 1},
        {0.7, 0.7, 0.3, 0.05, 2},   {1.1, 0.45, 0.9, 0.65, 3},  {1.2, 0.85, 0.4, 0.15, 2},
        {0.18, 0.5, 0.8, 0.5, 4},   {0.4, 0.4, 0.45, 0.15, 2},  {1, 1, 0, 0, 2},
        {1, 1, 0, 0, 5},            {1, 1, 0, 0, 6},            {0.55, 0.55, 0.55, 0.25, 2},
        {1, 1, 0, 0, 7},            {1.1, 0.45, 0.7, 0.4, 2},   {1, 1, 0, 0, 8},
        {1, 1, 0, 0, 9},            {1, 1, 0, 0, 10},           {0.5, 0.5, 0.55, 0.25, 2},
        {0.55, 0.55, 0, 0, 7},      {0.8, 0.35, 0.7, 0.4, 2},   {0.55, 0.55, 0, 0, 2},
        {0.55, 0.55, 0, 0, 5},      {0.55, 0.55, 0, 0, 6},      {0.55, 0.55, 0, 0, 8},
        {0.55, 0.55, 0, 0, 9},      {0.55, 0.55, 0, 0, 10},
    };
    for (int s = 0; s < 29; ++s) {
        SCOPED_TRACE(::testing::Message() << "shape " << s);
        const Row& r = rows[s];
        // Radius 2 rather than 1 shows that the extents scale with the radius. Shape 3 gives 3.2
        // by 0.9.
        ExpectProfile(Shape(s, 1, 2, 0), 2 * r.Uf, 2 * r.Vf, r.S0, r.Profile);
        ExpectProfile(Shape(s, 1, 2, 1), 2 * r.Uf, 2 * r.Vf, r.S1, r.Profile);
    }
}

// Takes the squared distance from the centre, not the distance itself.
double Radial(double r2, double sharpness, int profile) {
    return PT::EvaluateFalloff(r2, sharpness, static_cast<CarveFalloffProfile>(profile));
}

TEST(PotteryToolShapes, EveryProfileIsOneAtTheCentreAndZeroFromTheRim) {
    // The last three values name no known profile and must keep the same limits. The comparisons
    // are exact, so a curve may not leave a small remainder at the rim.
    for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 42, -3}) {
        for (double sharp : {0.0, 0.5, 1.0}) {
            EXPECT_EQ(PT::EvaluateFalloff(0.0, 0.0, sharp, static_cast<CarveFalloffProfile>(p)), 1.0) << p;
            EXPECT_EQ(Radial(1.0, sharp, p), 0.0) << p;
            EXPECT_EQ(Radial(4.0, sharp, p), 0.0) << p;
        }
    }
}

TEST(PotteryToolShapes, RadialCurveWorkedValues) {
    struct Case {
        int Profile;
        double Sharpness, D, Want;
    };
    // The plateau edge moves from 0.55 to 0.9 as sharpness goes from 0 to 1, and the slope runs
    // from there to the rim: (0.55 + 1) / 2 = 0.775 is its middle. In the smooth row with
    // sharpness 0.5, lin is 0.2, smoothstep gives 0.104, and the blend towards 1 gives 0.4176.
    const Case cases[] = {
        {0, 0.3, 0.5, 0.5},                  // cone
        {1, 0.3, 0.6, 0.8},                  // dome
        {3, 0.3, 0.5, 0.0625},               // spike
        {2, 0.0, 0.55, 1.0},                 // plateau edge at sharpness 0
        {2, 0.0, 0.775, 0.5},                // half way down the slope
        {2, 1.0, 0.9, 1.0},                  // plateau reaches 0.9 at sharpness 1
        {2, 1.0, 0.95, 0.5},
        {4, 1.0, 0.9, 1.0},                  // smooth, sharpness 1: the whole disc
        {4, 0.0, 0.5, 0.5},                  // plain smoothstep of lin
        {4, 0.0, 0.8, 0.2 * 0.2 * (3 - 0.4)},
        {4, 0.5, 0.8, 0.104 + (1 - 0.104) * 0.35},
        {5, 0.0, 0.99, 1.0},                 // discs
        {6, 0.0, 0.99, 1.0},
        {12, 0.0, 0.5, 0.5},                 // unknown values take the smooth curve
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Radial(c.D * c.D, c.Sharpness, c.Profile), c.Want, 1e-12)
            << "profile " << c.Profile << " d " << c.D;
    }
}

TEST(PotteryToolShapes, PatternOutlines) {
    const auto* star = PT::PolyForPatternProfile(CarveFalloffProfile::Star);
    const auto* heart = PT::PolyForPatternProfile(CarveFalloffProfile::Heart);
    // The checks below dereference both pointers, so a null has to end the test here.
    ASSERT_NE(star, nullptr);
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(star, PT::PolyForPatternProfile(CarveFalloffProfile::Star));  // shared, built once
    ASSERT_EQ(star->size(), 10u);
    EXPECT_NEAR((*star)[0].first, 0, 1e-15);
    EXPECT_NEAR((*star)[0].second, 1, 1e-15);
    // Star points alternate between tips at radius 1 and inner corners at 0.42.
    EXPECT_NEAR(std::hypot((*star)[1].first, (*star)[1].second), 0.42, 1e-15);
    ASSERT_EQ(heart->size(), 48u);
    // Points 0 and 24 lie half a loop apart: the notch at about 0.294 and the lower tip at -1.
    EXPECT_NEAR((*heart)[0].second, 5.0 / 17, 1e-15);
    EXPECT_NEAR((*heart)[24].second, -1, 1e-12);
    EXPECT_EQ(PT::PolyForPatternProfile(CarveFalloffProfile::Diamond)->size(), 4u);
    EXPECT_EQ(PT::PolyForPatternProfile(CarveFalloffProfile::Triangle)->size(), 3u);
    EXPECT_EQ(PT::PolyForPatternProfile(CarveFalloffProfile::Hexagon)->size(), 6u);
    // Null tells the caller that a profile has no outline.
    EXPECT_EQ(PT::PolyForPatternProfile(CarveFalloffProfile::Smooth), nullptr);
    EXPECT_EQ(PT::PolyForPatternProfile(static_cast<CarveFalloffProfile>(11)), nullptr);
}

TEST(PotteryToolShapes, PolygonTests) {
    const auto& square = *PT::PolyForPatternProfile(CarveFalloffProfile::Square);
    const auto& diamond = *PT::PolyForPatternProfile(CarveFalloffProfile::Diamond);
    // The distance is positive inside and negative outside. At (0.5, 0.9) the nearest side is y =
    // 1, hence 0.1.
    EXPECT_NEAR(PT::PolygonSdfSigned(square, 0, 0), 1, 1e-12);
    EXPECT_NEAR(PT::PolygonSdfSigned(square, 2, 0), -1, 1e-12);
    EXPECT_NEAR(PT::PolygonSdfSigned(square, 0.5, 0.9), 0.1, 1e-12);
    EXPECT_TRUE(std::isinf(PT::PolygonSdfSigned({}, 0, 0)));
    EXPECT_FALSE(PT::PointInPolygon({}, 0, 0));

    EXPECT_TRUE(PT::PointInStar(0, 0.5));
    EXPECT_FALSE(PT::PointInStar(0.5, 0.5));
    EXPECT_TRUE(PT::PointInHeart(0, 0));
    EXPECT_FALSE(PT::PointInHeart(0, 0.5));  // above the notch
    EXPECT_TRUE(PT::PointInPolygon(square, 0.9, 0.9));
    EXPECT_FALSE(PT::PointInPolygon(diamond, 0.9, 0.9));

    // The point lies 0.05 inside the edge, half of the 0.1 band, so it counts half. With a band of
    // 0 the result is a plain inside test.
    EXPECT_NEAR(PT::PolygonAaInside(square, 0.95, 0, 0.1), 0.5, 1e-12);
    EXPECT_EQ(PT::PolygonAaInside(square, 1.5, 0, 0.1), 0);
    EXPECT_EQ(PT::PolygonAaInside(square, 0.5, 0.2, 0), 1);
}

TEST(PotteryToolShapes, StampFalloffIsAHardEdgeInsideTheOutline) {
    // Here u * u + v * v is 1.62, which a radial curve would turn into 0.
    EXPECT_EQ(PT::EvaluateFalloff(0.9, 0.9, 0, CarveFalloffProfile::Square), 1);  // outside the unit disc too
    EXPECT_EQ(PT::EvaluateFalloff(0.9, 0.9, 0, CarveFalloffProfile::Diamond), 0);
    EXPECT_EQ(PT::EvaluateFalloff(0.5, 0.5, 0, CarveFalloffProfile::Star), 0);
    EXPECT_EQ(PT::EvaluateFalloff(0.0, 0.9, 0, CarveFalloffProfile::Star), 1);
}

}  // namespace
