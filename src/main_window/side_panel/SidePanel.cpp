/*
 * Draws the side panel of the main window: the strip of tabs, the frame around a tab's content and
 * the whole content of the shape tab. A render reads the window state through SidePanelProps and
 * builds the cards that fit the current design mode. Controls write a new value into the design
 * first and then call the shape commands, which mark it changed, refresh it at once or refresh it
 * after a delay. The handlers run after the render has ended, so they hold pointers or references
 * to state, commands and catalogue entries that must outlive the markup.
 */
#include "main_window/side_panel/SidePanel.h"
#include "ports/TextsPort.h"
#include "printing/Printability.h"

#include "editors/CrossSectionEditor.h"
#include "editors/FieldRows.h"
#include "editors/MultiObjectLayerEditor.h"
#include "editors/ProfileEditor.h"
#include "editors/ShapeIcon.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/PickShapesDialog.h"
#include "model/Measures.h"
#include "model/NumberFormat.h"
#include "model/ProfileTemplates.h"
#include "workflow/FileCommands.h"
#include "workflow/LoftCommands.h"
#include "workflow/ShapeCommands.h"
#include "workflow/SizeCommands.h"

#include <array>

namespace Kelmora::Components::Layout {

using Platform::ChangeEventArgs;
using Platform::RenderTreeBuilder;
using Platform::Task;
namespace Ids = SideIds;
namespace LC = Services::LoftCommands;
namespace SC = Services::SizeCommands;

namespace {

using PickerOpen = void (*)(PickShapesState&, Services::AppSettingsService&, const Services::TextsPort&);

// Opens the pick-shapes dialog on the window's state (nothing without the settings and texts).
std::function<void()> PickerCall(const SidePanelProps& p, PickerOpen open) {
    // The capture takes the pointers out of the props one by one and does not hold on to p, which
    // need not exist any more when the button is clicked. The dialog state, however, must still be
    // there.
    return [s = &p.State->pickShapes, settings = p.Settings, texts = p.Texts, open] {
        if (settings && texts) open(*s, *settings, *texts);
    };
}

// Key is what the window state stores for the active tab and what the element ids are built from.
// LabelKey looks up the caption and is shown as it stands when there are no texts.
struct TabDef {
    std::string_view Key, Icon, LabelKey;
};
// The order here is the order on screen. The count is written out: a seventh entry without raising
// it fails to compile, while raising it without an entry would draw a tab with an empty key.
constexpr std::array<TabDef, 6> Tabs{{{Ids::ShapeTab, "◍", "tab.shape"},
                                      {Ids::TextureTab, "▦", "tab.texture"},
                                      {Ids::EffectTab, "✦", "tab.effect"},
                                      {Ids::AnalysisTab, "⚖", "tab.analysis"},
                                      {Ids::PrintTab, "🖨", "tab.print"},
                                      {Ids::LibraryTab, "☰", "tab.library"}}};

// A task that is already finished, used where a handler has to return one but has nothing to wait
// for.
Task<void> Nothing() { co_return; }

// An event may carry no text at all. That case becomes an empty string, so the handlers below need
// no null check of their own.
std::string Text(const ChangeEventArgs& e) {
    const std::string* t = e.Text();
    return t ? *t : std::string();
}

// Cards without buttons in the heading pass nullptr for headingExtra.
void Section(RenderTreeBuilder& b, std::string_view id, std::string_view heading, const std::function<void()>& headingExtra,
             const std::function<void()>& body) {
    Fields::Card(b, id, heading, headingExtra, body);
}

using Fields::Button;

// The profile card and the layer editor card share the one flag, so docking either editor docks
// both. The caption names what a click will do, not the present state: it says "Undock" while the
// editor is docked.
void DockButton(RenderTreeBuilder& b, const SidePanelProps& p, std::string_view id) {
    const bool docked = p.State->profileDockOpen;
    Button(b, {.Id = id, .Text = docked ? "Undock" : "Dock",
               .Title = docked ? "Show the editor here in the side panel" : "Dock the editor beside the viewport",
               .OnClick = p.ToggleProfileDock, .Class = "btn btn-small"});
}

// A slider from 0 to max under its caption; handler reads what the page sends with event.
template <class F>
void Slider(RenderTreeBuilder& b, std::string_view id, const std::string& caption, double max, double step,
            const std::string& value, std::string_view event, F handler) {
    // The event decides how often the handler runs. "input" comes continuously while the thumb is
    // dragged and suits the smoothness slider; "change" comes once on release and is used for the
    // contour rotation. The value arrives as text already formatted by the caller.
    Fields::WideRow(b, caption, [&] {
        b.OpenElement("input");
        b.AddAttribute("id", id);
        b.AddAttribute("type", "range");
        b.AddAttribute("min", 0);
        b.AddAttribute("max", max);
        b.AddAttribute("step", step);
        b.AddAttribute("value", value);
        b.AddEventHandler<ChangeEventArgs>(event, std::move(handler));
        b.CloseElement();
    }, id);
}

// Two cards can show this note under the same id. That works because one belongs to revolution
// designs and the other to loft designs, so a render never contains both.
void DockedNote(RenderTreeBuilder& b) { Fields::Note(b, "The editor is docked beside the viewport.", Ids::DockedNote); }

// A commit that stores the typed value into a field of the design (as its type) and marks nothing else.
template <class T>
std::function<bool(double)> Store(T& field) {
    // Captures the referenced field itself, so it stays valid after Store returns as long as the
    // design or state holding the field lives. The cast drops fractions for integer fields: 3.9
    // becomes 3.
    return [&field](double v) {
        field = static_cast<T>(v);
        return true;
    };
}

// The card shown in every design mode. Its fields differ in what follows the stored value: the
// name only marks the design, the height and diameter go through the size command, and the scales
// and profile settings ask for a delayed refresh.
void Vessel(RenderTreeBuilder& b, const SidePanelProps& p, const Fields::Context& c) {
    MainState& s = *p.State;
    auto& m = s.model;
    auto* cmd = p.Shape;
    // A delayed refresh is enough for these fields; while someone steps through several values,
    // the vessel need not be rebuilt for each of them.
    auto debounced = [cmd]() { cmd->DebouncedRefresh(); };
    Section(
        b, "vessel-section", "Vessel",
        [&] {
            Button(b, {.Id = Ids::VesselReset, .Text = "↺", .Title = "Reset the vessel settings to their defaults",
                       .OnClick = [cmd] { return cmd->ResetObjectSettings(); }, .Class = "btn btn-icon"});
        },
        [&] {
            // A name has no effect on the mesh, so the design is marked as changed and no refresh
            // is asked for.
            Fields::Text(b, c, {.Id = Ids::Name, .Label = "Name", .Value = m.Name, .Commit = [&m](std::string v) {
                m.Name = std::move(v);
                return true;
            }, .After = [cmd] { cmd->MarkDirty(); }});
            Fields::Choice<Models::ModelingMode>(b, c, {.Id = Ids::Mode, .Label = "Design mode", .Value = m.Mode,
                                                        .Items = DropdownTables::Get().ModeItems,
                                                        .Commit = [cmd](Models::ModelingMode v) {
                                                            // The mode is stored before OnModeChanged runs, so
                                                            // that command already finds the new mode in the
                                                            // model.
                                                            cmd->Model().Mode = v;
                                                            return true;
                                                        },
                                                        .After = [cmd] { return cmd->OnModeChanged(); }});

            // Both limits are worked out from the whole model, so they are computed again on each
            // render and not kept. The hint is formatted without decimals while the field gets the
            // exact figure: a limit of 412.4 reads "max 412 mm".
            const double maxH = SC::MaxModelHeight(m), maxD = SC::MaxModelDiameter(m);
            auto sizeChanged = [cmd]() -> Task<void> { co_await cmd->OnSizeInputChanged(); };
            Fields::Number(b, c, {.Id = Ids::Height, .Label = "Height", .Unit = "mm", .Limits = {SC::MinSizeMm, maxH, 1},
                                  .Value = m.Height, .Commit = Store(m.Height), .After = sizeChanged,
                                  .Hint = "max " + FormatFixed(maxH, 0, 0) + " mm", .HintId = Ids::HeightLimit,
                                  .AtMin = SC::HeightWording.AtMin, .AtMax = SC::HeightWording.AtMax});
            Fields::Number(b, c, {.Id = Ids::Diameter, .Label = "Diameter", .Unit = "mm", .Limits = {SC::MinSizeMm, maxD, 1},
                                  .Value = m.Diameter, .Commit = Store(m.Diameter), .After = sizeChanged,
                                  .Hint = "max " + FormatFixed(maxD, 0, 0) + " mm", .HintId = Ids::DiameterLimit,
                                  .AtMin = SC::DiameterWording.AtMin, .AtMax = SC::DiameterWording.AtMax});

            // One range for all five scale fields below. It begins above zero because a scale of 0
            // would flatten the vessel.
            constexpr NumberLimits Scale{0.05, 100, 0.05};
            Fields::Number(b, c, {.Id = Ids::ScaleUniform, .Label = "Uniform scale", .Limits = Scale, .Value = m.ScaleUniform,
                                  .Commit = Store(m.ScaleUniform), .After = debounced});
            Fields::Number(b, c, {.Id = Ids::ScaleX, .Label = "Scale X", .Limits = Scale, .Value = m.ScaleX,
                                  .Commit = Store(m.ScaleX), .After = debounced});
            Fields::Number(b, c, {.Id = Ids::ScaleY, .Label = "Scale Y", .Limits = Scale, .Value = m.ScaleY,
                                  .Commit = Store(m.ScaleY), .After = debounced});
            Fields::Number(b, c, {.Id = Ids::ScaleZ, .Label = "Scale Z", .Limits = Scale, .Value = m.ScaleZ,
                                  .Commit = Store(m.ScaleZ), .After = debounced});

            // This factor belongs to the window state, not to the design. It has no After step:
            // typing a number changes nothing on the vessel until Apply is pressed.
            Fields::Number(b, c, {.Id = Ids::ScaleFactor, .Label = "Scale factor", .Limits = Scale,
                                  .Value = s.quickScaleFactor, .Commit = Store(s.quickScaleFactor)});
            b.OpenElement("div");
            b.AddAttribute("class", "panel-buttons scale-row");
            // The factor is read at the moment of the click, through the reference to the state,
            // so a number typed since the last render counts.
            Button(b, {.Id = Ids::ScaleApply, .Text = "Apply", .Title = "Scale height and diameter by the factor",
                       .OnClick = [cmd, &s] { return cmd->ApplyScaleOpQuick(s.quickScaleFactor); }});
            constexpr std::array<std::pair<double, std::string_view>, 5> quick{
                {{0.5, "×0.5"}, {0.75, "×0.75"}, {1.25, "×1.25"}, {1.5, "×1.5"}, {2.0, "×2"}}};
            for (size_t i = 0; i < quick.size(); ++i) {
                // Copied into the handler by value, because the table is local to this render. The
                // ids use the position, so ×0.5 is number 0 and ×2 is number 4; reordering the
                // table changes which id belongs to which factor.
                const double f = quick[i].first;
                Button(b, {.Id = std::string(Ids::QuickScalePrefix) + std::to_string(i), .Text = quick[i].second,
                           .Title = "Scale height and diameter by " + FormatFixed(f, 0, 2),
                           .OnClick = [cmd, f] { return cmd->ApplyScaleOpQuick(f); }, .Class = "btn btn-small"});
            }
            b.CloseElement();

            Fields::Choice<Models::ProfileMode>(b, c, {.Id = Ids::ProfileShape, .Label = "Profile shape",
                                                       .Value = m.ProfileShape,
                                                       .Items = DropdownTables::Get().ProfileShapeItems,
                                                       .Commit = [cmd](Models::ProfileMode v) {
                                                           cmd->Model().ProfileShape = v;
                                                           return true;
                                                       },
                                                       .After = debounced});
            // Drawn for the chamfered shape alone. The radius stays in the model while another
            // shape is chosen and is shown again on return.
            if (m.ProfileShape == Models::ProfileMode::Chamfered)
                Fields::Number(b, c, {.Id = Ids::Chamfer, .Label = "Chamfer radius", .Unit = "mm", .Limits = {0, 500, 0.5},
                                      .Value = m.ChamferRadius, .Commit = Store(m.ChamferRadius), .After = debounced});
        });
}

// Offers ready-made profiles as a grid of buttons, with a number field above it when the active
// one has a parameter to adjust.
void Starters(RenderTreeBuilder& b, const SidePanelProps& p, const Fields::Context& c) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    Section(
        b, Ids::StarterSection, "Starter shapes",
        [&] {
            Button(b, {.Id = Ids::StarterPicker, .Text = "⚙", .Title = "Choose the starter shapes offered here",
                       .OnClick = PickerCall(p, PickStarterShapes),
                       .Class = "btn btn-icon"});
        },
        [&] {
            // The state remembers the active starter by name. There may be none, or the name may
            // match no template; both give null, and the parameter field is then left out.
            const Services::ProfileTemplates::Template* active =
                s.activeProfileTemplate ? SC::FindProfileTemplate(*s.activeProfileTemplate) : nullptr;
            if (active && active->ParameterLabel) {
                b.OpenElement("div");
                b.AddAttribute("class", "starter-param");
                const std::string lead = active->Name + ":";
                // A template may list its two bounds in either order, so they are sorted here: 12
                // and 3 become the range 3 to 12. The final true asks for whole numbers, which
                // fits the cast to int in the commit.
                Fields::Number(b, c, {.Id = Ids::StarterParam, .Label = *active->ParameterLabel,
                                      .Limits = {static_cast<double>(std::min(active->MinValue, active->MaxValue)),
                                                 static_cast<double>(std::max(active->MinValue, active->MaxValue)), 1, true},
                                      .Value = static_cast<double>(cmd->GetProfileShapeParam(*active)),
                                      .Commit = [cmd, active](double v) {
                                          // The parameter has to be stored before the After step
                                          // reloads the template, since the reload is given only
                                          // the template and not the new number.
                                          cmd->SetProfileShapeParam(*active, static_cast<int>(v));
                                          return true;
                                      },
                                      .After = [cmd, active] { return cmd->ReloadStarterTemplate(*active); },
                                      .Live = true, .Lead = lead});
                b.CloseElement();
            }
            b.OpenElement("div");
            b.AddAttribute("class", "starter-grid");
            for (const auto& t : Services::ProfileTemplates::All()) {
                // Without a filter all templates are offered; with one, those it turns down are
                // skipped. The parameter field above does not ask the filter, so an active starter
                // that is no longer offered can still be adjusted.
                if (p.ProfileTemplateEnabled && !p.ProfileTemplateEnabled(t.Name)) continue;
                const bool on = s.activeProfileTemplate && *s.activeProfileTemplate == t.Name;
                b.OpenElement("button");
                b.AddAttribute("type", "button");
                b.AddAttribute("id", std::string(Ids::StarterPrefix) + t.Name);
                b.AddAttribute("class", on ? "starter-btn active" : "starter-btn");
                b.AddAttribute("title", "Start from the " + t.Name + " shape");
                // Keeps the address of the catalogue entry, so the catalogue must stay in place
                // for as long as the button can be clicked.
                b.OnClick([cmd, tp = &t] { return cmd->LoadStarterTemplate(*tp); });
                // The icon is drawn from the template's default parameter, not from the value the
                // user has set, so it does not change with the field above. It goes in as raw
                // markup, which is why only generated SVG belongs here; the name beside it is
                // added as text.
                b.AddMarkupContent(Platform::MarkupString(ProfileIconSvg(t.Build(t.DefaultValue))));
                b.AddContent(" ");
                b.Element("span", [&] { b.AddContent(t.Name); });
                b.CloseElement();
            }
            b.CloseElement();
        });
}

// Shown for revolution designs: the outline that is turned around the axis.
void Profile(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    Section(
        b, Ids::ProfileSection, "Profile", [&] { DockButton(b, p, Ids::ProfileDock); },
        [&] {
            // Returning here leaves the editor out while it is docked, so the panel does not hold
            // a second editor on the same points.
            if (s.profileDockOpen) {
                DockedNote(b);
                return;
            }
            auto& m = s.model;
            b.AddComponent<ProfileEditor>([&](ProfileEditor& e) {
                // The editor gets the address of the design's own points and changes them in
                // place; the callback then has nothing to copy back and just refreshes.
                e.Points = &m.RevolutionProfile;
                e.OnChanged = Platform::EventCallback<>(p.Owner, [cmd]() -> Task<void> { co_await cmd->Refresh(); });
                // The editor is told real sizes, after scaling. A height of 200 mm with a Y scale
                // of 1.5 and a uniform scale of 0.5 gives 200 × 1.5 × 0.5 = 150 mm.
                e.ModelHeightMm = m.Height * m.ScaleY * m.ScaleUniform;
                // Twice the radius, scaled along X: 40 mm with an X scale of 1.25 and a uniform
                // scale of 1 gives 100 mm. The Z scale plays no part, so for an oval vessel this
                // is the width along X.
                e.ModelDiameterMm = 2 * Models::EffectiveRadiusBaseMm(m) * m.ScaleX * m.ScaleUniform;
            });
        });
}

void LoftingModeSection(RenderTreeBuilder& b, const SidePanelProps& p, const Fields::Context& c) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    Section(b, "lofting-section", "Lofting mode", nullptr, [&] {
        Fields::Choice<Models::LoftingMode>(b, c, {.Id = Ids::LoftingMode, .Label = "Lofting mode", .Value = m.LoftingMode,
                                                   .Items = DropdownTables::Get().LoftingModeItems,
                                                   .Command = [cmd](Models::LoftingMode v) {
                                                       // Uses Command in place of the Commit and After pair
                                                       // of the other choices: the new mode is handed over
                                                       // whole, and storing it is left to the command.
                                                       return cmd->OnLoftingModeChangedTyped(v);
                                                   }});
        Fields::Note(b, m.LoftingMode == Models::LoftingMode::CrossSections
                            ? "The vessel runs through the outlines drawn on each layer."
                            : "The vessel blends the ellipses and rectangles placed on each layer.");
        // Smoothness is offered for placed shapes only; the outlines of the other mode have no
        // such slider.
        if (m.LoftingMode == Models::LoftingMode::Primitives) {
            // The same text serves as caption and as slider value, so the two cannot disagree. Two
            // decimals are enough for steps of 0.05.
            const std::string shown = FormatFixed(m.LoftSmoothness, 2, 2);
            Slider(b, Ids::LoftSmoothness, "Smoothness " + shown, 1, 0.05, shown, "input",
                   [cmd](const ChangeEventArgs& e) { return cmd->OnLoftSmoothnessChanged(Text(e)); });
            Fields::Note(b, "Low values keep the shapes crisp; high values melt them together.");
        }
    });
}

