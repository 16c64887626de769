/*
 * Resamples a profile at evenly spaced steps of the point index, not of length, so closely set
 * points receive as many samples as distant ones. Each span is straight or a Catmull-Rom curve, as
 * its first point says.
 */
#include "meshing/ProfileInterpolation.h"

#include <algorithm>

namespace Kelmora::Services {

namespace {

constexpr int StraightInterpolation = 1;

Models::ProfilePoint Sample(double x, double y) {
    Models::ProfilePoint p;
    p.X = x;
    p.Y = y;
    return p;
}

}  // namespace

std::vector<Models::ProfilePoint> InterpolateProfile(const std::vector<Models::ProfilePoint>& points, int count) {
    const size_t n = points.size();
    // Too few points to form a span: the input comes back as it is, whatever the count.
    if (n < 2) return points;

    std::vector<Models::ProfilePoint> result;
    if (count <= 0) return result;
    result.reserve(static_cast<size_t>(count));
    // One sample would divide by zero below; the first point is the natural answer.
    if (count == 1) {
        result.push_back(Sample(points[0].X, points[0].Y));
        return result;
    }

    const double last = static_cast<double>(n - 1);
    const double denominator = static_cast<double>(count - 1);
    for (int i = 0; i < count; ++i) {
        double s = static_cast<double>(i) / denominator * last;
        size_t k = static_cast<size_t>(s);
        // The final sample has s = n - 1; holding k to the last span makes t = 1 there.
        if (k > n - 2) k = n - 2;
        double t = s - static_cast<double>(k);

        // At both ends the missing neighbour is replaced by the end point itself.
        const auto& p0 = points[k == 0 ? 0 : k - 1];
        const auto& p1 = points[k];
        const auto& p2 = points[std::min(k + 1, n - 1)];
        const auto& p3 = points[std::min(k + 2, n - 1)];

        if (static_cast<int>(p1.Interpolation) == StraightInterpolation) {
            result.push_back(Sample(p1.X + (p2.X - p1.X) * t, p1.Y + (p2.Y - p1.Y) * t));
        } else {
            result.push_back(Sample(CatmullRom(p0.X, p1.X, p2.X, p3.X, t), CatmullRom(p0.Y, p1.Y, p2.Y, p3.Y, t)));
        }
    }
    return result;
}

}  // namespace Kelmora::Services
