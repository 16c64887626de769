/*
 * Builds the HTML text of one component's render as the calls come in, while a stack of open
 * elements checks the nesting. After OpenElement the start tag stays unfinished so that
 * attributes, handlers and references can be added; the first content, child element or
 * CloseElement finishes it. Handlers and child components are written only as ids in data
 * attributes, and slots let the children of the owner be found again by place or key. Misuse is
 * reported by exceptions, and Finish refuses a tree with an element left open.
 */
#include "platform/RenderTreeBuilder.h"
#include "platform/Renderer.h"
#include "model/AsciiCase.h"
#include "model/TypedNumber.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Kelmora::Platform {

namespace {
bool IsVoidHtml(std::string_view t) {
    static constexpr std::string_view kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                                 "link", "meta", "source", "track", "wbr"};
    return std::find(std::begin(kVoid), std::end(kVoid), t) != std::end(kVoid);
}
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}
// The name goes into the markup unescaped, so only letters, digits and hyphens pass, starting with
// a letter. The prefix test plus the length makes an exact comparison that ignores case: "Script"
// is refused, "scripts" is not. SetEventOptions uses the same rule for event names.
void CheckTag(std::string_view tag) {
    bool ok = !tag.empty() && ((tag[0] >= 'a' && tag[0] <= 'z') || (tag[0] >= 'A' && tag[0] <= 'Z'));
    for (char c : tag) ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-');
    if (!ok) throw std::invalid_argument("Invalid element name: " + std::string(tag));
    if (StartsWithIgnoreCase(tag, "script") && tag.size() == 6) throw std::invalid_argument("Script elements cannot be rendered.");
    if (StartsWithIgnoreCase(tag, "kel-c") && tag.size() == 5) throw std::invalid_argument("kel-c is reserved for component hosts.");
}
// Names are written unescaped, so spaces, quotes, '=' and angle brackets must not get through.
// Whatever begins with "on", in any case, is refused.
void CheckAttributeName(std::string_view name) {
    bool ok = !name.empty() && name[0] != '-' && name[0] != '.' && (name[0] < '0' || name[0] > '9');
    for (char c : name) ok = ok && IsNameChar(c);
    if (!ok) throw std::invalid_argument("Invalid attribute name: " + std::string(name));
    // Inline script handlers and the runtime's own markers are never rendered from components.
    if (StartsWithIgnoreCase(name, "on")) throw std::invalid_argument("Use event handlers instead of " + std::string(name));
    if (StartsWithIgnoreCase(name, "srcdoc") && name.size() == 6) throw std::invalid_argument("srcdoc cannot be rendered.");
    if (StartsWithIgnoreCase(name, "data-kc") || StartsWithIgnoreCase(name, "data-ke-") || StartsWithIgnoreCase(name, "data-kr"))
        throw std::invalid_argument("Reserved attribute: " + std::string(name));
}
bool IsUrlAttribute(std::string_view name) {
    static constexpr std::string_view kUrl[] = {"href", "src", "action", "formaction", "xlink:href", "poster", "data"};
    for (auto u : kUrl)
        if (name.size() == u.size() && StartsWithIgnoreCase(name, u)) return true;
    return false;
}
// Script URLs would run in the page; they never come from the program itself.
bool IsScriptUrl(std::string_view v) {
    // Browsers skip tabs and line breaks inside a scheme and blanks before it, so characters up to
    // 0x20 are left out and letters lowered: " Java\tScript:x" is compared as "javascript:x".
    std::string compact;
    for (char c : v) {
        if (static_cast<unsigned char>(c) <= 0x20) continue;
        compact += AsciiLower(c);
        // The longer prefix has 11 characters, so 12 are enough to decide and a long data URL is
        // not copied whole.
        if (compact.size() > 11) break;
    }
    return compact.starts_with("javascript:") || compact.starts_with("vbscript:");
}
} // namespace

// Quotes may stand as they are in text. A NUL byte, which HTML cannot carry, becomes the
// replacement character U+FFFD.
void AppendEscapedText(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\0': out += "\xEF\xBF\xBD"; break;
        default: out += c;
        }
    }
}

void AppendEscapedAttribute(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\0': out += "\xEF\xBF\xBD"; break;
        default: out += c;
        }
    }
}

// Uses the attribute rules, which also cover text, so the result fits in either place.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    AppendEscapedAttribute(out, text);
    return out;
}

std::string FormatNumber(double v) {
    std::string out;
    if (std::isnan(v)) return "NaN";
    // JSON has no form for infinities or NaN, so they are answered before the JSON formatter is
    // called.
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    AppendJsonNumber(out, v);
    return out;
}