void Layers(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    Section(b, Ids::LayerSection, "Layers", nullptr, [&] {
        Fields::Note(b, "Each layer is an outline at a height of the vessel. Click one to edit it.");
        b.OpenElement("ul");
        b.AddAttribute("id", Ids::LayerList);
        b.AddAttribute("class", "layer-list");
        const auto& layers = s.model.DrawnLayers;
        // The rows run from the highest layer down, but index is the layer's place in DrawnLayers,
        // not the row number. Ids, selection and commands all use it: if the top layer is stored
        // third, the first row has index 2. Using the row number instead would act on the wrong
        // layer.
        for (int index : LC::LayersHighestFirst(s.model)) {
            const auto& layer = layers[static_cast<size_t>(index)];
            const int percent = LC::HeightPercent(layer.HeightRatio);
            const std::string pos = std::to_string(index);
            b.OpenElement("li");
            b.AddAttribute("id", std::string(Ids::LayerRowPrefix) + pos);
            b.AddAttribute("class", index == s.selectedLayerIndex ? "layer-row active" : "layer-row");
            // Handlers keep the index, not the layer reference above, which is meant for this
            // render only: adding or deleting a layer can move the elements of the list.
            b.OnClick([cmd, index] { return cmd->SelectLayer(index); });
            b.Element("span", [&] {
                b.AddAttribute("class", "layer-percent");
                b.AddContent(std::to_string(percent) + " %");
            });
            b.OpenElement("input");
            b.AddAttribute("id", std::string(Ids::LayerHeightPrefix) + pos);
            b.AddAttribute("type", "range");
            b.AddAttribute("min", 0);
            b.AddAttribute("max", 100);
            b.AddAttribute("step", 1);
            b.AddAttribute("aria-label", "Layer height in percent");
            b.AddAttribute("value", std::to_string(percent));
            // The slider sits inside a clickable row. Without this empty handler, a click on the
            // slider would travel up to the row and select the layer as well.
            b.OnClick([] {}, {.StopPropagation = true});
            // The command receives the text as the page sent it, a percentage from 0 to 100, and
            // is left to convert it.
            b.OnChange([cmd, index](const ChangeEventArgs& e) { return cmd->MoveLayer(index, Text(e)); });
            b.CloseElement();
            b.Element("span", [&] {
                b.AddAttribute("class", "layer-points");
                b.AddContent(std::to_string(layer.Points.size()) + " pts");
            });
            b.OpenElement("button");
            b.AddAttribute("type", "button");
            b.AddAttribute("id", std::string(Ids::LayerDeletePrefix) + pos);
            b.AddAttribute("class", "btn btn-icon");
            b.AddAttribute("title", "Delete this layer");
            // The click must stop here. If it went on to the row, SelectLayer would run with the
            // index of the layer just deleted, which may by then belong to a different layer or to
            // none.
            b.OnClick([cmd, index] { return cmd->DeleteLayer(index); }, {.StopPropagation = true});
            b.AddContent("✕");
            b.CloseElement();
            b.CloseElement();
        }
        b.CloseElement();
        b.OpenElement("div");
        b.AddAttribute("class", "panel-buttons");
        Button(b, {.Id = Ids::LayerAdd, .Text = "Add layer", .OnClick = [cmd] { return cmd->AddLayer(); }});
        // A negative index means that no layer is selected, so there is nothing to duplicate and
        // the button is disabled.
        Button(b, {.Id = Ids::LayerDuplicate, .Text = "Duplicate layer",
                   .OnClick = [cmd] { return cmd->DuplicateActiveLayer(); }, .Disabled = s.selectedLayerIndex < 0});
        b.CloseElement();
    });
}

