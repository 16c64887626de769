#pragma once
// The blocks every settings tab is drawn from: a headed section and a labelled row.
#include "platform/Ui.h"

#include <string_view>

namespace Kelmora::Components::Layout {

template <class F>
void SettingsSection(Platform::RenderTreeBuilder& b, std::string_view heading, F body) {
    b.Element("section", [&] {
        b.AddAttribute("class", "settings-section");
        b.Element("h3", [&] {
            b.AddAttribute("class", "settings-heading");
            b.AddContent(heading);
        });
        b.Element("div", [&] {
            b.AddAttribute("class", "settings-body");
            body();
        });
    });
}

// forId: the control the label names; empty for a row whose control has no id.
template <class F>
void SettingsRow(Platform::RenderTreeBuilder& b, std::string_view forId, std::string_view label, F control) {
    b.Element("div", [&] {
        b.AddAttribute("class", "settings-row");
        b.Element("label", [&] {
            b.AddAttribute("class", "settings-label");
            if (!forId.empty()) b.AddAttribute("for", forId);
            b.AddContent(label);
        });
        control();
    });
}

}  // namespace Kelmora::Components::Layout
