#pragma once
// Turns an editable graph into an evaluable one, and holds the editable seed
// graphs of the presets.
#include <optional>
#include <string>
#include <string_view>

#include "texture_graph/EditorGraph.h"
#include "texture_graph/TextureNode.h"

namespace Kelmora::Services {

struct TextureGraphBuildResult {
    std::optional<TextureGraph> Graph;
    std::string Error;  // empty on success
};

class EditorGraphBuilder {
public:
    // Builds the graph under the given name. Dangling wires, cycles, unknown
    // types and a missing root build to zero constants. Throws TextureGraphError
    // on a graph of the wrong shape (null node list, null node or id, duplicate
    // ids, a null map that the build reads) and on one beyond the size, depth or
    // work caps. Works without recursion.
    static TextureGraph Build(const EditorGraph& graph, const std::string& name);
    // Build without exceptions.
    static TextureGraphBuildResult TryBuild(const EditorGraph& graph, const std::string& name);

    // The seed graph of the preset with exactly this key (new ids on every
    // call), or an empty graph for any other key.
    static EditorGraph FromPreset(std::string_view key);

    static EditorGraph SeedTwistedSpike();
    static EditorGraph SeedHelixRibbon();
    static EditorGraph SeedScattered();
    static EditorGraph SeedOnionSpire();
    static EditorGraph SeedSoftFlutes();
    static EditorGraph SeedDrapedFolds();
    static EditorGraph SeedWaveFlutes();
};

}  // namespace Kelmora::Services
