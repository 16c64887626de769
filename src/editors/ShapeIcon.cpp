/*
 * Turns point lists into small inline SVG icons: each public function lays its points out as one
 * outline, and Svg scales that outline into a fixed box and closes it.
 */
#include "editors/ShapeIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Kelmora::Components {

namespace {

// These must match the 20 by 20 view box written out in Svg.
constexpr double Size = 20, Margin = 2;
// Height over radius of the vessel a new design starts as (200 mm high, 150 mm across).
constexpr double ProfileAspect = 200.0 / 75.0;

std::string Svg(const std::vector<std::pair<double, double>>& xy) {
    if (xy.size() < 2) return {};
    double x0 = xy[0].first, x1 = x0, y0 = xy[0].second, y1 = y0;
    for (const auto& [x, y] : xy) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // The floor avoids a division by zero when all points coincide.
    const double span = std::max({x1 - x0, y1 - y0, 1e-9});
    // One factor for both directions keeps the proportions. A shape 2 wide and 4 high gets k = 16
    // / 4 = 4, ox = 6 and oy = 2, so it is centred.
    const double k = (Size - 2 * Margin) / span;
    const double ox = (Size - (x1 - x0) * k) / 2, oy = (Size - (y1 - y0) * k) / 2;
    std::string d;
    char buf[48];
    for (size_t i = 0; i < xy.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%c%.2f %.2f", i ? 'L' : 'M', ox + (xy[i].first - x0) * k, oy + (xy[i].second - y0) * k);
        d += buf;
    }
    return "<svg class=\"shape-icon\" viewBox=\"0 0 20 20\" width=\"16\" height=\"16\" aria-hidden=\"true\" focusable=\"false\">"
           "<path d=\"" + d + "Z\" fill=\"currentColor\" fill-opacity=\".35\" stroke=\"currentColor\" stroke-width=\"1.2\" "
           "stroke-linejoin=\"round\"/></svg>";
}

}  // namespace

std::string ProfileIconSvg(const std::vector<Models::ProfilePoint>& points) {
    std::vector<std::pair<double, double>> xy;
    xy.reserve(points.size() * 2);
    // Right side from rim to base (screen y grows downwards), then the left side back up.
    for (auto it = points.rbegin(); it != points.rend(); ++it) xy.emplace_back(std::max(it->X, 0.0), -it->Y * ProfileAspect);
    // A negative radius counts as zero on both sides, so the halves cannot cross the axis.
    for (const auto& p : points) xy.emplace_back(-std::max(p.X, 0.0), -p.Y * ProfileAspect);
    return Svg(xy);
}

std::string OutlineIconSvg(const std::vector<Models::DrawnPoint>& points) {
    std::vector<std::pair<double, double>> xy;
    xy.reserve(points.size());
    // Z is negated because screen y grows downwards.
    for (const auto& p : points) xy.emplace_back(p.X, -p.Z);
    return Svg(xy);
}

}  // namespace Kelmora::Components
