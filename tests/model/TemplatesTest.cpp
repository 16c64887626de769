/*
 * Checks the ready-made vessel profiles and cross-section outlines, both the points each builder
 * returns and the two tables that list the builders with their parameter limits. Of turns either
 * kind of point into plain pairs, so one set of worked values and one comparison serve both. The
 * builders bring an out-of-range parameter to a usable one themselves, and the tests call them
 * with such values directly. The table tests then fix order, labels and limits, which have to stay
 * in step with what the builders accept.
 */
#include "model/CrossSectionTemplates.h"
#include "model/ProfileTemplates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Keeps only the coordinates. Interpolation is left out, so comparing two results through Of says
// nothing about it; NotablePointsOfOutlines checks that separately.
Pts Of(const std::vector<ProfilePoint>& v) {
    Pts out;
    for (const auto& p : v) out.emplace_back(p.X, p.Y);
    return out;
}
// Outlines lie in the X-Z plane, so the second number of a pair is Z here and Y for profiles.
Pts Of(const std::vector<DrawnPoint>& v) {
    Pts out;
    for (const auto& p : v) out.emplace_back(p.X, p.Z);
    return out;
}

// Stored coordinates are rounded to four decimals; compare within half a unit of the last.
void ExpectPoints(const Pts& actual, const Pts& expected, const std::string& what) {
    // A failed ASSERT leaves only this helper, so WorkedValues goes on with its next case. It also
    // keeps the loop from indexing past a shorter result.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        // 1e-9 is far below the 0.0001 step of stored coordinates, so a table entry has to be the
        // rounded figure itself: 0.3333, not 1.0 / 3.
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << what << " point " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << what << " point " << i;
    }
}

// Scaled by 10000 a stored coordinate is a whole number up to floating-point noise: 0.3333 gives
// 3333, while 0.33335 gives 3333.5 and fails.
bool IsRounded(double v) { return std::fabs(v * 10000 - std::nearbyint(v * 10000)) < 1e-6; }

}  // namespace

