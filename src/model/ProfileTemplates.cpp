/*
 * Builds starter outlines as lists of radius and height points, with height running from 0 at the
 * base towards 1 at the rim. The fixed shapes pass literal coordinates through one helper that
 * marks them smooth, while the stepped and polygon builders compute theirs from a clamped
 * parameter and mark them linear, so corners stay sharp. A table built on first use pairs the
 * builders with their labels. Nothing else is shared, and a caller may change a returned list
 * freely.
 */
#include "model/ProfileTemplates.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "model/Numeric.h"

namespace Kelmora::Services {

using Models::PointInterpolation;
using Models::ProfilePoint;

namespace {

// Four decimals, halves to even.
double Round4(double v) { return Kelmora::RoundHalfEven(v * 10000.0) / 10000.0; }

// Smooth makes InterpolateProfile curve through these points, so moving one point also bends the
// neighbouring segments. The pairs must be given in rising height, because nothing here sorts or
// checks them.
std::vector<ProfilePoint> Fixed(std::initializer_list<std::pair<double, double>> points) {
    std::vector<ProfilePoint> out;
    out.reserve(points.size());
    for (const auto& [x, y] : points) out.push_back(ProfilePoint{x, y, false, PointInterpolation::Smooth});
    return out;
}

}  // namespace

// The unnamed parameter is ignored, here and in the other fixed shapes; it is there so that all
// builders share one signature and fit the same table.
std::vector<ProfilePoint> ProfileTemplates::Cylinder(int32_t) {
    return Fixed({{0.5, 0}, {0.52, 0.04}, {0.5, 0.1}, {0.5, 0.5}, {0.5, 0.95}, {0.5, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Cone(int32_t) {
    return Fixed({{0.18, 0}, {0.7, 0.06}, {0.65, 0.2}, {0.5, 0.45}, {0.32, 0.7}, {0.18, 0.95}, {0.2, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Vase(int32_t) {
    return Fixed({{0.32, 0}, {0.4, 0.04}, {0.55, 0.15}, {0.68, 0.3}, {0.72, 0.42}, {0.66, 0.55}, {0.5, 0.7},
                  {0.38, 0.83}, {0.36, 0.93}, {0.42, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Bottle(int32_t) {
    return Fixed({{0.4, 0}, {0.55, 0.04}, {0.68, 0.12}, {0.7, 0.22}, {0.7, 0.55}, {0.66, 0.65}, {0.46, 0.74},
                  {0.28, 0.82}, {0.26, 0.95}, {0.3, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Bowl(int32_t) {
    return Fixed({{0.18, 0}, {0.32, 0.05}, {0.55, 0.18}, {0.75, 0.4}, {0.86, 0.65}, {0.9, 0.9}, {0.88, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Goblet(int32_t) {
    return Fixed({{0.3, 0}, {0.42, 0.04}, {0.4, 0.1}, {0.18, 0.2}, {0.15, 0.45}, {0.2, 0.62}, {0.5, 0.72},
                  {0.78, 0.86}, {0.8, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Egg(int32_t) {
    return Fixed({{0.1, 0}, {0.32, 0.06}, {0.55, 0.18}, {0.7, 0.35}, {0.72, 0.5}, {0.65, 0.68}, {0.45, 0.84},
                  {0.2, 0.94}, {0.1, 1}});
}
// The radii mirror around height 0.5, for example 0.3 at both 0.05 and 0.95, so an edit to one
// half needs the same edit in the other. Both ends stop at 0.05, not at the axis.
std::vector<ProfilePoint> ProfileTemplates::Sphere(int32_t) {
    return Fixed({{0.05, 0}, {0.3, 0.05}, {0.59, 0.2}, {0.8, 0.4}, {0.85, 0.5}, {0.8, 0.6}, {0.59, 0.8},
                  {0.3, 0.95}, {0.05, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Hourglass(int32_t) {
    return Fixed({{0.4, 0}, {0.65, 0.05}, {0.72, 0.18}, {0.45, 0.35}, {0.22, 0.5}, {0.45, 0.65}, {0.72, 0.82},
                  {0.65, 0.95}, {0.4, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Tumbler(int32_t) {
    return Fixed({{0.48, 0}, {0.52, 0.05}, {0.54, 0.2}, {0.57, 0.5}, {0.6, 0.8}, {0.62, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Amphora(int32_t) {
    return Fixed({{0.18, 0}, {0.3, 0.04}, {0.32, 0.1}, {0.5, 0.25}, {0.72, 0.45}, {0.62, 0.62}, {0.38, 0.74},
                  {0.3, 0.85}, {0.3, 0.93}, {0.42, 0.98}, {0.4, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Pitcher(int32_t) {
    return Fixed({{0.32, 0}, {0.45, 0.05}, {0.65, 0.18}, {0.74, 0.35}, {0.66, 0.52}, {0.42, 0.65}, {0.28, 0.78},
                  {0.26, 0.92}, {0.36, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Bell(int32_t) {
    return Fixed({{0.78, 0}, {0.78, 0.04}, {0.65, 0.18}, {0.45, 0.4}, {0.3, 0.62}, {0.22, 0.8}, {0.18, 0.92},
                  {0.24, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::OnionDome(int32_t) {
    return Fixed({{0.28, 0}, {0.3, 0.05}, {0.3, 0.15}, {0.5, 0.22}, {0.68, 0.35}, {0.72, 0.48}, {0.58, 0.62},
                  {0.3, 0.75}, {0.16, 0.86}, {0.08, 0.95}, {0.02, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Carafe(int32_t) {
    return Fixed({{0.42, 0}, {0.5, 0.04}, {0.62, 0.18}, {0.72, 0.38}, {0.7, 0.55}, {0.55, 0.65}, {0.32, 0.78},
                  {0.28, 0.92}, {0.3, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::Lantern(int32_t) {
    return Fixed({{0.4, 0}, {0.5, 0.04}, {0.45, 0.1}, {0.55, 0.3}, {0.65, 0.5}, {0.55, 0.7}, {0.45, 0.9},
                  {0.5, 0.96}, {0.4, 1}});
}
std::vector<ProfilePoint> ProfileTemplates::GenieBottle(int32_t) {
    return Fixed({{0.2, 0}, {0.32, 0.04}, {0.55, 0.12}, {0.72, 0.25}, {0.65, 0.4}, {0.4, 0.5}, {0.22, 0.58},
                  {0.2, 0.92}, {0.28, 0.98}, {0.26, 1}});
}

std::vector<ProfilePoint> ProfileTemplates::Stepped(int32_t steps) {
    // The lower limit of 2 also keeps the division by n - 1 below from dividing by zero.
    const int n = std::clamp(steps, 2, 8);
    std::vector<ProfilePoint> out;
    out.reserve(static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last step exactly at the narrow end: with n = 4 the radii are
        // 0.72, 0.58, 0.44 and 0.3.
        double x = Round4(0.72 - (static_cast<double>(i) / (n - 1)) * 0.42);
        out.push_back(ProfilePoint{x, Round4(static_cast<double>(i) / n), false, PointInterpolation::Linear});
        // The second point keeps the radius and ends where the next step begins. With n = 4,
        // (0.72, 0.25) is followed by (0.58, 0.25), which forms the level tread.
        out.push_back(ProfilePoint{x, Round4(static_cast<double>(i + 1) / n), false, PointInterpolation::Linear});
    }
    return out;
}

std::vector<ProfilePoint> ProfileTemplates::Polygon(int32_t sides) {
    const int n = std::clamp(sides, 3, 24);
    std::vector<ProfilePoint> out;
    out.reserve(static_cast<size_t>(n + 1));
    for (int i = 0; i <= n; ++i) {
        // Starts at -90 degrees, the bottom vertex, and turns towards positive x. With n = 6 the
        // kept angles climb through -30 and 30 to 90 degrees.
        double a = -1.5707963267948966 + (6.283185307179586 * i) / n;
        double c = std::cos(a), s = std::sin(a);
        // The small tolerance keeps vertices on the axis, whose cosine may come out slightly below
        // zero through rounding.
        if (c < -0.000001) continue;  // left half
        // Moves the sine from -1..1 to a height of 0..1; for n = 6 the vertex at -30 degrees
        // becomes (0.866, 0.25).
        out.push_back(ProfilePoint{Round4(c), Round4((s + 1) * 0.5), false, PointInterpolation::Linear});
    }
    // The loop's last angle returns to the bottom vertex after the upper ones, so sorting by
    // height is what restores the base-to-rim order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProfilePoint& p, const ProfilePoint& q) { return p.Y < q.Y; });
    return out;
}

const std::vector<ProfileTemplates::Template>& ProfileTemplates::All() {
    // A function-local static is initialised once, even with several threads calling. Rows are
    // found by position as well as by name, so a new row in the middle would shift Polygon and
    // Stepped. The last two numbers of those rows repeat the clamp limits in their builders and
    // must change with them.
    static const std::vector<Template> table = [] {
        const auto fixed = &Template::Fixed;
        return std::vector<Template>{
            fixed("Cylinder", "▯", &Cylinder),
            fixed("Cone", "▽", &Cone),
            fixed("Vase", "⚱", &Vase),
            fixed("Bottle", "♙", &Bottle),
            fixed("Bowl", "◡", &Bowl),
            fixed("Goblet", "Y", &Goblet),
            fixed("Egg", "⬮", &Egg),
            fixed("Sphere", "●", &Sphere),
            fixed("Hourglass", "⌛", &Hourglass),
            fixed("Tumbler", "⊔", &Tumbler),
            fixed("Amphora", "♁", &Amphora),
            fixed("Pitcher", "◔", &Pitcher),
            fixed("Bell", "🕭", &Bell),
            fixed("Onion Dome", "☗", &OnionDome),
            fixed("Carafe", "◭", &Carafe),
            fixed("Lantern", "◈", &Lantern),
            fixed("Genie Bottle", "♨", &GenieBottle),
            Template{std::string(PolygonTemplateName), std::string(PolygonTemplateGlyph), &Polygon,
                     std::string(SidesParameterLabel), 6, 3, 24},
            Template{"Stepped", "▤", &Stepped, "Steps", 4, 2, 8},
        };
    }();
    return table;
}

}  // namespace Kelmora::Services
