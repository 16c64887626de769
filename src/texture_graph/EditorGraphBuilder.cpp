/*
 * Turns an editable graph, whose nodes refer to each other by id, into a tree of evaluable nodes
 * that may share branches, and also supplies ready-made graphs for the presets. Build checks the
 * node list, indexes it by id and lets Resolver walk from the root, so nodes the root does not
 * reach are checked but never built. Broken wires, cycles and unknown types become a constant 0,
 * while structural faults and exceeded limits throw. The seed functions only produce editable
 * graphs, which go through Build like any other.
 */
#include "texture_graph/EditorGraphBuilder.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "texture_graph/CombiningNodes.h"
#include "texture_graph/GraphKeys.h"
#include "texture_graph/GraphLimits.h"
#include "texture_graph/NodeTypeRegistry.h"

namespace Kelmora::Services {

namespace {

// A built node's label: the type's display name, then the node id set off by these.
constexpr const char* LabelIdOpen = " (";
constexpr const char* LabelIdClose = ")";

[[noreturn]] void Fail(const std::string& what) { throw TextureGraphError("Texture graph: " + what); }

// What one socket of a node under construction resolved to.
struct SocketResult {
    // Unconnected hands the build function a null pointer, so it can tell an open socket from a
    // broken wire, which gets a constant 0. Target is set only for Node.
    enum class Kind { Unconnected, Zero, Node } What = Kind::Unconnected;
    const EditorNode* Target = nullptr;
};

// The two measures are kept beside the node so that a parent can add up its own from its children
// without walking the branch again.
struct BuiltNode {
    TextureNodePtr Node;
    size_t Height = 1;  // nodes on the longest path down to a leaf, itself included
    size_t Cost = 1;    // node evaluations per point, shared inputs counted per parent
};

// One node whose sockets are still being resolved. Sockets grows in step with NextSocket, so entry
// i belongs to entry i of the type's InputSockets.
struct Frame {
    const EditorNode* Source;
    const NodeTypeDef* Type;
    size_t NextSocket = 0;
    std::vector<SocketResult> Sockets;
};

// Depth-first resolution from the root, written with an explicit stack. Sockets
// are visited in the order the build functions read them (the registry lists
// them in that order), so a cycle is cut at the wire that leads back into a
// node under construction, and a node reached by several wires is built once.
class Resolver {
public:
    // Keeps a reference, so the index and the graph it points into must outlive the resolver.
    explicit Resolver(const std::unordered_map<std::string_view, const EditorNode*>& index) : index_(index) {}

    // Works on the top frame until its sockets run out, then finishes it. A child is pushed above
    // its parent, so it is complete before the parent reads its next socket.
    TextureNodePtr Resolve(const EditorNode* start) {
        Enter(start);
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.NextSocket < frame.Type->InputSockets.size()) {
                // The position moves on before the child is entered; when the parent is on top
                // again it continues with the following socket.
                const std::string& socket = frame.Type->InputSockets[frame.NextSocket++];
                // Tested inside the socket loop, so a node type without sockets may have a null
                // input map.
                if (!frame.Source->Inputs) Fail("node " + *frame.Source->Id + " has no input map");
                SocketResult result;
                const std::optional<std::string>* wired = frame.Source->Inputs->Find(socket);
                const EditorNode* target = nullptr;
                // Three cases leave the socket unconnected: no entry, a null entry and an empty
                // id.
                if (wired && *wired && !(*wired)->empty()) {
                    auto found = index_.find(**wired);
                    if (found == index_.end() || visiting_.count(found->second)) {
                        result.What = SocketResult::Kind::Zero;  // dangling wire or a wire closing a cycle
                    } else {
                        result.What = SocketResult::Kind::Node;
                        // Recorded by source node, since the built node may not exist yet; Finish
                        // looks it up in memo_ once the child is done.
                        result.Target = found->second;
                        if (!memo_.count(found->second)) target = found->second;
                    }
                }
                frame.Sockets.push_back(result);
                if (target) Enter(target);  // may invalidate frame
                continue;
            }
            Finish();
        }
        // Also holds for a root of unknown type, which Enter remembers at once without pushing a
        // frame.
        return memo_.at(start).Node;
    }

private:
    void Enter(const EditorNode* source) {
        const NodeTypeDef* type = NodeTypeRegistry::Get(source->TypeKey);
        if (!type) {
            // An unknown type becomes a constant 0 straight away. Its own inputs are not followed,
            // and it gets no label.
            Remember(source, {MakeZeroConstant(), 1, 1});
            return;
        }
        // Limits the path being walked, and so the stack. It cannot see the depth below a node
        // that was built earlier and is now reused; Finish checks that.
        if (stack_.size() >= MaxGraphDepth)
            Fail("the graph is deeper than " + std::to_string(MaxGraphDepth) + " nodes");
        visiting_.insert(source);
        stack_.push_back({source, type, 0, {}});
    }

