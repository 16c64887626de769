// The print-path preview from the request to the call message ready to send: simulation, the
// five arrays and the options, written as the bridge writes viewer.showPathPreview. The default
// design plain (the goal: well inside 100 ms), and relaxed (what goes to a worker).
#include <benchmark/benchmark.h>

#include "meshing/ModelingService.h"
#include "platform/Json.h"
#include "printing/PathSimulationService.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/Payloads.h"
#include "workflow/PathPreview.h"

#include <string>

namespace {

using namespace Kelmora;
using namespace Kelmora::Services;

// The services, the message string and the model live outside the timed loop, so each pass repeats
// the same input and times simulation, array building and JSON writing but not set-up. Both
// counters come from the last pass.
void Run(benchmark::State& state, Models::CeramicModel model) {
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    PathSimulationService sim(modeling, textures, effects);
    std::string message;
    size_t segments = 0;
    for (auto _ : state) {
        Models::PathSimulationResult r = sim.Simulate(model);
        PathPreviewArrays a = MakePathPreviewArrays(r, model.PrintSimulation.ShowIdealPath);
        const PathPreviewOptions o = MakePathPreviewOptions(model.PrintSimulation);
        // Emptying the string instead of making a new one normally keeps its capacity, so passes
        // after the first seldom pay for growing it.
        message.clear();
        // The brackets and commas are written by hand because the six values form one JSON array,
        // in the order positions, colors, ideal, inPierce, droop, options. A missing comma would
        // make the text invalid JSON.
        message += '[';
        Platform::AppendJson(message, a.Positions);
        message += ',';
        Platform::AppendJson(message, a.Colors);
        message += ',';
        Platform::AppendJson(message, a.Ideal);
        message += ',';
        Platform::AppendJson(message, a.InPierce);
        message += ',';
        Platform::AppendJson(message, a.Droop);
        message += ',';
        Platform::AppendJson(message, o);
        message += ']';
        segments = r.Segments.size();
        // Passing the buffer's address marks it as used, so the optimizer cannot treat it as a
        // dead result.
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["segments"] = double(segments);
    state.counters["message_bytes"] = double(message.size());
}

Models::CeramicModel DefaultDesign() { return ModelingService().CreateNewModel("Bench"); }

void BM_PathPreviewDefaultDesign(benchmark::State& state) { Run(state, DefaultDesign()); }
BENCHMARK(BM_PathPreviewDefaultDesign)->Unit(benchmark::kMillisecond);

// Differs from the plain benchmark only in the three settings below, so the gap between the two
// times is the cost of physics relaxation.
void BM_PathPreviewRelaxed(benchmark::State& state) {
    Models::CeramicModel m = DefaultDesign();
    m.PrintSimulation.UsePhysicsSim = true;
    m.PrintSimulation.GravityScale = 1;
    m.PrintSimulation.DroopCoefficient = 1;
    Run(state, m);
}
BENCHMARK(BM_PathPreviewRelaxed)->Unit(benchmark::kMillisecond);

}  // namespace
