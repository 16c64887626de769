/*
 * Writes the labelled rows, buttons and cards of a panel into the render tree. Each input row
 * shows the value it is given and attaches a handler that later reads the event, offers the new
 * value to the caller's commit or store function and then runs the follow-up. Those handlers run
 * after the building call has returned, so they capture copies of what they need from the spec.
 * Elements must be closed in the reverse order of opening, also by the callbacks that add content
 * in between.
 */
#include "editors/FieldRows.h"

#include <cmath>
#include <cstdio>

namespace Kelmora::Components::Fields {

using Platform::ChangeEventArgs;
using Platform::RenderTreeBuilder;
using Platform::Task;

namespace {
std::string Fixed(double v, int digits) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    std::string s = buf;
    // Small negative values round to a negative zero: -0.04 with one digit prints "-0.0" and
    // becomes "0.0". The three spellings cover the zero to two digits used by the Format functions
    // below.
    if (s == "-0" || s == "-0.0" || s == "-0.00") s.erase(0, 1);
    return s;
}

// "Width" with unit "mm" gives "Width (mm)"; without a unit the label stands alone.
std::string Caption(std::string_view label, std::string_view unit) {
    std::string text(label);
    if (!unit.empty()) text += " (" + std::string(unit) + ")";
    return text;
}
}  // namespace

std::string FormatA(double v) { return Fixed(v, 1); }
std::string FormatB(double v) { return Fixed(v, 2); }
std::string FormatC(double v) { return Fixed(v, 0); }

// Without a Status callback the message is dropped silently.
void Context::Say(const KeptWording& w, const TypedValue& v) const {
    if (Status) Status(KeptText(w, v));
}

namespace detail {
// Leaves the row's div open for the caller's field, so each call needs a matching CloseRow. With a
// lead, a span carrying the panel-label class wraps the lead and the label; without one, the label
// carries that class itself.
void OpenRow(RenderTreeBuilder& b, std::string_view label, std::string_view forId, const Badge& caption,
             std::string_view lead) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field");
    if (!lead.empty()) {
        b.OpenElement("span");
        b.AddAttribute("class", "panel-label");
        b.AddContent(lead);
        b.AddContent(" ");
    }
    b.OpenElement("label");
    if (lead.empty()) b.AddAttribute("class", "panel-label");
    if (!forId.empty()) b.AddAttribute("for", forId);
    b.AddContent(label);
    if (caption) caption(b);
    b.CloseElement();
    if (!lead.empty()) b.CloseElement();
}

void CloseRow(RenderTreeBuilder& b) { b.CloseElement(); }
}  // namespace detail

// The field callback runs at once, inside the control div, and must close whatever it opens.
void Row(RenderTreeBuilder& b, std::string_view label, const std::function<void()>& field, std::string_view forId) {
    detail::OpenRow(b, label, forId);
    b.OpenElement("div");
    b.AddAttribute("class", "panel-control");
    field();
    b.CloseElement();
    detail::CloseRow(b);
}

// Unlike Row, puts the field straight into the row's div, without a panel-control wrapper.
void WideRow(RenderTreeBuilder& b, std::string_view label, const std::function<void()>& field, std::string_view forId) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field panel-wide");
    b.OpenElement("label");
    b.AddAttribute("class", "panel-label");
    if (!forId.empty()) b.AddAttribute("for", forId);
    b.AddContent(label);
    b.CloseElement();
    field();
    b.CloseElement();
}

void Note(RenderTreeBuilder& b, std::string_view text, std::string_view id) {
    b.OpenElement("p");
    if (!id.empty()) b.AddAttribute("id", id);
    b.AddAttribute("class", "panel-note");
    b.AddContent(text);
    b.CloseElement();
}

