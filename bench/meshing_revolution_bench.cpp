// Revolution mesh of the default design at every quality, open and closed, and
// the Base64 encoders the viewport refresh runs on every edit.
#include <benchmark/benchmark.h>

#include "Anchors.h"
#include "meshing/ModelingService.h"
#include "model/Parallel.h"

namespace {

using Kelmora::Models::CeramicModel;
using Kelmora::Models::MeshQuality;
using Kelmora::Services::MeshResult;
using Kelmora::Services::ModelingService;

// Open and closed designs differ in this one flag, so the gap between their timings comes from
// closing the solid.
CeramicModel DefaultDesign(bool closed) {
    CeramicModel model = ModelingService().CreateNewModel("Bench");
    model.ClosedSolid = closed;
    return model;
}

// Args: quality, closed (0 or 1).
void BM_RevolutionMesh(benchmark::State& state) {
    const ModelingService service;
    const CeramicModel model = DefaultDesign(state.range(1) != 0);
    const auto quality = static_cast<MeshQuality>(state.range(0));
    size_t vertices = 0, triangles = 0;
    for (auto _ : state) {
        // A new result on each pass, so the time includes allocating and freeing the arrays. The
        // reused variant below leaves that out.
        MeshResult mesh = service.GenerateRevolutionMeshWithOuter(model, quality, false);
        vertices = mesh.VertexCount();
        triangles = mesh.TriangleCount();
        benchmark::DoNotOptimize(mesh.Vertices.data());
        benchmark::DoNotOptimize(mesh.Indices.data());
    }
    state.counters["vertices"] = double(vertices);
    state.counters["triangles"] = double(triangles);
    // The library multiplies this kind of counter by the iterations and divides by the time, so it
    // must be given the count of a single pass. A mesh of 10,000 vertices built in 2 ms shows as 5
    // million per second.
    state.counters["vertices/s"] =
        benchmark::Counter(double(vertices), benchmark::Counter::kIsIterationInvariantRate);
}
// ArgsProduct runs every combination: five qualities, each open and closed, makes ten runs.
BENCHMARK(BM_RevolutionMesh)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"quality", "closed"})
    ->Unit(benchmark::kMillisecond);

// The viewport's refresh: the same mesh rebuilt into the arrays of the last
// one. Args: quality, closed, threads.
void BM_RevolutionMeshReused(benchmark::State& state) {
    const ModelingService service;
    const CeramicModel model = DefaultDesign(state.range(1) != 0);
    const auto quality = static_cast<MeshQuality>(state.range(0));
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(2)));
    MeshResult mesh;
    // Fills the arrays once before timing. Without this the first timed pass would start from an
    // empty result and do the work of a first build, not of a refresh.
    service.RebuildRevolutionMesh(model, quality, false, mesh);
    for (auto _ : state) {
        // Model and quality stay the same, so each pass needs arrays of the size the last one left
        // behind.
        service.RebuildRevolutionMesh(model, quality, false, mesh);
        benchmark::DoNotOptimize(mesh.Vertices.data());
        benchmark::DoNotOptimize(mesh.Indices.data());
    }
    state.counters["vertices"] = double(mesh.VertexCount());
    state.counters["vertices/s"] =
        benchmark::Counter(double(mesh.VertexCount()), benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is used because the default clock reads the CPU time of the calling thread, which
// would miss work done on the others.
BENCHMARK(BM_RevolutionMeshReused)
    ->ArgsProduct({{2, 4}, {1}, {1, 8}})
    ->ArgNames({"quality", "closed", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AnalyticalNormals(benchmark::State& state) {
    const ModelingService service;
    const CeramicModel model = DefaultDesign(true);
    const auto quality = static_cast<MeshQuality>(state.range(0));
    // Needed only for its counts. The normals call takes the model, the quality and the two vertex
    // counts but no positions, so the mesh must come from the same model and quality.
    const MeshResult mesh = service.GenerateRevolutionMeshWithOuter(model, quality, false);
    for (auto _ : state) {
        auto normals = service.ComputeAnalyticalNormals(model, quality, int(mesh.VertexCount()), mesh.OuterVertexCount);
        benchmark::DoNotOptimize(normals.data());
    }
    state.counters["vertices/s"] =
        benchmark::Counter(double(mesh.VertexCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnalyticalNormals)->DenseRange(0, 4)->ArgName("quality")->Unit(benchmark::kMillisecond);

// Bytes processed are the 4-byte values encoded (the binary size of the buffer).
void BM_Float64ToFloat32Base64(benchmark::State& state) {
    const MeshResult mesh = ModelingService().GenerateRevolutionMeshWithOuter(
        DefaultDesign(true), static_cast<MeshQuality>(state.range(0)), false);
    for (auto _ : state) {
        // Base64 writes 4 characters for 3 bytes, so the 12 bytes of one vertex become 16
        // characters. The text is about a third longer than the byte count reported below.
        std::string text = ModelingService::Float64ToFloat32Base64(mesh.Vertices);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(4 * mesh.Vertices.size()));
}
BENCHMARK(BM_Float64ToFloat32Base64)->Arg(2)->Arg(4)->ArgName("quality")->Unit(benchmark::kMillisecond);

// Runs on the same closed meshes as the float encoder, but on their index lists. The two rates
// both count 4 bytes per value and can be compared directly.
void BM_Int32ToUint32Base64(benchmark::State& state) {
    const MeshResult mesh = ModelingService().GenerateRevolutionMeshWithOuter(
        DefaultDesign(true), static_cast<MeshQuality>(state.range(0)), false);
    for (auto _ : state) {
        std::string text = ModelingService::Int32ToUint32Base64(mesh.Indices);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(4 * mesh.Indices.size()));
}
BENCHMARK(BM_Int32ToUint32Base64)->Arg(2)->Arg(4)->ArgName("quality")->Unit(benchmark::kMillisecond);

}  // namespace
