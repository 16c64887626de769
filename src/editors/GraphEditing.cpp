/*
 * Holds the edits behind the graph editor: nodes are looked up by id, and a wire exists only as a
 * source id stored under a socket name in the receiving node's inputs. A click on an output
 * records the pending source, and the next click on another node's input stores it there and ends
 * the pending state. The lookups return pointers into the node list, so a pointer must not be kept
 * across an edit that adds or deletes nodes or replaces the graph.
 */
#include "editors/GraphEditing.h"

#include "editors/GraphEditorIds.h"
#include "files/InvariantNumbers.h"
#include "model/TypedNumber.h"
#include "model/WhiteSpace.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/GraphKeys.h"
#include "texture_graph/GraphLimits.h"
#include "texture_graph/NodeTypeRegistry.h"

#include <algorithm>
#include <cctype>

namespace Kelmora::Components {

using Services::EditorGraph;
using Services::EditorNode;

namespace {
// One shared empty list lets the const Nodes() return a reference for a null list without creating
// a list in the graph.
const std::vector<std::optional<EditorNode>>& NoNodes() {
    static const std::vector<std::optional<EditorNode>> none;
    return none;
}
}  // namespace

EditorGraph GraphEditing::InitialGraph(const std::optional<std::string>& json) {
    // A missing text has to count as blank here, because json is dereferenced right after. A text
    // that fails to parse falls through to the preset as well.
    if (!IsBlank(json)) {
        auto parsed = Services::TryParseEditorGraph(*json);
        if (parsed.Graph) return std::move(*parsed.Graph);
    }
    return Services::EditorGraphBuilder::FromPreset(Services::PresetKeys::TwistedSpike);
}

const std::vector<std::optional<EditorNode>>& GraphEditing::Nodes() const { return Graph.Nodes ? *Graph.Nodes : NoNodes(); }

std::vector<std::optional<EditorNode>>& GraphEditing::MutableNodes() {
    if (!Graph.Nodes) Graph.Nodes.emplace();
    return *Graph.Nodes;
}

EditorNode* GraphEditing::Find(std::string_view id) {
    if (!Graph.Nodes) return nullptr;
    for (auto& n : *Graph.Nodes)
        if (n && n->Id && *n->Id == id) return &*n;
    return nullptr;
}

// The search only reads, so both overloads can share it, and the result becomes const again on
// return.
const EditorNode* GraphEditing::Find(std::string_view id) const { return const_cast<GraphEditing*>(this)->Find(id); }

// Place and id must both match. Where two nodes share an id, this returns the one at index, while
// Find would return the first.
EditorNode* GraphEditing::At(std::size_t index, std::string_view id) {
    if (!Graph.Nodes || index >= Graph.Nodes->size()) return nullptr;
    auto& n = (*Graph.Nodes)[index];
    if (!n || !n->Id || *n->Id != id) return nullptr;
    return &*n;
}

std::optional<std::string> GraphEditing::AddNode(std::string_view typeKey, GraphCanvas::Point centre) {
    const auto* def = Services::NodeTypeRegistry::Get(typeKey);
    if (!def) return std::nullopt;
    auto& nodes = MutableNodes();
    // The graph readers refuse more nodes than this; the editor does not make a graph they refuse.
    if (nodes.size() >= Services::MaxGraphNodes) return std::nullopt;
    EditorNode node;
    node.TypeKey = def->Key;
    // The count is taken before the new node is added, so the first node of an empty graph lands
    // at step 0, with no cascade shift.
    const auto pos = GraphCanvas::CascadePosition(centre, nodes.size());
    node.X = pos.first;
    node.Y = pos.second;
    for (const auto& p : def->Numbers) node.Numbers->Set(p.Key, p.Default);
    for (const auto& c : def->Choices) node.Choices->Set(c.Key, c.Default);
    // The id is copied before the node is moved into the list, since it is still needed for the
    // selection, the root and the result. A default-built EditorNode has to come with an id, as
    // none is assigned here.
    std::string id = *node.Id;
    nodes.push_back(std::move(node));
    SelectedNodeId = id;
    if (!Graph.RootNodeId || Graph.RootNodeId->empty()) Graph.RootNodeId = id;
    return id;
}

// Every node with this id goes, duplicates included. The id should view text held outside the
// graph, because it is still compared after the nodes and the root id have been dropped.
bool GraphEditing::DeleteNode(std::string_view id) {
    auto& nodes = MutableNodes();
    std::erase_if(nodes, [&](const std::optional<EditorNode>& n) { return n && n->Id && *n->Id == id; });
    for (auto& n : nodes) {
        if (!n || !n->Inputs) continue;
        // Inputs fed by the deleted node keep their socket key with a null source, as Disconnect
        // leaves them.
        for (auto& [socket, source] : *n->Inputs)
            if (source && *source == id) source.reset();
    }
    if (Graph.RootNodeId && *Graph.RootNodeId == id) {
        Graph.RootNodeId.reset();
        // The root passes to the first remaining entry that is not null: deleting root a from a,
        // b, c makes b the root. With no node left there is no root.
        for (const auto& n : nodes)
            if (n) {
                Graph.RootNodeId = n->Id;
                break;
            }
    }
    if (SelectedNodeId && *SelectedNodeId == id) SelectedNodeId.reset();
    return true;
}

bool GraphEditing::SetAsRoot(std::string_view id) {
    Graph.RootNodeId = std::string(id);
    return true;
}

bool GraphEditing::IsConnected(const EditorNode& node, std::string_view socket) {
    if (!node.Inputs) return false;
    const auto* v = node.Inputs->Find(socket);
    return v && *v && !(*v)->empty();
}

bool GraphEditing::ClickInput(EditorNode& node, const std::string& socket) {
    // With no pending wire, true means that a connected socket was cleared; a click on an
    // unconnected one reports no change.
    if (!PendingWireFromId) return IsConnected(node, socket) && Disconnect(node, socket);
    if (node.Id && *node.Id == *PendingWireFromId) return false;  // the source stays pending
    if (!node.Inputs) node.Inputs.emplace();
    // The source id must be stored before the pending wire is reset, as it is read from there.
    node.Inputs->Set(socket, *PendingWireFromId);
    PendingWireFromId.reset();
    return true;
}

bool GraphEditing::Disconnect(EditorNode& node, std::string_view socket) {
    if (!node.Inputs) return false;
    auto* v = node.Inputs->Find(socket);
    if (!v) return false;
    v->reset();  // the key stays, as null in the text
    return true;
}

bool GraphEditing::SetParam(EditorNode& node, const std::string& key, const std::string* text) {
    // A null text and one that is not a number both stop before Numbers is created, so a refused
    // entry leaves the node as it was.
    const std::optional<double> v = text ? ParseTypedNumber(*text) : std::nullopt;
    if (!v) return false;
    if (!node.Numbers) node.Numbers.emplace();
    node.Numbers->Set(key, *v);
    return true;
}

bool GraphEditing::SetChoice(EditorNode& node, const std::string& key, const std::string* text) {
    if (!text) return false;
    if (!node.Choices) node.Choices.emplace();
    node.Choices->Set(key, *text);
    return true;
}

bool GraphEditing::LoadPreset(std::string_view choice) {
    if (choice.empty()) return false;
    if (choice == GraphEditorIds::EmptyGraphChoice) Graph = EditorGraph{};
    else Graph = Services::EditorGraphBuilder::FromPreset(choice);
    // The selected and pending ids belong to the graph just replaced, so they are dropped with it.
    ClearSelection();
    return true;
}

void GraphEditing::ClearAll() {
    Graph = EditorGraph{};
    ClearSelection();
}

}  // namespace Kelmora::Components