// Worked values of the builders: builder, parameter, the expected leading points
// (or all points when `all`), and the expected point count.
TEST(Templates, WorkedValues) {
    // `count` is the size of the whole result even when `expected` lists only the beginning. An
    // empty `expected`, as for the three-armed cross, leaves just the count and the rounding to
    // check.
    struct Case {
        const char* what;
        Pts actual;
        Pts expected;
        bool all;
        size_t count;
    };
    // Parameters are held to a range. Stepped(9) gives 16 points, two for each of 8 steps, and
    // Stepped(0) gives two steps. In Stepped(3) the radii run evenly from 0.72 to 0.3, so the
    // middle one is 0.51. Outlines reach 0.7 from the centre: a triangle's second corner is 0.7 *
    // sin 120° = 0.6062 and 0.35. Gear(100) has 72 points, three for each of 24 teeth, and
    // Diamond(3) is 0.7 / 3 = 0.2333 wide to each side.
    const Case cases[] = {
        {"Stepped 3", Of(ProfileTemplates::Stepped(3)),
         {{0.72, 0}, {0.72, 0.3333}, {0.51, 0.3333}, {0.51, 0.6667}, {0.3, 0.6667}, {0.3, 1}}, true, 6},
        {"Stepped 0", Of(ProfileTemplates::Stepped(0)), {{0.72, 0}, {0.72, 0.5}, {0.3, 0.5}, {0.3, 1}}, true, 4},
        {"Stepped 1", Of(ProfileTemplates::Stepped(1)), {{0.72, 0}, {0.72, 0.5}, {0.3, 0.5}, {0.3, 1}}, true, 4},
        {"Stepped 2", Of(ProfileTemplates::Stepped(2)), {{0.72, 0}, {0.72, 0.5}, {0.3, 0.5}, {0.3, 1}}, true, 4},
        {"Stepped 9", Of(ProfileTemplates::Stepped(9)), {{0.72, 0}, {0.72, 0.125}, {0.66, 0.125}}, false, 16},
        {"Polygon 2", Of(ProfileTemplates::Polygon(2)), {{0, 0}, {0, 0}, {0.866, 0.75}}, true, 3},
        {"Polygon -7", Of(ProfileTemplates::Polygon(-7)), {{0, 0}, {0, 0}, {0.866, 0.75}}, true, 3},
        {"Polygon 4", Of(ProfileTemplates::Polygon(4)), {{0, 0}, {0, 0}, {1, 0.5}, {0, 1}}, true, 4},
        {"Polygon 5", Of(ProfileTemplates::Polygon(5)), {{0, 0}, {0, 0}, {0.9511, 0.3455}, {0.5878, 0.9045}}, true, 4},
        {"Polygon 6", Of(ProfileTemplates::Polygon(6)), {{0, 0}, {0, 0}, {0.866, 0.25}, {0.866, 0.75}, {0, 1}}, true,
         5},
        {"Polygon 25", Of(ProfileTemplates::Polygon(25)), {{0, 0}, {0, 0}}, false, 14},
        {"Vase", Of(ProfileTemplates::Vase(0)), {{0.32, 0}, {0.4, 0.04}, {0.55, 0.15}}, false, 10},

        {"MakePolygon 0", Of(CrossSectionTemplates::MakePolygon(0)), {{0, -0.7}, {0.6062, 0.35}, {-0.6062, 0.35}},
         true, 3},
        {"Polygon 0", Of(CrossSectionTemplates::Polygon(0)), {{0, -0.7}, {0.6062, 0.35}, {-0.6062, 0.35}}, true, 3},
        {"Polygon 30", Of(CrossSectionTemplates::Polygon(30)), {{0, -0.7}}, false, 24},
        {"Circle", Of(CrossSectionTemplates::Circle(3)), {{0, -0.7}}, false, 16},
        {"Square", Of(CrossSectionTemplates::Square(9)), {{0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}, {-0.7, 0.7}}, true, 4},
        {"Diamond 3", Of(CrossSectionTemplates::Diamond(3)), {{0, 0.7}, {0.2333, 0}, {0, -0.7}, {-0.2333, 0}}, true, 4},
        {"Diamond 1", Of(CrossSectionTemplates::Diamond(-2)), {{0, 0.7}, {0.7, 0}, {0, -0.7}, {-0.7, 0}}, true, 4},
        {"Ellipse 2", Of(CrossSectionTemplates::Ellipse(2)), {{0.7, 0}}, false, 24},
        {"Squircle 2", Of(CrossSectionTemplates::Squircle(0)), {{0.7, 0}, {0.6761, 0.1812}}, false, 24},
        {"Star 0", Of(CrossSectionTemplates::Star(0)), {{0, -0.7}, {0.198, -0.198}, {0.7, 0}, {0.198, 0.198}}, false, 8},
        {"Star 6", Of(CrossSectionTemplates::Star(6)), {{0, -0.7}}, false, 12},
        {"Flower", Of(CrossSectionTemplates::Flower(4)), {{0.7, 0}}, false, 32},
        {"Trefoil", Of(CrossSectionTemplates::Trefoil(3)), {{0.7, 0}}, false, 36},
        {"Gear 6", Of(CrossSectionTemplates::Gear(6)), {{0, -0.385}}, false, 18},
        {"Gear 100", Of(CrossSectionTemplates::Gear(100)), {{0, -0.6084}}, false, 72},
        {"Cross 4", Of(CrossSectionTemplates::Cross(4)),
         {{-0.231, -0.231}, {-0.231, -0.7}, {0.231, -0.7}, {0.231, -0.231}, {0.231, -0.231}, {0.7, -0.231}}, false,
         16},
        {"Cross 3", Of(CrossSectionTemplates::Cross(3)), {}, false, 12},
        {"Heart", Of(CrossSectionTemplates::Heart(-1)), {{0, -0.1956}}, false, 24},
        {"Crescent", Of(CrossSectionTemplates::Crescent(0)), {{0.5141, 0.4751}}, false, 24},
        {"Reuleaux 3", Of(CrossSectionTemplates::Reuleaux(3)), {{0, -0.7}}, false, 24},
        {"Reuleaux 6", Of(CrossSectionTemplates::Reuleaux(6)), {{0, -0.7}}, false, 40},
        {"Reuleaux 9", Of(CrossSectionTemplates::Reuleaux(9)), {{0, -0.7}}, false, 56},
        {"Leaf", Of(CrossSectionTemplates::Leaf(0)), {{0, 0.7}}, false, 24},
        {"Lens", Of(CrossSectionTemplates::Lens(0)), {{-0.7, 0}}, false, 24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual.size(), c.count) << c.what;
        if (c.all) {
            // Here the sizes must match as well, so a surplus point is an error.
            ExpectPoints(c.actual, c.expected, c.what);
        } else if (c.actual.size() >= c.expected.size()) {
            // The size test before this keeps the end iterator inside the result. A result that is
            // too short has already failed the count above.
            ExpectPoints(Pts(c.actual.begin(), c.actual.begin() + static_cast<long>(c.expected.size())), c.expected,
                         c.what);
        }
        // Runs over all points, including those past the listed beginning.
        for (const auto& [x, y] : c.actual) EXPECT_TRUE(IsRounded(x) && IsRounded(y)) << c.what;
    }
}

