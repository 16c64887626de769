#pragma once
// What each subsystem makes of the design's wall thickness: the wall the meshers
// build, the wall the distance-field loft needs, the wall marks and checks read,
// and how deep a surface may be carved into it. One home per rule, so the carved
// mesh, the print path and the checks agree.
#include <cmath>

namespace Kelmora::Models {

struct CeramicModel;

// The thinnest wall the revolution and loft meshers build, and their normals assume.
inline constexpr double MinBuiltWallMm = 0.1;
// The thinnest wall the distance-field loft samples.
inline constexpr double MinFieldWallMm = 0.5;

// The built wall: at least MinBuiltWallMm; NaN builds the thinnest wall.
double BuiltWallMm(const CeramicModel& model);
// The distance-field wall: at least MinFieldWallMm; NaN samples the thinnest wall.
double FieldWallMm(const CeramicModel& model);
// The wall the pottery marks press into: a negative or NaN thickness reads as none (0).
double MarkedWallMm(const CeramicModel& model);
// The wall the printability checks judge: a negative one reads as 0, NaN stays NaN
// (so that it fails every comparison and is never reported as a thin wall).
double CheckedWallMm(const CeramicModel& model);

// The deepest a texture or surface effect may carve inward (mm): 80 % of the wall,
// at least 0.4 mm, on a closed solid with a wall; infinity otherwise (an open shell).
double MaxInwardCarveMm(const CeramicModel& model);

// A revolution's inner wall is its outer ellipse drawn smaller, so where Scale X and Scale Z
// differ the wall across the narrower axis is thinner than the wall thickness (at Scale X 2 a
// third thinner). The share of the carve limit left towards a point (x, z) of the outer wall:
// at most 1, and exactly 1 everywhere for equal horizontal scales and for lofts, whose inner
// wall is offset after scaling.
class CarveShare {
public:
    explicit CarveShare(const CeramicModel& model);
    bool Uniform() const { return uniform_; }
    double At(double x, double z) const {
        if (uniform_) return 1.0;
        const double q = x * x * inverseX2_ + z * z * inverseZ2_;
        if (!(q > 0)) return 1.0;
        const double share = std::sqrt((x * x + z * z) / q) / mean_;
        return share < 1.0 ? share : 1.0;
    }

private:
    bool uniform_ = true;
    double inverseX2_ = 1, inverseZ2_ = 1, mean_ = 1;
};

}  // namespace Kelmora::Models
