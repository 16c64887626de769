#pragma once
// The option picker of the panels: a trigger showing the current value's label and, while open, the
// rows below it (group headings among them). It never stores a choice: a choice closes the list and
// goes to the parent through ValueChanged; the parent passes the value back on its next render.
// Mouse presses act on mouse-down; the keyboard opens the list (Enter, Space, arrow down), steps
// through the values (arrow up/down while closed), and picks a focused row (Enter, Space).
#include "ports/DropdownItem.h"
#include "editors/WidgetIds.h"
#include "model/Enums.h"
#include "platform/Ui.h"

#include <optional>
#include <string>
#include <type_traits>

namespace Kelmora::Components {

namespace detail {
template <class TValue>
std::string ValueText(const TValue& v) {
    if constexpr (std::is_same_v<TValue, std::string>) return v;
    else if constexpr (std::is_enum_v<TValue>) return Models::EnumName(v);
    else if constexpr (std::is_arithmetic_v<TValue>) return Platform::FormatNumber(static_cast<double>(v));
    else return std::string();
}
}  // namespace detail

template <class TValue>
class CustomDropdown : public Platform::Component {
public:
    using Item = DropdownItem<TValue>;

    Platform::Parameter<TValue> Value{};
    Platform::EventCallback<TValue> ValueChanged;
    // A missing list counts as an empty one.
    Platform::Parameter<DropdownItems<TValue>> Items;
    Platform::Parameter<std::optional<std::string>> TriggerClass;
    Platform::Parameter<std::optional<std::string>> Title;
    Platform::Parameter<bool> Disabled = false;
    // Id of the trigger; the list and the rows carry it with the WidgetIds suffixes.
    Platform::Parameter<std::string> Id;
    // Accessible name of the trigger when there is no visible label pointing at it.
    Platform::Parameter<std::optional<std::string>> AriaLabel;

    bool IsOpen() const { return isOpen_; }

    void Toggle() {
        if (Disabled) return;
        isOpen_ = !isOpen_;
    }
    void Close() { isOpen_ = false; }

    Platform::Task<void> Select(TValue value) {
        isOpen_ = false;
        if (ValueChanged.HasDelegate()) co_await ValueChanged.InvokeAsync(std::move(value));
    }

    std::string CurrentLabel() const {
        for (const Item& item : Rows())
            if (!item.IsHeader && item.Value == Value.Get()) return item.Label;
        return detail::ValueText(Value.Get());
    }

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        using namespace Platform;
        const std::string& id = Id.Get();
        const EventOptions noDefault{.PreventDefault = true};
        b.OpenElement("div");
        b.AddAttribute("class", WidgetIds::DropdownClass);

        b.OpenElement("button");
        b.AddAttribute("type", "button");
        std::string cls(WidgetIds::DropdownTriggerClass);
        if (TriggerClass->has_value()) cls += **TriggerClass;
        b.AddAttribute("class", cls);
        if (!id.empty()) b.AddAttribute("id", id);
        // The press focuses the trigger, so Escape reaches it after opening with the mouse.
        b.OnMouseDown([this]() { Toggle(); });
        b.OnKeyDown([this](const KeyboardEventArgs& e) { return OnTriggerKey(e); });
        b.AddAttribute("disabled", Disabled.Get());
        b.AddAttribute("aria-haspopup", "listbox");
        b.AddAttribute("aria-expanded", isOpen_ ? "true" : "false");
        if (Title->has_value()) b.AddAttribute("title", **Title);
        if (AriaLabel->has_value()) b.AddAttribute("aria-label", **AriaLabel);
        b.OpenElement("span");
        b.AddAttribute("class", WidgetIds::DropdownLabelClass);
        b.AddContent(CurrentLabel());
        b.CloseElement();
        b.AddMarkupContent(MarkupString("<span class=\"dropdown-caret\" aria-hidden=\"true\">&#9662;</span>"));
        b.CloseElement();

        if (isOpen_ && !Disabled) {
            b.OpenElement("div");
            b.AddAttribute("class", WidgetIds::DropdownBackdropClass);
            b.AddAttribute("data-dropdown", "1");
            if (!id.empty()) b.AddAttribute("data-testid", id + std::string(WidgetIds::DropdownBackdrop));
            b.OnMouseDown([this]() { Close(); }, noDefault);
            b.CloseElement();

            b.OpenElement("div");
            b.AddAttribute("class", WidgetIds::DropdownListClass);
            b.AddAttribute("role", "listbox");
            b.AddAttribute("data-dropdown", "1");
            if (!id.empty()) b.AddAttribute("id", id + std::string(WidgetIds::DropdownList));
            std::size_t index = 0;
            for (const Item& item : Rows()) {
                if (item.IsHeader) {
                    b.OpenElement("div");
                    b.AddAttribute("class", WidgetIds::DropdownHeaderClass);
                    b.AddAttribute("role", "presentation");
                    b.AddContent(item.Label);
                    b.CloseElement();
                } else {
                    bool selected = item.Value == Value.Get();
                    b.OpenElement("button");
                    b.AddAttribute("type", "button");
                    std::string oc(WidgetIds::DropdownOptionClass);
                    if (selected) oc += WidgetIds::DropdownSelectedWord;
                    b.AddAttribute("class", oc);
                    b.AddAttribute("role", "option");
                    b.AddAttribute("data-dropdown", "1");
                    if (!id.empty()) b.AddAttribute("data-testid", id + std::string(WidgetIds::DropdownOption) + std::to_string(index));
                    b.AddAttribute("aria-selected", selected ? "true" : "false");
                    TValue v = item.Value;
                    b.OnMouseDown([this, v]() { return Select(v); }, noDefault);
                    b.OnKeyDown([this, v](const KeyboardEventArgs& e) -> Task<void> {
                        if (e.Key == "Enter" || e.Key == " ") co_await Select(v);
                        else if (e.Key == "Escape") Close();
                    });
                    b.AddContent(item.Label);
                    b.CloseElement();
                }
                ++index;
            }
            b.CloseElement();
        }
        b.CloseElement();
    }

private:
    const std::vector<Item>& Rows() const {
        static const std::vector<Item> none;
        return Items.Get() ? *Items.Get() : none;
    }

    Platform::Task<void> OnTriggerKey(const Platform::KeyboardEventArgs& e) {
        if (Disabled || e.IsComposing) co_return;
        if (e.Key == "Enter" || e.Key == " ") {
            Toggle();
        } else if (e.Key == "Escape") {
            Close();
        } else if (e.Key == "ArrowDown" || e.Key == "ArrowUp") {
            if (!isOpen_ && e.Key == "ArrowDown" && e.AltKey) {
                isOpen_ = true;
                co_return;
            }
            // Step to the neighbouring selectable row, like a native select.
            const auto& rows = Rows();
            std::optional<std::size_t> at;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!rows[i].IsHeader && rows[i].Value == Value.Get()) {
                    at = i;
                    break;
                }
            const int dir = e.Key == "ArrowDown" ? 1 : -1;
            long i = at ? static_cast<long>(*at) + dir : (dir > 0 ? 0 : static_cast<long>(rows.size()) - 1);
            for (; i >= 0 && i < static_cast<long>(rows.size()); i += dir)
                if (!rows[static_cast<std::size_t>(i)].IsHeader) {
                    co_await Select(rows[static_cast<std::size_t>(i)].Value);
                    co_return;
                }
        }
    }

    bool isOpen_ = false;
};

}  // namespace Kelmora::Components