// Looks at single points by index, mostly where an outline turns or mirrors itself. An index names
// a fixed place on the outline, so a builder that began elsewhere or ran the other way round would
// fail even if its shape were right.
TEST(Templates, NotablePointsOfOutlines) {
    auto stepped = ProfileTemplates::Stepped(100);
    // 100 is held to 8 steps, so 14 and 15 are the last two of 16 points, the lower and upper end
    // of the narrowest step.
    EXPECT_NEAR(stepped[14].X, 0.3, 1e-12);
    EXPECT_NEAR(stepped[15].X, 0.3, 1e-12);
    // Steps and polygons need straight stretches, since a smooth curve would round off their
    // corners.
    for (const auto& p : stepped) EXPECT_EQ(p.Interpolation, PointInterpolation::Linear);
    for (const auto& p : ProfileTemplates::Polygon(7)) EXPECT_EQ(p.Interpolation, PointInterpolation::Linear);
    for (const auto& p : ProfileTemplates::Bell(0)) EXPECT_EQ(p.Interpolation, PointInterpolation::Smooth);

    auto heart = CrossSectionTemplates::Heart(0);
    // Point 12 of 24 is halfway round, on the axis opposite point 0. Points 6 and 18 are a
    // mirrored pair, hence the opposite signs of X.
    EXPECT_NEAR(heart[12].X, 0, 1e-12);
    EXPECT_NEAR(heart[12].Z, 0.665, 1e-12);
    double widest = 0;
    for (const auto& p : heart) widest = std::max(widest, std::fabs(p.X));
    EXPECT_NEAR(widest, 0.6259, 1e-12);
    EXPECT_NEAR(heart[6].X, 0.6259, 1e-12);
    EXPECT_NEAR(heart[6].Z, -0.1565, 1e-12);
    EXPECT_NEAR(heart[18].X, -0.6259, 1e-12);

    auto crescent = CrossSectionTemplates::Crescent(0);
    // Points 0 to 14 form the outer arc with 7 in its middle. The remaining nine, 15 to 23, form
    // the inner arc, and 19 is their middle.
    EXPECT_NEAR(crescent[7].X, -0.7, 1e-12);
    EXPECT_NEAR(crescent[7].Z, 0, 1e-12);
    EXPECT_NEAR(crescent[14].X, 0.5141, 1e-12);
    EXPECT_NEAR(crescent[14].Z, -0.4751, 1e-12);
    EXPECT_NEAR(crescent[19].X, -0.301, 1e-12);
    EXPECT_NEAR(crescent[19].Z, 0, 1e-12);

    auto ellipse = CrossSectionTemplates::Ellipse(2);
    // A quarter of the way round, where the ellipse is at its narrow half-width: 0.7 / 2 = 0.35.
    EXPECT_NEAR(ellipse[6].Z, 0.35, 1e-12);
    auto leaf = CrossSectionTemplates::Leaf(0);
    EXPECT_NEAR(leaf[6].X, 0.28, 1e-12);
    EXPECT_NEAR(leaf[12].Z, -0.7, 1e-12);
    auto lens = CrossSectionTemplates::Lens(0);
    EXPECT_NEAR(lens[6].Z, 0.315, 1e-12);
    EXPECT_NEAR(lens[12].X, 0.7, 1e-12);

    // Four-armed cross: inner corners repeat in a row, and the loop ends where it began.
    auto cross = CrossSectionTemplates::Cross(4);
    // Exact equality on purpose: the repeated corners must be the same numbers, not merely close.
    auto same = [](const DrawnPoint& a, const DrawnPoint& b) { return a.X == b.X && a.Z == b.Z; };
    EXPECT_TRUE(same(cross[3], cross[4]));
    EXPECT_TRUE(same(cross[7], cross[8]));
    EXPECT_TRUE(same(cross[11], cross[12]));
    EXPECT_TRUE(same(cross.front(), cross.back()));
    auto cross3 = CrossSectionTemplates::Cross(3);
    // With three arms no corner repeats, so all 12 points must be distinct. Code that expects
    // doubled corners may rely on them only for the four-armed cross.
    for (size_t i = 0; i < cross3.size(); ++i)
        for (size_t j = i + 1; j < cross3.size(); ++j) EXPECT_FALSE(same(cross3[i], cross3[j])) << i << " " << j;

    // Star 0 is the four-pointed star: inner radius 0.28 on the odd points.
    auto star = CrossSectionTemplates::Star(0);
    // The tolerance is wider because the coordinates are rounded before the distance is taken:
    // 0.198 on both axes gives about 0.28001.
    EXPECT_NEAR(std::hypot(star[1].X, star[1].Z), 0.28, 1e-4);

    // An even side count drops to the odd number below it, 4 to 3 and 6 to 5.
    EXPECT_EQ(Of(CrossSectionTemplates::Reuleaux(4)), Of(CrossSectionTemplates::Reuleaux(3)));
    EXPECT_EQ(Of(CrossSectionTemplates::Reuleaux(6)), Of(CrossSectionTemplates::Reuleaux(5)));
}

