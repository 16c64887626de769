// Openings through the wall of the default design: cut-through of a cell relief
// (Voronoi) and of a tessellation (hex lattice), draft and full, and a spray of
// punch marks; plus the marking and the edge pass on their own.
#include <benchmark/benchmark.h>

#include <cmath>

#include "meshing/ModelingService.h"
#include "meshing/OpeningEdges.h"
#include "meshing/OpeningFields.h"
#include "meshing/RevolutionMesher.h"
#include "model/Numeric.h"

namespace {

using namespace Kelmora;
using Models::CeramicModel;
using Models::MeshQuality;
using Models::SurfaceEffectType;
using Services::MeshResult;
using Services::ModelingService;

CeramicModel CutDesign(SurfaceEffectType type) {
    CeramicModel model = ModelingService().CreateNewModel("Lantern");
    Models::SurfaceEffectSettings e;
    e.Type = type;
    e.CutThrough = true;
    e.CutAmount = 0.5;
    e.CutEdgeRounding = 0.6;
    model.SurfaceEffect = e;
    return model;
}

CeramicModel PunchDesign(int marks) {
    CeramicModel model = ModelingService().CreateNewModel("Punched");
    for (int i = 0; i < marks; ++i) {
        Models::PotteryMark m;
        m.Type = Models::PotteryMarkType::Punched;
        m.Theta = TwoPi * i / marks * 7;  // seven turns of a helix
        m.HeightRatio = 0.1 + 0.8 * i / marks;
        m.Radius = 3;
        m.Punch = static_cast<Models::PunchPattern>(i % 5);
        model.PotteryMarks.push_back(m);
    }
    return model;
}

void Report(benchmark::State& state, const MeshResult& mesh) {
    state.counters["vertices"] = double(mesh.VertexCount());
    state.counters["triangles"] = double(mesh.TriangleCount());
}

// Args: effect type (2 Voronoi, 4 hex lattice), draft (0 or 1), quality.
void BM_CutThroughMesh(benchmark::State& state) {
    const ModelingService service;
    const CeramicModel model = CutDesign(static_cast<SurfaceEffectType>(state.range(0)));
    const bool draft = state.range(1) != 0;
    const auto quality = static_cast<MeshQuality>(state.range(2));
    MeshResult mesh;
    for (auto _ : state) {
        mesh = service.GenerateRevolutionMeshWithOuter(model, quality, draft);
        benchmark::DoNotOptimize(mesh.Vertices.data());
    }
    Report(state, mesh);
}
BENCHMARK(BM_CutThroughMesh)
    ->ArgsProduct({{2, 4}, {1, 0}, {2}})
    ->ArgNames({"type", "draft", "quality"})
    ->Unit(benchmark::kMillisecond);

// The same design without openings, for the cost of the body alone.
void BM_PlainMesh(benchmark::State& state) {
    const ModelingService service;
    const CeramicModel model = ModelingService().CreateNewModel("Plain");
    MeshResult mesh;
    for (auto _ : state) {
        mesh = service.GenerateRevolutionMeshWithOuter(model, static_cast<MeshQuality>(state.range(0)), false);
        benchmark::DoNotOptimize(mesh.Vertices.data());
    }
    Report(state, mesh);
}
BENCHMARK(BM_PlainMesh)->Arg(2)->ArgName("quality")->Unit(benchmark::kMillisecond);

// Args: punch marks, draft.
void BM_PunchMesh(benchmark::State& state) {
    const ModelingService service;
    const CeramicModel model = PunchDesign(static_cast<int>(state.range(0)));
    const bool draft = state.range(1) != 0;
    MeshResult mesh;
    for (auto _ : state) {
        mesh = service.GenerateRevolutionMeshWithOuter(model, MeshQuality{2}, draft);
        benchmark::DoNotOptimize(mesh.Vertices.data());
    }
    Report(state, mesh);
}
BENCHMARK(BM_PunchMesh)
    ->ArgsProduct({{20, 400}, {1, 0}})
    ->ArgNames({"marks", "draft"})
    ->Unit(benchmark::kMillisecond);

// One cut-value evaluation of the edge pass (Voronoi, 200 seeds).
void BM_CutFieldEval(benchmark::State& state) {
    const CeramicModel model = CutDesign(static_cast<SurfaceEffectType>(state.range(0)));
    const Services::CutField field(*model.SurfaceEffect);
    double theta = 0.1, v = 0.2, sum = 0;
    for (auto _ : state) {
        sum += field.EvalRefined(theta, v);
        theta += 0.0137;
        if (theta > TwoPi) theta -= TwoPi;
        v += 0.00071;
        if (v > 1) v -= 1;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutFieldEval)->Arg(2)->Arg(4)->ArgName("type");

}  // namespace
