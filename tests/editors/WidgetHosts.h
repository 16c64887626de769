/*
 * Each host owns the value, passes it to its widget on every build and writes back what the
 * callback brings, so a test reads the result from the parent's side. The other fields are read
 * during the build, so a test sets them before the first one. The recorded lists keep order and
 * repeats.
 */
#pragma once
// Parents that place one widget each and record what the widget reports.
#include "editors/CustomDropdown.h"
#include "editors/RangeStepper.h"
#include "platform/Fixture.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelmora::Components::Testing {

using namespace Platform;
using Kelmora::Testing::TestRenderer;
using Platform::Testing::RuntimeFixture;  // the editor tests drive the page by hand

struct StepperHost : Component {
    double value = 0, min = 0, max = 1, step = 0.01;
    bool bindAfter = true;
    std::optional<std::string> title;
    std::vector<std::string> log;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.AddComponent<RangeStepper>([this](RangeStepper& s) {
            // Tests build element ids from this prefix, such as st-inc and st-slider.
            s.Id = "st";
            s.Value = value;
            s.Min = min;
            s.Max = max;
            s.Step = step;
            s.Title = title;
            s.ValueChanged = EventCallback<double>(this, [this](double v) {
                value = v;
                log.push_back("changed " + FormatNumber(v));
            });
            // When bindAfter is false the callback stays empty and the log holds only the changed
            // lines.
            if (bindAfter) s.OnAfterChange = EventCallback<>(this, [this] { log.push_back("after"); });
        });
    }
};

template <class T>
struct DropdownHost : Component {
    T value{};
    DropdownItems<T> items;
    bool disabled = false;
    // When false, ValueChanged is left empty, so a pick alters neither value nor picked.
    bool bound = true;
    std::vector<T> picked;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.AddComponent<CustomDropdown<T>>([this](CustomDropdown<T>& d) {
            d.Id = "dd";
            d.Value = value;
            d.Items = items;
            d.Disabled = disabled;
            d.TriggerClass = std::string(" extra");
            if (bound)
                d.ValueChanged = EventCallback<T>(this, [this](T v) {
                    value = v;
                    picked.push_back(v);
                });
        });
    }
};

// The element with this id, or with this test id.
inline Kelmora::Testing::Element Find(TestRenderer& ui, const std::string& id) {
    // An element id wins over an equal test id; ByTestId alone decides what happens when neither
    // exists.
    if (auto e = ui.FindById(id)) return *e;
    return ui.ByTestId(id);
}

}  // namespace Kelmora::Components::Testing