// A template without a label has no parameter to offer, so whatever number is passed in must not
// change its shape. The two values lie on either side of zero, which would show a builder that
// clamps or scales by it.
TEST(Templates, FixedBuildersIgnoreTheirParameter) {
    for (const auto& t : ProfileTemplates::All()) {
        if (t.ParameterLabel) continue;
        EXPECT_EQ(Of(t.Build(0)), Of(t.Build(-5))) << t.Name;
        EXPECT_EQ(Of(t.Build(0)), Of(t.Build(1000))) << t.Name;
    }
    for (const auto& t : CrossSectionTemplates::All()) {
        if (t.ParameterLabel) continue;
        EXPECT_EQ(Of(t.Build(0)), Of(t.Build(-5))) << t.Name;
        EXPECT_EQ(Of(t.Build(0)), Of(t.Build(1000))) << t.Name;
    }
}

// Builders return by value, and callers may edit the points. If a builder handed out shared
// storage, the changes made here would show up in the next call.
TEST(Templates, ResultsAreFreshCopies) {
    auto a = ProfileTemplates::Vase(0);
    a[0].X = 9;
    a.clear();
    EXPECT_EQ(ProfileTemplates::Vase(0)[0].X, 0.32);
    auto b = CrossSectionTemplates::Star(5);
    b[0].Z = 9;
    EXPECT_EQ(CrossSectionTemplates::Star(5)[0].Z, -0.7);
}

// The 17 fixed shapes come first, then Polygon and Stepped with their parameters. Order matters,
// as other checks reach rows by index, so a new template has to go into the builder list and the
// count list at the same place.
TEST(Templates, ProfileTable) {
    const auto& all = ProfileTemplates::All();
    ASSERT_EQ(all.size(), 19u);
    // The same address on each call means that the table is built once and that references to its
    // rows can be kept.
    EXPECT_EQ(&all, &ProfileTemplates::All());
    const ProfileTemplates::Builder fixed[] = {
        &ProfileTemplates::Cylinder, &ProfileTemplates::Cone,      &ProfileTemplates::Vase,
        &ProfileTemplates::Bottle,   &ProfileTemplates::Bowl,      &ProfileTemplates::Goblet,
        &ProfileTemplates::Egg,      &ProfileTemplates::Sphere,    &ProfileTemplates::Hourglass,
        &ProfileTemplates::Tumbler,  &ProfileTemplates::Amphora,   &ProfileTemplates::Pitcher,
        &ProfileTemplates::Bell,     &ProfileTemplates::OnionDome, &ProfileTemplates::Carafe,
        &ProfileTemplates::Lantern,  &ProfileTemplates::GenieBottle};
    const size_t counts[] = {6, 7, 10, 10, 7, 9, 9, 9, 9, 6, 11, 9, 8, 11, 9, 9, 10};
    std::set<std::string> names;
    for (size_t i = 0; i < 17; ++i) {
        // Compares function pointers, so a row whose name fits but which calls another builder is
        // caught.
        EXPECT_EQ(all[i].Build, fixed[i]) << i;
        EXPECT_FALSE(all[i].ParameterLabel.has_value()) << i;
        EXPECT_EQ(all[i].DefaultValue, 0);
        EXPECT_EQ(all[i].MaxValue, 0);
        EXPECT_EQ(all[i].Build(0).size(), counts[i]) << all[i].Name;
    }
    for (const auto& t : all) {
        // The second member of insert's result is false when the name is already there, which
        // makes this a check for duplicates.
        EXPECT_TRUE(names.insert(t.Name).second) << t.Name;
        EXPECT_FALSE(t.Glyph.empty());
    }
    EXPECT_EQ(all[17].Build, &ProfileTemplates::Polygon);
    EXPECT_EQ(all[17].ParameterLabel, std::string(SidesParameterLabel));
    // Default, lowest and highest in that order: 6 sides, from 3 to 24.
    EXPECT_EQ(std::make_tuple(all[17].DefaultValue, all[17].MinValue, all[17].MaxValue), std::make_tuple(6, 3, 24));
    EXPECT_EQ(all[18].Build, &ProfileTemplates::Stepped);
    EXPECT_TRUE(all[18].ParameterLabel.has_value());
    // The limits 2 and 8 are those the builder applies itself, as the worked values for Stepped(0)
    // and Stepped(9) show.
    EXPECT_EQ(std::make_tuple(all[18].DefaultValue, all[18].MinValue, all[18].MaxValue), std::make_tuple(4, 2, 8));
}