namespace detail {
// out is written only on success; on failure the caller's value stays as it was.
bool ParseNumberText(std::string_view text, double& out) {
    const auto v = ParseTypedNumber(text);
    if (v) out = *v;
    return v.has_value();
}

bool ParseIntegerText(std::string_view text, std::int64_t& out) {
    const auto v = ParseTypedWhole(text);
    if (v) out = *v;
    return v.has_value();
}
} // namespace detail

Component& ComponentOf(ComponentState* state) { return *state->Comp; }

RenderTreeBuilder::RenderTreeBuilder(Renderer& renderer, ComponentState& owner, bool svgContext)
    : renderer_(renderer), owner_(owner), rootSvg_(svgContext) {
    // Takes the length of the owner's present Html as a guess for the new text, to save
    // reallocations.
    html_.reserve(owner.Html.size() + 64);
}

bool RenderTreeBuilder::InSvg() const { return stack_.empty() ? rootSvg_ : stack_.back().ChildrenSvg; }

// Throws unless the innermost element can still take attributes. The reference points into stack_,
// so it must not be kept across another OpenElement.
RenderTreeBuilder::Frame& RenderTreeBuilder::OpenFrame(const char* what) {
    if (stack_.empty() || !stack_.back().StartOpen)
        throw std::logic_error(std::string(what) + " must follow OpenElement, before any content.");
    return stack_.back();
}

// Writes what can be decided only once all attributes are known, then ends the start tag. Does
// nothing if that has happened already; the stack must not be empty.
void RenderTreeBuilder::CloseStartTag() {
    Frame& f = stack_.back();
    if (!f.StartOpen) return;
    f.StartOpen = false;
    if (f.Tag == "option") {
        // Starts one above the option itself and stops at the nearest select, so an option inside
        // an optgroup is matched too.
        for (auto it = stack_.rbegin() + 1; it != stack_.rend(); ++it) {
            if (it->Tag == "select") {
                if (it->BoundValue && f.OptionValue == it->BoundValue) html_ += " selected";
                break;
            }
        }
    }
    html_ += '>';
    // A textarea has no value attribute; its initial value is its text.
    if (f.Tag == "textarea" && f.BoundValue) AppendEscapedText(html_, *f.BoundValue);
    // Done here because the disabled attribute may have been added after the handlers.
    for (std::size_t i : f.Handlers) handlers_[i].Disabled = f.Disabled;
}

// An HTML parser moves or drops an unknown element directly inside these, so the child's host
// would not be where it was written. Only the direct parent matters: a table cell is allowed.
void RenderTreeBuilder::CheckChildPlace() const {
    if (stack_.empty() || stack_.back().Svg) return;
    static constexpr std::string_view kNoHost[] = {"table", "thead", "tbody", "tfoot", "tr", "colgroup", "select"};
    for (auto t : kNoHost)
        if (stack_.back().Tag == t) throw std::logic_error("A child component cannot be placed directly inside <" + std::string(t) + ">.");
}

void RenderTreeBuilder::BeforeContent() {
    if (stack_.empty()) return;
    if (stack_.back().Void) throw std::logic_error("Element <" + stack_.back().Tag + "> cannot have content.");
    CloseStartTag();
}

void RenderTreeBuilder::OpenElement(std::string_view tag) {
    CheckTag(tag);
    BeforeContent();
    Frame f;
    f.Tag = std::string(tag);
    bool parentSvg = InSvg();
    // An svg element and what lies below it is SVG, but the children of foreignObject are HTML
    // again: a div in it gets Svg false.
    f.Svg = parentSvg || tag == "svg";
    f.ChildrenSvg = f.Svg && tag != "foreignObject";
    f.Void = !f.Svg && IsVoidHtml(tag);
    html_ += '<';
    html_ += tag;
    stack_.push_back(std::move(f));
}

void RenderTreeBuilder::CloseElement() {
    if (stack_.empty()) throw std::logic_error("CloseElement without an open element.");
    CloseStartTag();
    Frame& f = stack_.back();
    // A void element such as br consists of its start tag alone.
    if (!f.Void) {
        html_ += "</";
        html_ += f.Tag;
        html_ += '>';
    }
    stack_.pop_back();
}

void RenderTreeBuilder::AddAttribute(std::string_view name, std::string_view value) {
    Frame& f = OpenFrame("AddAttribute");
    CheckAttributeName(name);
    // A script URL is replaced rather than refused, so the render goes on.
    if (IsUrlAttribute(name) && IsScriptUrl(value)) value = "about:blank";
    // The value does not matter: as in HTML, even disabled="false" disables the element.
    if (name == "disabled") f.Disabled = true;
    // Kept for CloseStartTag, which compares it with the select's bound value.
    if (name == "value" && f.Tag == "option") f.OptionValue = std::string(value);
    html_ += ' ';
    html_ += name;
    html_ += "=\"";
    AppendEscapedAttribute(html_, value);
    html_ += '"';
}

