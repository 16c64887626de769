// Mesh export and import, the project file and G-code: the file formats' hot paths.
#include "files/ObjFile.h"
#include "files/ProjectFile.h"
#include "files/StlFile.h"
#include "printing/GCodeService.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "Anchors.h"
#include "model/OutputBuffers.h"
#include "model/Parallel.h"

#include <cmath>
#include <cstring>

using namespace Kelmora::Models;
using namespace Kelmora::Services;

namespace {

// A closed-off cylinder wall of rows x cols quads: 2 * rows * cols triangles.
const MeshBuffers& BigMesh() {
    // Built on the first call and shared by the mesh benchmarks. Each of them fetches it before
    // its loop, so building it is not timed.
    static const MeshBuffers mesh = [] {
        MeshBuffers m;
        const uint32_t rows = 1000, cols = 2000;  // 4,000,000 triangles
        // A wall of 1000 quad rows needs 1001 rings of points: 1001 * 2000 * 3 = 6,006,000
        // coordinates. The size_t keeps the product out of 32-bit arithmetic.
        m.Positions.reserve(size_t{rows + 1} * cols * 3);
        for (uint32_t r = 0; r <= rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) {
                double a = 6.283185307179586 * c / cols;
                // The radius swings between 55 and 65, so the coordinates vary from ring to ring
                // instead of repeating one circle.
                double radius = 60 + 5 * std::sin(r * 0.05);
                m.Positions.insert(m.Positions.end(), {radius * std::cos(a), 0.2 * r, radius * std::sin(a)});
            }
        m.Indices.reserve(size_t{rows} * cols * 6);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) {
                // The modulo joins the last column to the first, so the seam needs no second set
                // of points. For r = 0, c = 1999: a = 1999, b = 0, d = 3999, e = 2000. The two
                // triangles of the quad share the edge b-d.
                uint32_t a = r * cols + c, b = r * cols + (c + 1) % cols, d = a + cols, e = b + cols;
                m.Indices.insert(m.Indices.end(), {a, d, b, b, d, e});
            }
        return m;
    }();
    return mesh;
}

