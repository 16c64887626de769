#include "model/WallRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/CeramicModel.h"

using namespace Kelmora::Models;

TEST(WallRules, EachReaderOfTheWallHasItsOwnRule) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case { double wall; double built; double field; double marked; double checked; };
    const Case cases[] = {
        {2.5, 2.5, 2.5, 2.5, 2.5},
        {0.3, 0.3, 0.5, 0.3, 0.3},
        {0.05, 0.1, 0.5, 0.05, 0.05},
        {0, 0.1, 0.5, 0, 0},
        {-1, 0.1, 0.5, 0, 0},
        {inf, inf, inf, inf, inf},
    };
    CeramicModel m;
    for (const auto& c : cases) {
        m.WallThickness = c.wall;
        EXPECT_EQ(BuiltWallMm(m), c.built) << c.wall;
        EXPECT_EQ(FieldWallMm(m), c.field) << c.wall;
        EXPECT_EQ(MarkedWallMm(m), c.marked) << c.wall;
        EXPECT_EQ(CheckedWallMm(m), c.checked) << c.wall;
    }
    // NaN builds and samples the thinnest wall, marks read none, the checks keep it.
    m.WallThickness = nan;
    EXPECT_EQ(BuiltWallMm(m), MinBuiltWallMm);
    EXPECT_EQ(FieldWallMm(m), MinFieldWallMm);
    EXPECT_EQ(MarkedWallMm(m), 0);
    EXPECT_TRUE(std::isnan(CheckedWallMm(m)));
}

TEST(WallRules, InwardCarveLimitByWallAndSolid) {
    CeramicModel m;
    m.ClosedSolid = true;
    m.WallThickness = 2.5;
    EXPECT_DOUBLE_EQ(MaxInwardCarveMm(m), 2.0);
    m.WallThickness = 0.3;
    EXPECT_DOUBLE_EQ(MaxInwardCarveMm(m), 0.4);
    for (double none : {0.0, -2.0, std::nan("")}) {
        m.WallThickness = none;
        EXPECT_EQ(MaxInwardCarveMm(m), std::numeric_limits<double>::infinity()) << none;
    }
    m.WallThickness = 2.5;
    m.ClosedSolid = false;
    EXPECT_EQ(MaxInwardCarveMm(m), std::numeric_limits<double>::infinity());
}

// The revolution's inner wall is the outer ellipse drawn smaller: across the narrow axis the
// wall keeps scale / mean scale of its thickness, along the wide one all of it.
TEST(WallRules, CarveShareFollowsTheStretchedWall) {
    CeramicModel m;
    EXPECT_TRUE(CarveShare(m).Uniform());
    EXPECT_EQ(CarveShare(m).At(0, 50), 1.0);
    m.ScaleX = 2;
    const CarveShare stretched(m);
    EXPECT_FALSE(stretched.Uniform());
    EXPECT_DOUBLE_EQ(stretched.At(0, 40), 1 / 1.5);
    EXPECT_DOUBLE_EQ(stretched.At(0, -40), 1 / 1.5);
    EXPECT_EQ(stretched.At(80, 0), 1.0);
    // Between the axes the share grows with the ellipse's radius that way.
    const double a = 1.2, x = 2 * 40 * std::cos(a), z = 40 * std::sin(a);
    EXPECT_NEAR(stretched.At(x, z), std::hypot(x, z) / (40 * 1.5), 1e-12);
    EXPECT_EQ(stretched.At(0, 0), 1.0);

    m.ScaleUniform = 3;
    m.ScaleZ = 2;
    EXPECT_TRUE(CarveShare(m).Uniform());
    // A loft offsets its inner wall after scaling; a body of no width has no cavity.
    m.ScaleZ = 1;
    m.Mode = ModelingMode::Loft;
    m.DrawnLayers.resize(2);
    EXPECT_TRUE(CarveShare(m).Uniform());
    m.Mode = ModelingMode::Revolution;
    m.ScaleX = 0;
    EXPECT_TRUE(CarveShare(m).Uniform());
    m.ScaleX = std::nan("");
    EXPECT_TRUE(CarveShare(m).Uniform());
}
