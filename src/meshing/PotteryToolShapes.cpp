/*
 * Turns a tool shape, orientation, radius and falloff into a sized profile, then weighs points
 * against that profile. ShapeProfile scales a table row by the radius and adjusts it for the
 * orientation; the profile number it stores decides how EvaluateFalloff works. Numbers 5 to 10
 * select a stamp outline and give a hard inside test, the others a curve over the radius. The
 * outlines are built once on first use and shared, and the polygon functions work on any outline
 * passed to them.
 */
#include "meshing/PotteryToolShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "model/Numeric.h"

namespace Kelmora::Services::PotteryTools {

namespace {

// The factors multiply the radius. S0 is the sharpness at falloff 0 and S1 the one at falloff 1,
// with a straight blend between them.
struct ShapeRow {
    double UFactor, VFactor, S0, S1;
    int Profile;
};

// One row per tool shape, in the order of the shape values; the last row also
// serves every value outside the table.
constexpr std::array<ShapeRow, 30> kShapeRows{{
    {0.55, 0.55, 0.45, 0.1, 0},   // 0
    {1.7, 1.7, 0.1, 0.0, 0},      // 1
    {0.85, 0.85, 0.75, 0.3, 0},   // 2
    {1.6, 0.45, 0.65, 0.25, 0},   // 3
    {0.3, 0.3, 0.95, 0.55, 4},    // 4
    {0.45, 0.55, 0.5, 0.2, 1},    // 5
    {0.7, 0.7, 0.3, 0.05, 2},     // 6
    {1.1, 0.45, 0.9, 0.65, 3},    // 7
    {1.2, 0.85, 0.4, 0.15, 2},    // 8
    {0.18, 0.5, 0.8, 0.5, 4},     // 9
    {0.4, 0.4, 0.45, 0.15, 2},    // 10
    {1, 1, 0, 0, 2},              // 11
    {1, 1, 0, 0, 5},              // 12
    {1, 1, 0, 0, 6},              // 13
    {0.55, 0.55, 0.55, 0.25, 2},  // 14
    {1, 1, 0, 0, 7},              // 15
    {1.1, 0.45, 0.7, 0.4, 2},     // 16
    {1, 1, 0, 0, 8},              // 17
    {1, 1, 0, 0, 9},              // 18
    {1, 1, 0, 0, 10},             // 19
    {0.5, 0.5, 0.55, 0.25, 2},    // 20
    {0.55, 0.55, 0, 0, 7},        // 21
    {0.8, 0.35, 0.7, 0.4, 2},     // 22
    {0.55, 0.55, 0, 0, 2},        // 23
    {0.55, 0.55, 0, 0, 5},        // 24
    {0.55, 0.55, 0, 0, 6},        // 25
    {0.55, 0.55, 0, 0, 8},        // 26
    {0.55, 0.55, 0, 0, 9},        // 27
    {0.55, 0.55, 0, 0, 10},       // 28
    {1, 1, 0.5, 0.1, 0},          // any other value
}};

// This range is tied to the six entries of PatternOutlines: a new stamp needs a wider range here
// and an outline at the matching place.
bool IsPatternProfile(int profile) { return profile >= 5 && profile <= 10; }

// Clamp to 0..1 that also sends NaN to 0, so a broken value cannot spread.
double Clamp01(double value) { return value > 0 ? (value < 1 ? value : 1.0) : 0.0; }

struct PatternOutlines {
    // Indexed by profile number minus 5, so the order must follow the profile numbers.
    std::array<Outline, 6> Polys;  // star, heart, diamond, triangle, square, hexagon
};

// The static is initialised on the first call, and PolyForPatternProfile hands out pointers into
// it, so it must stay unchanged afterwards.
const PatternOutlines& Outlines() {
    static const PatternOutlines outlines{{BuildStarPoly(), BuildHeartPoly(), BuildDiamondPoly(),
                                           BuildTrianglePoly(), BuildSquarePoly(), BuildHexagonPoly()}};
    return outlines;
}

// One pass over the edges: the squared distance to the outline and, when
// `inside` is given, the even-odd inside test.
double SquaredDistanceToOutline(const Outline& outline, double x, double y, bool* inside = nullptr) {
    // Stays infinite for an outline without points, because the loop then never runs.
    double m = std::numeric_limits<double>::infinity();
    bool in = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = outline[i].first, yi = outline[i].second;
        const double xj = outline[j].first, yj = outline[j].second;
        // Comparing both ends with the same strict test counts a shared corner once and skips
        // level edges, so the division never meets yj equal to yi.
        if (inside && (yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        const double ex = xi - xj, ey = yi - yj;
        const double l2 = ex * ex + ey * ey;
        double t = 0;
        // t is the nearest position along the edge, held to its ends. An edge of almost no length
        // keeps t at 0 and is measured from its starting point.
        if (l2 > 1e-12) t = std::clamp(((x - xj) * ex + (y - yj) * ey) / l2, 0.0, 1.0);
        const double px = xj + ex * t - x, py = yj + ey * t - y;
        m = std::min(m, px * px + py * py);
    }
    if (inside) *inside = in;
    return m;
}

}  // namespace

ToolProfile ShapeProfile(Models::PotteryToolShape shape, Models::BladeOrientation orientation,
                         double radius, double falloff) {
    const double f = Clamp01(falloff);
    const int s = static_cast<int>(shape);
    // The range check comes before the index, so negative and too large values both take the last
    // row.
    const ShapeRow& row = (s >= 0 && s <= 28) ? kShapeRows[static_cast<size_t>(s)] : kShapeRows.back();
    ToolProfile out;
    out.U = radius * row.UFactor;
    out.V = radius * row.VFactor;
    out.Sharpness = row.S0 + (row.S1 - row.S0) * f;
    int profile = row.Profile;
    if (!IsPatternProfile(profile)) {  // stamps ignore the orientation
        switch (static_cast<int>(orientation)) {
            case 0:  // widen
                out.U *= 1.25;
                out.V *= 1.25;
                out.Sharpness = std::max(0.0, out.Sharpness - 0.2);
                // Widening replaces every radial profile with the flat-topped one, whatever the
                // row says.
                profile = 2;
                break;
            case 2:  // narrow
                out.U *= 0.55;
                out.V *= 0.55;
                out.Sharpness = std::min(1.0, out.Sharpness + 0.15);
                // Only profiles 0 and 2 change here; 1, 3 and 4 keep their own curve.
                if (profile == 0 || profile == 2) profile = 4;
                break;
            default:
                break;
        }
    }
    out.Profile = static_cast<Models::CarveFalloffProfile>(profile);
    return out;
}

ToolProfile ShapeProfile(Models::PotteryToolShape shape, double radius, double falloff) {
    return ShapeProfile(shape, Models::BladeOrientation::Normal, radius, falloff);
}

double EvaluateFalloff(double u, double v, double sharpness, Models::CarveFalloffProfile profile) {
    if (const Outline* outline = PolyForPatternProfile(profile)) {
        // The built-in outlines are symmetric about x = 0, so the mirroring would only show with a
        // lopsided one.
        return PointInPolygon(*outline, -u, v) ? 1.0 : 0.0;  // mirrored in u, hard edge
    }
    return EvaluateFalloff(u * u + v * v, sharpness, profile);
}

double EvaluateFalloff(double r2, double sharpness, Models::CarveFalloffProfile profile) {
    if (!(r2 < 1)) return 0;  // also NaN
    const double d = std::sqrt(r2);
    const double lin = 1 - d;
    switch (static_cast<int>(profile)) {
        case 0:
            return lin;
        case 1:
            return std::sqrt(std::max(0.0, 1 - r2));
        case 2: {
            // p is the radius of the flat top, and the weight falls in a straight line from there
            // to the rim. Sharpness 0.4 gives p = 0.69, so d = 0.845 weighs 0.5. The upper bound
            // keeps 1 - p above zero.
            const double p = std::clamp(0.55 + 0.35 * sharpness, 0.5, 0.92);
            if (d <= p) return 1;
            return std::max(0.0, 1 - (d - p) / (1 - p));
        }
        case 3: {
            const double l2 = lin * lin;
            return l2 * l2;
        }
        case 5:
        case 6:
            return 1;
        default: {
            // A smooth step from rim to centre, lifted towards 1 by up to 70 percent of the gap as
            // sharpness grows. With d = 0.5 and sharpness 0.5, s is 0.5 and the result 0.675.
            const double s = lin * lin * (3 - 2 * lin);
            if (sharpness >= 0.95) return 1;
            if (sharpness <= 0.05) return s;
            return s + (1 - s) * sharpness * 0.7;
        }
    }
}

const Outline* PolyForPatternProfile(Models::CarveFalloffProfile profile) {
    const int p = static_cast<int>(profile);
    if (!IsPatternProfile(p)) return nullptr;
    return &Outlines().Polys[static_cast<size_t>(p - 5)];
}

bool PointInPolygon(const Outline& outline, double x, double y) {
    bool inside = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = outline[i].first, yi = outline[i].second;
        const double xj = outline[j].first, yj = outline[j].second;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

double PolygonSdfSigned(const Outline& outline, double x, double y) {
    // Returned early so that an empty outline counts as infinitely far outside.
    if (outline.empty()) return -std::numeric_limits<double>::infinity();
    bool inside = false;
    const double d = std::sqrt(SquaredDistanceToOutline(outline, x, y, &inside));
    return inside ? d : -d;
}

double PolygonDistance(const Outline& outline, double x, double y) {
    if (outline.empty()) return std::numeric_limits<double>::infinity();
    return std::sqrt(SquaredDistanceToOutline(outline, x, y));
}

double PolygonAaInside(const Outline& outline, double x, double y, double feather) {
    if (!PointInPolygon(outline, x, y)) return 0;
    const double d = std::sqrt(SquaredDistanceToOutline(outline, x, y));
    // With feather 0.1, a point 0.05 inside the edge gets 0.5. The lower bound avoids dividing by
    // zero when feather is 0.
    return std::min(1.0, d / std::max(0.001, feather));
}

bool PointInStar(double x, double y) { return PointInPolygon(Outlines().Polys[0], x, y); }
bool PointInHeart(double x, double y) { return PointInPolygon(Outlines().Polys[1], x, y); }

Outline BuildStarPoly() {
    Outline o;
    o.reserve(10);
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? 1.0 : 0.42;
        // Starts at the top point and goes clockwise in steps of 36 degrees, so even corners are
        // tips and odd ones notches.
        const double a = Pi / 2 - i * Pi / 5;
        o.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return o;
}

Outline BuildHeartPoly() {
    Outline o;
    o.reserve(48);
    for (int i = 0; i < 48; ++i) {
        const double t = (i / 48.0) * Pi * 2;
        const double s = std::sin(t);
        // Dividing by 17 puts the bottom tip, at t = Pi, exactly on y = -1; the widest points
        // reach x = 16/17.
        o.emplace_back(16 * s * s * s / 17,
                       (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) / 17);
    }
    return o;
}

Outline BuildDiamondPoly() { return {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}; }

Outline BuildTrianglePoly() {
    const double h = std::sqrt(3.0) / 2;
    return {{0, 1}, {h, -0.5}, {-h, -0.5}};
}

Outline BuildSquarePoly() { return {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}; }

Outline BuildHexagonPoly() {
    Outline o;
    o.reserve(6);
    for (int i = 0; i < 6; ++i) o.emplace_back(std::cos(i * Pi / 3), std::sin(i * Pi / 3));
    return o;
}

}  // namespace Kelmora::Services::PotteryTools
