// The viewport refresh from an edit to the encoded mesh ready to send: the draft refresh of the
// default design on one core, and the full refresh of a 2D-textured design on eight cores, once
// with the height map rebuilt (a size edit) and once with it kept (an amplitude edit).
#include <benchmark/benchmark.h>

#include "Anchors.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "model/Parallel.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/MeshRefresh.h"

#include <string>

namespace {

using namespace Kelmora;
using namespace Kelmora::Services;

struct Rig {
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    SdfLoftService sdf;
    MeshBuildServices Services() const { return {&modeling, &textures, &effects, &sdf}; }
};

// The three texts of the mesh upload, written as the bridge writes them into its message.
size_t Encode(const MeshWorkspace& ws, const MeshBuildOutcome& out, std::string& message) {
    message.clear();
    Float32Base64{ws.Mesh.Vertices}.AppendJson(message);
    Uint32Base64{ws.Mesh.Indices}.AppendJson(message);
    if (!out.Normals.empty()) Float32Base64{out.Normals}.AppendJson(message);
    return message.size();
}

void Run(benchmark::State& state, Models::CeramicModel model, bool draft, unsigned threads,
         void (*edit)(Models::CeramicModel&, int)) {
    const Rig rig;
    ThreadLimit limit(threads);
    MeshWorkspace ws;
    std::string message;
    MeshBuildChoice choice;
    choice.Quality = ChooseQuality(model, {}, draft);
    choice.Draft = draft;
    choice.Mesher = ChooseMesher(model, false);
    int i = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        edit(model, i++);
        MeshBuildOutcome out = BuildViewportMesh(model, choice, rig.Services(), ws);
        bytes = Encode(ws, out, message);
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["vertices"] = double(ws.Mesh.VertexCount());
    state.counters["message_bytes"] = double(bytes);
    state.counters["maps_built"] = double(ws.HeightmapBuilds);
}

Models::CeramicModel DefaultDesign() { return ModelingService().CreateNewModel("Bench"); }

Models::CeramicModel Textured2D() {
    Models::CeramicModel m = DefaultDesign();
    m.Texture.emplace();
    m.Texture->Dimension = Models::TextureDimension::TwoDimensional;
    m.Texture->Type2D = static_cast<Models::Texture2DType>(1);
    return m;
}

void BM_DraftRefreshDefaultDesign(benchmark::State& state) {
    Run(state, DefaultDesign(), true, 1, [](Models::CeramicModel& m, int i) { m.Height = 200 + (i & 1); });
}
BENCHMARK(BM_DraftRefreshDefaultDesign)->Unit(benchmark::kMillisecond);

void BM_FullRefresh2DTextureSizeEdit(benchmark::State& state) {
    Run(state, Textured2D(), false, 8, [](Models::CeramicModel& m, int i) { m.Height = 200 + (i & 1); });
}
BENCHMARK(BM_FullRefresh2DTextureSizeEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRefresh2DTextureAmplitudeEdit(benchmark::State& state) {
    Run(state, Textured2D(), false, 8,
        [](Models::CeramicModel& m, int i) { m.Texture->TextureAmplitude = 2.5 + 0.1 * (i & 1); });
}
BENCHMARK(BM_FullRefresh2DTextureAmplitudeEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
