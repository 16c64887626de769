#pragma once
// The surface effect at any point of the outer surface as a radial displacement,
// without a mesh: what the print-path simulation adds to the textured radius.
// Covers the cell reliefs (Voronoi and the tessellations) only.
#include <optional>
#include <vector>

#include "model/CeramicModel.h"
#include "model/SurfaceEffectSettings.h"
#include "texturing/SeedSpatialIndex.h"
#include "texturing/SurfaceEffectService.h"

namespace Kelmora::Services {

class SurfaceEffectSampler {
public:
    // Keeps a pointer to the settings and reads the shape options from them at every
    // sample: they must outlive the sampler.
    SurfaceEffectSampler(const Models::SurfaceEffectSettings& settings, const Models::CeramicModel& model,
                         bool isVoronoi);

    bool HasEffect() const;
    double CellsAround() const { return cellsAround_; }

    // Radial displacement in mm (negative inward) at the angle (radians, as atan2(z, x)),
    // the height fraction and the current radius; radius + result stays >= 0.1 mm.
    double SampleMm(double angle, double heightFraction, double radius) const;

private:
    const Models::SurfaceEffectSettings* settings_;
    bool isVoronoi_;
    std::vector<double> seeds_;
    std::optional<SeedSpatialIndex> index_;
    CellClassifier classifier_ = nullptr;
    std::vector<double> depth_;
    ReliefShaping shape_;
    double cellsAround_ = 2;
};

}  // namespace Kelmora::Services
