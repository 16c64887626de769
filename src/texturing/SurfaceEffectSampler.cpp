/*
 * Evaluates a cell relief at single points, repeating the mesh effect's steps: pattern
 * coordinates, edge distance and cell depth, then displacement. The constructor prepares the
 * shape, seeds or classifier and depth table once, and sampling only reads them.
 */
#include "texturing/SurfaceEffectSampler.h"

#include <algorithm>
#include <cmath>

#include "model/Numeric.h"

namespace Kelmora::Services {

SurfaceEffectSampler::SurfaceEffectSampler(const Models::SurfaceEffectSettings& settings,
                                           const Models::CeramicModel& model, bool isVoronoi)
    : settings_(&settings), isVoronoi_(isVoronoi) {
    shape_ = ReliefShaping::Prepare(settings, model);
    if (isVoronoi_) {
        seeds_ = SurfaceEffectService::GenerateSeedsPublic(settings);
        // Uses Sa from the shape prepared above, the same period PatternU gives to U.
        index_.emplace(seeds_, shape_.Sa, shape_.Noise, settings.RandomSeed);
        depth_ = SurfaceEffectService::DepthTable(settings, std::max<size_t>(1, seeds_.size() / 2));
    } else {
        classifier_ = SurfaceEffectService::GetCellClassifier(settings.Type);
        depth_ = SurfaceEffectService::DepthTable(settings, 1024);
    }
    // Density 200 gives 10; 2 is the least.
    cellsAround_ = std::max(2.0, std::sqrt(SurfaceEffectService::EffectiveDensity(settings) * 0.5));
}

bool SurfaceEffectSampler::HasEffect() const {
    return isVoronoi_ ? seeds_.size() >= 2 : classifier_ != nullptr;
}

double SurfaceEffectSampler::SampleMm(double angle, double v, double radius) const {
    if (!HasEffect()) return 0;
    const Models::SurfaceEffectSettings& s = *settings_;
    if (SurfaceEffectService::IsInUnhollowAreaPublic(v, s)) return 0;
    double U = shape_.PatternU(angle, v), V = shape_.PatternV(v);
    double e, f;
    if (isVoronoi_) {
        double d1, d2;
        int nearest;
        index_->FindNearestTwo(U, V, d1, d2, nearest);
        e = std::max((d2 - d1) * 0.5, 0.0);
        f = (nearest >= 0 && static_cast<size_t>(nearest) < depth_.size()) ? depth_[nearest] : 1.0;
    } else {
        CellSample cell = classifier_(U, V, s);
        e = cell.EdgeDistance;
        int32_t L = static_cast<int32_t>(depth_.size());
        // The double remainder brings negative ids into the table: with L = 1024, id -3 reads
        // entry 1021.
        f = depth_[static_cast<size_t>(Remainder(Remainder(cell.CellId, L) + L, L))];
    }
    double d = shape_.Displacement(s, e, f, v);
    // Keeps the final radius at 0.1: for radius 0.5 and d = -0.8 the result becomes -0.4.
    if (radius + d < 0.1) d = 0.1 - radius;
    return d;
}

}  // namespace Kelmora::Services
