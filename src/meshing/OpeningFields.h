#pragma once
// The fields that decide where the wall of a revolution body opens: punch
// shapes of pottery marks and the cut value of a cut-through surface effect.
// Both are built once per mesh and then only read, so any number of threads
// may evaluate them at the same time.
#include <cstdint>
#include <memory>
#include <vector>

#include "meshing/RevolutionLayout.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "model/SurfaceEffectSettings.h"
#include "texturing/SeedSpatialIndex.h"
#include "texturing/SurfaceEffectService.h"

namespace Kelmora::Services {

struct PunchShape {
    double Theta = 0;        // radians
    double HeightRatio = 0;  // fraction of H
    double HalfWidth = 0;    // mm
    double HalfHeight = 0;   // mm
    Models::PunchPattern Pattern = Models::PunchPattern::Circle;
    double CosRotation = 1;
    double SinRotation = 0;
};

// One shape per punched mark with a positive radius, in list order.
std::vector<PunchShape> BuildPunchShapes(const Models::CeramicModel& model);

// 0 on the outline, positive inside, negative outside, at angle theta (rad),
// height y (mm) and local profile radius rho (mm) of a body of height H.
double PunchShapeValue(const PunchShape& shape, double theta, double y, double rho, double H);

// Piecewise-linear function through (Key[j], Value[j]): below the first key the
// first value, above the last the last value, otherwise the first interval that
// holds the argument (a flat interval gives its left value); Empty without
// points, NoInterval when no interval holds it (a profile that folds back, NaN).
// Non-decreasing keys are searched by bisection, which finds the same interval.
class PiecewiseCurve {
public:
    PiecewiseCurve() = default;
    PiecewiseCurve(std::vector<double> keys, std::vector<double> values, double empty, double noInterval);
    double operator()(double q) const;

private:
    std::vector<double> keys_, values_;
    double empty_ = 0, noInterval_ = 0;
    bool sorted_ = false;
};

// The punch field of the edge pass: the largest shape value at a point, never
// below -1. Shapes are bucketed by height, and a shape whose value cannot exceed
// -1 at a point is not evaluated there, so the answer is that of a full scan.
class PunchField {
public:
    PunchField(std::vector<PunchShape> shapes, const RevolutionLayout& layout);
    double Eval(double theta, double v) const;
    const std::vector<PunchShape>& Shapes() const { return shapes_; }
    // Whether some shape holds the point: the marking test at a quad centre.
    bool Inside(double theta, double y, double rho) const;

private:
    void Candidates(double y, const uint32_t*& begin, const uint32_t*& end) const;
    std::vector<PunchShape> shapes_;
    std::vector<double> reach_;      // per shape: |arc| and |dy| beyond this give a value <= -1
    std::vector<uint32_t> all_;      // every shape, for points outside the buckets
    std::vector<uint32_t> start_;    // bucket b holds entries start_[b] .. start_[b + 1]
    std::vector<uint32_t> entries_;
    double y0_ = 0, bucketHeight_ = 1;
    int buckets_ = 0;
    double H_ = 0;
    PiecewiseCurve radius_;          // profile radius in mm at a height in mm
};

// The cut value of a cut-through effect over the surface.
class CutField {
public:
    // True when the effect opens the wall of a closed body with an inner wall.
    static bool Applies(const Models::SurfaceEffectSettings* effect, bool closedSolid, int innerStart);
    explicit CutField(const Models::SurfaceEffectSettings& effect);

    // Cut value t in [0, 1] of the marking test.
    double EvalT(double theta, double v) const;
    // The field of the edge pass: the signed distance of a Truchet tube or a
    // diagonal lattice, otherwise t with the border noise left unclamped.
    double EvalRefined(double theta, double v) const;
    bool IsSignedDistance() const { return isTruchetTube_ || isDiagonalLattice_; }
    double Threshold() const { return threshold_; }
    const Models::SurfaceEffectSettings& Effect() const { return *effect_; }

private:
    double EdgeMeasure(double u, double w, const SeedSpatialIndex* index) const;
    const Models::SurfaceEffectSettings* effect_;
    double twist_, stretchU_, stretchV_, width_, threshold_;
    bool isVoronoi_, isTruchetTube_, isDiagonalLattice_;
    std::vector<double> seeds_;
    CellClassifier classifier_ = nullptr;
    std::unique_ptr<SeedSpatialIndex> index_;         // border noise clamped to [0, 1]
    std::unique_ptr<SeedSpatialIndex> refinedIndex_;  // unclamped noise, when that differs
};

}  // namespace Kelmora::Services
