// Surface effects on the default design's quality-2 mesh: vertices per second
// (items_per_second) for each effect family at the default density and at the
// largest density the effect panel offers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Anchors.h"
#include "meshing/ModelingService.h"
#include "model/Parallel.h"
#include "model/Numeric.h"
#include "texturing/SeedSpatialIndex.h"
#include "texturing/SurfaceEffectSampler.h"
#include "texturing/SurfaceEffectService.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using Models::SurfaceEffectType;

namespace {

// Times surface effects as whole-mesh passes, as the bare nearest-two search, as seed generation
// and as a point sampler. The mesh passes, the search and the sampler share one default model with
// its mesh, built once and then only read, so their figures refer to the same shape. Rates count
// outer vertices, or sample points for the sampler; seed generation reports time alone.
struct DefaultMesh {
    Models::CeramicModel Model;
    MeshResult Mesh;
    DefaultMesh() {
        ModelingService modeling;
        Model = modeling.CreateNewModel("Bench");
        Mesh = modeling.GenerateRevolutionMeshWithOuter(Model, Models::MeshQuality::High, false);
    }
};

// The static is built on the first call and kept until the program ends. Callers fetch it ahead of
// their loops, so whichever benchmark runs first pays for the mesh outside its timing.
const DefaultMesh& Fixture() {
    static const DefaultMesh fixture;
    return fixture;
}

constexpr int32_t DefaultDensity = 200;
constexpr int32_t LargestDensity = 800;

void BM_Apply(benchmark::State& state) {
    const DefaultMesh& f = Fixture();
    Models::SurfaceEffectSettings s;
    s.Type = static_cast<SurfaceEffectType>(state.range(0));
    s.Density = static_cast<int32_t>(state.range(1));
    SurfaceEffectService service;
    for (auto _ : state) {
        // A new vector comes back on each pass, so its allocation and release are part of the
        // figure, unlike in BM_ApplyInto.
        std::vector<double> out = service.Apply(f.Mesh.Vertices, &s, f.Model, f.Mesh.OuterVertexCount);
        benchmark::DoNotOptimize(out.data());
    }
    // Only the outer vertices count as items, although the whole vertex array is handed over.
    state.SetItemsProcessed(state.iterations() * f.Mesh.OuterVertexCount);
    state.SetLabel(Models::EnumName(s.Type) + " " + std::to_string(f.Mesh.OuterVertexCount) + " outer vertices");
}

// Twelve types at two densities make 24 cases. Wall-clock time is used because the effect works in
// parallel chunks, and the calling thread's processor time would miss the share of other threads.
void ApplyArgs(benchmark::internal::Benchmark* b) {
    for (int t = 1; t <= 12; ++t)
        for (int d : {DefaultDensity, LargestDensity}) b->Args({t, d});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Apply)->Apply(ApplyArgs);

// The viewport's refresh: the effect written into the buffer of the last one,
// the copy made by the effect's own parallel chunks. Args: type, threads.
void BM_ApplyInto(benchmark::State& state) {
    const DefaultMesh& f = Fixture();
    Models::SurfaceEffectSettings s;
    s.Type = static_cast<SurfaceEffectType>(state.range(0));
    s.Density = DefaultDensity;
    // The limit needs a name to live through the loop; a nameless temporary would be destroyed at
    // the end of this statement.
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(1)));
    SurfaceEffectService service;
    // Kept outside the loop so that passes after the first can write into memory already
    // allocated.
    std::vector<double> out;
    for (auto _ : state) {
        service.ApplyInto(f.Mesh.Vertices, &s, f.Model, f.Mesh.OuterVertexCount, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * f.Mesh.OuterVertexCount);
    state.SetLabel(Models::EnumName(s.Type));
}
BENCHMARK(BM_ApplyInto)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 12, 1), {1, 8}})
    ->ArgNames({"type", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The nearest-two search alone on one thread: the plain scan against the seed grid.
template <bool UseIndex>
void BM_NearestTwo(benchmark::State& state) {
    const DefaultMesh& f = Fixture();
    Models::SurfaceEffectSettings s;
    s.Type = SurfaceEffectType::Voronoi;
    s.Density = static_cast<int32_t>(state.range(0));
    std::vector<double> seeds = SurfaceEffectService::GenerateSeedsPublic(s);
    // Built for both variants and ahead of the loop, so neither figure includes its cost. It gets
    // the same seeds, factors and random seed as the plain scan, which keeps the two searches
    // comparable.
    SeedSpatialIndex index(seeds, 1.0, 0.0, s.RandomSeed);
    const std::vector<double>& v = f.Mesh.Vertices;
    // Both scales enter the height, since w below divides a mesh coordinate by it to get a share
    // of the full height.
    double H = f.Model.Height * f.Model.ScaleY * f.Model.ScaleUniform;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < f.Mesh.OuterVertexCount; ++i) {
            // The angle becomes a fraction of a turn between -0.5 and 0.5: a vertex with x = 0 and
            // positive z gives 0.25.
            double u = std::atan2(v[3 * i + 2], v[3 * i]) / TwoPi, w = v[3 * i + 1] / H;
            double d1, d2;
            int k;
            // The choice is made at compile time, so the timed loop holds no test for it.
            if constexpr (UseIndex) index.FindNearestTwo(u, w, d1, d2, k);
            else SurfaceEffectService::FindNearestTwoPublic(u, w, seeds, 1.0, 0.0, s.RandomSeed, d1, d2, k);
            // Adding up the difference uses both distances, so neither search result can be
            // dropped as unused.
            sum += d2 - d1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * f.Mesh.OuterVertexCount);
}
BENCHMARK(BM_NearestTwo<false>)->Arg(DefaultDensity)->Arg(LargestDensity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestTwo<true>)->Arg(DefaultDensity)->Arg(LargestDensity)->Unit(benchmark::kMillisecond);

// The seed layout alone (random with minimum spacing), made once per Apply call.
void BM_GenerateSeeds(benchmark::State& state) {
    Models::SurfaceEffectSettings s;
    s.Density = static_cast<int32_t>(state.range(0));
    // The returned vector dies at the end of the statement, so its release is timed too.
    for (auto _ : state) benchmark::DoNotOptimize(SurfaceEffectService::GenerateSeedsPublic(s).data());
}
BENCHMARK(BM_GenerateSeeds)->Arg(DefaultDensity)->Arg(LargestDensity)->Unit(benchmark::kMicrosecond);

// The print-path sampler: points per second on one thread.
void BM_Sampler(benchmark::State& state) {
    const DefaultMesh& f = Fixture();
    Models::SurfaceEffectSettings s;
    s.Type = static_cast<SurfaceEffectType>(state.range(0));
    s.Density = static_cast<int32_t>(state.range(1));
    // Made once ahead of the loop: only the sampling is timed, not the sampler's preparation.
    auto sampler = SurfaceEffectService().CreateSampler(&s, f.Model);
    const int points = 100000;
    for (auto _ : state) {
        double sum = 0;
        // The points climb a helix of 720 to the turn: i = 180 is a quarter turn, and 100000
        // points make almost 139 turns while the height share goes from 0 to just under 1.
        for (int i = 0; i < points; ++i)
            sum += sampler->SampleMm(NormalizeAngle(TwoPi * i / 720.0), i / double(points), 40);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_Sampler)
    ->Args({static_cast<int>(SurfaceEffectType::Voronoi), DefaultDensity})
    ->Args({static_cast<int>(SurfaceEffectType::Voronoi), LargestDensity})
    ->Args({static_cast<int>(SurfaceEffectType::HexLattice), DefaultDensity})
    ->Unit(benchmark::kMillisecond);

}  // namespace