void LayerEditor(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    // Null while no layer is selected; the card is then left out completely, heading included.
    Models::DrawnCrossSection* layer = cmd->SelectedLayer();
    if (!layer) return;
    Section(
        b, Ids::LayerEditorSection, "Layer at " + std::to_string(LC::HeightPercent(layer->HeightRatio)) + " %",
        [&] { DockButton(b, p, Ids::LayerDock); },
        [&] {
            if (s.profileDockOpen) {
                DockedNote(b);
                return;
            }
            const int sel = s.selectedLayerIndex;
            // Both editors change the layer in place and share this callback, which rebuilds the
            // vessel at once and not after a delay.
            auto changed = Platform::EventCallback<>(p.Owner, [cmd]() -> Task<void> { co_await cmd->Refresh(); });
            // Placed shapes and drawn outlines need different editors. Each also gets the layers
            // before and after the selected one; the first pair of lookups takes a direction of -1
            // or 1, the second a flag that is true for the previous layer.
            if (s.model.LoftingMode == Models::LoftingMode::Primitives) {
                b.AddComponent<MultiObjectLayerEditor>([&](MultiObjectLayerEditor& e) {
                    e.Layer = layer;
                    e.PreviousLayer = LC::ResolveAdjacentLayer(s.model, sel, -1);
                    e.NextLayer = LC::ResolveAdjacentLayer(s.model, sel, 1);
                    e.OnChanged = changed;
                });
            } else {
                b.AddComponent<CrossSectionEditor>([&](CrossSectionEditor& e) {
                    e.Layer = layer;
                    e.PreviousLayer = LC::GetAdjacentLayer(s.model, sel, true);
                    e.NextLayer = LC::GetAdjacentLayer(s.model, sel, false);
                    e.OnChanged = changed;
                    // This editor does not change the vessel's physical size itself: it asks for a
                    // factor, and the shape command carries it out.
                    e.OnRequestPhysicalScale = Platform::EventCallback<double>(
                        p.Owner, [cmd](double f) { return cmd->OnCrossSectionPhysicalScale(f); });
                    e.OnRequestPickShapes = Platform::EventCallback<>(p.Owner, PickerCall(p, PickCrossSectionShapes));
                });
            }
        });
}

