/*
 * Derives the wall figures that different uses need from one model's WallThickness, each with its
 * own answer to small, negative or NaN values. CarveShare separately prepares the factors for a
 * body scaled differently along X and Z.
 */
#include "model/WallRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/CeramicModel.h"

namespace Kelmora::Models {

namespace {
double AtLeast(double value, double least) { return std::isnan(value) ? least : std::max(least, value); }
}  // namespace

double BuiltWallMm(const CeramicModel& model) { return AtLeast(model.WallThickness, MinBuiltWallMm); }

double FieldWallMm(const CeramicModel& model) { return AtLeast(model.WallThickness, MinFieldWallMm); }

// NaN fails the comparison too and gives 0.
double MarkedWallMm(const CeramicModel& model) { return model.WallThickness > 0 ? model.WallThickness : 0.0; }

double CheckedWallMm(const CeramicModel& model) {
    // NaN is passed on; std::max(0.0, NaN) would turn it into 0.
    return std::isnan(model.WallThickness) ? model.WallThickness : std::max(0.0, model.WallThickness);
}

double MaxInwardCarveMm(const CeramicModel& model) {
    // A 2 mm wall allows 1.6 mm; below 0.5 mm the 0.4 floor takes over. Otherwise infinity means
    // no limit.
    if (model.ClosedSolid && model.WallThickness > 0) return std::max(0.8 * model.WallThickness, 0.4);
    return std::numeric_limits<double>::infinity();
}

CarveShare::CarveShare(const CeramicModel& model) {
    if (model.Mode == ModelingMode::Loft && model.DrawnLayers.size() >= 2) return;
    const double sx = model.ScaleX * model.ScaleUniform, sz = model.ScaleZ * model.ScaleUniform;
    const double mean = (sx + sz) / 2;
    // A flat or inside-out body has no cavity to keep.
    if (sx == sz || sx == 0 || sz == 0 || !(mean > 0) || !std::isfinite(sx) || !std::isfinite(sz)) return;
    // Scales of 2 and 1 give inverse squares 0.25 and 1 and a mean of 1.5.
    uniform_ = false;
    inverseX2_ = 1 / (sx * sx);
    inverseZ2_ = 1 / (sz * sz);
    mean_ = mean;
}

}  // namespace Kelmora::Models
