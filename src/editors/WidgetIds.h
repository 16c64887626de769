#pragma once
// Class names and id suffixes of the panel widgets, shared with the tests and the page's style sheet.
#include <string_view>

namespace Kelmora::Components::WidgetIds {

// Range stepper. Element ids are the stepper's Id followed by these suffixes.
inline constexpr std::string_view StepperClass = "range-stepper";
inline constexpr std::string_view StepperButtonClass = "stepper-btn";
inline constexpr std::string_view StepperSliderClass = "stepper-slider";
inline constexpr std::string_view StepperNumberClass = "stepper-number";
inline constexpr std::string_view StepperDecrease = "-dec";
inline constexpr std::string_view StepperIncrease = "-inc";
inline constexpr std::string_view StepperSlider = "-slider";
inline constexpr std::string_view StepperNumber = "-number";

// Typed drop-down. The trigger carries the drop-down's Id; the list and the rows carry suffixes.
inline constexpr std::string_view DropdownClass = "custom-dropdown";
inline constexpr std::string_view DropdownTriggerClass = "dropdown-trigger";
inline constexpr std::string_view DropdownLabelClass = "dropdown-label";
inline constexpr std::string_view DropdownBackdropClass = "dropdown-backdrop";
inline constexpr std::string_view DropdownListClass = "dropdown-list";
inline constexpr std::string_view DropdownHeaderClass = "dropdown-header";
inline constexpr std::string_view DropdownOptionClass = "dropdown-option";
inline constexpr std::string_view DropdownSelectedWord = " selected";
inline constexpr std::string_view DropdownList = "-list";
inline constexpr std::string_view DropdownBackdrop = "-backdrop";
inline constexpr std::string_view DropdownOption = "-opt-";  // followed by the row's position

}  // namespace Kelmora::Components::WidgetIds
