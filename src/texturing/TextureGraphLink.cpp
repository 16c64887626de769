/*
 * Turns the graph types of a texture into node graphs and reads them at surface points.
 * ResolveTextureGraph picks the source by type, either the user's JSON or a preset factory found
 * by key, and hands out a shared read-only graph. EvaluateTextureGraph then packs one point into a
 * context and asks that graph for its value. Resolving builds a graph on each call, so it belongs
 * before a loop over points, and its result must be checked for null before evaluating.
 */
#include "texturing/TextureGraphLink.h"

#include <cctype>
#include <tuple>
#include <utility>

#include "model/WhiteSpace.h"
#include "texture_graph/EditorGraph.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/SurfaceContext.h"
#include "texture_graph/TextureNode.h"
#include "texture_graph/TexturePresets.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

std::shared_ptr<const TextureGraph> ResolveTextureGraph(const Models::TextureSettings& texture) {
    if (!TextureService::IsGraphPreset(texture.Type2D)) return nullptr;
    try {
        // Type 37 with blank JSON falls through to GraphKeyFor, which has no key for 37, and so
        // ends as null.
        if (static_cast<int>(texture.Type2D) == 37 && !IsBlank(texture.UserGraphJson)) {
            auto editor = EditorGraph::FromJson(*texture.UserGraphJson);
            return std::make_shared<const TextureGraph>(EditorGraphBuilder::Build(editor, UserGraphName));
        }
        auto key = TextureService::GraphKeyFor(texture.Type2D);
        if (!key) return nullptr;
        const auto& factories = TexturePresets::Factories();
        auto it = factories.find(*key);
        if (it == factories.end()) return nullptr;
        return std::make_shared<const TextureGraph>(it->second());
    } catch (...) {
        return nullptr;  // an unreadable or unbuildable graph is no graph
    }
}

double EvaluateTextureGraph(const TextureGraph& graph, const Models::TextureSettings& settings, double angle,
                            double heightRatio, double radiusMm, double heightMm, double baseRadiusMm) {
    SurfaceContext ctx;
    // The context only points at the settings, which must outlive the evaluation.
    ctx.Settings = &settings;
    ctx.Angle = angle;
    ctx.HeightRatio = heightRatio;
    ctx.RadiusMm = radiusMm;
    ctx.HeightMm = heightMm;
    ctx.BaseRadiusMm = baseRadiusMm;
    return graph.Evaluate(ctx);
}

std::vector<std::string> PresetGraphDisplayNames() {
    std::vector<std::string> names;
    for (const auto& entry : TexturePresets::Catalog()) names.push_back(std::get<1>(entry));
    return names;
}

}  // namespace Kelmora::Services
