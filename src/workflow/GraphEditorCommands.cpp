/*
 * Plain functions over a design's texture record; they keep no state between calls. A graph text
 * passes CheckGraphJson first and StoreUserGraph second, because the store does no checking of its
 * own. RememberTexture has to run before the first store, since RestoreTexture can put back only
 * what that snapshot holds. The outline functions are separate from this path: RenderGraphTree
 * walks a built graph and asks NodeTypeName for the text of each line.
 */
#include "workflow/GraphEditorCommands.h"

#include "texture_graph/EditorGraph.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texturing/TextureGraphLink.h"
#include "texturing/TextureService.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Kelmora::Services {

using Models::Texture2DType;
using Models::TextureDimension;

namespace {
constexpr std::string_view Bullet = "\u2022 ";
constexpr std::string_view LabelSeparator = " \u2014 ";
// Node classes are named <Type>Node; the outline shows <Type>.
constexpr std::string_view ClassSuffix = "Node";
}  // namespace

std::optional<std::string> CurrentEditorSeedJson(const Models::CeramicModel& model) {
    if (!model.Texture) return std::nullopt;
    const auto& t = *model.Texture;
    // An empty user graph text counts as none, so the choice falls through to the preset's key.
    if (t.UserGraphJson && !t.UserGraphJson->empty()) return *t.UserGraphJson;
    const auto key = TextureService::GraphKeyFor(t.Type2D);
    if (!key) return std::nullopt;
    return EditorGraphBuilder::FromPreset(*key).ToJson();
}

Status CheckGraphJson(std::string_view json) {
    // The size is tested before parsing, so an oversized text costs no parse. Both figures are cut
    // to whole KB: 5000000 bytes reads as 4882 KB against a limit of 4096 KB.
    if (json.size() > MaxGraphJsonBytes)
        return Fail(ErrorKind::TooLarge, "The texture graph is too large (" + std::to_string(json.size() / 1024) +
                                             " KB; at most " + std::to_string(MaxGraphJsonBytes / 1024) + " KB).");
    auto parsed = TryParseEditorGraph(json);
    if (!parsed.Graph) return Fail(ErrorKind::InvalidData, "The texture graph could not be read: " + parsed.Error);
    // The built graph is dropped; only whether the build succeeds matters here.
    auto built = EditorGraphBuilder::TryBuild(*parsed.Graph, UserGraphName);
    if (!built.Graph) return Fail(ErrorKind::InvalidData, "The texture graph could not be built: " + built.Error);
    return {};
}

bool StoreUserGraph(Models::CeramicModel& model, std::string json) {
    if (!model.Texture) return false;
    auto& t = *model.Texture;
    t.UserGraphJson = std::move(json);
    // Dimension and type change together with the text, so a design showing another texture
    // switches to the user graph.
    t.Dimension = TextureDimension::TwoDimensional;
    t.Type2D = Texture2DType::UserGraph;
    return true;
}

TextureAtOpen RememberTexture(const Models::CeramicModel& model) {
    TextureAtOpen r;
    r.ModelId = model.Id;
    if (!model.Texture) return r;
    r.HadTexture = true;
    r.UserGraphJson = model.Texture->UserGraphJson;
    r.Dimension = model.Texture->Dimension;
    r.Type2D = model.Texture->Type2D;
    return r;
}

bool RestoreTexture(Models::CeramicModel& model, const TextureAtOpen& before) {
    if (model.Id != before.ModelId || !before.HadTexture || !model.Texture) return false;
    auto& t = *model.Texture;
    // An unchanged texture gives false, which spares the caller a mesh refresh.
    if (t.UserGraphJson == before.UserGraphJson && t.Dimension == before.Dimension && t.Type2D == before.Type2D)
        return false;
    t.UserGraphJson = before.UserGraphJson;
    t.Dimension = before.Dimension;
    t.Type2D = before.Type2D;
    return true;
}

std::string NodeTypeName(const TextureNode& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
    if (auto at = name.rfind("::"); at != std::string::npos) name.erase(0, at + 2);
    // The size test keeps a class named just "Node" from ending up with an empty name.
    if (name.size() > ClassSuffix.size() && name.ends_with(ClassSuffix)) name.resize(name.size() - ClassSuffix.size());
    return name;
}

std::string RenderGraphTree(const TextureGraph& graph) {
    std::string out;
    if (!graph.Root) return out;
    for (const auto& [depth, node] : graph.Root->Walk(0)) {
        // Two spaces per level: a node at depth 2 starts after four spaces.
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += Bullet;
        out += NodeTypeName(*node);
        if (node->Label && !node->Label->empty()) {
            out += LabelSeparator;
            out += "\u201C";
            out += *node->Label;
            out += "\u201D";
        }
        out += '\n';
    }
    return out;
}

}  // namespace Kelmora::Services
