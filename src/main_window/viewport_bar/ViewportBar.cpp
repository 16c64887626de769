/*
 * Draws the viewport's button bar and its dimensions panel from the shared MainState and the props
 * handed in on each render. Clicks go through MenuCommands, except that opening and closing the
 * view picker acts on the state directly. The panel measures the model anew on each render and
 * formats the figures in the chosen unit and culture. Both render functions expect State and
 * Commands to be set.
 */
#include "main_window/viewport_bar/ViewportBar.h"

#include "main_window/menu/MenuBar.h"
#include "main_window/menu/MenuState.h"
#include "model/Measures.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewCommands.h"

#include <cmath>

namespace Kelmora::Components::Layout {

using namespace Platform;
namespace Ids = ViewportIds;

// nearbyint follows the current rounding mode, and halves go to the even neighbour only in the
// default one: 0.375 gives 37.5 and then 38.
int WholePercent(double fraction) { return static_cast<int>(std::nearbyint(fraction * 100.0)); }

// Compares only the two horizontal scales; a uniform scale stretches both alike and cannot make a
// design oval. The tolerance keeps rounding noise from counting: 1.0 against 1.0005 is still
// round, 1.0 against 1.2 is oval.
bool IsOval(const Models::CeramicModel& m) { return std::abs(m.ScaleX - m.ScaleZ) > 0.001; }

std::string DimensionPair(double widthMm, double depthMm, bool oval, std::string_view unit, const NumberCulture& culture) {
    std::string s = Models::FormatDim(widthMm, unit, culture);
    // depthMm is ignored unless oval is set, so a caller can pass both diameters without testing
    // first.
    if (oval) {
        s += Ids::PairSeparator;
        s += Models::FormatDim(depthMm, unit, culture);
    }
    return s;
}

namespace {
void BarButton(RenderTreeBuilder& b, std::string_view id, std::string_view icon, const std::string& tooltip, bool active,
               bool enabled, MenuCommands* commands, MenuCommand command) {
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", id);
    b.AddAttribute("class", active ? "vp-button active" : "vp-button");
    b.AddAttribute("title", tooltip);
    b.AddAttribute("aria-label", tooltip);
    // Both conditions must hold for a handler: enabled is the caller's own rule, such as the
    // modelling mode, while Has asks whether the command is there. Testing enabled first means
    // commands is not touched for a button the caller has switched off.
    if (enabled && commands->Has(command)) b.OnClick(CommandHandler(commands, command));
    else b.AddAttribute("disabled");
    RenderMenuIcon(b, icon);
    b.CloseElement();
}

// The keys are matched to ViewNames::All by position, not by name, so the two lists must keep the
// same order, and All may hold no more than the ten names that Keys covers. An unknown name gives
// an empty key.
std::string_view ViewLabelKey(std::string_view name) {
    static constexpr std::string_view Keys[10] = {"view.front", "view.back",        "view.left",        "view.right",
                                                  "view.top",   "view.bottom",      "view.frontLeft",   "view.threeQuarter",
                                                  "view.backRight", "view.below"};
    const auto& all = Services::ViewNames::All;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == name) return Keys[i];
    return {};
}
}  // namespace

