#pragma once
// Distance-field loft of primitive layers: a signed distance field of the whole
// vessel sampled on a grid, its zero surface extracted with marching
// tetrahedra and smoothed with Taubin passes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "meshing/MeshResult.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"

namespace Kelmora::Services {

// A refused build (grid too large, broken input) has an Error and empty arrays,
// so callers that require 12 indices fall back to the outline loft. The outer
// vertex count stays 0: this mesh gets no texture or effect.
using SdfLoftMeshResult = MeshResult;

class SdfLoftService {
public:
    struct PrimitiveCorrespondence {
        const Models::LoftPrimitive* A = nullptr;
        const Models::LoftPrimitive* B = nullptr;
        PrimitiveCorrespondence(const Models::LoftPrimitive& a, const Models::LoftPrimitive& b) : A(&a), B(&b) {}
    };

    // Two consecutive layers and how their primitives pair up. Points into the
    // layer list it was built from.
    struct LayerPair {
        const Models::DrawnCrossSection* Lower = nullptr;
        const Models::DrawnCrossSection* Upper = nullptr;
        std::vector<PrimitiveCorrespondence> Correspondences;
        double LowerHeight = 0;
        double UpperHeight = 0;
    };

    // Largest grid we sample; past it Generate fails and callers use the outline loft.
    static constexpr int64_t MaxSamples = 64'000'000;
    // Most distance evaluations one build may do (samples x correspondences of a
    // layer pair); a design past it is refused like an oversize grid.
    static constexpr double MaxEvaluations = 4e9;
    // Grid coordinates must fit the 21 bits of an edge key.
    static constexpr int64_t MaxAxisSamples = (int64_t{1} << 21) - 1;

    // Samples one build of a quality may take: its horizontal size cubed, times its
    // vertical factor and a height allowance of four. A tall, thin design past it
    // gets a coarser grid with the same cell shape instead of a huge one.
    static int64_t SampleBudget(int n, int factor);
    // Grid sizes for horizontal size n, vertical factor and the scaled height and
    // radius; Fits is false when even the coarsest grid allowed exceeds the budget.
    struct GridPlan {
        int N = 0;
        int Ny = 0;
        bool Fits = false;
    };
    static GridPlan PlanGrid(int n, int factor, double heightMm, double radiusMm);

    // resolution >= 1 sets the horizontal grid size; otherwise it comes from quality.
    // uncrossed: where the smoothing folded the surface through itself (a thin wall's
    // sharp rim), the vertices involved go back towards their marched places until no
    // triangles cross (for files that go to a slicer; it costs a search for crossings).
    SdfLoftMeshResult Generate(const Models::CeramicModel& model, Models::MeshQuality quality, int resolution,
                               bool uncrossed = false) const;
    bool SelfTest() const;

    // Marching tetrahedra over grid[ix + nx*(iz + nz*iy)]; triangles face away from
    // the negative (inside) region.
    static SdfLoftMeshResult MarchingTetrahedra(const std::vector<float>& grid, int nx, int ny, int nz,
                                                double x0, double y0, double z0, double dx, double dy, double dz);
    // Taubin smoothing. Fewer than 4 vertices: returns the input itself. spare: memory
    // the caller no longer needs (its pages are in use already, where fresh ones are
    // cleared by the system first), taken for a buffer that fits in it.
    static std::vector<double> LaplacianSmooth(std::vector<double> vertices, const std::vector<uint32_t>& indices,
                                               int iterations, double lambda, std::span<std::byte> spare = {});

    static std::vector<LayerPair> BuildLayerPairs(const std::vector<const Models::DrawnCrossSection*>& layers);
    static std::vector<PrimitiveCorrespondence> BuildCorrespondences(const std::vector<Models::LoftPrimitive>& lower,
                                                                     const std::vector<Models::LoftPrimitive>& upper);
    static const Models::LoftPrimitive& NearestPrimitive(const std::vector<Models::LoftPrimitive>& list,
                                                         const Models::LoftPrimitive& target);
    static double SquaredCentreDistance(const Models::LoftPrimitive& a, const Models::LoftPrimitive& b);
    static void ResolvePairBracket(const std::vector<LayerPair>& pairs,
                                   const std::vector<const Models::DrawnCrossSection*>& layers, double heightRatio,
                                   LayerPair& pair, double& t);
    static double MorphedPrimitiveSdfMm(const PrimitiveCorrespondence& c, double x, double z, double t,
                                        double radiusMm);
    static double SmoothMin(double a, double b, double k);
    static double PrimitiveSdfRaw(Models::LoftPrimitiveShape shape, double centerX, double centerZ, double width,
                                  double height, double rotationDeg, double x, double z, double radiusMm);
    static double PrimitiveSdfMm(const Models::LoftPrimitive& p, double x, double z, double radiusMm);
    static double LayerSdfMm(const Models::DrawnCrossSection* layer, double x, double z, double radiusMm);
    static void ResolveLayerBracket(const std::vector<const Models::DrawnCrossSection*>& layers, double heightRatio,
                                    const Models::DrawnCrossSection*& lower, const Models::DrawnCrossSection*& upper,
                                    double& t);

    // The marching tables, for checks: the edge triples of an inside mask (0..15)
    // and the corner positions (0..3) of a tetrahedron edge (0..5).
    static const std::vector<int>& TriangleRow(int mask);
    static std::pair<int, int> TetraEdge(int edge);

    // Quality tables, rows for levels 0..4; any other value takes the fallback.
    static int GridSizeFor(Models::MeshQuality q);
    static int VerticalFactorFor(Models::MeshQuality q);
    static int BaseSmoothingFor(Models::MeshQuality q);
};

}  // namespace Kelmora::Services
