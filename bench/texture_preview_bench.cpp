// The program's side of a texture thumbnail redraw: the samples of one type and their Base64 text,
// as the preview sends them to the page; per kind (waveform, relief, preset graph) and for every
// thumbnail of both pickers at once (the picker's first paint). The page's paint is in
// web/bench/preview_bench.mjs.
#include <benchmark/benchmark.h>

#include "model/Base64.h"
#include "texturing/TextureService.h"
#include "workflow/TexturePreviewSamples.h"

#include <span>
#include <string>

namespace {

using namespace Kelmora;
using namespace Kelmora::Services;

constexpr int ThumbPx = 56;
constexpr double Cells = 4;

size_t Waveform(Models::Texture1DType type) {
    const auto samples = WaveformSamples(type, Cells);
    const std::string text =
        EncodeBase64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples.data()), samples.size()));
    return text.size();
}

size_t Relief(Models::Texture2DType type) {
    const auto pixels = HeightmapPixels(type, ThumbPx, Cells);
    return EncodeBase64(pixels).size();
}

void BM_WaveformThumbnail(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Waveform(static_cast<Models::Texture1DType>(1)));
}
BENCHMARK(BM_WaveformThumbnail)->Unit(benchmark::kMicrosecond);

// The slowest plain relief and the slowest preset graph set the redraw's worst case.
void BM_ReliefThumbnail(benchmark::State& state) {
    const auto type = static_cast<Models::Texture2DType>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Relief(type));
    state.SetLabel(type == Models::Texture2DType::UserGraph ? "user graph (flat)"
                   : TextureService::IsGraphPreset(type) ? "preset graph" : "relief");
}
BENCHMARK(BM_ReliefThumbnail)->Unit(benchmark::kMicrosecond)->DenseRange(1, 37);

void BM_AllThumbnailsOfBothPickers(benchmark::State& state) {
    const TextureService textures;
    const auto list1 = textures.Get1DTextures();
    const auto list2 = textures.Get2DTextures();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& [type, name] : list1) bytes += Waveform(type);
        for (const auto& [type, name] : list2) bytes += Relief(type);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["thumbnails"] = double(list1.size() + list2.size());
}
BENCHMARK(BM_AllThumbnailsOfBothPickers)->Unit(benchmark::kMillisecond);

}  // namespace
