#pragma once
// Builds a component's HTML: elements, attributes, text, child components, SVG, element references,
// event handlers and two-way bindings. Text and attribute values are always escaped.
#include "model/WhiteSpace.h"
#include "platform/Component.h"

#include <charconv>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Platform {

struct EventOptions {
    bool StopPropagation = false;
    bool PreventDefault = false;
};

// Escaping for HTML text and for attribute values in double quotes.
void AppendEscapedText(std::string& out, std::string_view text);
void AppendEscapedAttribute(std::string& out, std::string_view value);
std::string EscapeHtml(std::string_view text);

// Formats a bound value as the field shows it, and reads it back; false when the text does not convert.
std::string FormatNumber(double v);
template <class T>
std::string FormatBoundValue(const T& v);
template <class T>
bool ConvertBoundValue(const ChangeEventArgs& e, T& out);

Component& ComponentOf(ComponentState* state);

namespace detail {
struct HandlerEntry {
    std::string Event;
    std::function<Task<void>(const Json&)> Fn;
    bool Disabled = false;
};
struct ChildEntry {
    std::string Slot;
    ComponentState* State = nullptr;
    bool IsNew = false;
    bool Changed = false;
};
bool ParseNumberText(std::string_view text, double& out);
bool ParseIntegerText(std::string_view text, std::int64_t& out);
} // namespace detail

class RenderTreeBuilder {
public:
    RenderTreeBuilder(Renderer& renderer, ComponentState& owner, bool svgContext);
    RenderTreeBuilder(const RenderTreeBuilder&) = delete;
    RenderTreeBuilder& operator=(const RenderTreeBuilder&) = delete;

    void OpenElement(std::string_view tag);
    void CloseElement();

    void AddAttribute(std::string_view name, std::string_view value);
    void AddAttribute(std::string_view name, const std::string& value) { AddAttribute(name, std::string_view(value)); }
    void AddAttribute(std::string_view name, const char* value) { AddAttribute(name, std::string_view(value)); }
    // A boolean attribute: written without a value when true, left out when false.
    void AddAttribute(std::string_view name, bool present);
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
    void AddAttribute(std::string_view name, N value) {
        if constexpr (std::is_integral_v<N>) AddAttribute(name, std::string_view(std::to_string(value)));
        else AddAttribute(name, std::string_view(FormatNumber(static_cast<double>(value))));
    }
    // A valueless attribute.
    void AddAttribute(std::string_view name);

    // Event handlers on the open element; a handler takes the event's arguments or nothing and may return Task<void>.
    template <class A, class F>
    void AddEventHandler(std::string_view event, F handler, EventOptions options = {}) {
        AddHandlerEntry(event, WrapHandler<A>(std::move(handler)), options);
    }
    // Stop-propagation and prevent-default for an event, with or without a handler on this element.
    void SetEventOptions(std::string_view event, EventOptions options);

    template <class F> void OnClick(F f, EventOptions o = {}) { AddEventHandler<MouseEventArgs>("click", std::move(f), o); }
    template <class F> void OnDoubleClick(F f, EventOptions o = {}) { AddEventHandler<MouseEventArgs>("dblclick", std::move(f), o); }
    template <class F> void OnMouseDown(F f, EventOptions o = {}) { AddEventHandler<MouseEventArgs>("mousedown", std::move(f), o); }
    template <class F> void OnMouseMove(F f, EventOptions o = {}) { AddEventHandler<MouseEventArgs>("mousemove", std::move(f), o); }
    template <class F> void OnMouseUp(F f, EventOptions o = {}) { AddEventHandler<MouseEventArgs>("mouseup", std::move(f), o); }
    template <class F> void OnContextMenu(F f, EventOptions o = {}) { AddEventHandler<MouseEventArgs>("contextmenu", std::move(f), o); }
    template <class F> void OnWheel(F f, EventOptions o = {}) { AddEventHandler<WheelEventArgs>("wheel", std::move(f), o); }
    template <class F> void OnPointerDown(F f, EventOptions o = {}) { AddEventHandler<PointerEventArgs>("pointerdown", std::move(f), o); }
    template <class F> void OnPointerMove(F f, EventOptions o = {}) { AddEventHandler<PointerEventArgs>("pointermove", std::move(f), o); }
    template <class F> void OnPointerUp(F f, EventOptions o = {}) { AddEventHandler<PointerEventArgs>("pointerup", std::move(f), o); }
    template <class F> void OnPointerCancel(F f, EventOptions o = {}) { AddEventHandler<PointerEventArgs>("pointercancel", std::move(f), o); }
    template <class F> void OnLostPointerCapture(F f, EventOptions o = {}) { AddEventHandler<PointerEventArgs>("lostpointercapture", std::move(f), o); }
    template <class F> void OnKeyDown(F f, EventOptions o = {}) { AddEventHandler<KeyboardEventArgs>("keydown", std::move(f), o); }
    template <class F> void OnInput(F f, EventOptions o = {}) { AddEventHandler<ChangeEventArgs>("input", std::move(f), o); }
    template <class F> void OnChange(F f, EventOptions o = {}) { AddEventHandler<ChangeEventArgs>("change", std::move(f), o); }

