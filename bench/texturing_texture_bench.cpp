// Texture height map (1024 x 1024, single-threaded and on all cores) and the
// height-map displacement of the default design's quality-2 mesh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "meshing/ModelingService.h"
#include "model/Parallel.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using Kelmora::Services::TextureService;

namespace {

// Times the two halves of texturing apart: rendering a height map, and moving the mesh's vertices
// by a map that is already made. Texture turns a benchmark's kind number into settings and
// KindName turns the same number into the label, so the two switches must stay in step. In both
// benchmarks a thread argument of 1 is labelled as one thread and 0 as all cores.
constexpr int MapSize = 1024;

// Cases set only what differs from the default settings, and a number without a case returns those
// defaults unchanged. Kinds 0 and 4 leave Dimension alone and so rely on its default being
// one-dimensional.
Models::TextureSettings Texture(int kind) {
    Models::TextureSettings t;
    switch (kind) {
        case 0:  // one-dimensional: the sine ribs (one row rendered, copied up the height)
            t.Type1D = static_cast<Models::Texture1DType>(3);
            break;
        case 4:  // one-dimensional reading both coordinates: every texel sampled
            t.Type1D = static_cast<Models::Texture1DType>(11);
            break;
        case 1:  // two-dimensional cells: round studs
            t.Dimension = Models::TextureDimension::TwoDimensional;
            t.Type2D = static_cast<Models::Texture2DType>(4);
            break;
        case 2:  // two-dimensional cells: Voronoi (3 x 3 seed search)
            t.Dimension = Models::TextureDimension::TwoDimensional;
            t.Type2D = static_cast<Models::Texture2DType>(21);
            break;
        case 3:  // a preset graph
            t.Dimension = Models::TextureDimension::TwoDimensional;
            t.Type2D = static_cast<Models::Texture2DType>(30);
            break;
    }
    return t;
}

const char* KindName(int kind) {
    switch (kind) {
        case 0: return "Sine1D";
        case 1: return "RoundStuds2D";
        case 2: return "Voronoi2D";
        case 4: return "Cable1D";
        case 3: return "TwistedSpikeGraph";
        // A kind added to Texture but not here would still run, labelled with a question mark.
        default: return "?";
    }
}

void BM_Heightmap(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const unsigned threads = static_cast<unsigned>(state.range(1));
    TextureService service;
    Services::ModelingService modeling;
    auto model = modeling.CreateNewModel("Bench");
    auto texture = Texture(kind);
    for (auto _ : state) {
        // The map is created anew on each pass, so its allocation belongs to the measured cost.
        auto map = service.GenerateHeightmap(texture, model, MapSize, MapSize, threads);
        benchmark::DoNotOptimize(map.data());
    }
    // Widening the first factor makes the whole product 64-bit: 1024 * 1024 = 1,048,576 texels a
    // pass, times the pass count.
    state.SetItemsProcessed(state.iterations() * int64_t{MapSize} * MapSize);
    state.SetLabel(std::string(KindName(kind)) + (threads == 1 ? " 1 thread" : " all cores (" +
                                                   std::to_string(DefaultThreadCount()) + ")"));
}
// Five kinds by two thread settings give ten cases. Kind 4 follows 0 so that the fully sampled
// texture stands beside the one whose row is copied.
BENCHMARK(BM_Heightmap)
    ->ArgsProduct({{0, 4, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ApplyTextureFromHeightmap(benchmark::State& state) {
    TextureService service;
    Services::ModelingService modeling;
    auto model = modeling.CreateNewModel("Bench");
    // The settings are stored in the model because the map, the amplitude and the displacement
    // call below all read them from there.
    model.Texture = Texture(static_cast<int>(state.range(0)));
    auto mesh = modeling.GenerateRevolutionMeshWithOuter(model, Models::MeshQuality::High, false);
    // Stops ahead of the loop, since a failed or empty mesh would otherwise yield a time for no
    // work.
    if (!mesh.Ok() || mesh.Vertices.empty()) {
        state.SkipWithError("no mesh");
        return;
    }
    // Rendered once, untimed; the thread argument below governs only the displacement.
    auto map = service.GenerateHeightmap(*model.Texture, model, MapSize, MapSize);
    // The two scales multiply: a height of 100 with ScaleY 1.5 and ScaleUniform 2 gives 300.
    const double height = model.Height * model.ScaleY * model.ScaleUniform;
    const unsigned threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        // The copy of the base mesh is part of the cost: the refresh keeps its mesh too.
        auto out = service.ApplyTextureFromHeightmap(mesh.Vertices, map, MapSize, MapSize,
                                                     model.Texture->TextureAmplitude, mesh.OuterVertexCount,
                                                     &*model.Texture, height, model.WallThickness,
                                                     model.ClosedSolid, threads);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is per outer vertex, though the copy covers the whole array; the label gives both
    // counts so the figure can be read rightly.
    state.SetItemsProcessed(state.iterations() * mesh.OuterVertexCount);
    state.SetLabel(std::string(KindName(static_cast<int>(state.range(0)))) + ", " +
                   std::to_string(mesh.VertexCount()) + " vertices, " + std::to_string(mesh.OuterVertexCount) +
                   " outer, " + (threads == 1 ? "1 thread" : "all cores"));
}
BENCHMARK(BM_ApplyTextureFromHeightmap)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
