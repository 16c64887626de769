// Distance-field loft: whole Generate per quality, plus the marching and
// smoothing stages on their own (the field fill is the remainder).
#include <benchmark/benchmark.h>

#include "../tests/meshing/SdfLoftFixtures.h"
#include "Anchors.h"
#include "meshing/SdfLoftService.h"
#include "model/Parallel.h"

using namespace Kelmora::Models;
using Kelmora::Services::SdfLoftService;

namespace {

// One primitive in each of the two lower layers and two in the top one, so the loft has to pass
// from a single shape to a pair between heights 0.5 and 1.
CeramicModel ThreeLayerDesign() {
    CeramicModel m;
    m.Mode = ModelingMode::Loft;
    m.LoftingMode = LoftingMode::Primitives;
    DrawnCrossSection a, b, c;
    a.HeightRatio = 0;
    a.Primitives = {LoftPrimitive{LoftPrimitiveShape::Ellipse, 0, 0, 0.6, 0.6, 0}};
    b.HeightRatio = 0.5;
    b.Primitives = {LoftPrimitive{LoftPrimitiveShape::Rectangle, 0, 0, 0.7, 0.5, 20}};
    c.HeightRatio = 1;
    c.Primitives = {LoftPrimitive{LoftPrimitiveShape::Ellipse, -0.3, 0, 0.35, 0.35, 0},
                    LoftPrimitive{LoftPrimitiveShape::Ellipse, 0.3, 0, 0.35, 0.35, 0}};
    m.DrawnLayers = {a, b, c};
    return m;
}

// Args: quality, threads.
void Generate(benchmark::State& state, const CeramicModel& m) {
    // Shared by the plain and the lobed benchmark. The design is built by the caller before the
    // call, so it is not timed, and the temporary lives until this function returns.
    SdfLoftService service;
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(1)));
    size_t vertices = 0;
    for (auto _ : state) {
        auto r = service.Generate(m, static_cast<MeshQuality>(state.range(0)), 0);
        vertices = r.Vertices.size() / 3;
        benchmark::DoNotOptimize(r.Vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_SdfGenerate(benchmark::State& state) { Generate(state, ThreeLayerDesign()); }
BENCHMARK(BM_SdfGenerate)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}})
    ->ArgNames({"quality", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Layers of 16 primitives each: most lie far from most samples.
void BM_SdfGenerateLobed(benchmark::State& state) { Generate(state, Kelmora::Testing::LobedDistanceFieldLoft()); }
BENCHMARK(BM_SdfGenerateLobed)
    ->ArgsProduct({{1, 2}, {1, 8}})
    ->ArgNames({"quality", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Generate as the export runs it: smoothing folds taken back (the search for crossings).
void BM_SdfGenerateUncrossed(benchmark::State& state) {
    CeramicModel m = ThreeLayerDesign();
    SdfLoftService service;
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        auto r = service.Generate(m, static_cast<MeshQuality>(state.range(0)), 0, true);
        benchmark::DoNotOptimize(r.Vertices.data());
    }
}
// Uses the design of BM_SdfGenerate, so subtracting its 8-thread time at the same quality gives
// the cost of the extra step.
BENCHMARK(BM_SdfGenerateUncrossed)
    ->ArgsProduct({{0, 1, 2}, {8}})
    ->ArgNames({"quality", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same grid as Generate, rebuilt once, then marching and smoothing alone.
struct Stages {
    // One value per sample, x running fastest, then z, then y. The marching call takes only this
    // flat list and the sizes, so the order must be kept.
    std::vector<float> Grid;
    int N = 0, Ny = 0;
    double X0 = 0, Y0 = 0, Dx = 0, Dy = 0;
};

// Despite the name, the shape is an upright cylinder of radius 45 and height 200 with a closed
// cavity inside. The box spans -86.25 to 86.25 in x and z and -10 to 210 in y, so the surface
// stays clear of the grid's edges and comes out closed.
Stages SphereLikeGrid(MeshQuality q) {
    Stages s;
    s.N = SdfLoftService::GridSizeFor(q);
    const double R = 75, H = 200;
    // Scales the row count by the box's height over its width, 220 / 172.5 or about 1.275, so rows
    // are spaced much like columns when the vertical factor is 1. N = 100 would give 128 rows. The
    // floor of 8 also keeps the divisor for Dy above zero.
    s.Ny = static_cast<int>(std::max(8.0, std::nearbyint(s.N * (1.1 * H / (2.3 * R)) * SdfLoftService::VerticalFactorFor(q))));
    // N samples have N - 1 gaps between them, so the first and last samples fall exactly on the
    // sides of the box.
    s.Dx = 2.3 * R / (s.N - 1);
    s.Dy = 1.1 * H / (s.Ny - 1);
    s.X0 = -1.15 * R;
    s.Y0 = -0.05 * H;
    s.Grid.resize(static_cast<size_t>(s.N) * s.N * s.Ny);
    for (int iy = 0; iy < s.Ny; ++iy)
        for (int iz = 0; iz < s.N; ++iz)
            for (int ix = 0; ix < s.N; ++ix) {
                double x = s.X0 + ix * s.Dx, y = s.Y0 + iy * s.Dy, z = s.X0 + iz * s.Dx;
                double d = std::sqrt(x * x + z * z) - 0.6 * R;
                // Taking the larger distance intersects the endless cylinder with the slab from y
                // = 0 to y = 200, which adds the flat caps.
                d = std::max(d, std::max(y - H, -y));
                // Hollows the solid to a wall 3 thick: the result is negative only where d lies
                // between -3 and 0. For d = -1 it stays -1, inside the wall; for d = -10 it
                // becomes 7, in the cavity. Coming after the caps, it gives them the same
                // thickness.
                d = std::max(d, -(d + 3));
                s.Grid[static_cast<size_t>(ix + s.N * (iz + s.N * iy))] = static_cast<float>(d);
            }
    return s;
}

// Args: quality, threads.
void BM_SdfMarching(benchmark::State& state) {
    Stages s = SphereLikeGrid(static_cast<MeshQuality>(state.range(0)));
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        // Sizes, origins and spacings each go in x, y, z order. The base is square, so z reuses
        // the values of x.
        auto r = SdfLoftService::MarchingTetrahedra(s.Grid, s.N, s.Ny, s.N, s.X0, s.Y0, s.X0, s.Dx, s.Dy, s.Dx);
        benchmark::DoNotOptimize(r.Indices.data());
    }
    // The grid holds N * N * Ny samples, so the counter lets times at different qualities be
    // compared per sample.
    state.counters["samples"] = static_cast<double>(s.Grid.size());
}
BENCHMARK(BM_SdfMarching)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}})
    ->ArgNames({"quality", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Args: quality, threads.
void BM_SdfSmoothing(benchmark::State& state) {
    auto q = static_cast<MeshQuality>(state.range(0));
    Stages s = SphereLikeGrid(q);
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(1)));
    // Marching runs once, outside the loop, only to supply the mesh to be smoothed.
    auto mesh = SdfLoftService::MarchingTetrahedra(s.Grid, s.N, s.Ny, s.N, s.X0, s.Y0, s.X0, s.Dx, s.Dy, s.Dx);
    for (auto _ : state) {
        // The smoothed vertices go into v and are not stored back into mesh here, so each pass is
        // handed the marched mesh again, not the result of the pass before.
        auto v = SdfLoftService::LaplacianSmooth(mesh.Vertices, mesh.Indices, SdfLoftService::BaseSmoothingFor(q) + 2, 0.5);
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.Vertices.size() / 3);
}
BENCHMARK(BM_SdfSmoothing)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}})
    ->ArgNames({"quality", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