    // Two-way binding of the open input, select or textarea to field: the field's value is rendered,
    // and the event ("change" or "input") stores the converted value, then runs after (if any).
    // A value that does not convert leaves the field as it was, and the next render puts it back.
    template <class T, class F = std::nullptr_t>
    void BindValue(T& field, std::string_view event = "change", F after = nullptr);
    // Two-way binding of a check box's checked state.
    template <class F = std::nullptr_t>
    void BindChecked(bool& field, std::string_view event = "change", F after = nullptr);

    // Makes ref refer to the open element (stable across renders while the tree keeps its shape).
    void AddElementReferenceCapture(ElementReference& ref);

    void AddContent(std::string_view text);
    void AddContent(const std::string& text) { AddContent(std::string_view(text)); }
    void AddContent(const char* text) { AddContent(std::string_view(text)); }
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
    void AddContent(N value) {
        if constexpr (std::is_integral_v<N>) AddContent(std::string_view(std::to_string(value)));
        else AddContent(std::string_view(FormatNumber(static_cast<double>(value))));
    }
    // Raw markup: only for markup the program built itself or sanitised.
    void AddMarkupContent(const MarkupString& markup);

    // A child component of type T. setParameters sets its parameters on every render of this component;
    // the child keeps its instance while this component renders it in the same place (or with the same key).
    // Not directly inside table, thead, tbody, tfoot, tr, colgroup or select: the HTML parser would move
    // or drop its host there (render the whole table or select in one component instead).
    template <class T, class F = std::nullptr_t>
    void AddComponent(F setParameters = nullptr, std::string_view key = {});

    // Convenience: an element with its content built by body.
    template <class F>
    void Element(std::string_view tag, F body) {
        OpenElement(tag);
        body();
        CloseElement();
    }

    // Finishes the render; throws when elements are left open.
    void Finish();

    const std::string& Html() const { return html_; }
    std::string TakeHtml() { return std::move(html_); }
    std::vector<detail::HandlerEntry>& Handlers() { return handlers_; }
    std::vector<detail::ChildEntry>& Children() { return children_; }

private:
    struct Frame {
        std::string Tag;
        bool Svg = false;          // the element is in the SVG namespace
        bool ChildrenSvg = false;  // its content is
        bool Void = false;
        bool StartOpen = true;
        bool Disabled = false;
        std::optional<std::string> BoundValue;   // select: the option to select; textarea: its text
        std::optional<std::string> OptionValue;  // option: its value attribute
        std::vector<std::size_t> Handlers;
        std::set<std::string, std::less<>> Events;
    };
    template <class A, class F>
    static std::function<Task<void>(const Json&)> WrapHandler(F handler) {
        auto fn = detail::NormalizeHandler<A>(std::move(handler));
        return [fn = std::move(fn)](const Json& raw) -> Task<void> {
            auto f = fn;
            A args = ParseEventArgs<A>(raw);
            co_await f(args);
        };
    }
    void AddHandlerEntry(std::string_view event, std::function<Task<void>(const Json&)> fn, EventOptions options);
    Frame& OpenFrame(const char* what);
    void CloseStartTag();
    void BeforeContent();
    void CheckChildPlace() const;
    bool InSvg() const;
    std::string NextChildSlot(const std::type_info& type, std::string_view key);
    void WriteChildHost(ComponentState* child);
    ComponentState* TakeChild(const std::string& slot);
    ComponentState* NewChild(std::shared_ptr<Component> c);

    Renderer& renderer_;
    ComponentState& owner_;
    bool rootSvg_;
    std::string html_;
    std::vector<Frame> stack_;
    std::vector<detail::HandlerEntry> handlers_;
    std::vector<detail::ChildEntry> children_;
    std::set<std::string, std::less<>> usedSlots_;
    std::size_t childOrdinal_ = 0;
    std::size_t refOrdinal_ = 0;
};

