// The mesh refresh while a stroke of marks runs: the default design at quality 2 carrying the
// most marks a design keeps (4000), rebuilt into the kept buffers as the viewport does.
// Goal: at most 30 ms per refresh.
#include <benchmark/benchmark.h>

#include "meshing/ModelingService.h"
#include "pottery/PotteryWork.h"

#include <cmath>

namespace {

using namespace Kelmora;

Models::CeramicModel MarkedDesign(Models::PotteryMarkType type) {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Bench");
    Components::Pottery::ToolSettings s;
    s.Tool = type == Models::PotteryMarkType::Raised ? Components::PotteryTool::Raise : Components::PotteryTool::Press;
    s.MarkRadiusMm = 6;
    Components::Pottery::StrokeState stroke;
    std::vector<double> batch;
    // A spiral of strokes over the wall, as a potter pressing round the turning vessel would.
    for (int i = 0; model.PotteryMarks.size() < Components::Pottery::MaxMarks && i < 100000; ++i) {
        if (i % 40 == 0) stroke.Forget();
        double theta = std::fmod(i * 0.11, 6.283) - 3.1415;
        double hr = 0.05 + 0.9 * std::fmod(i * 0.00023, 1.0);
        batch.clear();
        Components::Pottery::ApplySurfaceHit(model, s, stroke, hr, theta, false, batch);
    }
    return model;
}

// Args: mark type (0 pressed, 2 raised), draft (0 or 1).
void BM_PotteryRefresh(benchmark::State& state) {
    const Services::ModelingService service;
    const auto model = MarkedDesign(static_cast<Models::PotteryMarkType>(state.range(0)));
    Services::MeshResult kept;
    service.RebuildRevolutionMesh(model, Models::MeshQuality::High, state.range(1) != 0, kept);
    for (auto _ : state) {
        service.RebuildRevolutionMesh(model, Models::MeshQuality::High, state.range(1) != 0, kept);
        benchmark::DoNotOptimize(kept.Vertices.data());
    }
    state.counters["marks"] = double(model.PotteryMarks.size());
    state.counters["vertices"] = double(kept.VertexCount());
}
BENCHMARK(BM_PotteryRefresh)->Args({0, 0})->Args({2, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace
