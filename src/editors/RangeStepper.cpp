/*
 * Draws two step buttons, a slider and a number field for one value and turns their events into
 * changes of it. Buttons and wheel compute a candidate with Decreased or Increased and drop it if
 * it equals the current value, while the slider and the field parse text first and ignore what is
 * no number. Accepted input ends in Report, which stores the value before it calls the parent.
 */
#include "editors/RangeStepper.h"

#include "editors/WidgetIds.h"
#include "files/InvariantNumbers.h"
#include "model/Numeric.h"
#include "model/TypedNumber.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components {

using namespace Platform;

namespace {
// Below this a button press counts as no change at all.
constexpr double NoChange = 1e-12;

// max/min that order +0 above -0, so a clamp at a zero limit never hands out a negative zero.
double Larger(double a, double b) {
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}
double Smaller(double a, double b) {
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

// Missing text and text that is no number both come back empty, so callers need only one check.
std::optional<double> FiniteNumber(const ChangeEventArgs& e) {
    const std::string* text = e.Text();
    return text ? ParseTypedNumber(*text) : std::nullopt;
}
}  // namespace

// Multiples are counted from zero, not from Min. With step 0.25, 0.4 is 1.6 steps and becomes 2
// steps, or 0.5.
double RangeStepper::Snap(double v, double step) {
    // Written as a negation so that a step that is NaN is caught too, not only zero and negative
    // ones.
    if (!(step > 0)) return v;
    return Kelmora::RoundHalfEven(v / step) * step;
}

// A step that is not positive moves nothing (a negative one would otherwise step the wrong way);
// a value outside the limits is still pulled to the limit in the button's direction.
double RangeStepper::Decreased(double value, double min, double step) {
    // From 0.37 with step 0.25 and min 0, the candidate 0.12 is 0.48 steps and snaps to 0.
    return Larger(min, step > 0 ? Snap(value - step, step) : value);
}

// From 0.9 with step 0.25 and max 1, the candidate 1.15 snaps to 1.25 and is then held at 1.
double RangeStepper::Increased(double value, double max, double step) {
    return Smaller(max, step > 0 ? Snap(value + step, step) : value);
}

Task<void> RangeStepper::Report(double next) {
    // Stored first, so handlers that read Value already see the new number. OnAfterChange starts
    // only when ValueChanged has finished.
    Value = next;
    co_await ValueChanged.InvokeAsync(next);
    if (OnAfterChange.HasDelegate()) co_await OnAfterChange.InvokeAsync();
}

Task<void> RangeStepper::Decrement() {
    double next = Decreased(Value, Min, Step);
    // At the limit the candidate equals the value, so a further press raises no callback.
    if (std::abs(next - Value.Get()) < NoChange) co_return;
    co_await Report(next);
}

Task<void> RangeStepper::Increment() {
    double next = Increased(Value, Max, Step);
    if (std::abs(next - Value.Get()) < NoChange) co_return;
    co_await Report(next);
}

Task<void> RangeStepper::OnSlide(const ChangeEventArgs& e) {
    auto v = FiniteNumber(e);
    if (!v) co_return;
    co_await Report(*v);
}

Task<void> RangeStepper::OnTyped(const ChangeEventArgs& e) {
    auto v = FiniteNumber(e);
    if (!v) co_return;  // the next render shows the stored value again
    const double lo = Min, hi = Max;
    // With Min above Max there is no range to keep to, so the typed number is taken unchanged.
    const TypedValue kept = lo <= hi ? KeepInLimits(*v, {lo, hi, Step}) : TypedValue{*v};
    if (OnTypedValue) OnTypedValue(kept);
    co_await Report(kept.Value);
}

Task<void> RangeStepper::OnWheel(const WheelEventArgs& e) {
    // A purely sideways scroll has a DeltaY of zero and does nothing.
    if (e.DeltaY < 0) co_await Increment();
    else if (e.DeltaY > 0) co_await Decrement();
}

void RangeStepper::BuildRenderTree(RenderTreeBuilder& b) {
    const std::string& id = Id.Get();
    auto idOf = [&](std::string_view suffix) { return id + std::string(suffix); };
    const std::string step = FormatNumber(Step);
    // The accessible name falls back to the title, then to an empty string, which the labels below
    // handle separately.
    const std::string name = AccessibleName->value_or(Title->value_or(std::string()));

    b.OpenElement("div");
    b.AddAttribute("class", WidgetIds::StepperClass);
    if (Title->has_value()) b.AddAttribute("title", **Title);

    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", WidgetIds::StepperButtonClass);
    if (!id.empty()) b.AddAttribute("id", idOf(WidgetIds::StepperDecrease));
    b.AddAttribute("title", "Decrease by " + step);
    b.AddAttribute("aria-label", (name.empty() ? std::string() : name + ": ") + "decrease by " + step);
    b.OnClick([this]() { return Decrement(); });
    // Added as markup so that the entity is shown as a minus sign.
    b.AddMarkupContent(MarkupString("&minus;"));
    b.CloseElement();

    b.OpenElement("input");
    b.AddAttribute("type", "range");
    b.AddAttribute("class", WidgetIds::StepperSliderClass);
    if (!id.empty()) b.AddAttribute("id", idOf(WidgetIds::StepperSlider));
    if (!name.empty()) b.AddAttribute("aria-label", name);
    b.AddAttribute("min", FormatNumber(Min));
    b.AddAttribute("max", FormatNumber(Max));
    b.AddAttribute("step", step);
    b.AddAttribute("value", FormatNumber(Value));
    // The input event fires while the slider is moving. The number field uses the change event
    // instead, so half-typed numbers are not parsed.
    b.OnInput([this](const ChangeEventArgs& e) { return OnSlide(e); });
    // Preventing the default keeps the page from scrolling while the wheel steps the value.
    b.OnWheel([this](const WheelEventArgs& e) { return OnWheel(e); }, {.PreventDefault = true});
    b.CloseElement();

    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("class", WidgetIds::StepperButtonClass);
    if (!id.empty()) b.AddAttribute("id", idOf(WidgetIds::StepperIncrease));
    b.AddAttribute("title", "Increase by " + step);
    b.AddAttribute("aria-label", (name.empty() ? std::string() : name + ": ") + "increase by " + step);
    b.OnClick([this]() { return Increment(); });
    b.AddContent("+");
    b.CloseElement();

    b.OpenElement("input");
    b.AddAttribute("type", "text");
    b.AddAttribute("inputmode", "decimal");
    b.AddAttribute("class", WidgetIds::StepperNumberClass);
    if (!id.empty()) b.AddAttribute("id", idOf(WidgetIds::StepperNumber));
    b.AddAttribute("aria-label", name.empty() ? std::string("value") : name + ": value");
    b.AddAttribute("value", FormatNumber(Value));
    b.OnChange([this](const ChangeEventArgs& e) { return OnTyped(e); });
    b.CloseElement();

    b.CloseElement();
}

}  // namespace Kelmora::Components