void Number(RenderTreeBuilder& b, const Context& c, const NumberSpec& spec) {
    detail::OpenRow(b, Caption(spec.Label, spec.Unit), spec.Id, spec.Caption, spec.Lead);
    const NumberLimits limits = spec.Limits;
    b.OpenElement("input");
    if (!spec.Id.empty()) b.AddAttribute("id", spec.Id);
    if (!spec.TestId.empty()) b.AddAttribute("data-testid", spec.TestId);
    b.AddAttribute("type", "number");
    b.AddAttribute("min", limits.Min);
    b.AddAttribute("max", limits.Max);
    b.AddAttribute("step", limits.Step);
    if (!spec.Title.empty()) b.AddAttribute("title", spec.Title);
    if (!spec.HintId.empty()) b.AddAttribute("aria-describedby", spec.HintId);
    b.AddAttribute("value", limits.Integer ? FormatC(spec.Value) : Platform::FormatNumber(spec.Value));
    // Supplies the limit wordings the spec leaves empty; the handler takes them as its own
    // strings.
    const KeptWording plain{};
    // A live field reacts to every edit through "input"; otherwise "change" fires once the edit is
    // finished.
    b.AddEventHandler<ChangeEventArgs>(spec.Live ? "input" : "change", [limits, name = std::string(spec.Label), unit = std::string(spec.Unit),
                atMin = std::string(spec.AtMin.empty() ? plain.AtMin : spec.AtMin),
                atMax = std::string(spec.AtMax.empty() ? plain.AtMax : spec.AtMax), commit = spec.Commit,
                command = spec.Command, after = spec.After, c](const ChangeEventArgs& e) -> Task<void> {
        // A lambda coroutine reaches its captures through the lambda object. These copies sit in
        // the coroutine frame, so they remain usable if the handler is replaced during an await;
        // the other captures are used before the first one.
        auto then = after;
        auto take = command;
        const std::string* text = e.Text();
        if (!text) co_return;
        const auto v = ReadTypedValue(*text, limits);
        // Unreadable text or a refusing commit ends here, with no message, command or follow-up.
        // An empty commit counts as acceptance, so a field may work through its command alone.
        if (!v || (commit && !commit(v->Value))) co_return;
        c.Say({name, unit, atMin, atMax}, *v);
        if (take) co_await take(v->Value);
        if (then) co_await then();
    });
    b.CloseElement();
    if (!spec.Hint.empty()) Note(b, spec.Hint, spec.HintId);
    detail::CloseRow(b);
}

// Needs a non-empty store, which is called unchecked for each change the stepper reports; after
// may be empty.
void Stepper(RenderTreeBuilder& b, const Context& c, const StepperSpec& spec, double value,
             std::function<void(double)> store, Then after, const Badge& badge) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field panel-wide");
    b.OpenElement("label");
    b.AddAttribute("class", "panel-label");
    b.AddAttribute("id", std::string(spec.Id) + "-label");
    b.AddContent(spec.Label);
    b.AddContent(" ");
    b.AddContent(spec.ValueText);
    if (badge) badge(b);
    b.CloseElement();
    b.AddComponent<RangeStepper>([&](RangeStepper& s) {
        s.OnAfterChange = Platform::EventCallback<>(c.Owner, [after]() -> Task<void> {
            auto then = after;
            if (then) co_await then();
        });
        s.Min = spec.Min;
        s.Max = spec.Max;
        s.Step = spec.Step;
        s.Title = std::string(spec.Title);
        s.AccessibleName = std::string(spec.Label);
        s.Value = value;
        s.ValueChanged = Platform::EventCallback<double>(c.Owner, [store](double v) { store(v); });
        // Passes only name and unit, so the limit wordings stay at their defaults.
        s.OnTypedValue = [c, name = std::string(spec.Label), unit = std::string(spec.Unit)](const TypedValue& v) {
            c.Say({name, unit}, v);
        };
        s.Id = std::string(spec.Id);
    });
    b.CloseElement();
}

