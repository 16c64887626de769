#pragma once
// Dense sampling of a side profile: straight or uniform Catmull-Rom stretches
// between the control points, evenly spread over the point indices. A smooth
// stretch whose height would overshoot and turn back takes limited tangents
// for its height instead, so the sampled profile never folds over in height.
#include <vector>

#include "model/CeramicModel.h"

namespace Kelmora::Services {

// Uniform Catmull-Rom value of the segment p1..p2 at t in [0, 1].
inline double CatmullRom(double p0, double p1, double p2, double p3, double t) {
    double t2 = t * t;
    double t3 = t2 * t;
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                  (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3);
}

inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// count samples from the first point to the last. Fewer than two points come
// back as they are (copied); count <= 0 gives no sample; count 1 gives the
// first point.
std::vector<Models::ProfilePoint> InterpolateProfile(const std::vector<Models::ProfilePoint>& points, int count);

}  // namespace Kelmora::Services