// Args of the mesh benchmarks: threads. Write: the file built whole in memory.
void BM_StlWrite4M(benchmark::State& state) {
    const MeshBuffers& m = BigMesh();
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // The result lives for one pass, so allocating and freeing the whole file is part of the
        // measured time. The streaming variant below leaves that whole-file buffer out.
        BytesResult r = StlFile::BuildStlBinary(m.Positions, m.Indices, "bench");
        bytes = r->size();
        benchmark::DoNotOptimize(r->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_StlWrite4M)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// Streaming: the pieces handed to a sink that only looks at them (what an
// export does before the disk).
void BM_StlStream4M(benchmark::State& state) {
    const MeshBuffers& m = BigMesh();
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass so that it ends as the size of one file; the total is formed after
        // the loop by multiplying by the iteration count.
        bytes = 0;
        Kelmora::Status s = StlFile::WriteStlBinary(m.Positions, m.Indices, "bench", [&](std::span<const uint8_t> piece) {
            bytes += piece.size();
            benchmark::DoNotOptimize(piece.data());
            return Kelmora::Status{};
        });
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_StlStream4M)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The rate counts bytes of text, which differ in number from the binary STL bytes of the same
// mesh. Compare the times, not the rates, between the two formats.
void BM_ObjWrite4M(benchmark::State& state) {
    const MeshBuffers& m = BigMesh();
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        TextResult r = ObjFile::BuildObjAscii(m.Positions, m.Indices, "bench");
        bytes = r->size();
        benchmark::DoNotOptimize(r->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ObjWrite4M)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ObjStream4M(benchmark::State& state) {
    const MeshBuffers& m = BigMesh();
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        // The lambda keeps nothing of a piece beyond its length, so no copy of the text is built
        // up on this side.
        Kelmora::Status s = ObjFile::WriteObjAscii(m.Positions, m.Indices, "bench", [&](std::span<const uint8_t> piece) {
            bytes += piece.size();
            benchmark::DoNotOptimize(piece.data());
            return Kelmora::Status{};
        });
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ObjStream4M)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the readers below: the same 288 + 48 MB of output arrays
// (reserved as the readers reserve them) written with memset, fresh each time.
// On this virtual machine memory the guest gave back to the host comes back
// 5-10 times slower than memory still mapped, so a fresh output's cost varies
// from run to run with the machine's recent use; read the readers against it.
void BM_FreshOutput4M(benchmark::State& state) {
    // Matches the triangle count of BigMesh. Nine doubles are three separate corners per triangle,
    // 72 bytes, and three indices add 12, so a pass writes 84 * 4,000,000 = 336,000,000 bytes.
    const size_t triangles = 4'000'000;
    for (auto _ : state) {
        // Declared inside the loop on purpose: vectors kept between passes would reuse their
        // memory, and the cost of fresh output would vanish from the measurement.
        std::vector<double> positions;
        std::vector<uint32_t> indices;
        Kelmora::ReserveOutput(positions, triangles * 9);
        Kelmora::ReserveOutput(indices, triangles * 3);
        std::memset(positions.data(), 0, triangles * 9 * sizeof(double));
        std::memset(indices.data(), 0, triangles * 3 * sizeof(uint32_t));
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(triangles * (9 * sizeof(double) + 3 * sizeof(uint32_t))) *
                            state.iterations());
}
BENCHMARK(BM_FreshOutput4M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StlRead4M(benchmark::State& state) {
    const MeshBuffers& m = BigMesh();
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    // Static because the library may call this function several times while it settles the
    // iteration count, and again for the next thread count. The file is then built once, and each
    // run parses the same bytes.
    static const std::vector<uint8_t> file = *StlFile::BuildStlBinary(m.Positions, m.Indices, "bench");
    for (auto _ : state) {
        MeshReadResult r = StlFile::ParseStl(file, 1'500'000 * 4);
        benchmark::DoNotOptimize(r->Positions.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(file.size()) * state.iterations());
}
BENCHMARK(BM_StlRead4M)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ObjRead4M(benchmark::State& state) {
    const MeshBuffers& m = BigMesh();
    Kelmora::ThreadLimit limit(static_cast<unsigned>(state.range(0)));
    // Kept for the life of the program for the same reason as the STL file above; it also means
    // the pointer handed to the parser stays valid through every pass.
    static const std::string text = *ObjFile::BuildObjAscii(m.Positions, m.Indices, "bench");
    for (auto _ : state) {
        MeshReadResult r = ObjFile::ParseObj({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        benchmark::DoNotOptimize(r->Positions.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ObjRead4M)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

// Fills the parts of a design that make its file large: 21 profile points, a mask of 256 * 128 =
// 32,768 bytes, 8 layers of 64 points and 2000 marks. It takes no random input, so the round trip,
// the parse and the plain JSON benchmark work on the same design.
CeramicModel RichModel() {
    CeramicModel m;
    // The inclusive bound gives 21 points at heights 0, 0.05 and so on up to 1. Dividing by 20.0
    // avoids integer division, which would put all but the last at 0.
    for (int i = 0; i <= 20; ++i) m.RevolutionProfile.push_back({0.6 + 0.3 * std::sin(i * 0.3), i / 20.0, false, {}});
    // Has to come before the mask, which is set through m.Texture.
    m.Texture = TextureSettings{};
    m.Texture->Mask = TextureMask{256, 128, std::vector<uint8_t>(256 * 128, 77)};
    m.SurfaceEffect = SurfaceEffectSettings{};
    for (int l = 0; l < 8; ++l) {
        DrawnCrossSection layer;
        // Eight layers leave seven gaps, so dividing by 7.0 puts the first layer at 0 and the last
        // at exactly 1.
        layer.HeightRatio = l / 7.0;
        for (int p = 0; p < 64; ++p) layer.Points.push_back({std::cos(p * 0.1), std::sin(p * 0.1)});
        m.DrawnLayers.push_back(layer);
    }
    m.PotteryMarks.resize(2000);
    // Gives each mark its own angle, from 0 to 1.999, so the list does not consist of identical
    // entries.
    for (size_t i = 0; i < m.PotteryMarks.size(); ++i) m.PotteryMarks[i].Theta = 0.001 * static_cast<double>(i);
    return m;
}

// Each pass writes the text and reads it back, but the rate counts the text's bytes once. It
// therefore comes out lower than a rate for writing or reading alone.
void BM_ProjectRoundTrip(benchmark::State& state) {
    const CeramicModel model = RichModel();
    size_t bytes = 0;
    for (auto _ : state) {
        ProjectFile::WriteOutcome text = ProjectFile::Serialize(model);
        ProjectFile::ReadOutcome back = ProjectFile::Parse(*text);
        bytes = text->size();
        benchmark::DoNotOptimize(back->Model->Height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ProjectRoundTrip)->Unit(benchmark::kMillisecond);

// Reading alone: the project reader (two passes, lists capped while the document
// is built) against a plain parse of the same text into a JSON document.
void BM_ProjectParse(benchmark::State& state) {
    // Serialized once before timing, so the loop holds only the reading.
    const std::string text = *ProjectFile::Serialize(RichModel());
    for (auto _ : state) {
        ProjectFile::ReadOutcome back = ProjectFile::Parse(text);
        benchmark::DoNotOptimize(back->Model->Height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ProjectParse)->Unit(benchmark::kMillisecond);

void BM_ProjectJsonDomOnly(benchmark::State& state) {
    const std::string text = *ProjectFile::Serialize(RichModel());
    for (auto _ : state) {
        // The document is destroyed at the end of each pass, so tearing the tree down is timed
        // along with building it.
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ProjectJsonDomOnly)->Unit(benchmark::kMillisecond);

void BM_GCode300mm(benchmark::State& state) {
    CeramicModel m;
    m.Height = 300;
    m.Diameter = 150;
    for (int i = 0; i <= 10; ++i) m.RevolutionProfile.push_back({0.7 + 0.3 * std::sin(i * 0.4), i / 10.0, false, {}});
    PrinterConfig c;  // 1 mm layers: 300 rings
    // Benchmark arguments are integers, so the layer height comes in hundredths: 100 gives 1.0 and
    // 5 gives 0.05. At 0.05 a height of 300 divides into 6000 layers, twenty times as many as at
    // 1.0.
    c.LayerHeight = state.range(0) / 100.0;
    // A fixed, zeroed time rather than the clock, so every pass and every run gets the same input.
    std::tm t{};
    size_t bytes = 0;
    for (auto _ : state) {
        GCodeResult r = GCodeService().GenerateGCode(m, c, t);
        bytes = r->size();
        benchmark::DoNotOptimize(r->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    // Decimal megabytes, unlike file_kB in the round trip, which divides by 1024.
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_GCode300mm)->Arg(100)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
