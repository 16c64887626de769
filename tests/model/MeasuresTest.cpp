/*
 * Checks the vessel measures taken from a revolution profile: base radius, width at a height,
 * widest diameter, total height, anatomy markers, volume and the text shown for them. The models
 * come from WithProfile or Straight, which put x as a share of the base radius and y as a share of
 * the height. Straight is used where a figure has to be worked out by hand, while smooth profiles
 * show where the curve departs from the straight line. Scales are set on the model afterwards, so
 * a test can compare the same profile with and without them.
 */
#include "model/Measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Kelmora::Models {
namespace {

// With the default 100 by 100 the base radius is 50 mm, so an x of 1 means 50 mm and a y of 1
// means 100 mm. The expected values below are built on that.
CeramicModel WithProfile(std::vector<std::pair<double, double>> xy, double diameter = 100, double height = 100,
                         PointInterpolation how = PointInterpolation::Smooth) {
    CeramicModel m;
    m.Diameter = diameter;
    m.Height = height;
    for (auto [x, y] : xy) m.RevolutionProfile.push_back(ProfilePoint{x, y, false, how});
    return m;
}

// Straight stretches: the curve is the polyline through the points, so the figures are exact.
CeramicModel Straight(std::vector<std::pair<double, double>> xy) {
    return WithProfile(std::move(xy), 100, 100, PointInterpolation::Linear);
}

// The base radius comes from Diameter alone: 100 / 2 = 50, even when the profile reaches x = 2. A
// zero or NaN diameter falls back to 80 / 2 = 40.
TEST(Measures, RadiusBaseIsHalfTheDiameterAsMeshed) {
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {1, 1}}, 100)), 50);
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {2, 1}}, 100)), 50) << "a wider profile is a wider vessel";
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {1, 1}}, 0)), 40) << "no diameter: the mesher's 80 mm";
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {1, 1}}, std::nan(""))), 40);
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({}, 100)), 50);
}

TEST(Measures, SamplersReadTheCurveAndDifferAtTheirEdges) {
    CeramicModel empty = WithProfile({});
    // With no points the two samplers part: one answers 0.5, the other 1.0. A change that merges
    // them has to keep both answers.
    EXPECT_DOUBLE_EQ(SampleProfileX(empty, 0.3), 0.5);
    EXPECT_DOUBLE_EQ(SampleProfileXAtHr(empty, 0.3), 1.0);
    CeramicModel m = Straight({{0.4, 0.2}, {0.8, 0.6}, {0.6, 0.6}, {1.0, 0.9}});
    // Heights outside the profile take the nearest end point's x, with no extrapolation. At 0.4,
    // halfway from 0.2 to 0.6, x is 0.4 + 0.5 * 0.4 = 0.6. At 0.6 the points 0.8 and 0.6 share the
    // height and the larger counts.
    struct Case { double hr, overlay, pottery; } cases[] = {
        {0.1, 0.4, 0.4},    // below the first point
        {0.95, 1.0, 1.0},   // above the last
        {0.4, 0.6, 0.6},    // inside the first pair
        {0.6, 0.8, 0.8},    // the widest of the crossings at one height
        {-1, 0.4, 0.4},
    };
    for (auto c : cases) {
        EXPECT_NEAR(SampleProfileX(m, c.hr), c.overlay, 1e-9) << c.hr;
        EXPECT_NEAR(SampleProfileXAtHr(m, c.hr), c.pottery, 1e-9) << c.hr;
    }
    // A flat step: the vessel at that height reaches its outer end.
    CeramicModel flat = WithProfile({{0.4, 0.5}, {0.8, 0.5}});
    EXPECT_DOUBLE_EQ(SampleProfileXAtHr(flat, 0.5), 0.8);
    EXPECT_DOUBLE_EQ(SampleProfileX(flat, 0.5), 0.8);
    EXPECT_DOUBLE_EQ(SampleProfileXAtHr(WithProfile({{0.7, 0.5}}), 0.1), 0.7);
    // Between smooth points the curve, not the straight line, gives the width.
    CeramicModel bulge = WithProfile({{0.5, 0}, {1, 0.4}, {1, 0.7}, {0.8, 1}});
    // Both neighbours of 0.55 have x = 1, so straight interpolation would give exactly 1. Only the
    // smooth curve can pass 1.03.
    EXPECT_GT(SampleProfileX(bulge, 0.55), 1.03);
}

