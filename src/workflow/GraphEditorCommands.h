#pragma once
// What the window does with the texture graph editor's graphs: the graph an editor starts from,
// the check and storing of the graph texts it sends, what Cancel puts back, and the outline of a
// graph that the texture tab shows.
#include "model/CeramicModel.h"
#include "model/Result.h"
#include "texture_graph/TextureNode.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

// Longest graph text the window takes from the editor: well above any graph of the node cap.
inline constexpr std::size_t MaxGraphJsonBytes = 4u << 20;

// The model's own user graph, else the editable seed of the chosen preset graph, else none (the
// editor then starts from its default graph).
std::optional<std::string> CurrentEditorSeedJson(const Models::CeramicModel& model);

// Bounded before it is stored: the text must fit, parse and build within the graph caps.
Status CheckGraphJson(std::string_view json);

// Stores a checked text as the user graph and selects it (two-dimensional type 37). False when the
// design has no texture record (nothing changes then).
bool StoreUserGraph(Models::CeramicModel& model, std::string json);

// The texture as it was when the editor opened, for Cancel to put back.
struct TextureAtOpen {
    std::string ModelId;
    bool HadTexture = false;
    std::optional<std::string> UserGraphJson;
    Models::TextureDimension Dimension = Models::TextureDimension::OneDimensional;
    Models::Texture2DType Type2D = Models::Texture2DType::None;
};
TextureAtOpen RememberTexture(const Models::CeramicModel& model);
// Puts the remembered graph and texture type back on the same design; true when that changed it
// (the mesh is then refreshed). Another design (new or opened meanwhile) is left alone.
bool RestoreTexture(Models::CeramicModel& model, const TextureAtOpen& before);

// One line per node, depth first from the root, indented two spaces per level: a bullet, the
// node's type name and, when it has one, its label in typographic quotes. Ends with a line break.
std::string RenderGraphTree(const TextureGraph& graph);
// The type name of a node as the outline shows it ("TwistWarp" for a twist-warp node).
std::string NodeTypeName(const TextureNode& node);

}  // namespace Kelmora::Services
