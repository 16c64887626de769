/*
 * Turns an editable graph into compact JSON text and back. Writing appends to one string by hand,
 * which fixes the member order, the escapes and the number format; reading first parses the whole
 * text under depth and size caps, then checks the type of each member it uses while filling the
 * structs. Both directions report failure by throwing through Fail, and only TryParseEditorGraph
 * turns that into a returned message. Wires are read as plain ids here and are not checked against
 * the node list.
 */
#include "texture_graph/EditorGraph.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "model/Numeric.h"
#include "model/Utf8.h"
#include "texture_graph/GraphLimits.h"

namespace Kelmora::Services {

// Eight hex digits hold 32 bits, so a repeat is unlikely but possible; the graph builder refuses
// two nodes with the same id.
std::string NewNodeId() { return NewGuid().substr(0, 8); }

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& what) { throw TextureGraphError("Texture graph JSON: " + what); }

// ---- writing ----

void AppendUnicodeEscape(std::string& out, uint32_t unit) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

// JSON string with \u escapes for everything outside printable ASCII and for the
// characters that are unsafe inside HTML.
void WriteString(std::string& out, std::string_view s) {
    out += '"';
    // The loop has no increment of its own; NextCodePoint moves i past the bytes it has read.
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodePoint(s, i);
        switch (cp) {
            // Each continue goes on to the next code point and so skips the general branches
            // below, which would write the character a second time.
            case '\\': out += "\\\\"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '"': case '\'': case '&': case '<': case '>': case '+': case '`':
                AppendUnicodeEscape(out, cp);
                continue;
            default: break;
        }
        // The upper bound leaves out 0x7F, a control character, which is escaped like those below
        // 0x20.
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            AppendUnicodeEscape(out, cp);
        } else {
            // Code points above 0xFFFF need two escapes, a surrogate pair. For 0x1F600, v is
            // 0xF600, its top bits 0x3D give D83D and its low ten bits 0x200 give DE00.
            uint32_t v = cp - 0x10000;
            AppendUnicodeEscape(out, 0xD800 + (v >> 10));
            AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
}

// Shortest decimal form that reads back to the same double; 60 stays "60".
void WriteNumber(std::string& out, double value) {
    // JSON has no form for infinity or NaN, so one such value makes the whole ToJson call throw.
    if (!std::isfinite(value)) Fail("a number that is not finite cannot be written");
    // The parser reads "-0" as the integer 0; a fraction keeps the sign.
    if (value == 0 && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    char buffer[64];
    // The shortest form of a double takes far fewer than 64 characters, so the call cannot run out
    // of room. It writes no terminating zero; result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Writes the comma before a member rather than after it, so skipped members leave no stray comma.
// Each object needs its own flag, starting as true.
void WriteName(std::string& out, bool& first, std::string_view name) {
    if (!first) out += ',';
    first = false;
    WriteString(out, name);
    out += ':';
}

void WriteTextMap(std::string& out, const TextMap& map) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : map) {
        WriteName(out, first, key);
        if (value) WriteString(out, *value);
        else out += "null";
    }
    out += '}';
}

// Unset optional members are left out instead of being written as null, while X and Y are always
// present.
void WriteNode(std::string& out, const EditorNode& node) {
    out += '{';
    bool first = true;
    if (node.Id) {
        WriteName(out, first, "Id");
        WriteString(out, *node.Id);
    }
    if (node.TypeKey) {
        WriteName(out, first, "TypeKey");
        WriteString(out, *node.TypeKey);
    }
    WriteName(out, first, "X");
    WriteNumber(out, node.X);
    WriteName(out, first, "Y");
    WriteNumber(out, node.Y);
    if (node.Numbers) {
        WriteName(out, first, "Numbers");
        out += '{';
        bool firstEntry = true;
        for (const auto& [key, value] : *node.Numbers) {
            WriteName(out, firstEntry, key);
            WriteNumber(out, value);
        }
        out += '}';
    }
    if (node.Choices) {
        WriteName(out, first, "Choices");
        WriteTextMap(out, *node.Choices);
    }
    if (node.Inputs) {
        WriteName(out, first, "Inputs");
        WriteTextMap(out, *node.Inputs);
    }
    out += '}';
}

// ---- reading ----

std::optional<std::string> ReadText(const Json& value, std::string_view what) {
    // Null is a valid answer here and stays distinct from an empty string.
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) Fail(std::string(what) + " must be a string or null");
    return value.get<std::string>();
}

double ReadNumber(const Json& value, std::string_view what) {
    if (!value.is_number()) Fail(std::string(what) + " must be a number");
    // Integers pass the check too and become doubles, so those beyond 2^53 may be rounded.
    double d = value.get<double>();
    if (!std::isfinite(d)) Fail(std::string(what) + " is out of range");
    return d;
}

