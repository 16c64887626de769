// Print-path simulation of the default design: plain, with a 2D texture, relaxed, and punched.
#include <benchmark/benchmark.h>

#include "meshing/ModelingService.h"
#include "printing/PathSimulationService.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"

using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

// Times Simulate alone on variants of the default design: each benchmark prepares a model, and Run
// builds the services once, simulates the model in the loop and reports the segments of the last
// pass as samples. The three services are declared before the simulator because its constructor
// takes them.
void Run(benchmark::State& state, CeramicModel model) {
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    PathSimulationService sim(modeling, textures, effects);
    size_t samples = 0;
    for (auto _ : state) {
        auto r = sim.Simulate(model);
        samples = r.Segments.size();
        benchmark::DoNotOptimize(r.Segments.data());
    }
    state.counters["samples"] = static_cast<double>(samples);
    // The count is that of one pass, so the flag multiplies it by the passes before dividing by
    // time: 1000 samples over 10 passes in 2 s read as 5000 per second.
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PathPlain(benchmark::State& state) {
    Run(state, ModelingService().CreateNewModel("bench"));
}
BENCHMARK(BM_PathPlain)->Unit(benchmark::kMillisecond);

void BM_PathTextured(benchmark::State& state) {
    CeramicModel m = ModelingService().CreateNewModel("bench");
    m.Texture->Dimension = TextureDimension::TwoDimensional;
    m.Texture->Type2D = Texture2DType::Hexagons;
    m.PrintSimulation.DroopCoefficient = 1;
    m.PrintSimulation.GravityScale = 1;
    Run(state, m);
}
BENCHMARK(BM_PathTextured)->Unit(benchmark::kMillisecond);

void BM_PathRelaxed(benchmark::State& state) {
    CeramicModel m = ModelingService().CreateNewModel("bench");
    m.PrintSimulation.DroopCoefficient = 1;
    m.PrintSimulation.GravityScale = 1;
    // Droop and gravity match the textured case; this switch is set only here.
    m.PrintSimulation.UsePhysicsSim = true;
    Run(state, m);
}
BENCHMARK(BM_PathRelaxed)->Unit(benchmark::kMillisecond);

// 2000 punched holes round the vessel: each sample tests only the holes near it.
void BM_PathPunched(benchmark::State& state) {
    CeramicModel m = ModelingService().CreateNewModel("bench");
    for (int i = 0; i < 2000; ++i) {
        PotteryMark mark;
        mark.Type = PotteryMarkType::Punched;
        // The remainder picks one of 50 heights (0 to 0.98) and the whole-number quotient one of
        // 40 columns. Mark 1234 has remainder 34 and quotient 24, so it sits at height 0.68 and
        // angle -3.14 + 6.28 * 24 / 40 = 0.628.
        mark.HeightRatio = (i % 50) / 50.0;
        mark.Theta = -3.14 + 6.28 * (i / 50) / 40.0;
        mark.Radius = 3;
        m.PotteryMarks.push_back(mark);
    }
    Run(state, m);
}
BENCHMARK(BM_PathPunched)->Unit(benchmark::kMillisecond);

}  // namespace
