/*
 * Turns caller-supplied values into the markup of a panel row or card, and hands edits back
 * through the callbacks that came with them. StepperField adds a locator on top of StepperRow,
 * while the number and check rows take a store that may refuse a value. Nothing is kept between
 * renders: each handler holds its own copies of the callbacks, so these must stay valid for as
 * long as the row is on screen.
 */
#include "main_window/side_panel/texture/PanelRows.h"

#include <cmath>
#include <cstdio>

namespace Kelmora::Components::SidePanel {

namespace {
std::string Fixed(double v, int digits) {
    // NaN and infinities have no useful digits, so the label shows a dash instead.
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    std::string s = buf;
    // Rounding can leave a signed zero: -0.04 with one digit prints as "-0.0" and becomes "0.0".
    // The three strings cover 0, 1 and 2 digits, the counts used below; another count needs its
    // own string here.
    if (s == "-0" || s == "-0.0" || s == "-0.00") s.erase(0, 1);
    return s;
}
}  // namespace

std::string FormatA(double v) { return Fixed(v, 1); }
std::string FormatB(double v) { return Fixed(v, 2); }
std::string FormatC(double v) { return Fixed(v, 0); }

void StepperRow(Platform::RenderTreeBuilder& b, Platform::Component* owner, const StepperSpec& spec, double value,
                std::function<void(double)> store, std::function<void()> after, const CaptionBadge& badge) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field");
    b.OpenElement("label");
    b.AddAttribute("class", "panel-label");
    b.AddAttribute("id", std::string(spec.Id) + "-label");
    b.AddContent(spec.Label);
    b.AddContent(" ");
    b.AddContent(spec.ValueText);
    if (badge) badge(b);
    b.CloseElement();
    b.AddComponent<RangeStepper>([&](RangeStepper& s) {
        // The value and the after step travel as two separate events of the stepper. An empty
        // after is allowed, but store is called unchecked and must be set.
        s.OnAfterChange = Platform::EventCallback<>(owner, [after] {
            if (after) after();
        });
        s.Min = spec.Min;
        s.Max = spec.Max;
        s.Step = spec.Step;
        s.Title = std::string(spec.Title);
        s.AccessibleName = std::string(spec.Label);
        s.Value = value;
        s.ValueChanged = Platform::EventCallback<double>(owner, [store](double v) { store(v); });
        s.Id = std::string(spec.Id);
    });
    b.CloseElement();
}

void StepperField(Platform::RenderTreeBuilder& b, Platform::Component* owner, const StepperSpec& spec,
                  Locate<double> locate, std::function<void()> after, const CaptionBadge& badge) {
    // This first lookup only supplies the value to draw; with no record there is no row at all.
    const double* now = locate();
    if (!now) return;
    StepperRow(b, owner, spec, *now, [locate](double v) {
        // Looks the field up again, because the record drawn may have been replaced since. The
        // pointer from the render must not be captured here.
        if (double* f = locate()) *f = v;
    }, std::move(after), badge);
}

void NumberField(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view label, double value,
                 const Services::NumberLimits& limits, std::function<bool(double)> store,
                 std::function<void()> after, std::string_view title) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field");
    b.OpenElement("label");
    b.AddAttribute("class", "panel-label");
    b.AddAttribute("for", id);
    b.AddContent(label);
    b.CloseElement();
    b.OpenElement("input");
    b.AddAttribute("id", id);
    b.AddAttribute("type", "number");
    b.AddAttribute("min", limits.Min);
    b.AddAttribute("max", limits.Max);
    b.AddAttribute("step", limits.Step);
    if (!title.empty()) b.AddAttribute("title", title);
    b.AddAttribute("value", limits.Integer ? FormatC(value) : Platform::FormatNumber(value));
    b.OnChange([limits, store, after](const Platform::ChangeEventArgs& e) {
        const std::string* text = e.Text();
        if (!text) return;
        // An unreadable text or a store that returns false ends the handler before after runs, so
        // a refused edit triggers no follow-up work.
        const auto v = Services::ConvertNumberInput(*text, limits);
        if (!v || !store(*v)) return;
        if (after) after();
    });
    b.CloseElement();
    b.CloseElement();
}

void CheckField(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view label, bool value,
                std::function<bool(bool)> store, std::function<Platform::Task<void>()> after,
                std::string_view title, const CaptionBadge& badge) {
    b.OpenElement("label");
    b.AddAttribute("class", "panel-check");
    if (!title.empty()) b.AddAttribute("title", title);
    b.OpenElement("input");
    b.AddAttribute("id", id);
    b.AddAttribute("type", "checkbox");
    b.AddAttribute("checked", value);
    b.OnChange([store, after](const Platform::ChangeEventArgs& e) -> Platform::Task<void> {
        const bool* on = e.Bool();
        // As in NumberField, a refused value skips after; here after is a task and is awaited.
        if (!on || !store(*on)) co_return;
        if (after) co_await after();
    });
    b.CloseElement();
    b.AddContent(" ");
    b.AddContent(label);
    if (badge) badge(b);
    b.CloseElement();
}

void Card(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view title,
          const std::function<void()>& heading, const std::function<void()>& body) {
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
    // Runs at once, between the opening and closing tags, so callers may capture locals by
    // reference. Unlike heading, body must not be empty.
    body();
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components::SidePanel