    void Finish() {
        // The frame is moved out before the pop because the lambda below still reads its sockets
        // while the node is being built.
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        const auto& sockets = frame.Type->InputSockets;
        SocketResolver resolve = [&](const std::string& socket) -> TextureNodePtr {
            auto it = std::find(sockets.begin(), sockets.end(), socket);
            // A name missing from the registry's socket list looks like an unconnected socket to
            // the build function.
            if (it == sockets.end()) return nullptr;
            const SocketResult& result = frame.Sockets[static_cast<size_t>(it - sockets.begin())];
            switch (result.What) {
                case SocketResult::Kind::Zero: return MakeZeroConstant();
                // The same shared pointer goes to each parent, so a node wired to several sockets
                // exists once. The entry must be present by now, as children finish first.
                case SocketResult::Kind::Node: return memo_.at(result.Target).Node;
                default: return nullptr;
            }
        };
        TextureNodePtr node = frame.Type->Build(*frame.Source, resolve);
        if (!node) node = MakeZeroConstant();
        // Name and id together tell apart nodes of one type: display name Wave and id 1a2b3c4d
        // give "Wave (1a2b3c4d)". The id is known to be set, because Build refuses nodes without
        // one.
        node->Label = frame.Type->DisplayName + LabelIdOpen + *frame.Source->Id + LabelIdClose;

        BuiltNode built{node, 1, 1};
        for (const TextureNodePtr& child : node->Children()) {
            size_t height = 1, cost = 1;  // a child made by the build function itself is a leaf
            if (auto it = metrics_.find(child.get()); it != metrics_.end()) {
                height = it->second.first;
                cost = it->second.second;
            }
            built.Height = std::max(built.Height, height + 1);
            // A shared child counts once per wire, as it is evaluated each time. In a chain of
            // nodes that each wire two sockets to the node below, the cost runs 1, 3, 7, 15 and
            // doubles at each level. Capping the sum just above the limit rules out overflow and
            // still lets the check below fail.
            built.Cost = std::min(built.Cost + cost, MaxGraphEvaluationNodes + 1);
        }
        // Catches depth gained through reuse: a tall branch built near the root can later be hung
        // under a long chain without the stack ever growing that high.
        if (built.Height > MaxGraphDepth)
            Fail("the graph is deeper than " + std::to_string(MaxGraphDepth) + " nodes");
        if (built.Cost > MaxGraphEvaluationNodes)
            Fail("the graph reuses its nodes so often that one point would cost more than " +
                 std::to_string(MaxGraphEvaluationNodes) + " node evaluations");
        // Until this point a wire back to this node counts as a cycle; from here on it finds the
        // finished node in memo_.
        visiting_.erase(frame.Source);
        Remember(frame.Source, std::move(built));
    }

    void Remember(const EditorNode* source, BuiltNode built) {
        // Keyed by address, which is sound because memo_ holds each node alive and no later node
        // can take its place. The address is read before built is moved from.
        metrics_[built.Node.get()] = {built.Height, built.Cost};
        memo_[source] = std::move(built);
    }

    const std::unordered_map<std::string_view, const EditorNode*>& index_;
    std::unordered_map<const EditorNode*, BuiltNode> memo_;
    std::unordered_map<const TextureNode*, std::pair<size_t, size_t>> metrics_;
    std::unordered_set<const EditorNode*> visiting_;
    std::vector<Frame> stack_;
};

}  // namespace