void RenderViewportBar(RenderTreeBuilder& b, const ViewportProps& p) {
    MainState& s = *p.State;
    const bool revolution = s.model.Mode == Models::ModelingMode::Revolution;
    using enum MenuCommand;
    BarButton(b, Ids::ResetCamera, "camera", p.T("viewport.resetCamera"), false, true, p.Commands, ResetCamera);
    BarButton(b, Ids::Grid, "grid", p.T("viewport.grid"), false, true, p.Commands, ToggleGrid);
    // Outside revolution mode the button is disabled, and its tooltip switches to the
    // revolution-only text to explain why.
    BarButton(b, Ids::RingEditor, "ring", p.T(revolution ? "viewport.ringEditor" : "menu.revolutionOnly"), s.ringEditorOn,
              revolution, p.Commands, RingEditor);
    BarButton(b, Ids::Dimensions, "dimensions", p.T("viewport.dimensions"), s.view.dimensionsShown, true, p.Commands,
              ToggleDimensions);

    // The picker keeps its clicks: the centre area's click-to-close must not see them.
    b.OpenElement("div");
    b.AddAttribute("id", Ids::PickerWrap);
    b.AddAttribute("class", "view-picker");
    b.SetEventOptions("click", {.StopPropagation = true});
    b.SetEventOptions("mousedown", {.StopPropagation = true});

    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", Ids::PickerButton);
    b.AddAttribute("class", s.viewPickerOpen ? "vp-button active" : "vp-button");
    b.AddAttribute(Ids::PickerAttribute);
    b.AddAttribute("title", p.T("viewport.views"));
    b.AddAttribute("aria-label", p.T("viewport.views"));
    b.AddAttribute("aria-expanded", s.viewPickerOpen ? "true" : "false");
    // The picker acts on mousedown rather than click, here and in the entries below; preventing
    // the default of that event keeps the press from moving the focus.
    b.OnMouseDown([&s] { ToggleViewPicker(s); }, {.StopPropagation = true, .PreventDefault = true});
    RenderMenuIcon(b, "views");
    b.CloseElement();

    // The backdrop and the panel exist only while the picker is open. A press that lands on the
    // backdrop closes the picker without running a view command.
    if (s.viewPickerOpen) {
        b.OpenElement("div");
        b.AddAttribute("id", Ids::PickerBackdrop);
        b.AddAttribute("class", "view-picker-backdrop");
        b.AddAttribute(Ids::PickerAttribute);
        b.OnMouseDown([&s] { CloseViewPicker(s); }, {.StopPropagation = true, .PreventDefault = true});
        b.CloseElement();

        b.OpenElement("div");
        b.AddAttribute("id", Ids::PickerPanel);
        b.AddAttribute("class", "view-picker-panel");
        b.AddAttribute("role", "group");
        b.AddAttribute("aria-label", p.T("viewport.views"));
        const auto& order = Services::ViewNames::PickerOrder;
        for (std::size_t row = 0; row < 4; ++row) {
            b.OpenElement("div");
            b.AddAttribute("class", row < 3 ? "view-picker-row" : "view-picker-row view-picker-row-wide");
            // Rows 0 to 2 take three views each, indices 0-2, 3-5 and 6-8, and the last row takes
            // whatever is left from index 9. The order must therefore hold at least nine names;
            // with ten, the wide row has a single button.
            const std::size_t first = row * 3, last = row < 3 ? first + 3 : order.size();
            for (std::size_t i = first; i < last; ++i) {
                const std::string name(order[i]);
                b.OpenElement("button");
                b.AddAttribute("type", "button");
                b.AddAttribute("id", std::string(Ids::PickerViewPrefix) + name);
                b.AddAttribute("class", row < 3 ? "view-picker-view" : "view-picker-view view-picker-view-wide");
                b.AddAttribute(Ids::PickerAttribute);
                b.AddAttribute("title", p.T(ViewLabelKey(name)));
                b.AddAttribute("aria-label", p.T(ViewLabelKey(name)));
                if (p.Commands->Has(MenuCommand::ApplyView))
                    b.OnMouseDown(CommandHandler(p.Commands, MenuCommand::ApplyView, name),
                                  {.StopPropagation = true, .PreventDefault = true});
                RenderMenuIcon(b, "view-" + name);
                b.CloseElement();
            }
            b.CloseElement();
        }
        b.CloseElement();
    }
    b.CloseElement();
}