// A null map gives nullopt, whereas a null entry inside a map keeps its key with a null value.
std::optional<TextMap> ReadTextMap(const Json& value, std::string_view what) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) Fail(std::string(what) + " must be an object or null");
    TextMap map;
    for (const auto& [key, entry] : value.items()) map.Set(key, ReadText(entry, what));
    return map;
}

// Names are matched exactly, including case, and a member with any other name is passed over
// without an error.
EditorNode ReadNode(const Json& value) {
    EditorNode node;  // members the text leaves out keep these values
    for (const auto& [name, member] : value.items()) {
        if (name == "Id") node.Id = ReadText(member, "Id");
        else if (name == "TypeKey") node.TypeKey = ReadText(member, "TypeKey");
        else if (name == "X") node.X = ReadNumber(member, "X");
        else if (name == "Y") node.Y = ReadNumber(member, "Y");
        else if (name == "Numbers") {
            if (member.is_null()) {
                // An explicit null must clear the empty map that the default node starts with.
                node.Numbers.reset();
                continue;
            }
            if (!member.is_object()) Fail("Numbers must be an object or null");
            NumberMap numbers;
            for (const auto& [key, entry] : member.items()) numbers.Set(key, ReadNumber(entry, "a Numbers value"));
            node.Numbers = std::move(numbers);
        } else if (name == "Choices") node.Choices = ReadTextMap(member, "Choices");
        else if (name == "Inputs") node.Inputs = ReadTextMap(member, "Inputs");
    }
    return node;
}

// Refuses nesting and object sizes beyond the caps while the text is parsed,
// before the parser builds anything large from it.
Json ParseBounded(std::string_view text) {
    std::vector<size_t> members;  // per open container: keys seen so far
    Json::parser_callback_t guard = [&members](int, Json::parse_event_t event, Json&) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // Tested before the push, so exactly MaxGraphJsonDepth containers may be open at
                // once. The text ToJson writes needs at most four: graph, node list, node and map.
                if (members.size() >= MaxGraphJsonDepth)
                    Fail("nesting deeper than " + std::to_string(MaxGraphJsonDepth) + " levels");
                // Arrays get a counter as well, although it stays 0, so that each end event pops
                // the entry of its own container.
                members.push_back(0);
                break;
            case Json::parse_event_t::key:
                // Counts keys as they arrive, so a repeated key counts each time.
                if (!members.empty() && ++members.back() > MaxGraphJsonMembers)
                    Fail("an object with more than " + std::to_string(MaxGraphJsonMembers) + " members");
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!members.empty()) members.pop_back();
                break;
            default: break;
        }
        // Returning true tells the parser to keep the value; false would drop it from the result.
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const Json::exception& e) {
        Fail(std::string("not valid JSON (") + e.what() + ")");
    }
}

}  // namespace

std::string EditorGraph::ToJson() const {
    std::string out = "{";
    bool first = true;
    if (Nodes) {
        WriteName(out, first, "Nodes");
        out += '[';
        for (size_t i = 0; i < Nodes->size(); ++i) {
            if (i) out += ',';
            const auto& node = (*Nodes)[i];
            // A null entry is written as null so that the nodes after it keep their positions.
            if (node) WriteNode(out, *node);
            else out += "null";
        }
        out += ']';
    }
    if (RootNodeId) {
        WriteName(out, first, "RootNodeId");
        WriteString(out, *RootNodeId);
    }
    out += '}';
    return out;
}

EditorGraph EditorGraph::FromJson(std::string_view json) {
    Json root = ParseBounded(json);
    EditorGraph graph;
    // The default graph has an empty node list, not a null one, and no root.
    if (root.is_null()) return graph;
    if (!root.is_object()) Fail("the graph must be a JSON object");
    for (const auto& [name, member] : root.items()) {
        if (name == "Nodes") {
            if (member.is_null()) {
                graph.Nodes.reset();
                continue;
            }
            if (!member.is_array()) Fail("Nodes must be an array or null");
            // Checked before the reserve and before any node is read, so an oversized list costs
            // no further memory.
            if (member.size() > MaxGraphNodes)
                Fail("more than " + std::to_string(MaxGraphNodes) + " nodes");
            std::vector<std::optional<EditorNode>> nodes;
            nodes.reserve(member.size());
            for (const Json& entry : member) {
                if (entry.is_null()) nodes.emplace_back(std::nullopt);
                else if (entry.is_object()) nodes.emplace_back(ReadNode(entry));
                else Fail("a node must be an object or null");
            }
            graph.Nodes = std::move(nodes);
        } else if (name == "RootNodeId") {
            graph.RootNodeId = ReadText(member, "RootNodeId");
        }
    }
    return graph;
}

// Graph is set only on success; on failure Error holds the text of the exception.
EditorGraphParseResult TryParseEditorGraph(std::string_view json) {
    try {
        return {EditorGraph::FromJson(json), {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace Kelmora::Services
