#pragma once
// The one place where the texture code meets the texture node graph: resolving the
// graph of a two-dimensional graph type, evaluating it at a surface point, and the
// display names of the preset graphs.
#include <memory>
#include <string>
#include <vector>

#include "model/TextureSettings.h"

namespace Kelmora::Services {

class TextureGraph;

// The name of a graph built from the user's JSON, and the picker's label of that texture type.
inline constexpr const char* UserGraphName = "Custom Graph";

// The graph of a graph type (30..37): a fresh preset graph, or the user graph built from
// its JSON. Null for every other type, for blank or broken user JSON and for unknown keys.
std::shared_ptr<const TextureGraph> ResolveTextureGraph(const Models::TextureSettings& texture);

// The graph's value at one surface point (a fresh evaluation context per call).
double EvaluateTextureGraph(const TextureGraph& graph, const Models::TextureSettings& settings, double angle,
                            double heightRatio, double radiusMm, double heightMm, double baseRadiusMm);

// Display names of the seven preset graphs, in catalogue order.
std::vector<std::string> PresetGraphDisplayNames();

}  // namespace Kelmora::Services