// Each entry of the list is checked, reachable or not, so one null node, missing id or repeated id
// fails the build. A missing, empty or unknown root id does not fail; it gives a constant 0.
TextureGraph EditorGraphBuilder::Build(const EditorGraph& graph, const std::string& name) {
    if (!graph.Nodes) Fail("the graph has no node list");
    const auto& nodes = *graph.Nodes;
    if (nodes.size() > MaxGraphNodes) Fail("the graph has more than " + std::to_string(MaxGraphNodes) + " nodes");

    // The keys are views of the id strings inside graph and the values point at its nodes, so
    // nothing may change the list while the index is in use.
    std::unordered_map<std::string_view, const EditorNode*> index;
    index.reserve(nodes.size());
    for (const auto& node : nodes) {
        if (!node) Fail("the node list holds a null node");
        if (!node->Id) Fail("a node has no id");
        if (!index.emplace(*node->Id, &*node).second) Fail("two nodes share the id " + *node->Id);
    }

    TextureGraph result;
    result.Name = name;
    const EditorNode* root = nullptr;
    if (graph.RootNodeId && !graph.RootNodeId->empty()) {
        auto it = index.find(*graph.RootNodeId);
        if (it != index.end()) root = it->second;
    }
    // The resolver is gone after this line; the nodes live on through the shared pointers held by
    // the root and its inputs.
    result.Root = root ? Resolver(index).Resolve(root) : MakeZeroConstant();
    return result;
}