void LoftOptions(RenderTreeBuilder& b, const SidePanelProps& p) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    Section(b, "loft-options-section", "Loft options", nullptr, [&] {
        // The caption shows whole degrees, while the slider's own value may carry up to three
        // decimals, so a stored 12.25 is still written out in full.
        Slider(b, Ids::LoftRotate, "Contour rotation " + FormatFixed(m.LoftContourRotate, 0, 0) + "°", 360, 1,
               FormatFixed(m.LoftContourRotate, 0, 3), "change", [cmd](const ChangeEventArgs& e) {
                   // Text that is not a number is ignored: the old rotation stays and no refresh
                   // is asked for.
                   if (auto v = LC::ParseInvariantNumber(Text(e))) {
                       cmd->Model().LoftContourRotate = *v;
                       cmd->DebouncedRefresh();
                   }
               });
        Fields::Toggle(b, {.Id = Ids::LoftRandom, .Label = "Random loft", .Value = m.LoftRandom, .Commit = [&m](bool on) {
            m.LoftRandom = on;
            return true;
        }, .After = [cmd] { cmd->DebouncedRefresh(); }});
    });
}

void Image(RenderTreeBuilder& b, const SidePanelProps& p) {
    const MainState& s = *p.State;
    Section(b, Ids::ImageSection, "Image", nullptr, [&] {
        Fields::Note(b, "Turn the outline of a photographed vessel into a profile.");
        // One picture at a time: the button waits while the page traces one.
        Services::FileCommands* files = p.Files;
        // With no file commands at hand the button is still drawn, but its click handler is empty.
        Button(b, {.Id = Ids::ImagePick, .Text = "\xF0\x9F\x96\xBC Choose image\xE2\x80\xA6",
                   .OnClick = files ? Fields::Then([files] { return files->OpenIntelligentImagePicker(); }) : Fields::Then{},
                   .Disabled = s.imageBusy});
        if (s.imageStatus && !s.imageStatus->empty()) {
            b.Element("p", [&] {
                b.AddAttribute("id", Ids::ImageStatus);
                b.AddAttribute("class", s.imageStatusIsError ? "panel-note error" : "panel-note");
                // The message is announced as it changes only while a picture is being traced; a
                // finished result is plain text without the live attribute.
                if (s.imageBusy) b.AddAttribute("aria-live", "polite");
                b.AddContent(*s.imageStatus);
            });
        }
        if (s.imageBusy) {
            // The page fills the bar as its tracing goes on; the renders leave it alone.
            b.OpenElement("progress");
            b.AddAttribute("id", Ids::ImageProgress);
            b.AddAttribute("class", "image-progress");
            // Progress counts as a fraction from 0 to 1. No value is written here, and a progress
            // element without one shows as busy with no fixed amount until the page sets it.
            b.AddAttribute("max", 1);
            b.AddAttribute("data-kel-preserve");
            b.AddAttribute("aria-label", *s.imageStatus);
            b.CloseElement();
        }
    });
}

