// The outline loft at every quality, and the pottery marks on the vase.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "meshing/LoftMesher.h"
#include "meshing/ModelingService.h"
#include "meshing/PotteryMarks.h"
#include "model/Numeric.h"
#include "model/SeededRandom.h"

namespace {

using namespace Kelmora;

// A new design switched to the loft: two layers of the 16-point circle seed.
Models::CeramicModel LoftModel() {
    // Starts from the service's new design and changes only the mode and the layers, so everything
    // else keeps the values a new design has.
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Bench");
    model.Mode = Models::ModelingMode::Loft;
    for (double h : {0.0, 1.0}) {
        Models::DrawnCrossSection layer;
        layer.HeightRatio = h;
        // Sixteen steps of 22.5 degrees. The loop stops before i = 16, which would repeat point 0,
        // so the outline is stored without a closing duplicate.
        for (int i = 0; i < 16; ++i) layer.Points.push_back({0.7 * std::cos(TwoPi * i / 16), 0.7 * std::sin(TwoPi * i / 16)});
        model.DrawnLayers.push_back(layer);
    }
    return model;
}

void BM_OutlineLoft(benchmark::State& state) {
    const Models::CeramicModel model = LoftModel();
    const auto quality = static_cast<Models::MeshQuality>(state.range(0));
    size_t vertices = 0;
    for (auto _ : state) {
        auto mesh = Services::Loft::GenerateLoftedMesh(model, quality);
        // Vertices is a flat list of x, y, z, hence the division by 3.
        vertices = mesh.Vertices.size() / 3;
        benchmark::DoNotOptimize(mesh.Indices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
// DenseRange includes both ends, so this makes five runs, qualities 0 to 4.
BENCHMARK(BM_OutlineLoft)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Marks spread over the vase, cycling through every tool shape (stamps included).
std::vector<Models::PotteryMark> Marks(int count) {
    // The fixed seed makes runs repeatable. Each mark takes two draws, angle then height, so the
    // marks of a small count are the first ones of a larger count; changing the order of the draws
    // changes every mark.
    Services::SeededRandom rng(17);
    std::vector<Models::PotteryMark> marks;
    for (int i = 0; i < count; ++i) {
        Models::PotteryMark m;
        // Marks 3, 7, 11 and so on are raised. Since 4 and 29 share no factor, each shape meets
        // both types, and the pairing repeats only after 116 marks.
        m.Type = i % 4 == 3 ? Models::PotteryMarkType::Raised : Models::PotteryMarkType::Pressed;
        m.Theta = (rng.NextDouble() * 2 - 1) * Pi;
        m.HeightRatio = 0.05 + 0.9 * rng.NextDouble();
        m.Radius = 4;
        m.Depth = 1;
        m.Shape = static_cast<Models::PotteryToolShape>(i % 29);
        marks.push_back(m);
    }
    return marks;
}

void BM_PotteryMarks(benchmark::State& state) {
    Models::CeramicModel model = Services::ModelingService().CreateNewModel("Bench");
    // Built before the marks go into the model, so the base vertices cannot already carry them.
    const Services::MeshResult base =
        Services::ModelingService().GenerateRevolutionMeshWithOuter(model, Models::MeshQuality::High, false);
    model.PotteryMarks = Marks(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> copy = base.Vertices;  // the step changes its input
        state.ResumeTiming();
        // Moving the copy in keeps a second copy of the vertices out of the timed part. The
        // untimed copy above gives each pass unmarked vertices to start from.
        copy = Services::PotteryMarks::ApplyPotteryVertexMarks(std::move(copy), model, base.OuterVertexCount);
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["outer vertices"] = base.OuterVertexCount;
}
BENCHMARK(BM_PotteryMarks)->Arg(1)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
