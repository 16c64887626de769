// Evaluations per second of each preset graph over a 1024 x 1024 grid of surface
// points, on one thread, as a height map evaluates them.
#include <benchmark/benchmark.h>

#include <string>

#include "model/Numeric.h"
#include "model/TextureSettings.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/TexturePresets.h"

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

// Compares the evaluation speed of a preset graph taken straight from its factory with the same
// preset sent through the editor's JSON and rebuilt. Both end in EvaluateGrid, so their figures
// differ only by the graph they hand over. ParseAndBuild times the JSON road itself, without
// evaluating anything.
constexpr int kGrid = 1024;

void EvaluateGrid(benchmark::State& state, const TextureGraph& graph) {
    Models::TextureSettings settings;
    double sum = 0;
    for (auto _ : state) {
        SurfaceContext c;
        c.Settings = &settings;
        c.RadiusMm = 40;
        c.HeightMm = 100;
        c.BaseRadiusMm = 40;
        for (int y = 0; y < kGrid; ++y) {
            // Dividing by kGrid - 1 makes the rows reach both 0 and 1.
            c.HeightRatio = y / double(kGrid - 1);
            for (int x = 0; x < kGrid; ++x) {
                // Dividing by kGrid leaves out the closing column, which would repeat the first: x
                // = 0 gives minus half a turn, x = 512 gives 0, and x = 1023 stops one step short
                // of half a turn.
                c.Theta = (x / double(kGrid) - 0.5) * TwoPi;
                sum += graph.Evaluate(c);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kGrid) * kGrid);
}

void Preset(benchmark::State& state, const std::string& key) {
    TextureGraph graph = TexturePresets::Factories().at(key)();
    EvaluateGrid(state, graph);
}

// The same design reached through the user-graph road: JSON text, parse, build.
void BuiltSeed(benchmark::State& state, const std::string& key) {
    // The round trip and the build happen before the loop, so they are not in the evaluation time.
    EditorGraph seed = EditorGraph::FromJson(EditorGraphBuilder::FromPreset(key).ToJson());
    TextureGraph graph = EditorGraphBuilder::Build(seed, key);
    EvaluateGrid(state, graph);
}

void ParseAndBuild(benchmark::State& state) {
    std::string text = EditorGraphBuilder::FromPreset("DrapedFolds").ToJson();
    for (auto _ : state) {
        TextureGraph graph = EditorGraphBuilder::Build(EditorGraph::FromJson(text), "user");
        benchmark::DoNotOptimize(graph.Root);
    }
}

}  // namespace

// The bare key names the case and #key passes it as text, so it must be spelled just as the preset
// tables spell it.
#define KELMORA_PRESET_BENCH(key)                                                  \
    BENCHMARK_CAPTURE(Preset, key, #key)->Unit(benchmark::kMillisecond);           \
    BENCHMARK_CAPTURE(BuiltSeed, key, #key)->Unit(benchmark::kMillisecond);

KELMORA_PRESET_BENCH(TwistedSpike)
KELMORA_PRESET_BENCH(HelixRibbon)
KELMORA_PRESET_BENCH(ScatteredKnobs)
KELMORA_PRESET_BENCH(OnionSpire)
KELMORA_PRESET_BENCH(SoftFlutes)
KELMORA_PRESET_BENCH(DrapedFolds)
KELMORA_PRESET_BENCH(WaveFlutes)
BENCHMARK(ParseAndBuild)->Unit(benchmark::kMicrosecond);