// The counterpart of Store for toggles, whose commit hands over a bool. The same rule holds: the
// field must outlive the control.
std::function<bool(bool)> StoreFlag(bool& field) {
    return [&field](bool on) {
        field = on;
        return true;
    };
}

void Wall(RenderTreeBuilder& b, const SidePanelProps& p, const Fields::Context& c) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    auto debounced = [cmd]() { cmd->DebouncedRefresh(); };
    Section(b, "wall-section", "Wall", nullptr, [&] {
        Fields::Toggle(b, {.Id = Ids::ClosedSolid, .Label = "Closed solid with walls", .Value = m.ClosedSolid,
                           .Commit = StoreFlag(m.ClosedSolid), .After = debounced});
        // Everything below describes walls, so it is left out for a design without them. The
        // toggle is drawn before this line, otherwise it could not be switched on again. The
        // hidden thicknesses keep their values.
        if (!m.ClosedSolid) return;
        // May capture p by reference because it is called during this render only; what the field
        // receives is the caption it returns.
        auto badge = [&p](std::string_view field) { return p.Badges.For(field); };
        Fields::Number(b, c, {.Id = Ids::WallThickness, .Label = "Wall thickness", .Unit = "mm", .Limits = {0.5, 20, 0.1},
                              .Value = m.WallThickness, .Commit = Store(m.WallThickness), .After = debounced,
                              .Caption = badge(Services::PrintabilityFields::Wall)});
        Fields::Number(b, c, {.Id = Ids::BottomThickness, .Label = "Bottom thickness", .Unit = "mm", .Limits = {0.5, 30, 0.1},
                              .Value = m.BottomThickness, .Commit = Store(m.BottomThickness), .After = debounced,
                              .Caption = badge(Services::PrintabilityFields::Bottom)});
        Fields::Toggle(b, {.Id = Ids::OpenTop, .Label = "Open top", .Value = m.OpenTop, .Commit = StoreFlag(m.OpenTop),
                           .After = debounced});
    });
}