TEST(Templates, CrossSectionTable) {
    const auto& all = CrossSectionTemplates::All();
    ASSERT_EQ(all.size(), 16u);
    struct Row { CrossSectionTemplates::Builder build; bool param; int def, min, max; };
    // Rows stand in table order. The limits go with what the builders accept: Star(0) becomes the
    // four-pointed star, Polygon(30) stops at 24 corners and Reuleaux(9) at 7 sides. Changing a
    // limit in only one place would let the table offer a value that the builder silently
    // replaces.
    const Row rows[] = {
        {&CrossSectionTemplates::Circle, false, 0, 0, 0},   {&CrossSectionTemplates::Square, false, 0, 0, 0},
        {&CrossSectionTemplates::Ellipse, true, 2, 2, 8},   {&CrossSectionTemplates::Polygon, true, 6, 3, 24},
        {&CrossSectionTemplates::Squircle, true, 4, 2, 12}, {&CrossSectionTemplates::Diamond, true, 2, 1, 6},
        {&CrossSectionTemplates::Reuleaux, true, 3, 3, 7},  {&CrossSectionTemplates::Star, true, 5, 4, 32},
        {&CrossSectionTemplates::Heart, false, 0, 0, 0},    {&CrossSectionTemplates::Cross, true, 4, 3, 8},
        {&CrossSectionTemplates::Crescent, false, 0, 0, 0}, {&CrossSectionTemplates::Flower, true, 4, 3, 8},
        {&CrossSectionTemplates::Trefoil, true, 3, 3, 6},   {&CrossSectionTemplates::Gear, true, 12, 6, 24},
        {&CrossSectionTemplates::Leaf, false, 0, 0, 0},     {&CrossSectionTemplates::Lens, false, 0, 0, 0},
    };
    std::set<std::string> names;
    // All fields are checked with the index in the message, so a row that was moved shows up by
    // its position.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(all[i].Build, rows[i].build) << i;
        EXPECT_EQ(all[i].ParameterLabel.has_value(), rows[i].param) << i;
        EXPECT_EQ(all[i].DefaultValue, rows[i].def) << i;
        EXPECT_EQ(all[i].MinValue, rows[i].min) << i;
        EXPECT_EQ(all[i].MaxValue, rows[i].max) << i;
        EXPECT_TRUE(names.insert(all[i].Name).second) << all[i].Name;
    }
    // Shared texts: rows 2 and 5, rows 3 and 6, and the polygon row of both tables.
    EXPECT_EQ(all[2].ParameterLabel, all[5].ParameterLabel);
    // Polygon and Reuleaux use one label text, and Ellipse and Diamond share another.
    EXPECT_EQ(all[3].ParameterLabel, all[6].ParameterLabel);
    // Cross and Flower have the same default and limits, 4 from 3 to 8, but their labels must
    // differ.
    EXPECT_NE(all[9].ParameterLabel, all[11].ParameterLabel);
    const auto& poly = ProfileTemplates::All()[17];
    // The polygon row appears in both tables with the same name, glyph and label, so rewording it
    // means changing both.
    EXPECT_EQ(all[3].Name, poly.Name);
    EXPECT_EQ(all[3].Glyph, poly.Glyph);
    EXPECT_EQ(all[3].ParameterLabel, poly.ParameterLabel);
}
