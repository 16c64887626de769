#pragma once
// Predicts how the clay bead of a spiral print lies: samples the nozzle's spiral
// over the design's surface (texture and effect included), lets each sample sag
// onto the bead one revolution below, marks overhang risk and punched holes,
// and optionally relaxes the path with a mass-spring model.
#include <cstdint>
#include <string>

#include "model/CeramicModel.h"
#include "model/PrinterConfig.h"

namespace Kelmora::Services {

class ModelingService;
class TextureService;
class SurfaceEffectService;

class PathSimulationService {
public:
    // Samples per revolution never exceed this, whatever the settings or texture ask.
    static constexpr int MaxStepsPerRevolution = 720;
    // Longest path simulated; a taller design (in layers) is refused.
    static constexpr int64_t MaxSamples = 4'000'000;
    // Relaxation: at most this many explicit steps, and at most this much simulated time.
    static constexpr int MaxRelaxationSteps = 2000;
    static constexpr double MaxRelaxationSeconds = 10.0;
    // Relaxation work bound (samples x steps); longer paths get fewer steps.
    static constexpr int64_t MaxRelaxationWork = 200'000'000;

    PathSimulationService(const ModelingService& modeling, const TextureService& textures,
                          const SurfaceEffectService& effects)
        : modeling_(modeling), textures_(textures), effects_(effects) {}

    // A new result; empty for a design without a usable profile. When the path
    // would be longer than MaxSamples the result is empty and `error` (if given) says why.
    Models::PathSimulationResult Simulate(const Models::CeramicModel& model, std::string* error = nullptr) const;

    // Relaxes the segments' positions in place; the first revolution stays as the support.
    static void SimulatePhysicsInternal(Models::PathSimulationResult& result,
                                        const Models::PrintSimulationSettings& settings, int stepsPerRevolution,
                                        double density);

    // Deterministic value in [0, 1) from 32-bit wrapping arithmetic.
    static double SegmentJitter01(int i, int seed);

private:
    const ModelingService& modeling_;
    const TextureService& textures_;
    const SurfaceEffectService& effects_;
};

}  // namespace Kelmora::Services
