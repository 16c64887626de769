/*
 * Lets a test state a whole graph in one expression: Node fills a node's maps from key and value
 * lists, and Graph copies such nodes in order and sets the root.
 */
#pragma once
// Small builders of editable graphs for the tests.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "texture_graph/EditorGraph.h"

namespace TextureGraphTest {

using Kelmora::Services::EditorGraph;
using Kelmora::Services::EditorNode;

inline EditorNode Node(const std::string& id, const std::string& type,
                       std::initializer_list<std::pair<const char*, std::optional<std::string>>> inputs = {},
                       std::initializer_list<std::pair<const char*, double>> numbers = {},
                       std::initializer_list<std::pair<const char*, std::optional<std::string>>> choices = {}) {
    EditorNode n;
    n.Id = id;
    n.TypeKey = type;
    for (const auto& [k, v] : inputs) n.Inputs->Set(k, v);
    for (const auto& [k, v] : numbers) n.Numbers->Set(k, v);
    for (const auto& [k, v] : choices) n.Choices->Set(k, v);
    return n;
}

// Neither the ids nor the root are checked, so graphs with repeated ids or a root that names no
// node can be built as well.
inline EditorGraph Graph(std::initializer_list<EditorNode> nodes, std::optional<std::string> root) {
    EditorGraph g;
    for (const EditorNode& n : nodes) g.Nodes->push_back(n);
    g.RootNodeId = std::move(root);
    return g;
}

}  // namespace TextureGraphTest
