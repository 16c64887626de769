#pragma once
// The editable form of a texture graph and its compact JSON text.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kelmora::Services {

// A map that keeps its keys in the order they were first added; keys compare
// exactly. Node maps hold a handful of entries, so a vector is the right shape.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    const V* Find(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    V* Find(std::string_view key) {
        for (Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Replaces the value of a present key in place, otherwise appends the entry.
    void Set(std::string key, V value) {
        if (V* present = Find(key)) *present = std::move(value);
        else entries_.emplace_back(std::move(key), std::move(value));
    }
    bool Erase(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<Entry> entries_;
};

using NumberMap = OrderedMap<double>;
// Choice texts and input ids; a value may be null.
using TextMap = OrderedMap<std::optional<std::string>>;

// Eight lower-case hexadecimal digits drawn at random.
std::string NewNodeId();

// One node of the editable graph. Members that the JSON text may set to null
// are optional; a null one makes the builder fail where it needs it.
struct EditorNode {
    std::optional<std::string> Id = NewNodeId();
    std::optional<std::string> TypeKey = std::string();
    double X = 0;
    double Y = 0;
    std::optional<NumberMap> Numbers = NumberMap{};
    std::optional<TextMap> Choices = TextMap{};
    // Socket name -> id of the node wired into it; missing, null or empty means unconnected.
    std::optional<TextMap> Inputs = TextMap{};

    friend bool operator==(const EditorNode&, const EditorNode&) = default;
};

struct EditorGraph {
    // In the editor's listing order; an entry is null only when the text said so.
    std::optional<std::vector<std::optional<EditorNode>>> Nodes = std::vector<std::optional<EditorNode>>{};
    std::optional<std::string> RootNodeId;

    friend bool operator==(const EditorGraph&, const EditorGraph&) = default;

    // The compact JSON text. Throws TextureGraphError on a number that is not finite.
    std::string ToJson() const;

    // Reads the JSON text strictly; the JSON value null gives an empty graph.
    // Throws TextureGraphError on anything else that is not this form.
    static EditorGraph FromJson(std::string_view json);
};

struct EditorGraphParseResult {
    std::optional<EditorGraph> Graph;
    std::string Error;  // empty on success
};

// FromJson without exceptions.
EditorGraphParseResult TryParseEditorGraph(std::string_view json);

}  // namespace Kelmora::Services
