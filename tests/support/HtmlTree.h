#pragma once
// A parsed tree of the HTML the renderer composed, so that tests find elements by their
// attributes instead of searching the text.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kelmora::Testing {

struct HtmlNode {
    std::string Tag;   // lower case as written; empty for a text node and for the document
    std::string Text;  // a text node's text, entities decoded
    std::vector<std::pair<std::string, std::string>> Attributes;  // in document order, values decoded
    std::vector<std::unique_ptr<HtmlNode>> Children;
    HtmlNode* Parent = nullptr;

    bool IsText() const { return Tag.empty() && Parent != nullptr; }
    bool IsElement() const { return !Tag.empty(); }
    // The attribute's value; null when the element does not carry it (a valueless one reads as "").
    const std::string* Attribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const { return Attribute(name) != nullptr; }
    // Every text below this node, in document order.
    std::string TextContent() const;
};

// Parses the renderer's HTML (and markup the program built itself): elements, quoted and
// valueless attributes, void and self-closed elements, comments, character references.
// Throws std::runtime_error on a tag that never ends or an end tag nothing opened.
std::unique_ptr<HtmlNode> ParseHtml(std::string_view html);

// Decodes character references (&amp; &lt; &gt; &quot; &#39; &nbsp; and numeric ones).
std::string DecodeEntities(std::string_view text);

}  // namespace Kelmora::Testing