void BaseLayers(RenderTreeBuilder& b, const SidePanelProps& p, const Fields::Context& c) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    // Used when printing only: the design changes, the mesh does not.
    auto mark = [cmd] { cmd->MarkDirty(); };
    Section(b, "base-section", "Base layers", nullptr, [&] {
        Fields::Number(b, c, {.Id = Ids::BaseOffset, .Label = "Base layer offset", .Unit = "mm", .Limits = {0, 1000, 0.5},
                              .Value = m.BaseLayerOffset, .Commit = Store(m.BaseLayerOffset), .After = mark});
        Fields::Number(b, c, {.Id = Ids::BaseHeight, .Label = "Base layer height", .Unit = "mm", .Limits = {0.1, 10, 0.1},
                              .Value = m.BaseLayerHeight, .Commit = Store(m.BaseLayerHeight), .After = mark});
        // The count is a whole number in the design, so it is widened for the editor, limited to
        // whole numbers by the last limit and cast back by Store.
        Fields::Number(b, c, {.Id = Ids::BaseCount, .Label = "Base layer count", .Limits = {0, 50, 1, true},
                              .Value = static_cast<double>(m.BaseLayerCount), .Commit = Store(m.BaseLayerCount), .After = mark});
        // Stored as the percentage itself, without dividing: an entry of 150 is kept as 150, not
        // as 1.5.
        Fields::Number(b, c, {.Id = Ids::BaseRatio, .Label = "Base layers ratio", .Unit = "%", .Limits = {0, 300, 1},
                              .Value = m.BaseLayersRatio, .Commit = Store(m.BaseLayersRatio), .After = mark});
    });
}

