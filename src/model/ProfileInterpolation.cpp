#include "model/ProfileInterpolation.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Services {

namespace {

constexpr int StraightInterpolation = 1;

Models::ProfilePoint Sample(double x, double y) {
    Models::ProfilePoint p;
    p.X = x;
    p.Y = y;
    return p;
}

// Tangents of the height across one smooth segment. The Catmull-Rom tangents
// are kept wherever the segment already runs one way in height; where it would
// overshoot and fold back (a rim that rises and sinks again), they are limited
// as in a monotone cubic so the samples never turn back in height.
struct HeightSegment {
    bool Limited = false;
    double M1 = 0, M2 = 0;
};

// Whether the derivative a t^2 + b t + c keeps the sign of d on [0, 1].
bool KeepsSign(double a, double b, double c, double d) {
    auto ok = [&](double v) { return d > 0 ? v >= 0 : (d < 0 ? v <= 0 : v == 0); };
    if (!ok(c) || !ok(a + b + c)) return false;
    if (a != 0) {
        const double t = -b / (2 * a);
        if (t > 0 && t < 1 && !ok((a * t + b) * t + c)) return false;
    }
    return true;
}

HeightSegment PlanHeight(double p0, double p1, double p2, double p3) {
    HeightSegment seg;
    const double d = p2 - p1;
    // Derivative of the Catmull-Rom cubic (see CatmullRom).
    const double c = 0.5 * (p2 - p0);
    const double b = 2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3;
    const double a = 1.5 * (3.0 * p1 - p0 - 3.0 * p2 + p3);
    if (KeepsSign(a, b, c, d)) return seg;
    seg.Limited = true;
    if (d == 0) return seg;  // both tangents 0: the segment stays level
    double alpha = std::max(0.0, 0.5 * (p2 - p0) / d);
    double beta = std::max(0.0, 0.5 * (p3 - p1) / d);
    const double norm = alpha * alpha + beta * beta;
    if (norm > 9.0) {
        const double tau = 3.0 / std::sqrt(norm);
        alpha *= tau;
        beta *= tau;
    }
    seg.M1 = alpha * d;
    seg.M2 = beta * d;
    return seg;
}

double Hermite(double p1, double p2, double m1, double m2, double t) {
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
}

}  // namespace

std::vector<Models::ProfilePoint> InterpolateProfile(const std::vector<Models::ProfilePoint>& points, int count) {
    const size_t n = points.size();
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
    size_t planned = n;  // the segment whose height plan is in `height`
    HeightSegment height;
    for (int i = 0; i < count; ++i) {
        double s = static_cast<double>(i) / denominator * last;
        size_t k = static_cast<size_t>(s);
        if (k > n - 2) k = n - 2;
        double t = s - static_cast<double>(k);

        const auto& p0 = points[k == 0 ? 0 : k - 1];
        const auto& p1 = points[k];
        const auto& p2 = points[std::min(k + 1, n - 1)];
        const auto& p3 = points[std::min(k + 2, n - 1)];

        if (static_cast<int>(p1.Interpolation) == StraightInterpolation) {
            result.push_back(Sample(p1.X + (p2.X - p1.X) * t, p1.Y + (p2.Y - p1.Y) * t));
        } else {
            if (planned != k) {
                height = PlanHeight(p0.Y, p1.Y, p2.Y, p3.Y);
                planned = k;
            }
            const double y = height.Limited ? Hermite(p1.Y, p2.Y, height.M1, height.M2, t)
                                            : CatmullRom(p0.Y, p1.Y, p2.Y, p3.Y, t);
            result.push_back(Sample(CatmullRom(p0.X, p1.X, p2.X, p3.X, t), y));
        }
    }
    return result;
}

}  // namespace Kelmora::Services
