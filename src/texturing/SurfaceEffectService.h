#pragma once
// Carves the surface effect of a design (cell reliefs, tessellations, grooves,
// facets) into the outer wall of a generated mesh, and offers the building blocks
// that the cut-through openings and the print-path sampler share with it.
// Stateless; callable from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/CeramicModel.h"
#include "model/Numeric.h"
#include "model/SurfaceEffectSettings.h"
#include "texturing/CutThroughPipeline.h"
#include "texturing/SeedSpatialIndex.h"

namespace Kelmora::Services {

class SurfaceEffectSampler;

// What a cell classifier answers for one point of pattern space.
struct CellSample {
    double EdgeDistance = 0;  // >= 0, 0 on a pattern line, in band-width units
    int32_t CellId = 0;       // the same for every point of one cell
};

// A cell pattern: (u, v) are the pattern coordinates (anisotropy and twist applied).
using CellClassifier = CellSample (*)(double u, double v, const Models::SurfaceEffectSettings& settings);

// The values of a cell relief prepared once per call (or per sampler).
struct ReliefShaping {
    double Sa = 1;      // sqrt of the clamped anisotropy: the period of U
    double Inv = 1;     // 1 / Sa
    double Twist = 0;   // radians over the full height
    double W = 0.025;   // edge band width
    double Soft = 0.4;
    double Noise = 0;
    double MaxIn = 0;   // deepest inward move in mm (infinity on open shells)

    static ReliefShaping Prepare(const Models::SurfaceEffectSettings& settings, const Models::CeramicModel& model);

    double PatternU(double angle, double v) const { return (angle / TwoPi + v * Twist / TwoPi) * Sa; }
    double PatternV(double v) const { return v * Inv; }

    // Radial move in mm for edge distance e and cell depth factor f at height fraction v,
    // before the 0.1 mm radius floor. Reads the shape options from the settings.
    double Displacement(const Models::SurfaceEffectSettings& settings, double e, double f, double v) const;
};

class SurfaceEffectService {
public:
    SurfaceEffectService() = default;

    // Moves the outer wall (the first outerVertexCount vertices; every vertex when that
    // count is not usable). No settings or Type None: the input buffer comes back as is.
    std::vector<double> Apply(std::vector<double> vertices, const Models::SurfaceEffectSettings* settings,
                              const Models::CeramicModel& model, int outerVertexCount) const;
    std::vector<double> Apply(std::vector<double> vertices,
                              const std::optional<Models::SurfaceEffectSettings>& settings,
                              const Models::CeramicModel& model, int outerVertexCount) const {
        return Apply(std::move(vertices), settings ? &*settings : nullptr, model, outerVertexCount);
    }

    // The same displacement written into `out` (sized to the input; a buffer kept
    // from the last refresh keeps its storage): the copy and the effect run
    // together in parallel chunks instead of a serial copy first.
    void ApplyInto(std::span<const double> vertices, const Models::SurfaceEffectSettings* settings,
                   const Models::CeramicModel& model, int outerVertexCount, std::vector<double>& out) const;

    // A per-point sampler of the cell reliefs, or null for settings without one. The
    // sampler keeps a pointer to the settings: they must outlive it.
    std::unique_ptr<SurfaceEffectSampler> CreateSampler(const Models::SurfaceEffectSettings* settings,
                                                        const Models::CeramicModel& model) const;
    std::unique_ptr<SurfaceEffectSampler> CreateSampler(const std::optional<Models::SurfaceEffectSettings>& settings,
                                                        const Models::CeramicModel& model) const;
    // A temporary record would not outlive the sampler.
    std::unique_ptr<SurfaceEffectSampler> CreateSampler(std::optional<Models::SurfaceEffectSettings>&&,
                                                        const Models::CeramicModel&) const = delete;

    static bool IsInUnhollowAreaPublic(double v, const Models::SurfaceEffectSettings& settings) {
        return IsInUnhollowArea(v, settings);
    }
    static std::vector<double> GenerateSeedsPublic(const Models::SurfaceEffectSettings& settings) {
        return GenerateSeeds(settings);
    }
    static void FindNearestTwoPublic(double u, double v, std::span<const double> seeds, double periodU,
                                     double borderNoise, int seed, double& nearest, double& second,
                                     int& nearestIndex) {
        FindNearestTwo(u, v, seeds, periodU, borderNoise, seed, nearest, second, nearestIndex);
    }
    static double SmoothStepPublic(double x) { return SmoothStep(x); }
    static int32_t HashCellPublic(int32_t x, int32_t y) { return HashCell(x, y); }

    // The same answers as FindNearestTwoPublic for these seeds, through a bucket grid.
    static SeedSpatialIndex BuildSeedIndex(std::span<const double> seeds, double periodU, double borderNoise,
                                           int seed);

    // The classifier of a tessellation type; a fallback answering (0, 0) for any other type.
    static CellClassifier GetCellClassifier(Models::SurfaceEffectType type);