// Picks the cards by design mode. Vessel, wall and base layers appear in each mode; the ones
// between them belong to revolution, loft or image designs.
void ShapeTab(RenderTreeBuilder& b, const SidePanelProps& p) {
    const auto& m = p.State->model;
    const bool revolution = m.Mode == Models::ModelingMode::Revolution;
    const bool loft = m.Mode == Models::ModelingMode::Loft;
    const Fields::Context c{p.Owner, p.Status};
    Vessel(b, p, c);
    if (revolution) {
        Starters(b, p, c);
        Profile(b, p);
    }
    // The choice needs the loft method to be available and then one of two things: the feature
    // switch is on, or the design already uses placed shapes. The second keeps a way back: with
    // the switch off, a design in Primitives mode still shows the choice, while one in
    // CrossSections mode does not.
    if (loft && p.SdfLoftAvailable && (p.MultiObjectLoftOn || m.LoftingMode == Models::LoftingMode::Primitives))
        LoftingModeSection(b, p, c);
    if (loft) {
        Layers(b, p);
        LayerEditor(b, p);
        // Contour rotation and random loft are offered for the outline modes and left out for
        // placed shapes.
        if (m.LoftingMode != Models::LoftingMode::Primitives) LoftOptions(b, p);
    }
    if (m.Mode == Models::ModelingMode::ImageBased) Image(b, p);
    Wall(b, p, c);
    BaseLayers(b, p, c);
}

}  // namespace