template <class T>
std::string FormatBoundValue(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
    else if constexpr (std::is_integral_v<T>) return std::to_string(v);
    else if constexpr (std::is_floating_point_v<T>) return FormatNumber(static_cast<double>(v));
    else if constexpr (IsOptional<T>::value) return v ? FormatBoundValue(*v) : std::string();
    else static_assert(sizeof(T) == 0, "this type cannot be bound");
}

template <class T>
bool ConvertBoundValue(const ChangeEventArgs& e, T& out) {
    const std::string* text = e.Text();
    if constexpr (std::is_same_v<T, std::string>) {
        if (text) out = *text;
        else if (const bool* b = e.Bool()) out = *b ? "true" : "false";
        else out.clear();
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (const bool* b = e.Bool()) {
            out = *b;
            return true;
        }
        if (text && (*text == "true" || *text == "True")) return out = true, true;
        if (text && (*text == "false" || *text == "False")) return out = false, true;
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t v = 0;
        if (!text || !detail::ParseIntegerText(*text, v)) return false;
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        if (!text || !detail::ParseNumberText(*text, v)) return false;
        if (std::is_same_v<T, float> && (v > std::numeric_limits<float>::max() || v < -std::numeric_limits<float>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (!text || IsBlank(*text)) {
            if (!e.Bool()) {
                out.reset();
                return true;
            }
        }
        typename T::value_type v{};
        if (!ConvertBoundValue(e, v)) return false;
        out = std::move(v);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be bound");
    }
}

template <class T, class F>
void RenderTreeBuilder::BindValue(T& field, std::string_view event, F after) {
    Frame& frame = OpenFrame("BindValue");
    std::string text = FormatBoundValue(field);
    // A select shows the value through its selected option, a text area through its text.
    if (frame.Tag == "select" || frame.Tag == "textarea") frame.BoundValue = std::move(text);
    else AddAttribute("value", std::string_view(text));
    std::function<Task<void>()> then;
    if constexpr (!std::is_same_v<F, std::nullptr_t>) {
        auto norm = detail::NormalizeHandler<detail::NoArgs>(std::move(after));
        then = [norm]() { return norm(detail::NoArgs{}); };
    }
    T* target = &field;
    AddEventHandler<ChangeEventArgs>(event, [target, then](const ChangeEventArgs& e) -> Task<void> {
        T value{};
        if (!ConvertBoundValue(e, value)) co_return;
        *target = std::move(value);
        if (then) {
            auto t = then;
            co_await t();
        }
    });
}

template <class F>
void RenderTreeBuilder::BindChecked(bool& field, std::string_view event, F after) {
    OpenFrame("BindChecked");
    AddAttribute("checked", field);
    std::function<Task<void>()> then;
    if constexpr (!std::is_same_v<F, std::nullptr_t>) {
        auto norm = detail::NormalizeHandler<detail::NoArgs>(std::move(after));
        then = [norm]() { return norm(detail::NoArgs{}); };
    }
    bool* target = &field;
    AddEventHandler<ChangeEventArgs>(event, [target, then](const ChangeEventArgs& e) -> Task<void> {
        bool value = false;
        if (!ConvertBoundValue(e, value)) co_return;
        *target = value;
        if (then) {
            auto t = then;
            co_await t();
        }
    });
}

template <class T, class F>
void RenderTreeBuilder::AddComponent(F setParameters, std::string_view key) {
    static_assert(std::is_base_of_v<Component, T>, "child components derive from Component");
    CheckChildPlace();
    BeforeContent();
    std::string slot = NextChildSlot(typeid(T), key);
    ComponentState* child = TakeChild(slot);
    bool isNew = child == nullptr;
    if (isNew) child = NewChild(std::make_shared<T>());
    detail::ParameterSink sink;
    auto& current = detail::CurrentParameterSink();
    auto* previous = current;
    current = &sink;
    try {
        if constexpr (!std::is_same_v<F, std::nullptr_t>) setParameters(static_cast<T&>(ComponentOf(child)));
    } catch (...) {
        current = previous;
        children_.push_back({slot, child, isNew, true});
        throw;
    }
    current = previous;
    // Without a parameter setter nothing can change; a setter of plain fields always counts as a change.
    bool hasSetter = !std::is_same_v<F, std::nullptr_t>;
    children_.push_back({slot, child, isNew, isNew || (hasSetter && (!sink.Tracked || sink.Changed))});
    WriteChildHost(child);
}

} // namespace Kelmora::Platform