TEST(Measures, DiametersAndWidestFollowTheScales) {
    CeramicModel m = Straight({{0.5, 0}, {1, 0.4}, {1, 0.7}, {0.8, 1}});
    m.ScaleX = 1.2;
    m.ScaleUniform = 0.5;
    Diameters d = DiametersAt(m, 0);
    // ScaleX stretches X only and ScaleUniform both axes: 50 * 0.5 * 1.2 * 0.5 * 2 = 30 mm across
    // X against 25 mm across Z.
    EXPECT_DOUBLE_EQ(d.XMm, 50 * 0.5 * 1.2 * 0.5 * 2);
    EXPECT_DOUBLE_EQ(d.ZMm, 50 * 0.5 * 1.0 * 0.5 * 2);
    WidestDiameter w = MaxDiameter(m);
    EXPECT_DOUBLE_EQ(w.XMm, 60);
    EXPECT_DOUBLE_EQ(w.ZMm, 50);
    EXPECT_NEAR(w.Hr, 0.4, 1e-12) << "the lower of two equally wide points";
    // A profile that stays on the axis has no widest point, so the result is zero width at height
    // zero.
    WidestDiameter none = MaxDiameter(WithProfile({{0, 0}, {0, 1}}));
    EXPECT_EQ(none.XMm, 0);
    EXPECT_EQ(none.Hr, 0);
    // A smooth bulge between two equal points is wider than either.
    CeramicModel bulge = WithProfile({{0.5, 0}, {1, 0.4}, {1, 0.7}, {0.8, 1}});
    WidestDiameter b = MaxDiameter(bulge);
    // The points alone would give 100 mm, so a search that looked at points and not at the curve
    // between them would fail here.
    EXPECT_GT(b.XMm, 103);
    EXPECT_GT(b.Hr, 0.4);
    EXPECT_LT(b.Hr, 0.7);
}

// The height is the profile's span times Height, ScaleY and ScaleUniform: 1 * 100 * 1.5 * 1.2 =
// 180. For a profile from 0.1 to 0.9, a closed solid counts from 0 and gives 90, an open one
// counts from its first point and gives 80.
TEST(Measures, VesselHeightSpansTheProfile) {
    CeramicModel m = Straight({{0.5, 0}, {1, 0.5}, {0.8, 1}});
    m.ScaleY = 1.5;
    m.ScaleUniform = 1.2;
    EXPECT_NEAR(VesselHeightMm(m), 180, 1e-9);
    CeramicModel low = Straight({{0.5, 0.1}, {1, 0.5}, {0.8, 0.9}});
    EXPECT_NEAR(VesselHeightMm(low), 90, 1e-9) << "a closed body stands on its bottom at the profile's zero";
    low.ClosedSolid = false;
    EXPECT_NEAR(VesselHeightMm(low), 80, 1e-9);
    EXPECT_EQ(VesselHeightMm(Straight({{0.5, 0}})), 100) << "no body of revolution: the scaled height";
}

