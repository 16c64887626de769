// The viewport refresh from an edit to the encoded mesh ready to send: the draft refresh of the
// default design on one core, and the full refresh of a 2D-textured design on eight cores, once
// with the height map rebuilt (a size edit) and once with it kept (an amplitude edit). Each is
// encoded as Base64 text (a page without binary frames) and as the binary frames the real page
// gets; the last pair encodes the quality-2 and quality-4 default vessel alone. Lidded lofts with
// studs are refreshed too: a diamond's flat top is cut again where the studs fold it, and a
// crescent's wall has the studs' moves taken back where they fold it.
#include <benchmark/benchmark.h>

#include "Anchors.h"
#include "meshing/ModelingService.h"
#include "meshing/SdfLoftService.h"
#include "model/CrossSectionTemplates.h"
#include "model/Parallel.h"
#include "platform/CallAttachments.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/MeshRefresh.h"

#include <optional>
#include <span>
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

// The three arrays of the mesh upload, written as the bridge writes them: into its text message,
// or (frames) as binary frames beside it. Returns the bytes to send.
size_t Encode(const MeshWorkspace& ws, std::span<const double> normals, std::string& message, bool frames) {
    message.clear();
    std::optional<Platform::CallAttachments> bin;
    if (frames) bin.emplace(1);
    Float32Base64{ws.Mesh.Vertices}.AppendJson(message);
    Uint32Base64{ws.Mesh.Indices}.AppendJson(message);
    if (!normals.empty()) Float32Base64{normals}.AppendJson(message);
    size_t bytes = message.size();
    if (bin)
        for (const auto& f : bin->TakeFrames()) bytes += f.Size;
    return bytes;
}

