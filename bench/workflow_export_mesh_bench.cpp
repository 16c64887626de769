// The export's mesh build (BuildExportMesh) of the heaviest kinds of design in the export table:
// a fine plain vase, stretched vases with a strip relief and a ring texture, a vase carrying
// every stamp and roller at its neck and belly (pressed and raised), texture, relief and marks
// stacked, a loft between two outlines, a flower over a crescent over a flower and lidded lofts
// with studs (on a diamond and on a crescent), and a distance-field loft of many lobes with stamps.
// The checks after carving must stay a small share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../tests/meshing/SdfLoftFixtures.h"
#include "Anchors.h"
#include "model/CeramicModel.h"
#include "model/CrossSectionTemplates.h"
#include "model/ProfileTemplates.h"
#include "workflow/ExportMesh.h"

namespace {

using namespace Kelmora;
using namespace Kelmora::Models;

std::vector<ProfilePoint> Profile(const std::string& name) {
    for (const auto& t : Services::ProfileTemplates::All())
        if (t.Name == name) return t.Build(t.DefaultValue);
    return {};
}

CeramicModel Vase() {
    CeramicModel m;
    m.Height = 200;
    m.Diameter = 150;
    m.RevolutionProfile = Profile("Vase");
    return m;
}

CeramicModel StretchedStrip() {
    CeramicModel m = Vase();
    m.ScaleX = 1.5;
    m.ScaleZ = 0.7;
    SurfaceEffectSettings e;
    e.Type = SurfaceEffectType::Strip;
    m.SurfaceEffect = e;
    return m;
}

CeramicModel StretchedTexture() {
    CeramicModel m = Vase();
    m.ScaleX = 2;
    TextureSettings t;
    t.Dimension = TextureDimension::OneDimensional;
    t.Type1D = Texture1DType::Helix;
    t.TextureAmplitude = 2.5;
    m.Texture = t;
    return m;
}

CeramicModel EveryStamp() {
    CeramicModel m = Vase();
    for (int tool = static_cast<int>(PotteryToolShape::StampCircle); tool <= static_cast<int>(PotteryToolShape::RollerHexagon);
         ++tool)
        for (double height : {0.4, 0.85}) {
            PotteryMark k;
            k.Type = tool % 2 ? PotteryMarkType::Pressed : PotteryMarkType::Raised;
            k.Shape = static_cast<PotteryToolShape>(tool);
            k.Theta = -3.0 + 0.33 * (tool - 11);
            k.HeightRatio = height;
            k.Radius = 6;
            k.Depth = 1.2;
            m.PotteryMarks.push_back(k);
        }
    return m;
}

CeramicModel Stacked() {
    CeramicModel m = EveryStamp();
    TextureSettings t;
    t.Dimension = TextureDimension::OneDimensional;
    t.Type1D = Texture1DType::Helix;
    t.TextureAmplitude = 4;
    m.Texture = t;
    SurfaceEffectSettings e;
    e.Type = SurfaceEffectType::Voronoi;
    e.Depth = 3;
    m.SurfaceEffect = e;
    return m;
}

CeramicModel LoftOf(const char* lower, const char* upper) {
    auto points = [](const std::string& name) {
        for (const auto& t : Services::CrossSectionTemplates::All())
            if (t.Name == name) return t.Build(t.DefaultValue);
        return std::vector<DrawnPoint>{};
    };
    CeramicModel m;
    m.Mode = ModelingMode::Loft;
    m.Height = 160;
    m.Diameter = 120;
    for (auto [name, height] : {std::pair{lower, 0.0}, std::pair{upper, 1.0}}) {
        DrawnCrossSection l;
        l.HeightRatio = height;
        l.Mode = DrawMode::Free;
        l.Style = DrawShapeStyle::Polygon;
        l.Points = points(name);
        m.DrawnLayers.push_back(l);
    }
    return m;
}

CeramicModel LoftBetween() { return LoftOf("Ellipse", "Cross"); }

// Three layers whose middle one meets two gaps: it is drawn the other way round from another
// start, and the layers are scaled apart.
CeramicModel LoftThree() {
    CeramicModel m = LoftOf("Flower", "Crescent");
    DrawnCrossSection top = m.DrawnLayers[0];
    std::rotate(top.Points.begin(), top.Points.begin() + static_cast<std::ptrdiff_t>(top.Points.size() / 2),
                top.Points.end());
    top.HeightRatio = 1;
    top.Scale = 0.85;
    DrawnCrossSection& middle = m.DrawnLayers[1];
    std::reverse(middle.Points.begin(), middle.Points.end());
    std::rotate(middle.Points.begin(), middle.Points.begin() + static_cast<std::ptrdiff_t>(middle.Points.size() / 3),
                middle.Points.end());
    middle.HeightRatio = 0.5;
    middle.Scale = 1.1;
    m.DrawnLayers.push_back(top);
    return m;
}

// A lidded loft with studs: its top is cut again over the moved ring.
CeramicModel LoftStuds(const char* outline) {
    CeramicModel m = LoftOf(outline, outline);
    m.OpenTop = false;
    TextureSettings t;
    t.Dimension = TextureDimension::TwoDimensional;
    t.Type2D = Texture2DType::SquareStuds;
    t.TextureAmplitude = 2;
    m.Texture = t;
    return m;
}
CeramicModel LoftStudsLid() { return LoftStuds("Diamond"); }
// The crescent's horns turn back round the axis: the studs' moves are checked there.
CeramicModel LoftStudsCrescent() { return LoftStuds("Crescent"); }

// Stamps at the neck and the belly of a distance-field loft: they are taken back where they fold it.
CeramicModel DistanceFieldStamps() {
    CeramicModel m = Testing::LobedDistanceFieldLoft();
    for (auto [tool, theta, height] : {std::tuple{12, 2.44, 0.9}, std::tuple{18, 2.0, 0.9}, std::tuple{19, 0.3, 0.4}}) {
        PotteryMark k;
        k.Shape = static_cast<PotteryToolShape>(tool);
        k.Theta = theta;
        k.HeightRatio = height;
        k.Radius = 6;
        k.Depth = 1.2;
        m.PotteryMarks.push_back(k);
    }
    return m;
}

// Args: quality.
void Export(benchmark::State& state, CeramicModel (*make)()) {
    const CeramicModel model = make();
    const auto quality = static_cast<MeshQuality>(state.range(0));
    size_t triangles = 0;
    for (auto _ : state) {
        Services::MeshResult mesh = Services::BuildExportMesh(model, quality);
        triangles = mesh.TriangleCount();
        benchmark::DoNotOptimize(mesh.Vertices.data());
    }
    state.counters["triangles"] = double(triangles);
}

void BM_ExportVase(benchmark::State& s) { Export(s, Vase); }
void BM_ExportStretchedStrip(benchmark::State& s) { Export(s, StretchedStrip); }
void BM_ExportStretchedTexture(benchmark::State& s) { Export(s, StretchedTexture); }
void BM_ExportEveryStamp(benchmark::State& s) { Export(s, EveryStamp); }
void BM_ExportStacked(benchmark::State& s) { Export(s, Stacked); }
void BM_ExportLoft(benchmark::State& s) { Export(s, LoftBetween); }
void BM_ExportLoftThree(benchmark::State& s) { Export(s, LoftThree); }
void BM_ExportDistanceFieldStamps(benchmark::State& s) { Export(s, DistanceFieldStamps); }
void BM_ExportLoftStudsLid(benchmark::State& s) { Export(s, LoftStudsLid); }
void BM_ExportLoftStudsCrescent(benchmark::State& s) { Export(s, LoftStudsCrescent); }

BENCHMARK(BM_ExportVase)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportStretchedStrip)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportStretchedTexture)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportEveryStamp)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportStacked)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportLoft)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportLoftThree)->Arg(0)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportDistanceFieldStamps)->Arg(0)->Arg(1)->Arg(2)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportLoftStudsLid)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportLoftStudsCrescent)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