    // Signed distances for smooth cut-through outlines (negative inside the cut).
    static double EvalDiagonalLatticeSignedDist(double u, double v, const Models::SurfaceEffectSettings& settings);
    static double EvalTruchetTubeSignedDist(double u, double v, const Models::SurfaceEffectSettings& settings);

    // Project files may hold any density; the work is bounded by the panel's largest value.
    static constexpr int32_t MaxDensity = 800;
    // max(Density, 4), capped at MaxDensity: the seed count of the Voronoi layout.
    static int32_t EffectiveDensity(const Models::SurfaceEffectSettings& settings);

    // Cut-through mesh operations (CutThroughPipeline.cpp). No mask or values
    // (nullopt) without settings, with the option off, a cut amount of 0.001 or
    // less, a height of 0 or less, or no seeds. The mesh operations never change
    // the caller's arrays; with nothing to do they hand the given buffers back.
    std::optional<CutMask> ComputeVoronoiCutMask(std::span<const double> vertices,
                                                 const Models::SurfaceEffectSettings* settings,
                                                 const Models::CeramicModel& model) const;
    std::optional<CutMask> ComputeTessellationCutMask(std::span<const double> vertices,
                                                      const Models::SurfaceEffectSettings* settings,
                                                      const Models::CeramicModel& model) const;
    std::optional<std::vector<double>> ComputeCutTValues(std::span<const double> vertices,
                                                         const Models::SurfaceEffectSettings* settings,
                                                         const Models::CeramicModel& model) const;
    CutMesh ClipCutTriangles(std::vector<double> vertices, std::vector<uint32_t> indices,
                             std::span<const double> cutValues, double threshold) const;
    CutMesh StitchCutEdges(std::vector<double> vertices, std::vector<uint32_t> indices) const;
    CutMesh SealRemainingOpenEdges(std::vector<double> vertices, std::vector<uint32_t> indices) const;
    CutMesh DuplicateHardEdges(std::vector<double> vertices, std::vector<uint32_t> indices) const;
    std::vector<uint32_t> CullCutTriangles(std::vector<uint32_t> indices, std::span<const uint8_t> mask) const;
    static uint64_t EdgeKey(uint32_t a, uint32_t b) { return CutEdgeKey(a, b); }

private:
    friend class SurfaceEffectSampler;
    friend struct ReliefShaping;
    friend struct SurfaceEffectServiceTestAccess;

    // Where an effect reads: in place (Source null), or from Source into the
    // sized output, whose copy the effect's chunks make (Copied then set).
    struct EffectPass {
        const double* Source = nullptr;
        bool Copied = false;
    };
    void Run(std::vector<double>& vertices, EffectPass& pass, const Models::SurfaceEffectSettings& settings,
             const Models::CeramicModel& model, int outerVertexCount) const;
    void ApplyVoronoi(std::vector<double>& vertices, EffectPass& pass, const Models::SurfaceEffectSettings& settings,
                      const Models::CeramicModel& model, size_t count) const;
    void ApplyStrip(std::vector<double>& vertices, EffectPass& pass, const Models::SurfaceEffectSettings& settings,
                    const Models::CeramicModel& model, size_t count) const;
    void ApplyLowPoly(std::vector<double>& vertices, EffectPass& pass, const Models::SurfaceEffectSettings& settings,
                      const Models::CeramicModel& model, size_t count) const;
    void ApplyTessellation(std::vector<double>& vertices, EffectPass& pass, const Models::SurfaceEffectSettings& settings,
                           const Models::CeramicModel& model, size_t count) const;

    static bool IsInUnhollowArea(double v, const Models::SurfaceEffectSettings& settings);
    static std::vector<double> GenerateSeeds(const Models::SurfaceEffectSettings& settings);
    static void FindNearestTwo(double u, double v, std::span<const double> seeds, double periodU, double borderNoise,
                               int seed, double& nearest, double& second, int& nearestIndex);
    static double SmoothStep(double x);
    static double Wrap01(double x);
    static double Hash01(int32_t n);
    static int32_t HashCell(int32_t x, int32_t y);
    static int32_t CellsFromDensity(const Models::SurfaceEffectSettings& settings);
    static bool IsTessellation(Models::SurfaceEffectType type);
    static std::vector<double> DepthTable(const Models::SurfaceEffectSettings& settings, size_t entries);

    // The cell patterns.
    static CellSample HexLatticeCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample DiagonalLatticeCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample TruchetCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample TruchetTubeCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample TriangulatedCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample PinwheelCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample CurlCushionCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample StarLatticeCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample GyroidCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample PenroseCell(double u, double v, const Models::SurfaceEffectSettings& settings);
    static CellSample FallbackCell(double u, double v, const Models::SurfaceEffectSettings& settings);
};

}  // namespace Kelmora::Services