void RenderDimensionsPanel(RenderTreeBuilder& b, const ViewportProps& p) {
    MainState& s = *p.State;
    // Leaves before any measuring, so a hidden panel costs nothing but this test.
    if (!s.view.dimensionsShown) return;
    const auto& m = s.model;
    const std::string& unit = s.view.dimensionUnit;
    const double height = Models::VesselHeightMm(m);
    // Diameters are asked for by height fraction: 0.0 is the base and 1.0 the rim.
    const auto base = Models::DiametersAt(m, 0.0);
    const auto rim = Models::DiametersAt(m, 1.0);
    const auto widest = Models::MaxDiameter(m);
    // Decided once for the three diameter rows, so base, rim and widest agree on whether they show
    // one figure or a pair.
    const bool oval = IsOval(m);

    b.OpenElement("div");
    b.AddAttribute("id", Ids::Panel);
    b.AddAttribute("class", "dimensions-panel");
    b.AddAttribute("role", "region");
    b.AddAttribute("aria-label", p.T("dimensions.title"));

    b.OpenElement("div");
    b.AddAttribute("class", "dimensions-header");
    b.Element("span", [&] {
        b.AddAttribute("class", "dimensions-title");
        b.AddContent(p.T("dimensions.title"));
    });
    b.OpenElement("div");
    b.AddAttribute("class", "dimensions-units");
    b.AddAttribute("role", "group");
    // The unit key serves as id suffix, button text and command argument, and comparing it with
    // the unit in the state marks the active button.
    for (std::string_view key : {Services::ViewerTexts::UnitMetric, Services::ViewerTexts::UnitInch}) {
        const bool on = unit == key;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", std::string(Ids::UnitPrefix) + std::string(key));
        b.AddAttribute("class", on ? "unit-button active" : "unit-button");
        b.AddAttribute("aria-pressed", on ? "true" : "false");
        b.AddAttribute("title", p.T(key == Services::ViewerTexts::UnitInch ? "dimensions.inches" : "dimensions.millimetres"));
        if (p.Commands->Has(MenuCommand::DimensionUnit))
            b.OnClick(CommandHandler(p.Commands, MenuCommand::DimensionUnit, std::string(key)));
        b.AddContent(key);
        b.CloseElement();
    }
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", Ids::PanelClose);
    b.AddAttribute("class", "small-button");
    b.AddAttribute("title", p.T("dimensions.close"));
    b.AddAttribute("aria-label", p.T("dimensions.close"));
    if (p.Commands->Has(MenuCommand::ToggleDimensions)) b.OnClick(CommandHandler(p.Commands, MenuCommand::ToggleDimensions));
    b.AddContent("\xC3\x97");
    b.CloseElement();
    b.CloseElement();

    // The note's element has a fixed id, so no more than one row may pass a note, or that id would
    // appear twice. Only the widest row does.
    auto row = [&](std::string_view labelKey, std::string_view id, const std::string& value, std::string_view cls = "dimensions-row",
                   const std::string& note = {}) {
        b.OpenElement("div");
        b.AddAttribute("class", cls);
        b.Element("span", [&] {
            b.AddAttribute("class", "dimensions-label");
            b.AddContent(p.T(labelKey));
            if (!note.empty()) {
                b.Element("small", [&] {
                    b.AddAttribute("id", Ids::WidestNote);
                    b.AddAttribute("class", "dimensions-note");
                    b.AddContent(note);
                });
            }
        });
        b.Element("span", [&] {
            b.AddAttribute("id", id);
            b.AddAttribute("class", "dimensions-value");
            b.AddContent(value);
        });
        b.CloseElement();
    };
    const auto& c = p.Culture;
    row("dimensions.height", Ids::HeightValue, Models::FormatDim(height, unit, c));
    row("dimensions.base", Ids::BaseValue, DimensionPair(base.XMm, base.ZMm, oval, unit, c));
    row("dimensions.rim", Ids::RimValue, DimensionPair(rim.XMm, rim.ZMm, oval, unit, c));
    // The note gives the height of the widest place as a share of the vessel: an Hr of 0.625 gives
    // 62.5, rounded to the even 62 and shown as (62 %).
    row("dimensions.widest", Ids::WidestValue, DimensionPair(widest.XMm, widest.ZMm, oval, unit, c), "dimensions-row",
        " (" + std::to_string(WholePercent(widest.Hr)) + " %)");
    row("dimensions.wall", Ids::WallValue, Models::FormatDim(m.WallThickness, unit, c));
    row("dimensions.volume", Ids::VolumeValue, Models::FormatVolume(m, unit, c), "dimensions-row dimensions-volume");

    b.OpenElement("label");
    b.AddAttribute("class", "dimensions-anatomy");
    b.OpenElement("input");
    b.AddAttribute("type", "checkbox");
    b.AddAttribute("id", Ids::Anatomy);
    b.AddAttribute("checked", s.view.anatomyShown);
    // The event's own value is ignored: the command is a toggle, and the box is drawn from
    // anatomyShown on each render.
    if (p.Commands->Has(MenuCommand::ToggleAnatomy))
        b.OnChange([run = CommandHandler(p.Commands, MenuCommand::ToggleAnatomy)](const ChangeEventArgs&) { return run(); });
    b.CloseElement();
    b.AddContent(p.T("dimensions.anatomy"));
    b.CloseElement();

    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