void RenderSideTabs(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    b.OpenElement("div");
    b.AddAttribute("class", "side-tab-row");
    b.AddAttribute("role", "tablist");
    for (const auto& tab : Tabs) {
        // The print tab is left out of the strip while printer simulation is off.
        // RenderSideSection makes the matching check for the content, so the two must be kept in
        // step.
        if (tab.Key == Ids::PrintTab && !p.PrinterSimulationOn) continue;
        const bool on = s.activeSidePanelTab == tab.Key;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Ids::TabId(tab.Key));
        b.AddAttribute("class", on ? "side-tab active" : "side-tab");
        b.AddAttribute("role", "tab");
        b.AddAttribute("aria-selected", on ? "true" : "false");
        // The active tab is stored before the window is told, so the callback already sees the new
        // one. Key and callback are copied into the handler, which may run after the props are
        // gone; without a callback a finished task is returned.
        b.OnClick([&s, key = std::string(tab.Key), shown = p.TabShown]() -> Task<void> {
            s.activeSidePanelTab = key;
            return shown ? shown(key) : Nothing();
        });
        b.Element("span", [&] {
            // The icon is a decorative character and is hidden from screen readers, leaving the
            // caption as the tab's name.
            b.AddAttribute("class", "tab-icon");
            b.AddAttribute("aria-hidden", "true");
            b.AddContent(tab.Icon);
        });
        b.Element("span", [&] { b.AddContent(p.Texts ? std::string(p.Texts->Text(tab.LabelKey)) : std::string(tab.LabelKey)); });
        b.CloseElement();
    }
    b.CloseElement();
}

// The entry point for other files; the cards themselves stay private to this one.
void RenderShapeTab(RenderTreeBuilder& b, const SidePanelProps& p) { ShapeTab(b, p); }

// Frames the content of a tab with the id that belongs to its key, so strip and content have to be
// given the same key. The content itself is whatever the caller's body draws.
void RenderSideSection(RenderTreeBuilder& b, std::string_view key, bool printTabOn, const std::function<void()>& body) {
    // A print tab left active after its switch went off shows nothing.
    if (key == Ids::PrintTab && !printTabOn) return;
    b.OpenElement("div");
    b.AddAttribute("id", Ids::BodyId(key));
    b.AddAttribute("class", "side-tab-body");
    b.AddAttribute("role", "tabpanel");
    // Without a body the frame is still drawn, just empty.
    if (body) body();
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
