// G-code of the default design, and of a design whose profile has many points
// (the ring radii walk the profile once, whatever its length).
#include <benchmark/benchmark.h>

#include <cmath>

#include "meshing/ModelingService.h"
#include "printing/GCodeService.h"

using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

void Run(benchmark::State& state, const CeramicModel& model) {
    PrinterConfig config;
    std::tm time{};
    size_t bytes = 0;
    for (auto _ : state) {
        auto r = GCodeService().GenerateGCode(model, config, time);
        bytes = r->size();
        benchmark::DoNotOptimize(r->data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_GCodeDefault(benchmark::State& state) { Run(state, ModelingService().CreateNewModel("bench")); }
BENCHMARK(BM_GCodeDefault)->Unit(benchmark::kMillisecond);

void BM_GCodeLongProfile(benchmark::State& state) {
    CeramicModel m = ModelingService().CreateNewModel("bench");
    const auto n = static_cast<size_t>(state.range(0));
    m.RevolutionProfile.resize(n);
    for (size_t i = 0; i < n; ++i)
        m.RevolutionProfile[i] = {1 + 0.1 * std::sin(i * 0.01), static_cast<double>(i) / (n - 1), false,
                                  PointInterpolation::Smooth};
    Run(state, m);
}
BENCHMARK(BM_GCodeLongProfile)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
