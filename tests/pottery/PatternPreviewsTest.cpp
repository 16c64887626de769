/*
 * Compares generated SVG previews of stamp, roller and user patterns with literal strings, so a
 * change in rounding, attribute order or style text fails here. The single shapes are checked
 * first and then reused as building blocks for the expected full previews. Most coordinates follow
 * from a centre of 48,18 and a radius of 13.
 */
#include "pottery/PatternPreviews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kelmora::Components;
using Kelmora::Models::UserPattern;
using T = PatternPreviewTexts;

namespace {

// The opening tag shared by the previews. The 96 by 36 canvas has its centre at 48,18.
const std::string Root = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"36\" viewBox=\"0 0 96 36\">";

std::string Shape(const std::string& kind, const std::string& geometry, std::string_view style = T::ShapeStyle) {
    return "<" + kind + " " + geometry + " " + std::string(style) + "/>";
}

int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    // Commas are counted to get the number of points, since each point is written as "x,y".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(PatternPreviewsTest, Shapes) {
    // With radius 13 the shapes span x 35 to 61. The zigzag divides these 26 units into six steps
    // of 13/3: 39.33 becomes 39 and 43.67 becomes 44. A name that is not recognised gets the
    // outlined circle.
    struct Case {
        const char* name;
        std::string svg;
    } cases[] = {
        {"Circle", Shape("circle", "cx=\"48\" cy=\"18\" r=\"12\"")},
        {"Dot", Shape("circle", "cx=\"48\" cy=\"18\" r=\"12\"")},
        {"Square", Shape("rect", "x=\"35\" y=\"5\" width=\"26\" height=\"26\"")},
        {"Diamond", Shape("polygon", "points=\"48,5 61,18 48,31 35,18\"")},
        {"Triangle", Shape("polygon", "points=\"48,5 59,24 37,24\"")},  // h = 11, r div 2 = 6
        {"Zigzag", Shape("polyline", "points=\"35,11 39,25 44,11 48,25 52,11 57,25 61,11\"", T::LineStyle)},
        {"Blob", Shape("circle", "cx=\"48\" cy=\"18\" r=\"11\"", T::LineStyle)},
        {"circle", Shape("circle", "cx=\"48\" cy=\"18\" r=\"11\"", T::LineStyle)},  // names are exact
    };
    for (const auto& c : cases) EXPECT_EQ(PatternShapeSvg(c.name, 48, 18, 13), c.svg) << c.name;

    // Star: ten points from the top, outer and inner alternating.
    std::string star = PatternShapeSvg("Star", 48, 18, 13);
    // The top point lies one radius above the centre: 18 - 13 = 5.
    EXPECT_EQ(star.rfind("<polygon points=\"48,5 ", 0), 0u);
    EXPECT_EQ(Count(star, ","), 10);
    // Heart: 24 points, standing upright (the notch above the tip).
    std::string heart = PatternShapeSvg("Heart", 48, 18, 13);
    EXPECT_EQ(Count(heart, ","), 24);
    EXPECT_NE(heart.find("points=\"48,14 "), std::string::npos);
    EXPECT_NE(heart.find(" 48,31 "), std::string::npos);
    // Hexagon: six points, the first on the right.
    std::string hex = PatternShapeSvg("Hexagon", 48, 18, 13);
    EXPECT_EQ(Count(hex, ","), 6);
    EXPECT_NE(hex.find("points=\"61,18 "), std::string::npos);
    EXPECT_NE(hex.find(" 35,18 "), std::string::npos);
}

TEST(PatternPreviewsTest, StampAndRollerPreviews) {
    EXPECT_EQ(StampPatternPreview(StampPattern::Circle), Root + PatternShapeSvg("Circle", 48, 18, 13) + "</svg>");
    EXPECT_EQ(StampPatternPreview(StampPattern::Circle), BuildPatternPreviewSvg("Dot", false));
    const std::string sep(T::Separator);
    // Three copies 26 apart with radius 9, so their tops are at 18 - 9 = 9.
    EXPECT_EQ(RollerPatternPreview(RollerPattern::Star),
              Root + PatternShapeSvg("Star", 22, 18, 9) + sep + PatternShapeSvg("Star", 48, 18, 9) + sep +
                  PatternShapeSvg("Star", 74, 18, 9) + "</svg>");
    std::string roller = RollerPatternPreview(RollerPattern::Star);
    for (const char* top : {"points=\"22,9 ", "points=\"48,9 ", "points=\"74,9 "})
        EXPECT_NE(roller.find(top), std::string::npos) << top;
    // Same member name, same drawing.
    for (auto s : AllStampPatterns()) {
        for (auto r : AllRollerPatterns()) {
            // Names found in only one of the two lists are passed over.
            if (StampPatternName(s) == RollerPatternName(r)) {
                EXPECT_EQ(BuildPatternPreviewSvg(StampPatternName(s), true), RollerPatternPreview(r));
            }
        }
    }
}

TEST(PatternPreviewsTest, UserPatterns) {
    UserPattern p;
    p.Id = "evil";
    p.DisplayName = "<script>alert(1)</script>";
    p.SourcePath = "\"/><img src=x onerror=alert(1)>";
    p.Polygon = {{-1, 0.5}, {1, 0.5}, {0, -0.5}};
    // Pattern Y points up and SVG Y points down, so 0.5 lands above the centre at 18 - 6 = 12 and
    // -0.5 below it at 24.
    EXPECT_EQ(UserPolyPoints(p.Polygon, 48, 18, 13), "35,12 61,12 48,24");  // 6.5 rounds to 6
    const std::string svg = UserPatternPreview(p);
    EXPECT_EQ(svg, Root + Shape("polygon", "points=\"35,12 61,12 48,24\"", T::UserStyle) + "</svg>");
    // The drawing is made from the polygon alone; the name and path, which contain markup here,
    // must not reach it.
    EXPECT_EQ(svg.find("script"), std::string::npos);
    EXPECT_EQ(svg.find("img"), std::string::npos);

    // Fewer than three points: the placeholder.
    for (size_t n : {0u, 2u}) {
        UserPattern q;
        q.Polygon.assign(n, {0.5, 0.5});
        EXPECT_EQ(BuildUserPatternPreviewSvg(q), Root + std::string(T::Placeholder) + "</svg>");
    }
    // Numbers that are not finite are left out; huge ones stay bounded integers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The offset is limited to 1000000000 before the centre is added, which gives the endings 48
    // and 18. Dropping a bad number drops its whole point.
    EXPECT_EQ(UserPolyPoints({{nan, 0}, {0, INFINITY}, {1e300, -1e300}, {0, 0}}, 48, 18, 13),
              "1000000048,1000000018 48,18");
}
