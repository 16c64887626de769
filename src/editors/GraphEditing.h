#pragma once
// The editing side of the texture graph editor without the page: the graph being edited, the
// selection and the pending wire, and every edit of the graph. Each edit returns whether the graph
// changed in a way the owner must see (a live preview is due).
//
// Nodes are addressed by their place in the list and their id, both as they were when the view was
// drawn: an event that arrives after the list changed finds nothing instead of the wrong node.
#include "editors/GraphCanvas.h"
#include "texture_graph/EditorGraph.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Components {

class GraphEditing {
public:
    // The graph an editor starts with: the text's graph, or the first preset's seed graph when the
    // text is blank or not a graph.
    static Services::EditorGraph InitialGraph(const std::optional<std::string>& json);

    Services::EditorGraph Graph;
    std::optional<std::string> SelectedNodeId;
    std::optional<std::string> PendingWireFromId;

    // The node list (a null list reads as empty and becomes empty on the first edit).
    std::size_t NodeCount() const { return Graph.Nodes ? Graph.Nodes->size() : 0; }
    const std::vector<std::optional<Services::EditorNode>>& Nodes() const;
    // The first node with this id.
    Services::EditorNode* Find(std::string_view id);
    const Services::EditorNode* Find(std::string_view id) const;
    // The node at index when it still carries id.
    Services::EditorNode* At(std::size_t index, std::string_view id);

    // A node of the type at the cascade position about the canvas point, with every default
    // number and choice; selected, and the root when there is none. Nothing for an unknown type.
    std::optional<std::string> AddNode(std::string_view typeKey, GraphCanvas::Point centre);
    bool DeleteNode(std::string_view id);
    bool SetAsRoot(std::string_view id);

    void ClickOutput(const Services::EditorNode& node) { PendingWireFromId = node.Id; }
    // Completes the pending wire into the socket, or without one disconnects a connected socket.
    bool ClickInput(Services::EditorNode& node, const std::string& socket);
    bool Disconnect(Services::EditorNode& node, std::string_view socket);
    static bool IsConnected(const Services::EditorNode& node, std::string_view socket);

    // A finite number in the strict invariant form; anything else changes nothing.
    bool SetParam(Services::EditorNode& node, const std::string& key, const std::string* text);
    bool SetChoice(Services::EditorNode& node, const std::string& key, const std::string* text);

    // The preset list's choice: a preset key, the empty-graph value, anything else an empty graph;
    // the empty text does nothing (returns false).
    bool LoadPreset(std::string_view choice);
    void ClearAll();
    void ClearSelection() {
        SelectedNodeId.reset();
        PendingWireFromId.reset();
    }

private:
    std::vector<std::optional<Services::EditorNode>>& MutableNodes();
};

}  // namespace Kelmora::Components
