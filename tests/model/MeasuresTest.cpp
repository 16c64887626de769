#include "model/Measures.h"

#include <gtest/gtest.h>

#include <numbers>

namespace Kelmora::Models {
namespace {

CeramicModel WithProfile(std::vector<std::pair<double, double>> xy, double diameter = 100, double height = 100) {
    CeramicModel m;
    m.Diameter = diameter;
    m.Height = height;
    for (auto [x, y] : xy) m.RevolutionProfile.push_back(ProfilePoint{x, y});
    return m;
}

TEST(Measures, RadiusBaseUsesTheWidestPointAndFallbacks) {
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {1, 1}}, 100)), 50);
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {2, 1}}, 100)), 25);
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.5, 0}, {1, 1}}, 0)), 75) << "no diameter: 150 mm";
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({{0.001, 0}, {0.0005, 1}}, 100)), 50) << "too narrow: divide by 1";
    EXPECT_DOUBLE_EQ(EffectiveRadiusBaseMm(WithProfile({}, 100)), 50);
}

TEST(Measures, SamplersDifferAtTheirEdges) {
    CeramicModel empty = WithProfile({});
    EXPECT_DOUBLE_EQ(SampleProfileX(empty, 0.3), 0.5);
    EXPECT_DOUBLE_EQ(SampleProfileXAtHr(empty, 0.3), 1.0);
    CeramicModel m = WithProfile({{0.4, 0.2}, {0.8, 0.6}, {0.6, 0.6}, {1.0, 0.9}});
    struct Case { double hr, overlay, pottery; } cases[] = {
        {0.1, 0.4, 0.4},    // below the first point
        {0.95, 1.0, 1.0},   // above the last
        {0.4, 0.6, 0.6},    // inside the first pair
        {0.6, 0.8, 0.8},    // first bracketing pair wins
        {-1, 0.4, 0.4},
    };
    for (auto c : cases) {
        EXPECT_NEAR(SampleProfileX(m, c.hr), c.overlay, 1e-12) << c.hr;
        EXPECT_NEAR(SampleProfileXAtHr(m, c.hr), c.pottery, 1e-12) << c.hr;
    }
    // Two points at one height: the overlay divides by 0.0001, the pottery sampler takes the lower X.
    CeramicModel flat = WithProfile({{0.4, 0.5}, {0.8, 0.5}});
    EXPECT_DOUBLE_EQ(SampleProfileXAtHr(flat, 0.5), 0.4);
    EXPECT_DOUBLE_EQ(SampleProfileX(flat, 0.5), 0.4);
    EXPECT_DOUBLE_EQ(SampleProfileXAtHr(WithProfile({{0.7, 0.5}}), 0.1), 0.7);
}

TEST(Measures, DiametersAndWidestFollowTheScales) {
    CeramicModel m = WithProfile({{0.5, 0}, {1, 0.4}, {1, 0.7}, {0.8, 1}});
    m.ScaleX = 1.2;
    m.ScaleUniform = 0.5;
    Diameters d = DiametersAt(m, 0);
    EXPECT_DOUBLE_EQ(d.XMm, 50 * 0.5 * 1.2 * 0.5 * 2);
    EXPECT_DOUBLE_EQ(d.ZMm, 50 * 0.5 * 1.0 * 0.5 * 2);
    WidestDiameter w = MaxDiameter(m);
    EXPECT_DOUBLE_EQ(w.XMm, 60);
    EXPECT_DOUBLE_EQ(w.ZMm, 50);
    EXPECT_DOUBLE_EQ(w.Hr, 0.4) << "the lower of two equally wide points";
    WidestDiameter none = MaxDiameter(WithProfile({{0, 0}, {0, 1}}));
    EXPECT_EQ(none.XMm, 0);
    EXPECT_EQ(none.Hr, 0);
}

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
        CeramicModel m = WithProfile(c.profile);
        auto a = ComputeAnatomy(m);
        ASSERT_EQ(a.size(), 5u) << c.what;
        EXPECT_EQ(a[0].Letter, AnatomyTexts::BaseLetter);
        EXPECT_DOUBLE_EQ(a[0].Hr, 0) << c.what;
        EXPECT_NEAR(a[1].Hr, c.waist, 1e-12) << c.what;
        EXPECT_NEAR(a[2].Hr, c.widest, 1e-12) << c.what;
        EXPECT_NEAR(a[3].Hr, c.neck, 1e-12) << c.what;
        EXPECT_DOUBLE_EQ(a[4].Hr, 1) << c.what;
        Diameters d = DiametersAt(m, a[2].Hr);
        EXPECT_DOUBLE_EQ(a[2].DxMm, d.XMm);
    }
    EXPECT_TRUE(ComputeAnatomy(WithProfile({{1, 0}})).empty());
    EXPECT_TRUE(ComputeAnatomy(WithProfile({})).empty());
}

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
    EXPECT_EQ(FormatDim(50.8 + 0.254, DimensionUnits::Inch, NumberCulture::ForLanguage("de")), "2,01 in");
    CeramicModel m = WithProfile({{1, 0}, {1, 1}});
    EXPECT_EQ(FormatVolume(m, DimensionUnits::Metric), "785 ml");
    EXPECT_EQ(FormatVolume(m, DimensionUnits::Inch), "26.56 fl oz");
}

} // namespace
} // namespace Kelmora::Models
