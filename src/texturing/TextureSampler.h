#pragma once
// The texture of one model as a radial displacement in millimetres at any surface
// point, evaluated directly (no mesh, no height map) for the print-path simulation.
#include <cstdint>
#include <memory>

#include "model/CeramicModel.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

class TextureGraph;

class TextureSampler {
public:
    // Keeps a reference to `texture`: it must outlive the sampler, and later changes to it are seen.
    TextureSampler(const Models::TextureSettings& texture, const Models::CeramicModel& model);
    TextureSampler(Models::TextureSettings&&, const Models::CeramicModel&) = delete;  // would dangle

    bool HasTexture() const { return Is1D || Is2D; }
    double CellsAround() const { return CellsAroundValue; }

    // Radial displacement (mm) at an angle (radians), height fraction v (not clamped) and undisplaced radius (mm).
    // Only reads; one sampler may serve any number of threads.
    double SampleMm(double angle, double v, double radius) const;

    const Models::TextureSettings& Texture;
    const std::shared_ptr<const TextureGraph> Graph;  // graph types only; null otherwise or when unresolvable
    const bool Is1D;
    const bool Is2D;
    const bool Layered;
    const int64_t LayerPeriod;
    const double HeightMm;
    const double BaseRadiusMm;
    const double AmplitudeMm;
    const double Density;
    const double TwistRad;
    const double CellRotationRad;
    const double CellsAroundValue;
    const double Rows;
};

}  // namespace Kelmora::Services
