#pragma once
// The numeric control of the panels: a slider between a decrease and an increase button, with a
// small number field beside it for typing. Buttons and the wheel move by one step, snapped to the
// step grid and kept inside the limits; the slider and the field hand over what the user gave.
// Every accepted change raises ValueChanged, then OnAfterChange when the parent bound it.
#include "model/TypedNumber.h"
#include "platform/Ui.h"

#include <functional>

#include <optional>
#include <string>

namespace Kelmora::Components {

class RangeStepper : public Platform::Component {
public:
    RangeStepper() = default;

    Platform::Parameter<double> Value = 0.0;
    Platform::EventCallback<double> ValueChanged;
    Platform::Parameter<double> Min = 0.0;
    Platform::Parameter<double> Max = 1.0;
    Platform::Parameter<double> Step = 0.01;
    Platform::EventCallback<> OnAfterChange;
    // A number was typed: the value taken (a value past a limit is kept at it), before ValueChanged.
    std::function<void(const TypedValue&)> OnTypedValue;
    Platform::Parameter<std::optional<std::string>> Title;
    // What a screen reader calls the control: the visible label it stands under; the title when unset.
    Platform::Parameter<std::optional<std::string>> AccessibleName;
    // Base of the element ids (WidgetIds suffixes); no ids when empty.
    Platform::Parameter<std::string> Id;

    Platform::Task<void> Decrement();
    Platform::Task<void> Increment();
    // The slider's input event: any finite number, taken as it is.
    Platform::Task<void> OnSlide(const Platform::ChangeEventArgs& e);
    // The number field's change event: a finite number, kept inside the limits.
    Platform::Task<void> OnTyped(const Platform::ChangeEventArgs& e);
    // Wheel up increases, wheel down decreases, like the buttons.
    Platform::Task<void> OnWheel(const Platform::WheelEventArgs& e);

    // The buttons' snapping: the nearest multiple of step, half-way to even; v itself when step is not positive.
    static double Snap(double v, double step);
    // One press of a button from value (the candidate, clamped to the one limit in its direction).
    static double Decreased(double value, double min, double step);
    static double Increased(double value, double max, double step);

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    Platform::Task<void> Report(double next);
};

}  // namespace Kelmora::Components
