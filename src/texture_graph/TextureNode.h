#pragma once
// The node base of texture graphs, the constant node and the graph holder.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "texture_graph/SurfaceContext.h"

namespace Kelmora::Services {

class TextureNode;
using TextureNodePtr = std::shared_ptr<TextureNode>;

// A node of an evaluable texture graph. Nodes may be shared by several parents
// (a directed acyclic graph); they are not changed while they are evaluated, so
// one graph may be evaluated from several threads at once.
class TextureNode {
public:
    virtual ~TextureNode() = default;

    // The display label given by the preset factories and the builder.
    std::optional<std::string> Label;

    // The input nodes, in a fixed order per node type.
    virtual std::vector<TextureNodePtr> Children() const { return {}; }
    virtual double Evaluate(const SurfaceContext& context) const = 0;

    // Pre-order, depth-first listing of (depth, node), starting with (depth, this);
    // a node shared by two parents is listed under each. visit returns false to stop.
    void Walk(int depth, const std::function<bool(int, const TextureNode&)>& visit) const;
    std::vector<std::pair<int, const TextureNode*>> Walk(int depth) const;
};

class ConstantNode : public TextureNode {
public:
    ConstantNode() = default;
    explicit ConstantNode(double value) : Value(value) {}

    double Value = 0;

    double Evaluate(const SurfaceContext&) const override { return Value; }
};

// The graph's name used until something names it.
inline constexpr const char* DefaultTextureGraphName = "Untitled graph";

class TextureGraph {
public:
    std::string Name = DefaultTextureGraphName;
    std::string Description;
    TextureNodePtr Root = std::make_shared<ConstantNode>();

    // The root's value at the point, unchanged (no clamping).
    double Evaluate(const SurfaceContext& context) const { return Root ? Root->Evaluate(context) : 0.0; }
};

}  // namespace Kelmora::Services