// Catches whatever standard exception Build raises, including those thrown by a type's build
// function, and returns its message with no graph.
TextureGraphBuildResult EditorGraphBuilder::TryBuild(const EditorGraph& graph, const std::string& name) {
    try {
        return {Build(graph, name), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
}

// ---- seed graphs ----

namespace {

namespace Key = GraphKeys;
namespace Option = GraphOptions;

using Numbers = std::initializer_list<std::pair<const char*, double>>;
using Texts = std::initializer_list<std::pair<const char*, const char*>>;

// Adds a node with only the listed entries and returns its id for later wires.
std::string Add(EditorGraph& graph, const char* type, double x, double y, Numbers numbers, Texts choices,
                std::initializer_list<std::pair<const char*, std::string>> inputs = {}) {
    // The default node already has a fresh id and three empty maps, which the arrow accesses below
    // depend on.
    EditorNode node;
    node.TypeKey = type;
    node.X = x;
    node.Y = y;
    for (const auto& [key, value] : numbers) node.Numbers->Set(key, value);
    for (const auto& [key, value] : choices) node.Choices->Set(key, std::string(value));
    for (const auto& [key, value] : inputs) node.Inputs->Set(key, value);
    // Copied before the node is moved into the list, which would leave its id unusable.
    std::string id = *node.Id;
    graph.Nodes->push_back(std::move(node));
    graph.RootNodeId = id;  // the last node is the root
    return id;
}

}  // namespace

// Scales the wave from -1..1 to 0..1, bends it sideways with the height and fades both ends. With
// the mask at the root, points outside its band return 0 without evaluating the chain below.
EditorGraph EditorGraphBuilder::SeedWaveFlutes() {
    EditorGraph g;
    auto a = Add(g, Key::Sine, 60, 200, {{Key::Frequency, 24}, {Key::Phase, 0}},
                 {{Key::Axis, Option::Around}, {Key::WholePeriods, Option::On}});
    auto b = Add(g, Key::Remap, 320, 200, {{Key::InMin, -1}, {Key::InMax, 1}, {Key::OutMin, 0}, {Key::OutMax, 1}}, {},
                 {{Key::SocketIn, a}});
    auto c = Add(g, Key::SineWarp, 600, 200, {{Key::Amount, 30}, {Key::Frequency, 1}, {Key::Phase, 0}},
                 {{Key::Mode, Option::Around}}, {{Key::SocketIn, b}});
    // The fades lie inside the band, so full strength runs from 0.06 to 0.94; at height 0.04 the
    // weight is 0.5.
    Add(g, Key::MaskBand, 900, 200, {{Key::Start, 0.02}, {Key::End, 0.98}, {Key::FadeLow, 0.04}, {Key::FadeHigh, 0.04}},
        {}, {{Key::SocketIn, c}});
    return g;
}

EditorGraph EditorGraphBuilder::SeedOnionSpire() {
    EditorGraph g;
    auto a = Add(g, Key::Sine, 60, 80, {{Key::Frequency, 32}, {Key::Phase, 0}},
                 {{Key::Axis, Option::Around}, {Key::WholePeriods, Option::On}});
    // The wave goes in without a remap, since level 0 is already its middle. Softness 0.4 ramps
    // values from -0.2 to 0.2 and makes the rest flat 0 or 1.
    auto b = Add(g, Key::Threshold, 320, 80, {{Key::Level, 0}, {Key::Softness, 0.4}}, {}, {{Key::SocketIn, a}});
    auto c = Add(g, Key::Gradient, 60, 320, {{Key::Start, 0}, {Key::End, 0.95}},
                 {{Key::Axis, Option::Height}, {Key::Curve, Option::Arch}});
    auto d = Add(g, Key::Math, 600, 200, {}, {{Key::Op, Option::Multiply}}, {{Key::SocketA, b}, {Key::SocketB, c}});
    // The band spans the whole height, so only the fades have an effect: full strength from 0.04
    // to 0.92.
    Add(g, Key::MaskBand, 880, 200, {{Key::Start, 0}, {Key::End, 1}, {Key::FadeLow, 0.04}, {Key::FadeHigh, 0.08}}, {},
        {{Key::SocketIn, d}});
    return g;
}

EditorGraph EditorGraphBuilder::SeedSoftFlutes() {
    EditorGraph g;
    auto a = Add(g, Key::Sine, 60, 200, {{Key::Frequency, 6}, {Key::Phase, 0}},
                 {{Key::Axis, Option::Around}, {Key::WholePeriods, Option::On}});
    auto b = Add(g, Key::Gradient, 60, 420, {{Key::Start, 0.04}, {Key::End, 0.94}},
                 {{Key::Axis, Option::Height}, {Key::Curve, Option::Arch}});
    // With neither a remap nor a threshold, negative parts of the wave stay negative in the
    // product and in the masked result.
    auto c = Add(g, Key::Math, 360, 320, {}, {{Key::Op, Option::Multiply}}, {{Key::SocketA, a}, {Key::SocketB, b}});
    Add(g, Key::MaskBand, 640, 320, {{Key::Start, 0.04}, {Key::End, 0.94}, {Key::FadeLow, 0.08}, {Key::FadeHigh, 0.1}},
        {}, {{Key::SocketIn, c}});
    return g;
}

EditorGraph EditorGraphBuilder::SeedDrapedFolds() {
    EditorGraph g;
    auto a = Add(g, Key::Sine, 60, 80, {{Key::Frequency, 7}, {Key::Phase, 0}},
                 {{Key::Axis, Option::Around}, {Key::WholePeriods, Option::On}});
    auto b = Add(g, Key::PowerEnvelope, 320, 80, {{Key::Start, 0.04}, {Key::End, 0.94}, {Key::Power, 2.5}},
                 {{Key::Axis, Option::Height}}, {{Key::SocketIn, a}});
    // Where the envelope brings the wave down to 0, this threshold gives 0.5 and not 0, so the
    // mask band at the root is what takes the ends of the relief to 0.
    auto c = Add(g, Key::Threshold, 600, 80, {{Key::Level, 0}, {Key::Softness, 0.3}}, {}, {{Key::SocketIn, b}});
    auto d = Add(g, Key::Gradient, 60, 360, {{Key::Start, 0.04}, {Key::End, 0.94}},
                 {{Key::Axis, Option::Height}, {Key::Curve, Option::Arch}});
    auto e = Add(g, Key::Math, 880, 220, {}, {{Key::Op, Option::Multiply}}, {{Key::SocketA, c}, {Key::SocketB, d}});
    auto f = Add(g, Key::TwistWarp, 1140, 220, {{Key::Degrees, 18}}, {}, {{Key::SocketIn, e}});
    Add(g, Key::MaskBand, 1400, 220, {{Key::Start, 0.04}, {Key::End, 0.94}, {Key::FadeLow, 0.08}, {Key::FadeHigh, 0.1}},
        {}, {{Key::SocketIn, f}});
    return g;
}

// Limits a grid of pointed bumps with an arch over the height, then twists the product, so both
// factors are sampled at the turned angle.
EditorGraph EditorGraphBuilder::SeedTwistedSpike() {
    EditorGraph g;
    auto a = Add(g, Key::BumpGrid, 60, 80,
                 {{Key::Cols, 18}, {Key::Rows, 22}, {Key::Size, 0.08}, {Key::Sharpness, 0.85}, {Key::Scale, 1}, {Key::Sag, 0}},
                 {{Key::Packing, Option::Staggered}, {Key::Shape, Option::Pointed}});
    auto b = Add(g, Key::Gradient, 60, 320, {{Key::Start, 0.1}, {Key::End, 0.92}},
                 {{Key::Axis, Option::Height}, {Key::Curve, Option::Arch}});
    auto c = Add(g, Key::Math, 360, 200, {{Key::Mix, 0.5}}, {{Key::Op, Option::Multiply}},
                 {{Key::SocketA, a}, {Key::SocketB, b}});
    // 540 degrees is one and a half turns from base to top, growing evenly with the height.
    auto d = Add(g, Key::TwistWarp, 620, 200, {{Key::Degrees, 540}}, {}, {{Key::SocketIn, c}});
    Add(g, Key::MaskBand, 880, 200, {{Key::Start, 0.1}, {Key::End, 0.92}, {Key::FadeLow, 0.06}, {Key::FadeHigh, 0.1}}, {},
        {{Key::SocketIn, d}});
    return g;
}

EditorGraph EditorGraphBuilder::SeedHelixRibbon() {
    EditorGraph g;
    auto a = Add(g, Key::Sine, 60, 200, {{Key::Frequency, 8}, {Key::Phase, 0}}, {{Key::Axis, Option::Around}});
    auto b = Add(g, Key::Remap, 320, 200, {{Key::InMin, -1}, {Key::InMax, 1}, {Key::OutMin, 0}, {Key::OutMax, 1}}, {},
                 {{Key::SocketIn, a}});
    // Works on the remapped 0..1 wave: values below 0.375 become 0, those above 0.725 become 1,
    // and 0.55 gives 0.5.
    auto c = Add(g, Key::Threshold, 580, 200, {{Key::Level, 0.55}, {Key::Softness, 0.35}}, {}, {{Key::SocketIn, b}});
    auto d = Add(g, Key::TwistWarp, 840, 200, {{Key::Degrees, 270}}, {}, {{Key::SocketIn, c}});
    Add(g, Key::MaskBand, 1100, 200, {{Key::Start, 0}, {Key::End, 1}, {Key::FadeLow, 0.04}, {Key::FadeHigh, 0.04}}, {},
        {{Key::SocketIn, d}});
    return g;
}

EditorGraph EditorGraphBuilder::SeedScattered() {
    EditorGraph g;
    auto a = Add(g, Key::BumpGrid, 60, 80,
                 {{Key::Cols, 22}, {Key::Rows, 26}, {Key::Size, 0}, {Key::Sharpness, 0.45}, {Key::Scale, 1}},
                 {{Key::Packing, Option::Staggered}, {Key::Shape, Option::Dome}});
    auto b = Add(g, Key::Noise, 60, 360,
                 {{Key::Frequency, 4}, {Key::Octaves, 2}, {Key::Persistence, 0.5}, {Key::Seed, 7}}, {});
    // Turns the noise into a soft switch: below -0.15 it removes a bump, above 0.15 it leaves it
    // whole, and in between it lowers it.
    auto c = Add(g, Key::Threshold, 360, 360, {{Key::Level, 0}, {Key::Softness, 0.3}}, {}, {{Key::SocketIn, b}});
    // The product itself is the root here, so no mask fades the ends.
    Add(g, Key::Math, 660, 220, {}, {{Key::Op, Option::Multiply}}, {{Key::SocketA, a}, {Key::SocketB, c}});
    return g;
}

// Keys compare exactly. An unknown one gives a graph without nodes or root, which Build turns into
// a constant 0. Node ids are drawn anew on each call, so two graphs from one preset do not compare
// equal.
EditorGraph EditorGraphBuilder::FromPreset(std::string_view key) {
    if (key == PresetKeys::TwistedSpike) return SeedTwistedSpike();
    if (key == PresetKeys::HelixRibbon) return SeedHelixRibbon();
    if (key == PresetKeys::ScatteredKnobs) return SeedScattered();
    if (key == PresetKeys::OnionSpire) return SeedOnionSpire();
    if (key == PresetKeys::SoftFlutes) return SeedSoftFlutes();
    if (key == PresetKeys::DrapedFolds) return SeedDrapedFolds();
    if (key == PresetKeys::WaveFlutes) return SeedWaveFlutes();
    return EditorGraph{};
}

}  // namespace Kelmora::Services
