#pragma once
// The fixed table of the fifteen texture node types: how each is keyed in the
// editable graph, how the editor presents it, and how it is built.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "texture_graph/CombiningNodes.h"
#include "texture_graph/EditorGraph.h"

namespace Kelmora::Services {

struct NodeParam {
    std::string Key;
    std::string Label;
    double Default = 0;
    double Min = -100;  // Min, Max and Step describe the editor's field only
    double Max = 100;
    double Step = 1;
};

struct NodeChoice {
    std::string Key;
    std::string Label;
    std::string Default;
    std::vector<std::string> Options;
};

// Given a socket name, the node wired into it, or null when it is unconnected.
using SocketResolver = std::function<TextureNodePtr(const std::string& socket)>;
using NodeBuildFunction = std::function<TextureNodePtr(const EditorNode&, const SocketResolver&)>;

struct NodeTypeDef {
    std::string Key;
    std::string DisplayName;
    std::string Category;
    std::string Description;
    std::vector<std::string> InputSockets;
    std::vector<NodeParam> Numbers;
    std::vector<NodeChoice> Choices;
    NodeBuildFunction Build = [](const EditorNode&, const SocketResolver&) -> TextureNodePtr {
        return std::make_shared<ConstantNode>(0.0);
    };
};

class NodeTypeRegistry {
public:
    // The fifteen types in their fixed order; built once, never changed.
    static const std::vector<NodeTypeDef>& All();
    // Exact, case-sensitive look-up; null for an unknown or null key.
    static const NodeTypeDef* Get(std::string_view key);
    static const NodeTypeDef* Get(const std::optional<std::string>& key);
    static const NodeTypeDef* Get(const std::string& key) { return Get(std::string_view(key)); }
    static const NodeTypeDef* Get(const char* key) { return key ? Get(std::string_view(key)) : nullptr; }

    // The stored number, or the fallback when there is none. Throws
    // TextureGraphError when the node's Numbers is null.
    static double N(const EditorNode& node, std::string_view key, double fallback);
    // The stored text (null if stored as null), or the fallback when there is no
    // entry. Throws TextureGraphError when the node's Choices is null.
    static std::optional<std::string> C(const EditorNode& node, std::string_view key,
                                        std::optional<std::string> fallback);

    static SurfaceAxis ParseAxis(const std::optional<std::string>& text);
    static GradientCurve ParseCurve(const std::optional<std::string>& text);
    static BumpPacking ParsePacking(const std::optional<std::string>& text);
    static BumpShape ParseShape(const std::optional<std::string>& text);
    static MathOp ParseOp(const std::optional<std::string>& text);
};

}  // namespace Kelmora::Services
