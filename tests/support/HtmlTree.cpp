/*
 * Parses HTML into a tree of HtmlNode objects and throws std::runtime_error where the markup is
 * broken, so that a test fails at the fault. Parser moves one position forward through the text;
 * Run chooses by the next characters, and OpenTag and CloseTag return the node that receives what
 * follows. Text and attribute values pass through DecodeEntities, but style and script content is
 * kept as written. Parents own their children, and each child points back to its parent, which is
 * how end tags find their element.
 */
#include "support/HtmlTree.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "model/Utf8.h"

namespace Kelmora::Testing {

namespace {
// Void elements have no end tag and so must not become the current node. The comparison is exact,
// so names are expected in lower case.
bool IsVoid(std::string_view tag) {
    static constexpr std::string_view kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                                 "link", "meta", "source", "track", "wbr"};
    return std::find(std::begin(kVoid), std::end(kVoid), tag) != std::end(kVoid);
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsNameChar(char c) { return !IsSpace(c) && c != '>' && c != '/' && c != '=' && c != '"' && c != '\''; }

// A character reference to NUL reads as U+FFFD, as in a browser.
void AppendReferenced(std::string& out, std::uint32_t cp) { AppendUtf8(out, cp == 0 ? 0xFFFD : cp); }

class Parser {
public:
    // Only a view is kept, so the text must outlive Run. The nodes copy their strings, and the
    // finished tree no longer depends on it.
    explicit Parser(std::string_view html) : s_(html) {}

    std::unique_ptr<HtmlNode> Run() {
        auto doc = std::make_unique<HtmlNode>();
        HtmlNode* current = doc.get();
        while (p_ < s_.size()) {
            if (s_[p_] != '<') {
                std::size_t end = s_.find('<', p_);
                if (end == std::string_view::npos) end = s_.size();
                AddText(*current, DecodeEntities(s_.substr(p_, end - p_)));
                p_ = end;
            } else if (s_.compare(p_, 4, "<!--") == 0) {
                // Comments are tested before other "<!" forms because they may contain '>'. The
                // search starts after the opening four characters, so the dashes of the opening
                // cannot also serve as the end.
                std::size_t end = s_.find("-->", p_ + 4);
                if (end == std::string_view::npos) throw std::runtime_error("A comment never ends.");
                p_ = end + 3;
            } else if (s_.compare(p_, 2, "<!") == 0 || s_.compare(p_, 2, "<?") == 0) {
                std::size_t end = s_.find('>', p_);
                if (end == std::string_view::npos) throw std::runtime_error("A declaration never ends.");
                p_ = end + 1;
            } else if (s_.compare(p_, 2, "</") == 0) {
                current = CloseTag(current);
            } else {
                current = OpenTag(current);
            }
        }
        // Elements still open at the end of the text are no error; they stay in the tree with the
        // children read so far.
        return doc;
    }

private:
    static void AddText(HtmlNode& parent, std::string text) {
        if (text.empty()) return;
        auto node = std::make_unique<HtmlNode>();
        node->Text = std::move(text);
        node->Parent = &parent;
        parent.Children.push_back(std::move(node));
    }

    // May return an empty name without moving. OpenTag turns that into an error, which also keeps
    // its attribute loop from standing still.
    std::string ReadName() {
        std::size_t start = p_;
        while (p_ < s_.size() && IsNameChar(s_[p_])) ++p_;
        return std::string(s_.substr(start, p_ - start));
    }
    void SkipSpace() {
        while (p_ < s_.size() && IsSpace(s_[p_])) ++p_;
    }