void Run(benchmark::State& state, Models::CeramicModel model, bool draft, unsigned threads,
         void (*edit)(Models::CeramicModel&, int), bool frames = false) {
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
        bytes = Encode(ws, out.Normals, message, frames);
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["vertices"] = double(ws.Mesh.VertexCount());
    state.counters["message_bytes"] = double(bytes);
    state.counters["maps_built"] = double(ws.HeightmapBuilds);
    if (ws.Heightmap) state.counters["map_texels"] = double(ws.Heightmap->TexelsRendered());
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

// Three layers of one outline (the middle one larger), lidded, with square studs.
Models::CeramicModel LoftWithStuds(const char* outline) {
    Models::CeramicModel m;
    m.Mode = Models::ModelingMode::Loft;
    m.Height = 160;
    m.Diameter = 120;
    m.OpenTop = false;
    for (const auto& t : CrossSectionTemplates::All())
        if (t.Name == outline)
            for (auto [height, scale] : {std::pair{0.0, 1.0}, std::pair{0.5, 1.1}, std::pair{1.0, 0.85}}) {
                Models::DrawnCrossSection l;
                l.HeightRatio = height;
                l.Scale = scale;
                l.Style = Models::DrawShapeStyle::Polygon;
                l.Points = t.Build(t.DefaultValue);
                m.DrawnLayers.push_back(l);
            }
    m.Texture.emplace();
    m.Texture->Dimension = Models::TextureDimension::TwoDimensional;
    m.Texture->Type2D = Models::Texture2DType::SquareStuds;
    m.Texture->TextureAmplitude = 2;
    return m;
}

void BM_FullRefreshLoftStudsAmplitudeEdit(benchmark::State& state) {
    Run(state, LoftWithStuds("Diamond"), false, 8, [](Models::CeramicModel& m, int i) { m.Texture->TextureAmplitude = 2 + 0.01 * (i & 1); });
}
BENCHMARK(BM_FullRefreshLoftStudsAmplitudeEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The crescent's horns turn back round the axis: there the studs' moves are taken back where they fold the wall.
void BM_FullRefreshCrescentStudsAmplitudeEdit(benchmark::State& state) {
    Run(state, LoftWithStuds("Crescent"), false, 8, [](Models::CeramicModel& m, int i) { m.Texture->TextureAmplitude = 2 + 0.01 * (i & 1); });
}
BENCHMARK(BM_FullRefreshCrescentStudsAmplitudeEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DraftRefreshDefaultDesignFrames(benchmark::State& state) {
    Run(state, DefaultDesign(), true, 1, [](Models::CeramicModel& m, int i) { m.Height = 200 + (i & 1); }, true);
}
BENCHMARK(BM_DraftRefreshDefaultDesignFrames)->Unit(benchmark::kMillisecond);

void BM_FullRefresh2DTextureSizeEditFrames(benchmark::State& state) {
    Run(state, Textured2D(), false, 8, [](Models::CeramicModel& m, int i) { m.Height = 200 + (i & 1); }, true);
}
BENCHMARK(BM_FullRefresh2DTextureSizeEditFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRefresh2DTextureAmplitudeEditFrames(benchmark::State& state) {
    Run(state, Textured2D(), false, 8,
        [](Models::CeramicModel& m, int i) { m.Texture->TextureAmplitude = 2.5 + 0.1 * (i & 1); }, true);
}
BENCHMARK(BM_FullRefresh2DTextureAmplitudeEditFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encoding alone, one core: the default vessel at quality 2 and 4 (args: quality, frames).
void BM_EncodeMesh(benchmark::State& state) {
    const Rig rig;
    ThreadLimit limit(1);
    MeshWorkspace ws;
    MeshBuildChoice choice;
    choice.Quality = static_cast<Models::MeshQuality>(state.range(0));
    choice.Mesher = Mesher::Revolution;
    MeshBuildOutcome out = BuildViewportMesh(DefaultDesign(), choice, rig.Services(), ws);
    std::string message;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = Encode(ws, out.Normals, message, state.range(1) != 0);
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["vertices"] = double(ws.Mesh.VertexCount());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeMesh)->Args({2, 0})->Args({2, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);

// Choosing a texture or dragging its amplitude: the draft refresh the texture tab asks for, one core.
void BM_DraftRefresh2DTextureAmplitudeDrag(benchmark::State& state) {
    Run(state, Textured2D(), true, 1,
        [](Models::CeramicModel& m, int i) { m.Texture->TextureAmplitude = 2.5 + 0.1 * (i & 1); });
}
BENCHMARK(BM_DraftRefresh2DTextureAmplitudeDrag)->Unit(benchmark::kMillisecond);

void BM_DraftRefreshTextureChoice(benchmark::State& state) {
    Run(state, Textured2D(), true, 1, [](Models::CeramicModel& m, int i) {
        m.Texture->Type2D = static_cast<Models::Texture2DType>(i % 2 == 0 ? 1 : 5);
    });
}
BENCHMARK(BM_DraftRefreshTextureChoice)->Unit(benchmark::kMillisecond);

// The same on eight cores, as the window's refresh worker runs it.
void BM_DraftRefreshTextureChoice8Cores(benchmark::State& state) {
    Run(state, Textured2D(), true, 8, [](Models::CeramicModel& m, int i) {
        m.Texture->Type2D = static_cast<Models::Texture2DType>(i % 2 == 0 ? 1 : 5);
    });
}
BENCHMARK(BM_DraftRefreshTextureChoice8Cores)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as the real page gets it (binary frames, no Base64 text), one core.
void BM_DraftRefreshTextureChoiceFrames(benchmark::State& state) {
    Run(state, Textured2D(), true, 1, [](Models::CeramicModel& m, int i) {
        m.Texture->Type2D = static_cast<Models::Texture2DType>(i % 2 == 0 ? 1 : 5);
    }, true);
}
BENCHMARK(BM_DraftRefreshTextureChoiceFrames)->Unit(benchmark::kMillisecond);

// A texture choice as a whole: its draft, then the full refresh 400 ms later on the same workspace
// (the full build renders the texels of the map the draft left out), eight cores, binary frames.
void BM_TextureChoiceDraftThenFull8Cores(benchmark::State& state) {
    const Rig rig;
    ThreadLimit limit(8);
    MeshWorkspace ws;
    std::string message;
    Models::CeramicModel model = Textured2D();
    int i = 0;
    for (auto _ : state) {
        model.Texture->Type2D = static_cast<Models::Texture2DType>(i++ % 2 == 0 ? 1 : 5);
        for (bool draft : {true, false}) {
            MeshBuildChoice choice;
            choice.Quality = ChooseQuality(model, {}, draft);
            choice.Draft = draft;
            choice.Mesher = ChooseMesher(model, false);
            MeshBuildOutcome out = BuildViewportMesh(model, choice, rig.Services(), ws);
            Encode(ws, out.Normals, message, true);
            benchmark::DoNotOptimize(message.data());
        }
    }
    state.counters["map_texels"] = double(ws.Heightmap ? ws.Heightmap->TexelsRendered() : 0);
}
BENCHMARK(BM_TextureChoiceDraftThenFull8Cores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
