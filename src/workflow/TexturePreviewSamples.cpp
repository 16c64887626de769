/*
 * Samples a texture type over one full turn and packs the results into small integers for
 * thumbnails. Both functions build a temporary settings record, so no design is read or changed.
 * They turn results that are not finite into 0 and clamp the rest to -1..1 before scaling, which
 * keeps the conversion to bytes in range.
 */
#include "workflow/TexturePreviewSamples.h"

#include "model/TextureSettings.h"
#include "texture_graph/SurfaceContext.h"
#include "texture_graph/TexturePresets.h"
#include "texturing/TextureService.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace Kelmora::Services {

std::vector<int8_t> WaveformSamples(Models::Texture1DType type, double cells) {
    Models::TextureSettings s;
    s.Dimension = Models::TextureDimension::OneDimensional;
    s.Type1D = type;
    s.Direction = Models::PatternDirection::Around;
    std::vector<int8_t> out(WaveformSampleCount);
    for (int i = 0; i < WaveformSampleCount; ++i) {
        // Both ends are included: index 0 gives -pi and index 119 gives +pi, the same point of the
        // turn.
        const double angle = (static_cast<double>(i) / (WaveformSampleCount - 1) * 2 - 1) * std::numbers::pi;
        double v = TextureService::Sample1D(s, angle, 0.5, cells);
        v = std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
        out[static_cast<size_t>(i)] = static_cast<int8_t>(std::nearbyint(v * 127));
    }
    return out;
}

std::vector<uint8_t> HeightmapPixels(Models::Texture2DType type, int n, double cells) {
    // The height fraction below divides by n - 1, which would be zero for n = 1.
    if (n < 2) return {};
    Models::TextureSettings s;
    s.Dimension = Models::TextureDimension::TwoDimensional;
    s.Type2D = type;
    std::optional<TextureGraph> graph;
    // A preset type is evaluated through its graph, built once here and reused for each pixel.
    // When no graph results, the loop falls back to Sample2D.
    if (TextureService::IsGraphPreset(type))
        if (auto key = TextureService::GraphKeyFor(type))
            if (const auto* factory = TexturePresets::Find(*key)) graph.emplace((*factory)());
    const bool userGraph = type == Models::Texture2DType::UserGraph;
    std::vector<uint8_t> out(static_cast<size_t>(n) * static_cast<size_t>(n), 128);
    if (userGraph && !graph) return out;
    SurfaceContext ctx;
    ctx.Settings = &s;
    ctx.RadiusMm = 40;
    ctx.HeightMm = 100;
    ctx.BaseRadiusMm = 40;
    for (int y = 0; y < n; ++y) {
        const double v = static_cast<double>(y) / (n - 1);
        for (int x = 0; x < n; ++x) {
            // Divides by n, not n - 1, so the seam column is not drawn twice: n = 4 gives -pi,
            // -pi/2, 0 and pi/2.
            const double angle = (static_cast<double>(x) / n * 2 - 1) * std::numbers::pi;
            double value;
            if (graph) {
                ctx.Angle = angle;
                ctx.HeightRatio = v;
                value = graph->Evaluate(ctx);
            } else {
                value = TextureService::Sample2D(s, angle, v, cells, cells, 0);
            }
            value = std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0;
            // Maps -1 to 0 and 1 to 255. A value of 0 gives 127.5, which rounds to the even 128,
            // matching the flat fill above.
            out[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::nearbyint((value + 1) * 127.5));
        }
    }
    return out;
}

}  // namespace Kelmora::Services
