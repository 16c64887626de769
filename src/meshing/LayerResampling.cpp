/*
 * Turns drawn cross-sections into contours with a chosen number of points, so that layers with
 * different point counts can be matched up point by point. A layer is first expanded by its
 * symmetry mode, then sampled along the closed outline, either as a smooth curve or along straight
 * edges. The highlight outline uses the same sampling and places the result in the model's space
 * with height, scales and twist. The functions keep no state and leave their input unchanged.
 */
#include "meshing/LayerResampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/ProfileInterpolation.h"
#include "model/Numeric.h"

namespace Kelmora::Services::LayerResampling {

namespace {

using Models::DrawnPoint;

DrawnPoint MakePoint(double x, double z) {
    DrawnPoint p;
    p.X = x;
    p.Z = z;
    return p;
}

}  // namespace

std::vector<DrawnPoint> MirrorAlongZ(const std::vector<DrawnPoint>& points) {
    const size_t n = points.size();
    std::vector<DrawnPoint> out;
    out.reserve(2 * n);
    out.insert(out.end(), points.begin(), points.end());
    // Walks backwards so the mirrored half carries on where the drawn half ended: (1,0), (0,1)
    // becomes (1,0), (0,1), (0,-1), (1,0). An end point with Z = 0 thus appears twice side by side
    // on the closed outline.
    for (size_t k = n; k-- > 0;) out.push_back(MakePoint(points[k].X, -points[k].Z));
    return out;
}

std::vector<DrawnPoint> MirrorBoth(const std::vector<DrawnPoint>& points) {
    const size_t n = points.size();
    std::vector<DrawnPoint> out;
    out.reserve(4 * n);
    out.insert(out.end(), points.begin(), points.end());
    // Every second copy runs backwards, so each copy starts at the mirror image of the point where
    // the one before ended, instead of jumping back to the start of the drawing.
    for (size_t k = n; k-- > 0;) out.push_back(MakePoint(-points[k].X, points[k].Z));
    for (size_t k = 0; k < n; ++k) out.push_back(MakePoint(-points[k].X, -points[k].Z));
    for (size_t k = n; k-- > 0;) out.push_back(MakePoint(points[k].X, -points[k].Z));
    return out;
}

std::vector<DrawnPoint> RotateCopies(const std::vector<DrawnPoint>& points, int count) {
    std::vector<DrawnPoint> out;
    if (count <= 0) return out;
    out.reserve(static_cast<size_t>(count) * points.size());
    for (int i = 0; i < count; ++i) {
        // Four copies are turned by 0, 90, 180 and 270 degrees, so (1,0) yields (1,0), (0,1),
        // (-1,0) and (0,-1).
        const double a = i * 2 * Pi / count;
        const double c = std::cos(a), s = std::sin(a);
        for (const DrawnPoint& p : points) out.push_back(MakePoint(p.X * c - p.Z * s, p.X * s + p.Z * c));
    }
    return out;
}

std::vector<DrawnPoint> ExpandLayerPoints(const Models::DrawnCrossSection& layer) {
    if (layer.Points.empty()) return {};
    switch (static_cast<int>(layer.Mode)) {
        case 0:
            return MirrorAlongZ(layer.Points);
        case 1:
            return MirrorBoth(layer.Points);
        case 2:
            return RotateCopies(layer.Points, 4);
        default:
            return layer.Points;
    }
}

std::vector<std::pair<double, double>> ResampleLayer(const Models::DrawnCrossSection& layer, int n) {
    std::vector<std::pair<double, double>> out;
    if (n <= 0) return out;
    out.reserve(static_cast<size_t>(n));

    const std::vector<DrawnPoint> pts = ExpandLayerPoints(layer);
    const size_t m = pts.size();
    if (m == 0) {
        // An empty layer becomes the unit circle, so the caller still gets n points.
        for (int i = 0; i < n; ++i) {
            const double a = 2 * Pi * i / n;
            out.emplace_back(std::cos(a), std::sin(a));
        }
        return out;
    }

    // Cumulative edge lengths; the last edge runs back to the first point.
    std::vector<double> cum(m + 1, 0.0);
    for (size_t i = 0; i < m; ++i) {
        const DrawnPoint& a = pts[i];
        const DrawnPoint& b = pts[(i + 1) % m];
        const double dx = b.X - a.X, dz = b.Z - a.Z;
        cum[i + 1] = cum[i] + std::sqrt(dx * dx + dz * dz);
    }
    const double perimeter = cum[m];
    // The points all but coincide, so there is no length to spread samples over; the first point
    // is repeated to keep the count at n.
    if (perimeter < 1e-6) {
        out.assign(static_cast<size_t>(n), {pts[0].X, pts[0].Z});
        return out;
    }

    if (static_cast<int>(layer.Style) == 0 && m >= 3) {
        // Spread by point number: every drawn edge gets n / m samples.
        const double md = static_cast<double>(m);
        for (int i = 0; i < n; ++i) {
            // With n = 64 and m = 4, sample 20 gives u = 1.25, so t = 0.25 on the span from point
            // 1 to point 2, with points 0 and 3 shaping the curve.
            const double u = (static_cast<double>(i) / n) * md;
            const double fl = std::floor(u);
            const size_t i1 = static_cast<size_t>(fl) % m;
            const double t = u - fl;
            // Adding m - 1 instead of subtracting 1 keeps the unsigned index from wrapping below
            // zero when i1 is 0.
            const DrawnPoint& p0 = pts[(i1 + m - 1) % m];
            const DrawnPoint& p1 = pts[i1];
            const DrawnPoint& p2 = pts[(i1 + 1) % m];
            const DrawnPoint& p3 = pts[(i1 + 2) % m];
            out.emplace_back(CatmullRom(p0.X, p1.X, p2.X, p3.X, t), CatmullRom(p0.Z, p1.Z, p2.Z, p3.Z, t));
        }
        return out;
    }

    // Polygon: evenly spaced along the perimeter.
    size_t j = 0;
    // Targets only grow, so j never moves back and one pass over the edges is enough. On a unit
    // square with n = 8, sample 3 has target 1.5, which lies on edge 1 at f = 0.5.
    for (int i = 0; i < n; ++i) {
        const double target = (static_cast<double>(i) / n) * perimeter;
        while (j < m && cum[j + 1] < target) ++j;
        if (j >= m) j = m - 1;
        const double seg = cum[j + 1] - cum[j];
        // Repeated points make an edge of length zero, where f stays 0 instead of dividing by
        // zero.
        const double f = seg > 0 ? (target - cum[j]) / seg : 0.0;
        const DrawnPoint& a = pts[j];
        const DrawnPoint& b = pts[(j + 1) % m];
        out.emplace_back(a.X + (b.X - a.X) * f, a.Z + (b.Z - a.Z) * f);
    }
    return out;
}

std::vector<double> LayerHighlightOutline(const Models::CeramicModel& m, int index) {
    const bool valid = index >= 0 && static_cast<size_t>(index) < m.DrawnLayers.size();
    if (m.Mode != Models::ModelingMode::Loft || !valid || m.DrawnLayers.size() < 2 ||
        m.DrawnLayers[static_cast<size_t>(index)].Points.size() < 3)
        return {};
    const auto& layer = m.DrawnLayers[static_cast<size_t>(index)];
    const double heightScale = m.Height * m.ScaleY * m.ScaleUniform;
    const double radius = (m.Diameter > 0 ? m.Diameter : 80.0) * 0.5;
    const double sx = m.ScaleX * m.ScaleUniform, sz = m.ScaleZ * m.ScaleUniform;
    const double layerScale = layer.Scale > 0 ? layer.Scale : 1.0;
    double minH = std::numeric_limits<double>::infinity(), maxH = -minH;
    for (const auto& l : m.DrawnLayers) {
        minH = std::min(minH, l.HeightRatio * heightScale);
        maxH = std::max(maxH, l.HeightRatio * heightScale);
    }
    const double y = layer.HeightRatio * heightScale;
    // The twist grows with height from the lowest layer to the highest: at heights 0, 60 and 120
    // the middle layer has t = 0.5, so a rotation of 90 turns it by 45 degrees. Layers all at one
    // height get no twist.
    const double t = maxH - minH < 1e-9 ? 0.0 : (y - minH) / (maxH - minH);
    const double a = static_cast<double>(m.LoftContourRotate) * std::numbers::pi / 180.0 * t;
    const double c = std::cos(a), s = std::sin(a);
    const auto outline = ResampleLayer(layer, 64);
    std::vector<double> points;
    points.reserve(outline.size() * 3);
    for (const auto& [x, z] : outline) {
        // Rotates before scaling, since sx and sz may differ: the stretch then stays along the
        // model's axes instead of turning with the layer.
        points.push_back((x * c - z * s) * radius * sx * layerScale);
        points.push_back(y);
        points.push_back((x * s + z * c) * radius * sz * layerScale);
    }
    return points;
}

}  // namespace Kelmora::Services::LayerResampling