    HtmlNode* OpenTag(HtmlNode* current) {
        ++p_;  // '<'
        auto node = std::make_unique<HtmlNode>();
        node->Tag = ReadName();
        if (node->Tag.empty()) throw std::runtime_error("A tag without a name at " + std::to_string(p_));
        bool selfClosed = false;
        for (;;) {
            SkipSpace();
            if (p_ >= s_.size()) throw std::runtime_error("The tag <" + node->Tag + "> never ends.");
            if (s_[p_] == '>') {
                ++p_;
                break;
            }
            // Must come before the test for a lone slash, which would skip the '/' and let the '>'
            // end an ordinary open tag.
            if (s_.compare(p_, 2, "/>") == 0) {
                p_ += 2;
                selfClosed = true;
                break;
            }
            if (s_[p_] == '/') {
                ++p_;
                continue;
            }
            std::string name = ReadName();
            if (name.empty()) throw std::runtime_error("A bad attribute in <" + node->Tag + ">.");
            SkipSpace();
            // An attribute without '=' is kept with an empty value, so for <input disabled>
            // Attribute("disabled") gives an empty string and not null.
            std::string value;
            if (p_ < s_.size() && s_[p_] == '=') {
                ++p_;
                SkipSpace();
                if (p_ < s_.size() && (s_[p_] == '"' || s_[p_] == '\'')) {
                    char q = s_[p_++];
                    std::size_t end = s_.find(q, p_);
                    if (end == std::string_view::npos) throw std::runtime_error("An attribute value never ends.");
                    value = DecodeEntities(s_.substr(p_, end - p_));
                    p_ = end + 1;
                } else {
                    // An unquoted value ends only at a space or '>', so a slash belongs to it: <a
                    // href=/x/> gives "/x/" and leaves the element open.
                    std::size_t start = p_;
                    while (p_ < s_.size() && !IsSpace(s_[p_]) && s_[p_] != '>') ++p_;
                    value = DecodeEntities(s_.substr(start, p_ - start));
                }
            }
            node->Attributes.emplace_back(std::move(name), std::move(value));
        }
        node->Parent = current;
        HtmlNode* raw = node.get();
        current->Children.push_back(std::move(node));
        if (selfClosed || IsVoid(raw->Tag)) return current;
        // Raw text: a style's or script's content is not markup.
        if (raw->Tag == "style" || raw->Tag == "script") {
            // The position is left on the end tag, so Run closes the element by the usual path.
            // Entities inside are not decoded.
            std::string close = "</" + raw->Tag;
            std::size_t end = s_.find(close, p_);
            if (end == std::string_view::npos) throw std::runtime_error("<" + raw->Tag + "> never ends.");
            AddText(*raw, std::string(s_.substr(p_, end - p_)));
            p_ = end;
        }
        return raw;
    }

    // Walks up from the current node to the nearest element of that name and continues in its
    // parent, which also ends unclosed elements inside: in <ul><li>a</ul> the end tag closes both.
    // The root has no parent, so it ends the search and can never be closed.
    HtmlNode* CloseTag(HtmlNode* current) {
        p_ += 2;
        std::string name = ReadName();
        SkipSpace();
        if (p_ >= s_.size() || s_[p_] != '>') throw std::runtime_error("The end tag </" + name + "> never ends.");
        ++p_;
        for (HtmlNode* n = current; n && n->Parent; n = n->Parent)
            if (n->Tag == name) return n->Parent;
        throw std::runtime_error("An end tag </" + name + "> that nothing opened.");
    }

    std::string_view s_;
    std::size_t p_ = 0;
};
}  // namespace

// When a name is repeated, the first one counts.
const std::string* HtmlNode::Attribute(std::string_view name) const {
    for (const auto& [n, v] : Attributes)
        if (n == name) return &v;
    return nullptr;
}

std::string HtmlNode::TextContent() const {
    if (IsText()) return Text;
    std::string out;
    for (const auto& c : Children) out += c->TextContent();
    return out;
}

// Decodes in a single pass and does not read its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<".
std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t amp = text.find('&', p);
        if (amp == std::string_view::npos) {
            out.append(text.substr(p));
            break;
        }
        out.append(text.substr(p, amp - p));
        std::size_t semi = text.find(';', amp);
        // A semicolon more than ten characters away is taken to belong to later text, so the
        // ampersand stands for itself. The longest code point, "&#1114111;", spans nine and still
        // fits.
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            p = amp + 1;
            continue;
        }
        std::string_view ref = text.substr(amp + 1, semi - amp - 1);
        bool known = true;
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref == "nbsp") out += "\xC2\xA0";
        else if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::string_view digits = ref.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The whole digit text must be used: "&#x41;" gives A, while "&#12x;" or a number too
            // large for 32 bits stays as written.
            if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) known = false;
            else AppendReferenced(out, cp);
        } else {
            known = false;
        }
        if (!known) {
            out += '&';
            // Resumes right after the ampersand, as the rejected stretch may hold a real
            // reference: "&x&lt;" first fails as "x&lt", then yields "&x<".
            p = amp + 1;
            continue;
        }
        p = semi + 1;
    }
    return out;
}

std::unique_ptr<HtmlNode> ParseHtml(std::string_view html) { return Parser(html).Run(); }

}  // namespace Kelmora::Testing
