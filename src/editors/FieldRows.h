#pragma once
// One way to declare a field of the side panel, the dialogs and the editors: a labelled number,
// stepper, text, choice or toggle row with its limits, its strict reading of what was typed and
// its commit, and the buttons and cards the rows sit in. A row is one line of the panel's grid:
// the label, then the control, then the control's hint under it. A number past a limit is kept at
// the limit and the row says so in the status text ("Strip width kept at 0.5 mm: the smallest is
// 0.5 mm"). A commit returns false when its record is gone (a new or opened design replaced it):
// then nothing runs after it.
#include "editors/CustomDropdown.h"
#include "editors/RangeStepper.h"
#include "model/TypedNumber.h"
#include "platform/Ui.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Kelmora::Components::Fields {

// What runs after a commit or a click: a handler returning nothing or a task.
class Then {
public:
    Then() = default;
    Then(std::nullptr_t) {}
    template <class F>
        requires(std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, Then>)
    Then(F f) {
        if constexpr (std::is_constructible_v<bool, F&>)
            if (!static_cast<bool>(f)) return;
        if constexpr (std::is_same_v<std::invoke_result_t<F&>, Platform::Task<void>>) run_ = std::move(f);
        else run_ = [f = std::move(f)]() mutable -> Platform::Task<void> {
            f();
            co_return;
        };
    }
    explicit operator bool() const { return static_cast<bool>(run_); }
    Platform::Task<void> operator()() const { return run_(); }

private:
    std::function<Platform::Task<void>()> run_;
};

template <class T>
using Locate = std::function<T*()>;
// Drawn at the end of a caption (the printability badge); empty draws nothing.
using Badge = std::function<void(Platform::RenderTreeBuilder&)>;

// Where a row's events go: the component that draws again after them, and the status text that
// hears of each typed value: what a value kept in range says, or an empty text for one taken as
// typed (nothing is said when Status is empty).
struct Context {
    Platform::Component* Owner = nullptr;
    std::function<void(std::string)> Status;
    void Say(const KeptWording& w, const TypedValue& v) const;
};

// The three value formats: A for steps of 0.1 or 0.5, B for 0.05 or 0.01, C for whole steps.
std::string FormatA(double v);
std::string FormatB(double v);
std::string FormatC(double v);

struct NumberSpec {
    std::string_view Id{};
    std::string_view Label{};  // the field's name; the status text uses it too
    std::string_view Unit{};   // shown after the label in brackets; empty for none
    NumberLimits Limits{};
    double Value = 0;
    std::function<bool(double)> Commit{};
    Then After{};
    std::string_view Title{};
    std::string Hint{};  // under the field, with HintId
    std::string_view HintId{};
    Badge Caption{};
    // Why a value is kept at an end ("the smallest is" and "the largest is" when empty).
    std::string_view AtMin{};
    std::string_view AtMax{};
    // Commits at every keystroke (the input event), not only when the text is finished.
    bool Live = false;
    // Words before the label in its cell, not part of the field's name ("Polygon:" before "Sides").
    std::string_view Lead{};
    std::string_view TestId{};  // the editors find their fields by test id
    // A command that takes the value itself, after Commit (when set) and before After.
    std::function<Platform::Task<void>(double)> Command{};
};
// A number input: a text that is no number (no whole number in an integer field) changes nothing.
void Number(Platform::RenderTreeBuilder& b, const Context& c, const NumberSpec& spec);

struct StepperSpec {
    std::string_view Id{};
    std::string_view Label{};
    std::string ValueText{};  // shown after the label
    double Min{};
    double Max{};
    double Step{};
    std::string_view Title{};
    std::string_view Unit = {};  // of a kept value in the status text
};
// A label line and a range stepper across the row; store takes the value, after runs after.
void Stepper(Platform::RenderTreeBuilder& b, const Context& c, const StepperSpec& spec, double value,
             std::function<void(double)> store, Then after, const Badge& badge = {});
// A stepper over a double found by locate (no row when it is gone).
void Stepper(Platform::RenderTreeBuilder& b, const Context& c, const StepperSpec& spec, Locate<double> locate,
             Then after, const Badge& badge = {});

struct TextSpec {
    std::string_view Id{};
    std::string_view Label{};
    std::string Value{};
    std::function<bool(std::string)> Commit{};
    Then After{};
    std::string_view Title{};
    std::string_view Type = "text";
};
void Text(Platform::RenderTreeBuilder& b, const Context& c, const TextSpec& spec);

template <class E>
struct ChoiceSpec {
    std::string_view Id{};
    std::string_view Label{};
    E Value{};
    DropdownItems<E> Items{};
    std::function<bool(E)> Commit{};
    Then After{};
    // A command that takes the chosen value itself, after Commit (when set) and before After.
    std::function<Platform::Task<void>(E)> Command{};
    std::string_view Title{};
    bool Disabled = false;
};

struct ToggleSpec {
    std::string_view Id{};
    std::string_view Label{};
    bool Value = false;
    std::function<bool(bool)> Commit{};
    Then After{};
    std::string_view Title{};
    Badge Caption{};
};
// A check box with its label after it, across the row.
void Toggle(Platform::RenderTreeBuilder& b, const ToggleSpec& spec);

struct ButtonSpec {
    std::string_view Id{};
    std::string_view Text{};
    std::string_view Title{};
    Then OnClick{};  // none: the button is disabled
    std::string_view Class = "btn";
    bool Disabled = false;
    std::string_view TestId = {};
    std::string_view AriaLabel = {};
    std::optional<bool> Pressed = {};  // a toggle button's state (aria-pressed)
};
void Button(Platform::RenderTreeBuilder& b, const ButtonSpec& spec);

// A card: a heading row with its title (and whatever heading adds), then the body's rows.
void Card(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view title,
          const std::function<void()>& heading, const std::function<void()>& body);
// A line of the grid with a caption and free content in the field's place.
void Row(Platform::RenderTreeBuilder& b, std::string_view label, const std::function<void()>& field,
         std::string_view forId = {});
// The same with the caption on a line of its own and the content across the row (a slider).
void WideRow(Platform::RenderTreeBuilder& b, std::string_view label, const std::function<void()>& field,
             std::string_view forId = {});
// A note under the rows of a card.
void Note(Platform::RenderTreeBuilder& b, std::string_view text, std::string_view id = {});

namespace detail {
void OpenRow(Platform::RenderTreeBuilder& b, std::string_view label, std::string_view forId, const Badge& caption = {},
             std::string_view lead = {});
void CloseRow(Platform::RenderTreeBuilder& b);
}  // namespace detail

template <class E>
void Choice(Platform::RenderTreeBuilder& b, const Context& c, const ChoiceSpec<E>& spec) {
    detail::OpenRow(b, spec.Label, spec.Id);
    b.AddComponent<CustomDropdown<E>>([&](CustomDropdown<E>& d) {
        d.Id = std::string(spec.Id);
        d.Value = spec.Value;
        d.Items = spec.Items;
        d.AriaLabel = std::string(spec.Label);
        d.Disabled = spec.Disabled;
        if (!spec.Title.empty()) d.Title = std::string(spec.Title);
        d.ValueChanged = Platform::EventCallback<E>(
            c.Owner, [commit = spec.Commit, chosen = spec.Command, after = spec.After](E v) -> Platform::Task<void> {
                auto then = after;
                auto command = chosen;
                if (commit && !commit(v)) co_return;
                if (command) co_await command(std::move(v));
                if (then) co_await then();
            });
    });
    detail::CloseRow(b);
}

}  // namespace Kelmora::Components::Fields