void RenderTreeBuilder::AddAttribute(std::string_view name, bool present) {
    Frame& f = OpenFrame("AddAttribute");
    CheckAttributeName(name);
    // The name is checked even when nothing is written, so a bad one fails regardless of the flag.
    if (!present) return;
    if (name == "disabled") f.Disabled = true;
    html_ += ' ';
    html_ += name;
}

void RenderTreeBuilder::AddAttribute(std::string_view name) { AddAttribute(name, true); }

void RenderTreeBuilder::SetEventOptions(std::string_view event, EventOptions options) {
    OpenFrame("SetEventOptions");
    // The event becomes part of an attribute name, so it has to meet the tag rules.
    CheckTag(event);
    if (options.StopPropagation) {
        html_ += " data-ke-";
        html_ += event;
        html_ += "-sp";
    }
    if (options.PreventDefault) {
        html_ += " data-ke-";
        html_ += event;
        html_ += "-pd";
    }
}

void RenderTreeBuilder::AddHandlerEntry(std::string_view event, std::function<Task<void>(const Json&)> fn, EventOptions options) {
    Frame& f = OpenFrame("An event handler");
    // One element can hold a single handler for an event, since the event's name forms the
    // attribute that carries the handler's id.
    if (!f.Events.insert(std::string(event)).second)
        throw std::logic_error("Two handlers for " + std::string(event) + " on one element.");
    std::size_t index = handlers_.size();
    handlers_.push_back({std::string(event), std::move(fn), false});
    f.Handlers.push_back(index);
    html_ += " data-ke-";
    html_ += event;
    html_ += "=\"";
    // The value is the component's id and the handler's index: the third handler of component 7 is
    // written as "7.2".
    html_ += std::to_string(owner_.Id);
    html_ += '.';
    html_ += std::to_string(index);
    html_ += '"';
    SetEventOptions(event, options);
}

void RenderTreeBuilder::AddElementReferenceCapture(ElementReference& ref) {
    OpenFrame("AddElementReferenceCapture");
    // Numbered in order of capture, so the ids for component 7 differ only in their last part, as
    // in "7-0" and "7-1".
    ref.Id = std::to_string(owner_.Id) + "-" + std::to_string(refOrdinal_++);
    html_ += " data-kr=\"";
    html_ += ref.Id;
    html_ += '"';
}

void RenderTreeBuilder::AddContent(std::string_view text) {
    BeforeContent();
    AppendEscapedText(html_, text);
}

void RenderTreeBuilder::AddMarkupContent(const MarkupString& markup) {
    BeforeContent();
    // Written as it is, with no escaping or check of its nesting; that is up to whoever makes the
    // MarkupString.
    html_ += markup.Value;
}

// Names the place of a child from its type, its surroundings and its key or number: "/h/#0" or
// "/h/krow5" after the type name. The 'k' keeps a key such as "#0" apart from a number. Leaving
// out an unkeyed child shifts the numbers of those after it, so children that come and go need
// keys to be found again.
std::string RenderTreeBuilder::NextChildSlot(const std::type_info& type, std::string_view key) {
    std::string slot = type.name();
    slot += InSvg() ? "/s/" : "/h/";
    if (key.empty()) {
        slot += '#';
        slot += std::to_string(childOrdinal_++);
    } else {
        slot += 'k';
        slot += key;
    }
    if (!usedSlots_.insert(slot).second) throw std::logic_error("Two child components with the key " + std::string(key));
    return slot;
}

ComponentState* RenderTreeBuilder::TakeChild(const std::string& slot) {
    auto it = owner_.Children.find(slot);
    if (it == owner_.Children.end()) return nullptr;
    ComponentState* s = it->second;
    // Taken out of the map, so one state cannot be used for two places; what stays in Children was
    // not asked for.
    owner_.Children.erase(it);
    return s;
}

ComponentState* RenderTreeBuilder::NewChild(std::shared_ptr<Component> c) {
    return renderer_.CreateState(std::move(c), &owner_, InSvg());
}

void RenderTreeBuilder::WriteChildHost(ComponentState* child) {
    // Inside SVG the host must be an SVG element to be drawn, hence g. It is written empty, with
    // just the child's id.
    const char* tag = child->SvgHost ? "g" : "kel-c";
    html_ += '<';
    html_ += tag;
    html_ += " data-kc=\"";
    html_ += std::to_string(child->Id);
    html_ += "\"></";
    html_ += tag;
    html_ += '>';
}

void RenderTreeBuilder::Finish() {
    if (!stack_.empty()) throw std::logic_error("Element <" + stack_.back().Tag + "> was left open.");
}

} // namespace Kelmora::Platform