// The markers come in the order base, waist, widest, neck, top. Waist and neck sit on a narrowest
// point strictly inside their stretch below or above the widest one. Where there is none, the
// expected height is the middle of the stretch: with the widest at 0.6 the waist falls at 0.6 / 2
// = 0.3 and the neck at (0.6 + 1) / 2 = 0.8.
TEST(Measures, AnatomyMarkersByProfileShape) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> profile;
        double waist, widest, neck;
    } cases[] = {
        {"waist and neck", {{0.8, 0}, {0.5, 0.2}, {1, 0.5}, {0.6, 0.8}, {0.7, 1}}, 0.2, 0.5, 0.8},
        {"widest first: no waist range", {{1, 0}, {0.5, 0.5}, {0.7, 1}}, 0, 0, 0.5},
        {"widest last: no neck range", {{0.8, 0}, {0.5, 0.3}, {1, 1}}, 0.3, 1, 1},
        {"widest second-to-last", {{0.8, 0}, {0.5, 0.3}, {1, 0.8}, {0.9, 1}}, 0.3, 0.8, 0.9},
        {"flat minimum is no waist", {{0.8, 0}, {0.5, 0.2}, {0.5, 0.3}, {1, 0.6}, {0.9, 1}}, 0.3, 0.6, 0.8},
        {"equal widest: the lower wins", {{0.5, 0}, {1, 0.4}, {1, 0.7}, {0.8, 1}}, 0.2, 0.4, 0.7},
    };
    for (const auto& c : cases) {
        CeramicModel m = Straight(c.profile);
        auto a = ComputeAnatomy(m);
        // Asserted, not expected, since the lines below index all five entries.
        ASSERT_EQ(a.size(), 5u) << c.what;
        EXPECT_EQ(a[0].Letter, AnatomyTexts::BaseLetter);
        EXPECT_DOUBLE_EQ(a[0].Hr, 0) << c.what;
        EXPECT_NEAR(a[1].Hr, c.waist, 1e-9) << c.what;
        EXPECT_NEAR(a[2].Hr, c.widest, 1e-9) << c.what;
        EXPECT_NEAR(a[3].Hr, c.neck, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(a[4].Hr, 1) << c.what;
        Diameters d = DiametersAt(m, a[2].Hr);
        EXPECT_DOUBLE_EQ(a[2].DxMm, d.XMm);
        // The widest marker and MaxDiameter have to agree, or two figures for the same vessel
        // would differ.
        EXPECT_NEAR(a[2].DxMm, MaxDiameter(m).XMm, 1e-9) << c.what;
    }
    EXPECT_TRUE(ComputeAnatomy(WithProfile({{1, 0}})).empty());
    EXPECT_TRUE(ComputeAnatomy(WithProfile({})).empty());
}

// Cubic millimetres divided by 1000 give millilitres, so the cylinder holds about 785.4 ml and the
// cone a third of it. Doubling ScaleX and halving ScaleY cancel out. One point encloses nothing
// and gives 0.
TEST(Measures, VolumeOfFrustums) {
    double cylinder = std::numbers::pi * 50 * 50 * 100 / 1000;
    EXPECT_NEAR(ApproxVolumeMl(WithProfile({{1, 0}, {1, 1}})), cylinder, 1e-9);
    EXPECT_NEAR(ApproxVolumeMl(WithProfile({{0, 0}, {1, 1}})), cylinder / 3, 1e-9);
    CeramicModel scaled = WithProfile({{1, 0}, {1, 1}});
    scaled.ScaleX = 2;
    scaled.ScaleY = 0.5;
    EXPECT_NEAR(ApproxVolumeMl(scaled), cylinder, 1e-9);
    EXPECT_NEAR(ApproxVolumeMl(WithProfile({{1, 1}, {1, 0}})), cylinder, 1e-9) << "a downward profile counts as positive";
    EXPECT_EQ(ApproxVolumeMl(WithProfile({{1, 0}})), 0);
}

TEST(Measures, FormattedLengthsAndVolumes) {
    EXPECT_EQ(FormatDim(120, DimensionUnits::Metric), "120 mm");
    EXPECT_EQ(FormatDim(120.26, "cm"), "120.3 mm") << "an unknown unit is millimetres";
    EXPECT_EQ(FormatDim(25.4, DimensionUnits::Inch), "1 in");
    // 51.054 / 25.4 is 2.01, and the German culture changes only the decimal separator.
    EXPECT_EQ(FormatDim(50.8 + 0.254, DimensionUnits::Inch, NumberCulture::ForLanguage("de")), "2,01 in");
    CeramicModel m = WithProfile({{1, 0}, {1, 1}});
    EXPECT_EQ(FormatVolume(m, DimensionUnits::Metric), "785 ml");
    // 785.4 ml at about 29.57 ml to the US fluid ounce is 26.56.
    EXPECT_EQ(FormatVolume(m, DimensionUnits::Inch), "26.56 fl oz");
}

} // namespace
} // namespace Kelmora::Models
