#pragma once
// The rows the texture and surface-effect tabs are made of: a labelled range stepper, a plain
// number input with limits, a check box, a card with a heading. Every handler reaches its field
// through a locator called at the time of the event, so it edits the design's current record
// (a new or opened design replaces it) and does nothing when that record is gone.
#include "editors/RangeStepper.h"
#include "platform/Ui.h"
#include "workflow/PanelNumbers.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Components::SidePanel {

template <class T>
using Locate = std::function<T*()>;
// Drawn at the end of a control's caption (the printability badge); empty draws nothing.
using CaptionBadge = std::function<void(Platform::RenderTreeBuilder&)>;

// The three label formats: A for steps of 0.1 or 0.5, B for 0.05 or 0.01, C for whole steps.
std::string FormatA(double v);
std::string FormatB(double v);
std::string FormatC(double v);

struct StepperSpec {
    std::string_view Id;
    std::string_view Label;
    std::string ValueText;  // shown after the label
    double Min, Max, Step;
    std::string_view Title;
};

// A label line and a stepper; the stepper's change stores the value, its after-change runs after.
void StepperRow(Platform::RenderTreeBuilder& b, Platform::Component* owner, const StepperSpec& spec, double value,
                std::function<void(double)> store, std::function<void()> after, const CaptionBadge& badge = {});
// A stepper over a double field found by locate.
void StepperField(Platform::RenderTreeBuilder& b, Platform::Component* owner, const StepperSpec& spec,
                  Locate<double> locate, std::function<void()> after, const CaptionBadge& badge = {});

// A number input: the typed text is read strictly and kept inside the limits; a text that is
// no number changes nothing and runs no after.
void NumberField(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view label, double value,
                 const Services::NumberLimits& limits, std::function<bool(double)> store,
                 std::function<void()> after, std::string_view title = {});

// A check box with its label.
void CheckField(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view label, bool value,
                std::function<bool(bool)> store, std::function<Platform::Task<void>()> after,
                std::string_view title = {}, const CaptionBadge& badge = {});

// A card: heading row with a title (and whatever heading adds), then the body.
void Card(Platform::RenderTreeBuilder& b, std::string_view id, std::string_view title,
          const std::function<void()>& heading, const std::function<void()>& body);

}  // namespace Kelmora::Components::SidePanel
