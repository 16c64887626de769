/*
 * Draws small SVG previews of patterns as strings. A name or a user's polygon is turned into
 * whole-number points around a centre, these are wrapped in one element with a style, and the
 * builders put one or three such shapes inside a fixed 96 by 36 frame. SVG's y axis points down,
 * so curves and polygons defined with y upwards are flipped when their points are written.
 */
#include "pottery/PatternPreviews.h"

#include <algorithm>
#include <cmath>

#include "model/Numeric.h"

namespace Kelmora::Components {
namespace {

constexpr std::string_view Open =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"36\" viewBox=\"0 0 96 36\">";
constexpr std::string_view Close = "</svg>";

// Nearest integer, halves to even, kept within a range that cannot overflow.
int64_t Nearest(double v) { return RoundToInt64(std::clamp(v, -1e9, 1e9)); }

// Separates points by a space only from the second on: 1,2 and 3,4 give "1,2 3,4".
void AppendPoint(std::string& out, int64_t x, int64_t y) {
    if (!out.empty()) out += ' ';
    out += std::to_string(x);
    out += ',';
    out += std::to_string(y);
}

// Nothing is escaped, so geometry and style must already be valid attribute text.
std::string Element(std::string_view kind, const std::string& geometry, std::string_view style) {
    std::string s = "<";
    s += kind;
    s += ' ';
    s += geometry;
    s += ' ';
    s += style;
    s += "/>";
    return s;
}

std::string Circle(int64_t cx, int64_t cy, int64_t radius, std::string_view style) {
    return Element("circle",
                   "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\" r=\"" +
                       std::to_string(radius) + "\"",
                   style);
}

std::string Polygon(const std::string& points, std::string_view style) {
    return Element("polygon", "points=\"" + points + "\"", style);
}

}  // namespace

// Names are matched exactly, including case; an unknown one gets the outlined circle at the end.
std::string PatternShapeSvg(std::string_view name, int cx, int cy, int r) {
    // Widened first, so that sums such as 2 * rr cannot overflow an int.
    const int64_t x = cx, y = cy, rr = r;
    const auto& shape = PatternPreviewTexts::ShapeStyle;
    if (name == "Circle" || name == "Dot") return Circle(x, y, rr - 1, shape);
    if (name == "Square")
        return Element("rect",
                       "x=\"" + std::to_string(x - rr) + "\" y=\"" + std::to_string(y - rr) + "\" width=\"" +
                           std::to_string(2 * rr) + "\" height=\"" + std::to_string(2 * rr) + "\"",
                       shape);
    std::string pts;
    if (name == "Diamond") {
        AppendPoint(pts, x, y - rr);
        AppendPoint(pts, x + rr, y);
        AppendPoint(pts, x, y + rr);
        AppendPoint(pts, x - rr, y);
        return Polygon(pts, shape);
    }
    if (name == "Triangle") {
        // With centre 48,18 and r 13, h is 11 and rr / 2 is 6, giving 48,5 59,24 37,24.
        const int64_t h = static_cast<int64_t>(rr * 0.866);  // toward zero
        AppendPoint(pts, x, y - rr);
        AppendPoint(pts, x + h, y + rr / 2);
        AppendPoint(pts, x - h, y + rr / 2);
        return Polygon(pts, shape);
    }
    if (name == "Hexagon") {
        for (int i = 0; i < 6; ++i) {
            // Steps of 60 degrees starting at the right, so the hexagon has a corner on each side
            // and a flat top.
            const double a = i * Pi / 3;
            AppendPoint(pts, x + Nearest(std::cos(a) * rr), y + Nearest(std::sin(a) * rr));
        }
        return Polygon(pts, shape);
    }
    if (name == "Star") {
        for (int i = 0; i < 10; ++i) {
            // Even points lie on the outer radius and odd ones on the inner. Starting at -90
            // degrees puts the first tip on top: for r 13 at 48,18 the points begin 48,5 51,14.
            const double radius = i % 2 == 0 ? static_cast<double>(rr) : 0.42 * rr;
            const double a = -Pi / 2 + i * Pi / 5;
            AppendPoint(pts, x + Nearest(std::cos(a) * radius), y + Nearest(std::sin(a) * radius));
        }
        return Polygon(pts, shape);
    }
    if (name == "Heart") {
        for (int i = 0; i < 24; ++i) {
            const double t = i / 24.0 * Pi * 2;
            const double s = std::sin(t);
            const double hx = 16 * s * s * s;
            // The curve reaches down to -17 at t = Pi, hence the division by 17: for r 13 at 48,18
            // the lower tip lands on 48,31.
            const double hy = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
            AppendPoint(pts, x + Nearest(hx / 17 * rr), y - Nearest(hy / 17 * rr));
        }
        return Polygon(pts, shape);
    }
    if (name == "Zigzag") {
        const int64_t a = static_cast<int64_t>(rr * 0.6);
        // Seven points over the full width, alternately above and below the centre. For r 13 at
        // 48,18, a is 7 and the line starts 35,11 39,25 44,11.
        for (int i = 0; i <= 6; ++i)
            AppendPoint(pts, x - rr + Nearest(i / 6.0 * 2 * rr), i % 2 == 0 ? y - a : y + a);
        return Element("polyline", "points=\"" + pts + "\"", PatternPreviewTexts::LineStyle);
    }
    return Circle(x, y, rr - 2, PatternPreviewTexts::LineStyle);
}

std::string BuildPatternPreviewSvg(std::string_view name, bool roller) {
    std::string s(Open);
    if (roller) {
        // Centres 26 apart with radius 9 leave gaps of 8 between the three copies, which suggest a
        // repeating band.
        s += PatternShapeSvg(name, 22, 18, 9);
        s += PatternPreviewTexts::Separator;
        s += PatternShapeSvg(name, 48, 18, 9);
        s += PatternPreviewTexts::Separator;
        s += PatternShapeSvg(name, 74, 18, 9);
    } else {
        s += PatternShapeSvg(name, 48, 18, 13);
    }
    s += Close;
    return s;
}

std::string StampPatternPreview(StampPattern p) { return BuildPatternPreviewSvg(StampPatternName(p), false); }
std::string RollerPatternPreview(RollerPattern p) { return BuildPatternPreviewSvg(RollerPatternName(p), true); }

std::string UserPolyPoints(const std::vector<std::pair<double, double>>& polygon, int cx, int cy, int r) {
    std::string pts;
    for (auto [px, py] : polygon) {
        // NaN and infinite coordinates have no place in the picture, so their points are left out.
        if (!std::isfinite(px) || !std::isfinite(py)) continue;
        // A coordinate of 1 lies r away from the centre: 0.2,1 with r 13 at 48,18 becomes 51,5.
        AppendPoint(pts, cx + Nearest(px * r), cy - Nearest(py * r));
    }
    return pts;
}

std::string BuildUserPatternPreviewSvg(const Models::UserPattern& p) {
    std::string s(Open);
    // Fewer than three points enclose no area, so the placeholder is drawn instead.
    if (p.Polygon.size() < 3) s += PatternPreviewTexts::Placeholder;
    else s += Polygon(UserPolyPoints(p.Polygon, 48, 18, 13), PatternPreviewTexts::UserStyle);
    s += Close;
    return s;
}

std::string UserPatternPreview(const Models::UserPattern& p) { return BuildUserPatternPreviewSvg(p); }

}  // namespace Kelmora::Components