// Calls locate for the render and again for each change instead of keeping the pointer, since the
// target may be gone by then. A null at render time adds no row; a null later drops the value.
void Stepper(RenderTreeBuilder& b, const Context& c, const StepperSpec& spec, Locate<double> locate, Then after,
             const Badge& badge) {
    const double* now = locate();
    if (!now) return;
    Stepper(b, c, spec, *now, [locate](double v) {
        if (double* f = locate()) *f = v;
    }, std::move(after), badge);
}

void Text(RenderTreeBuilder& b, const Context&, const TextSpec& spec) {
    detail::OpenRow(b, spec.Label, spec.Id);
    b.OpenElement("input");
    b.AddAttribute("id", spec.Id);
    b.AddAttribute("type", spec.Type);
    if (!spec.Title.empty()) b.AddAttribute("title", spec.Title);
    b.AddAttribute("value", spec.Value);
    b.OnChange([commit = spec.Commit, after = spec.After](const ChangeEventArgs& e) -> Task<void> {
        auto then = after;
        const std::string* text = e.Text();
        // Unlike in Number, an empty commit means the edit is ignored, and the follow-up runs only
        // after commit returns true.
        if (!text || !commit || !commit(*text)) co_return;
        if (then) co_await then();
    });
    b.CloseElement();
    detail::CloseRow(b);
}

// The checkbox sits inside its label, so a click on the text toggles it without a "for" attribute.
void Toggle(RenderTreeBuilder& b, const ToggleSpec& spec) {
    b.OpenElement("label");
    b.AddAttribute("class", "panel-check");
    if (!spec.Title.empty()) b.AddAttribute("title", spec.Title);
    b.OpenElement("input");
    b.AddAttribute("id", spec.Id);
    b.AddAttribute("type", "checkbox");
    b.AddAttribute("checked", spec.Value);
    b.OnChange([commit = spec.Commit, after = spec.After](const ChangeEventArgs& e) -> Task<void> {
        auto then = after;
        const bool* on = e.Bool();
        if (!on || !commit || !commit(*on)) co_return;
        if (then) co_await then();
    });
    b.CloseElement();
    b.AddContent(" ");
    b.AddContent(spec.Label);
    if (spec.Caption) spec.Caption(b);
    b.CloseElement();
}

void Button(RenderTreeBuilder& b, const ButtonSpec& spec) {
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    if (!spec.Id.empty()) b.AddAttribute("id", spec.Id);
    if (!spec.TestId.empty()) b.AddAttribute("data-testid", spec.TestId);
    b.AddAttribute("class", spec.Class);
    if (!spec.Title.empty()) b.AddAttribute("title", spec.Title);
    if (!spec.AriaLabel.empty()) b.AddAttribute("aria-label", spec.AriaLabel);
    // Pressed is optional: when unset, the attribute is left out and the button is not announced
    // as a toggle.
    if (spec.Pressed) b.AddAttribute("aria-pressed", *spec.Pressed ? "true" : "false");
    // A button without a click function is shown disabled, whatever Disabled says.
    if (spec.Disabled || !spec.OnClick) b.AddAttribute("disabled", true);
    if (spec.OnClick)
        b.OnClick([run = spec.OnClick]() -> Task<void> {
            // Runs from a copy in the frame, so the function outlives a replaced handler while it
            // is awaited.
            auto then = run;
            co_await then();
        });
    b.AddContent(spec.Text);
    b.CloseElement();
}

// heading may be empty and then leaves just the title in the head; body is called unchecked and
// must be set.
void Card(RenderTreeBuilder& b, std::string_view id, std::string_view title, const std::function<void()>& heading,
          const std::function<void()>& body) {
    b.OpenElement("section");
    b.AddAttribute("class", "panel-card");
    b.AddAttribute("id", id);
    b.OpenElement("div");
    b.AddAttribute("class", "panel-card-head");
    b.OpenElement("h3");
    b.AddContent(title);
    b.CloseElement();
    if (heading) heading();
    b.CloseElement();
    b.OpenElement("div");
    b.AddAttribute("class", "panel-card-body");
    body();
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components::Fields
