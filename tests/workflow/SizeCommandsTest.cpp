/*
 * Checks the rules that keep a design's size within its build plate, and the starter profiles and
 * vessel reset that go with them. The limits come from the plate, and clamping, scaling and
 * resetting all end in a size that respects them. Typed sizes also produce a text that says what
 * was changed and why. The tests share no state: each builds its own design, mostly through
 * OnPlate, calls plain functions on it and then reads the fields back.
 */
#include "workflow/SizeCommands.h"

#include <gtest/gtest.h>

#include <limits>

namespace Kelmora::Services::SizeCommands {
namespace {

using Models::CeramicModel;

// Sets only the plate; height, diameter and the rest keep their defaults until a test changes
// them.
CeramicModel OnPlate(double w, double d, double h, bool round = false, double diameter = 0) {
    CeramicModel m;
    m.BuildPlate.Shape = round ? Models::BuildPlateShape::Round : Models::BuildPlateShape::Rectangular;
    m.BuildPlate.WidthMm = w;
    m.BuildPlate.DepthMm = d;
    m.BuildPlate.HeightMm = h;
    m.BuildPlate.DiameterMm = diameter;
    return m;
}

// On a rectangle the shorter side limits the diameter, so 200 x 150 gives 150. A round plate uses
// its own diameter, 180, and ignores the sides of 500. A 10 mm plate still allows 20, so the upper
// limit stays above the smallest size of 10.
TEST(SizeLimits, FollowThePlateAndNeverGoBelowTwenty) {
    const auto a = OnPlate(200, 150, 300);
    EXPECT_EQ(MaxModelHeight(a), 300);
    EXPECT_EQ(MaxModelDiameter(a), 150);
    const auto b = OnPlate(10, 10, 10);
    EXPECT_EQ(MaxModelHeight(b), 20);
    EXPECT_EQ(MaxModelDiameter(b), 20);
    EXPECT_EQ(MaxModelDiameter(OnPlate(500, 500, 300, true, 180)), 180);
}

TEST(SizeLimits, SizeAndScaleTable) {
    struct Case {
        const char* name;
        double height, diameter, factor;  // factor 0 = the size input, not the scale
        bool changed;
        double heightAfter, diameterAfter;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The plate allows 300 high and 250 wide. Doubling 200 x 100 would give 400 x 200, and only
    // the height is cut to 300; halving 15 gives 7.5, which is raised to 10. Height and diameter
    // are limited separately, so proportions can change at a limit.
    const Case cases[] = {
        {"typed height above the plate", 500, 100, 0, true, 300, 100},
        {"typed height below 10", 5, 100, 0, true, 10, 100},
        {"typed diameter above the plate", 100, 400, 0, true, 100, 250},
        {"in range", 120, 80, 0, false, 120, 80},
        {"x2 up to the limit", 200, 100, 2, true, 300, 200},
        {"x0.5 down to 10", 15, 15, 0.5, true, 10, 10},
        {"x1.5", 100, 100, 1.5, true, 150, 150},
        {"zero factor ignored", 100, 100, -0.0, false, 100, 100},
        {"negative factor ignored", 100, 100, -2, false, 100, 100},
        {"nan factor ignored", 100, 100, nan, false, 100, 100},
        {"infinite factor ignored", 100, 100, std::numeric_limits<double>::infinity(), false, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CeramicModel m = OnPlate(250, 260, 300);
        m.Height = c.height;
        m.Diameter = c.diameter;
        bool changed = false;
        // -0.0 equals 0, so the sign bit is what sends the zero-factor case to ScaleBy, while a
        // plain 0 selects ClampSizes.
        if (c.factor == 0 && !std::signbit(c.factor)) changed = ClampSizes(m);
        else changed = ScaleBy(m, c.factor).has_value();
        EXPECT_EQ(changed, c.changed);
        EXPECT_DOUBLE_EQ(m.Height, c.heightAfter);
        EXPECT_DOUBLE_EQ(m.Diameter, c.diameterAfter);
    }
}

// Each size gets its own reason, either the smallest size or the plate, and two reasons are joined
// by a semicolon with the height first. An empty text means that nothing was changed.
TEST(SizeLimits, ATypedSizeKeptInRangeSaysToWhatAndWhy) {
    struct Case {
        const char* name;
        double height, diameter;
        const char* text;
    };
    const Case cases[] = {
        {"height below 10", -5, 100, "Height kept at 10 mm: the smallest size is 10 mm"},
        {"height above the plate", 9999, 100, "Height kept at 300 mm: the build plate allows at most 300 mm"},
        {"both", 9999, 1, "Height kept at 300 mm: the build plate allows at most 300 mm; "
                          "Diameter kept at 10 mm: the smallest size is 10 mm"},
        {"in range", 120, 80, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CeramicModel m = OnPlate(250, 260, 300);
        m.Height = c.height;
        m.Diameter = c.diameter;
        EXPECT_EQ(ClampTypedSizes(m), c.text);
    }
}

TEST(StarterShapes, ParameterIsClampedAndRemembered) {
    const auto* polygon = FindProfileTemplate("Polygon");
    ASSERT_NE(polygon, nullptr);
    ASSERT_TRUE(polygon->ParameterLabel);
    std::map<std::string, int> chosen;
    // With no entry under the template's name the default applies. A stored choice is clamped when
    // read, so 1000 gives the maximum and -3 the minimum.
    EXPECT_EQ(ProfileShapeParam(*polygon, chosen), polygon->DefaultValue);
    chosen["Polygon"] = 1000;
    EXPECT_EQ(ProfileShapeParam(*polygon, chosen), polygon->MaxValue);
    chosen["Polygon"] = -3;
    EXPECT_EQ(ProfileShapeParam(*polygon, chosen), polygon->MinValue);
    const auto* cylinder = FindProfileTemplate("Cylinder");
    ASSERT_NE(cylinder, nullptr);
    // The map still holds a value for Polygon here, so the 0 also shows that one shape's choice
    // does not reach another.
    EXPECT_EQ(ProfileShapeParam(*cylinder, chosen), 0);
    EXPECT_EQ(FindProfileTemplate("No such shape"), nullptr);
}

TEST(StarterShapes, EveryTemplateLoadsIntoTheSameListAndTouchesNothingElse) {
    for (const auto& t : ProfileTemplates::All()) {
        SCOPED_TRACE(t.Name);
        CeramicModel m;
        m.Height = 123;
        m.Mode = Models::ModelingMode::Revolution;
        // Room for 64 points means that loading up to that many needs no new allocation. An
        // unchanged data pointer then shows that the existing list was refilled and not replaced
        // by another.
        m.RevolutionProfile.reserve(64);
        const auto* before = m.RevolutionProfile.data();
        // The empty map makes each template load with its default parameter.
        const std::string status = LoadStarterTemplate(m, t, ProfileShapeParam(t, {}));
        EXPECT_GE(m.RevolutionProfile.size(), 2u);
        if (m.RevolutionProfile.size() <= 64) EXPECT_EQ(m.RevolutionProfile.data(), before);
        EXPECT_NE(status.find(t.Name), std::string::npos);
        EXPECT_NE(status.find(std::to_string(m.RevolutionProfile.size()) + " points"), std::string::npos);
        EXPECT_EQ(m.Height, 123);
        // Y runs from 0 to 1 whatever the design's height, which is why Height can stay at 123,
        // and X must not fall below the axis at 0.
        for (const auto& p : m.RevolutionProfile) {
            EXPECT_GE(p.X, 0);
            EXPECT_GE(p.Y, 0);
            EXPECT_LE(p.Y, 1);
        }
    }
}

// The built-in size is 200 high and 150 wide. It just fits this plate, so the status is the plain
// one without a word about a reduction.
TEST(VesselReset, PutsBackTheBuiltInSizeWithinThePlate) {
    CeramicModel m = OnPlate(200, 150, 300);
    m.Height = 290;
    m.Diameter = 40;
    m.ScaleX = 2;
    m.ProfileShape = Models::ProfileMode::Chamfered;
    m.ChamferRadius = 4;
    m.WallThickness = 7;
    EXPECT_EQ(ResetVessel(m), "Vessel settings reset");
    EXPECT_EQ(m.Height, 200);
    EXPECT_EQ(m.Diameter, 150);
    EXPECT_EQ(m.ScaleX, 1);
    EXPECT_EQ(m.ProfileShape, Models::ProfileMode::Smooth);
    EXPECT_EQ(m.ChamferRadius, 0);
    EXPECT_EQ(m.WallThickness, 7);  // not part of the vessel reset

    // This plate allows 150 high and 100 wide, so both built-in sizes are cut, and the status has
    // to say so.
    CeramicModel small = OnPlate(120, 100, 150);
    const std::string status = ResetVessel(small);
    EXPECT_EQ(small.Height, 150);
    EXPECT_EQ(small.Diameter, 100);
    EXPECT_NE(status.find("reduced"), std::string::npos);
}

}  // namespace
}  // namespace Kelmora::Services::SizeCommands
