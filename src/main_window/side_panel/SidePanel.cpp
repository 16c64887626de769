#include "main_window/side_panel/SidePanel.h"
#include "printing/Printability.h"

#include "editors/CrossSectionEditor.h"
#include "editors/CustomDropdown.h"
#include "editors/MultiObjectLayerEditor.h"
#include "editors/ProfileEditor.h"
#include "editors/ShapeIcon.h"
#include "main_window/DropdownTables.h"
#include "main_window/side_panel/SidePanelIds.h"
#include "model/NumberFormat.h"
#include "model/Measures.h"
#include "model/ProfileTemplates.h"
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

struct TabDef {
    std::string_view Key, Icon, LabelKey;
};
constexpr std::array<TabDef, 6> Tabs{{{Ids::ShapeTab, "◍", "tab.shape"},
                                      {Ids::TextureTab, "▦", "tab.texture"},
                                      {Ids::EffectTab, "✦", "tab.effect"},
                                      {Ids::AnalysisTab, "⚖", "tab.analysis"},
                                      {Ids::PrintTab, "⎙", "tab.print"},
                                      {Ids::LibraryTab, "☰", "tab.library"}}};

Task<void> Nothing() { co_return; }

std::string Text(const ChangeEventArgs& e) {
    const std::string* t = e.Text();
    return t ? *t : std::string();
}

void Section(RenderTreeBuilder& b, std::string_view id, std::string_view heading, const std::function<void()>& headingExtra,
             const std::function<void()>& body) {
    b.OpenElement("section");
    b.AddAttribute("id", id);
    b.AddAttribute("class", "panel-section");
    b.OpenElement("div");
    b.AddAttribute("class", "section-heading");
    b.Element("h3", [&] { b.AddContent(heading); });
    if (headingExtra) headingExtra();
    b.CloseElement();
    body();
    b.CloseElement();
}

using CaptionBadge = std::function<void(RenderTreeBuilder&)>;

void Label(RenderTreeBuilder& b, std::string_view forId, std::string_view text, const CaptionBadge& badge = {}) {
    b.OpenElement("label");
    b.AddAttribute("for", forId);
    b.AddContent(text);
    if (badge) badge(b);
    b.CloseElement();
}

// A number input bound to a field with the invariant culture; text that does not convert is ignored.
template <class T, class F = std::nullptr_t>
void NumberRow(RenderTreeBuilder& b, std::string_view id, std::string_view label, T& field, double min, double step,
               F after = nullptr, std::optional<double> max = std::nullopt, const CaptionBadge& badge = {}) {
    b.OpenElement("div");
    b.AddAttribute("class", "field-row");
    Label(b, id, label, badge);
    b.OpenElement("input");
    b.AddAttribute("id", id);
    b.AddAttribute("type", "number");
    b.AddAttribute("min", min);
    b.AddAttribute("step", step);
    if (max) b.AddAttribute("max", *max);
    b.BindValue(field, "change", std::move(after));
    b.CloseElement();
    b.CloseElement();
}

template <class F = std::nullptr_t>
void CheckRow(RenderTreeBuilder& b, std::string_view id, std::string_view label, bool& field, F after = nullptr) {
    b.OpenElement("label");
    b.AddAttribute("class", "check-row");
    b.OpenElement("input");
    b.AddAttribute("id", id);
    b.AddAttribute("type", "checkbox");
    b.BindChecked(field, "change", std::move(after));
    b.CloseElement();
    b.AddContent(label);
    b.CloseElement();
}

void Button(RenderTreeBuilder& b, std::string_view id, std::string_view text, std::string_view title,
            std::function<Task<void>()> onClick, bool disabled = false, std::string_view cls = "btn") {
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", id);
    b.AddAttribute("class", cls);
    if (!title.empty()) b.AddAttribute("title", title);
    if (disabled) b.AddAttribute("disabled", true);
    b.OnClick([onClick = std::move(onClick)]() { return onClick(); });
    b.AddContent(text);
    b.CloseElement();
}

void DockButton(RenderTreeBuilder& b, const SidePanelProps& p, std::string_view id) {
    const bool docked = p.State->profileDockOpen;
    Button(b, id, docked ? "Undock" : "Dock", docked ? "Show the editor here in the side panel" : "Dock the editor beside the viewport",
           p.ToggleProfileDock, false, "btn btn-small");
}

void DockedNote(RenderTreeBuilder& b) {
    b.OpenElement("p");
    b.AddAttribute("id", Ids::DockedNote);
    b.AddAttribute("class", "hint");
    b.AddContent("The editor is docked beside the viewport.");
    b.CloseElement();
}

void Vessel(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto& m = s.model;
    auto* cmd = p.Shape;
    auto debounced = [cmd]() { cmd->DebouncedRefresh(); };
    Section(
        b, "vessel-section", "Vessel",
        [&] {
            Button(b, Ids::VesselReset, "↺", "Reset the vessel settings to their defaults",
                   [cmd] { return cmd->ResetObjectSettings(); }, false, "btn btn-icon");
        },
        [&] {
            b.OpenElement("div");
            b.AddAttribute("class", "field-row");
            Label(b, Ids::Name, "Name");
            b.OpenElement("input");
            b.AddAttribute("id", Ids::Name);
            b.AddAttribute("type", "text");
            b.BindValue(m.Name, "change", [cmd] { cmd->MarkDirty(); });
            b.CloseElement();
            b.CloseElement();

            b.OpenElement("div");
            b.AddAttribute("class", "field-row");
            b.Element("span", [&] { b.AddContent("Design mode"); });
            b.AddComponent<CustomDropdown<Models::ModelingMode>>([&](CustomDropdown<Models::ModelingMode>& d) {
                d.Id = std::string(Ids::Mode);
                d.Value = m.Mode;
                d.Items = DropdownTables::Get().ModeItems;
                d.AriaLabel = std::string("Design mode");
                d.ValueChanged = Platform::EventCallback<Models::ModelingMode>(p.Owner, [cmd](Models::ModelingMode v) {
                    cmd->Model().Mode = v;
                    return cmd->OnModeChanged();
                });
            });
            b.CloseElement();

            const double maxH = SC::MaxModelHeight(m), maxD = SC::MaxModelDiameter(m);
            auto sizeChanged = [cmd]() -> Task<void> { co_await cmd->OnSizeInputChanged(); };
            b.OpenElement("div");
            b.AddAttribute("class", "field-pair");
            b.OpenElement("div");
            b.Element("span", [&] {
                b.AddAttribute("id", Ids::HeightLimit);
                b.AddAttribute("class", "hint");
                b.AddContent("max " + FormatFixed(maxH, 0, 0) + " mm");
            });
            NumberRow(b, Ids::Height, "Height (mm)", m.Height, 10, 1, sizeChanged, maxH);
            b.CloseElement();
            b.OpenElement("div");
            b.Element("span", [&] {
                b.AddAttribute("id", Ids::DiameterLimit);
                b.AddAttribute("class", "hint");
                b.AddContent("max " + FormatFixed(maxD, 0, 0) + " mm");
            });
            NumberRow(b, Ids::Diameter, "Diameter (mm)", m.Diameter, 10, 1, sizeChanged, maxD);
            b.CloseElement();
            b.CloseElement();

            NumberRow(b, Ids::ScaleUniform, "Uniform scale", m.ScaleUniform, 0.05, 0.05, debounced);
            NumberRow(b, Ids::ScaleX, "Scale X", m.ScaleX, 0.05, 0.05, debounced);
            NumberRow(b, Ids::ScaleY, "Scale Y", m.ScaleY, 0.05, 0.05, debounced);
            NumberRow(b, Ids::ScaleZ, "Scale Z", m.ScaleZ, 0.05, 0.05, debounced);

            b.OpenElement("div");
            b.AddAttribute("class", "field-row scale-row");
            NumberRow(b, Ids::ScaleFactor, "Scale factor", s.quickScaleFactor, 0.05, 0.05);
            Button(b, Ids::ScaleApply, "Apply", "Scale height and diameter by the factor",
                   [cmd, &s] { return cmd->ApplyScaleOpQuick(s.quickScaleFactor); });
            constexpr std::array<std::pair<double, std::string_view>, 5> quick{
                {{0.5, "×0.5"}, {0.75, "×0.75"}, {1.25, "×1.25"}, {1.5, "×1.5"}, {2.0, "×2"}}};
            for (size_t i = 0; i < quick.size(); ++i) {
                const double f = quick[i].first;
                Button(b, std::string(Ids::QuickScalePrefix) + std::to_string(i), quick[i].second,
                       "Scale height and diameter by " + FormatFixed(f, 0, 2), [cmd, f] { return cmd->ApplyScaleOpQuick(f); },
                       false, "btn btn-small");
            }
            b.CloseElement();

            b.OpenElement("div");
            b.AddAttribute("class", "field-row");
            b.Element("span", [&] { b.AddContent("Profile shape"); });
            b.AddComponent<CustomDropdown<Models::ProfileMode>>([&](CustomDropdown<Models::ProfileMode>& d) {
                d.Id = std::string(Ids::ProfileShape);
                d.Value = m.ProfileShape;
                d.Items = DropdownTables::Get().ProfileShapeItems;
                d.AriaLabel = std::string("Profile shape");
                d.ValueChanged = Platform::EventCallback<Models::ProfileMode>(p.Owner, [cmd](Models::ProfileMode v) {
                    cmd->Model().ProfileShape = v;
                    cmd->DebouncedRefresh();
                });
            });
            b.CloseElement();
            if (m.ProfileShape == Models::ProfileMode::Chamfered)
                NumberRow(b, Ids::Chamfer, "Chamfer radius (mm)", m.ChamferRadius, 0, 0.5, debounced);
        });
}

void Starters(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    Section(
        b, Ids::StarterSection, "Starter shapes",
        [&] {
            Button(b, Ids::StarterPicker, "⚙", "Choose the starter shapes offered here",
                   [open = p.OpenStarterShapesPicker]() -> Task<void> {
                       if (open) open();
                       co_return;
                   },
                   false, "btn btn-icon");
        },
        [&] {
            const Services::ProfileTemplates::Template* active =
                s.activeProfileTemplate ? SC::FindProfileTemplate(*s.activeProfileTemplate) : nullptr;
            if (active && active->ParameterLabel) {
                b.OpenElement("div");
                b.AddAttribute("class", "field-row starter-param");
                b.Element("span", [&] { b.AddContent(active->Name + ":"); });
                b.AddContent(" ");
                Label(b, Ids::StarterParam, *active->ParameterLabel);
                b.OpenElement("input");
                b.AddAttribute("id", Ids::StarterParam);
                b.AddAttribute("type", "number");
                b.AddAttribute("min", active->MinValue);
                b.AddAttribute("max", active->MaxValue);
                b.AddAttribute("step", 1);
                b.AddAttribute("value", std::to_string(cmd->GetProfileShapeParam(*active)));
                b.OnInput([cmd, active](const ChangeEventArgs& e) { return cmd->SetProfileShapeParam(*active, Text(e)); });
                b.CloseElement();
                b.CloseElement();
            }
            b.OpenElement("div");
            b.AddAttribute("class", "starter-grid");
            for (const auto& t : Services::ProfileTemplates::All()) {
                if (p.ProfileTemplateEnabled && !p.ProfileTemplateEnabled(t.Name)) continue;
                const bool on = s.activeProfileTemplate && *s.activeProfileTemplate == t.Name;
                b.OpenElement("button");
                b.AddAttribute("type", "button");
                b.AddAttribute("id", std::string(Ids::StarterPrefix) + t.Name);
                b.AddAttribute("class", on ? "starter-btn active" : "starter-btn");
                b.AddAttribute("title", "Start from the " + t.Name + " shape");
                b.OnClick([cmd, tp = &t] { return cmd->LoadStarterTemplate(*tp); });
                b.AddMarkupContent(Platform::MarkupString(ProfileIconSvg(t.Build(t.DefaultValue))));
                b.AddContent(" ");
                b.Element("span", [&] { b.AddContent(t.Name); });
                b.CloseElement();
            }
            b.CloseElement();
        });
}

void Profile(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    Section(
        b, Ids::ProfileSection, "Profile", [&] { DockButton(b, p, Ids::ProfileDock); },
        [&] {
            if (s.profileDockOpen) {
                DockedNote(b);
                return;
            }
            auto& m = s.model;
            b.AddComponent<ProfileEditor>([&](ProfileEditor& e) {
                e.Points = &m.RevolutionProfile;
                e.OnChanged = Platform::EventCallback<>(p.Owner, [cmd]() -> Task<void> { co_await cmd->Refresh(); });
                e.ModelHeightMm = m.Height * m.ScaleY * m.ScaleUniform;
                e.ModelDiameterMm = 2 * Models::EffectiveRadiusBaseMm(m) * m.ScaleX * m.ScaleUniform;
            });
        });
}

void LoftingModeSection(RenderTreeBuilder& b, const SidePanelProps& p) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    Section(b, "lofting-section", "Lofting mode", nullptr, [&] {
        b.AddComponent<CustomDropdown<Models::LoftingMode>>([&](CustomDropdown<Models::LoftingMode>& d) {
            d.Id = std::string(Ids::LoftingMode);
            d.Value = m.LoftingMode;
            d.Items = DropdownTables::Get().LoftingModeItems;
            d.AriaLabel = std::string("Lofting mode");
            d.ValueChanged = Platform::EventCallback<Models::LoftingMode>(
                p.Owner, [cmd](Models::LoftingMode v) { return cmd->OnLoftingModeChangedTyped(v); });
        });
        b.Element("p", [&] {
            b.AddAttribute("class", "hint");
            b.AddContent(m.LoftingMode == Models::LoftingMode::CrossSections
                             ? "The vessel runs through the outlines drawn on each layer."
                             : "The vessel blends the ellipses and rectangles placed on each layer.");
        });
        if (m.LoftingMode == Models::LoftingMode::Primitives) {
            const std::string shown = FormatFixed(m.LoftSmoothness, 2, 2);
            Label(b, Ids::LoftSmoothness, "Smoothness " + shown);
            b.OpenElement("input");
            b.AddAttribute("id", Ids::LoftSmoothness);
            b.AddAttribute("type", "range");
            b.AddAttribute("min", 0);
            b.AddAttribute("max", 1);
            b.AddAttribute("step", 0.05);
            b.AddAttribute("value", shown);
            b.OnInput([cmd](const ChangeEventArgs& e) { return cmd->OnLoftSmoothnessChanged(Text(e)); });
            b.CloseElement();
            b.Element("p", [&] {
                b.AddAttribute("class", "hint");
                b.AddContent("Low values keep the shapes crisp; high values melt them together.");
            });
        }
    });
}

void Layers(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
    Section(b, Ids::LayerSection, "Layers", nullptr, [&] {
        b.Element("p", [&] {
            b.AddAttribute("class", "hint");
            b.AddContent("Each layer is an outline at a height of the vessel. Click one to edit it.");
        });
        b.OpenElement("ul");
        b.AddAttribute("id", Ids::LayerList);
        b.AddAttribute("class", "layer-list");
        const auto& layers = s.model.DrawnLayers;
        for (int index : LC::LayersHighestFirst(s.model)) {
            const auto& layer = layers[static_cast<size_t>(index)];
            const int percent = LC::HeightPercent(layer.HeightRatio);
            const std::string pos = std::to_string(index);
            b.OpenElement("li");
            b.AddAttribute("id", std::string(Ids::LayerRowPrefix) + pos);
            b.AddAttribute("class", index == s.selectedLayerIndex ? "layer-row active" : "layer-row");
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
            b.OnClick([] {}, {.StopPropagation = true});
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
            b.OnClick([cmd, index] { return cmd->DeleteLayer(index); }, {.StopPropagation = true});
            b.AddContent("✕");
            b.CloseElement();
            b.CloseElement();
        }
        b.CloseElement();
        b.OpenElement("div");
        b.AddAttribute("class", "button-row");
        Button(b, Ids::LayerAdd, "Add layer", "", [cmd] { return cmd->AddLayer(); });
        Button(b, Ids::LayerDuplicate, "Duplicate layer", "", [cmd] { return cmd->DuplicateActiveLayer(); },
               s.selectedLayerIndex < 0);
        b.CloseElement();
    });
}

void LayerEditor(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    auto* cmd = p.Shape;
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
            auto changed = Platform::EventCallback<>(p.Owner, [cmd]() -> Task<void> { co_await cmd->Refresh(); });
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
                    e.OnRequestPhysicalScale = Platform::EventCallback<double>(
                        p.Owner, [cmd](double f) { return cmd->OnCrossSectionPhysicalScale(f); });
                    e.OnRequestPickShapes = Platform::EventCallback<>(p.Owner, [open = p.OpenCrossSectionShapesPicker] {
                        if (open) open();
                    });
                });
            }
        });
}

void LoftOptions(RenderTreeBuilder& b, const SidePanelProps& p) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    Section(b, "loft-options-section", "Loft options", nullptr, [&] {
        Label(b, Ids::LoftRotate, "Contour rotation " + FormatFixed(m.LoftContourRotate, 0, 0) + "°");
        b.OpenElement("input");
        b.AddAttribute("id", Ids::LoftRotate);
        b.AddAttribute("type", "range");
        b.AddAttribute("min", 0);
        b.AddAttribute("max", 360);
        b.AddAttribute("step", 1);
        b.AddAttribute("value", FormatFixed(m.LoftContourRotate, 0, 3));
        b.OnChange([cmd](const ChangeEventArgs& e) {
            if (auto v = LC::ParseInvariantNumber(Text(e))) {
                cmd->Model().LoftContourRotate = *v;
                cmd->DebouncedRefresh();
            }
        });
        b.CloseElement();
        CheckRow(b, Ids::LoftRandom, "Random loft", m.LoftRandom, [cmd] { cmd->DebouncedRefresh(); });
    });
}

void Image(RenderTreeBuilder& b, const SidePanelProps& p) {
    const MainState& s = *p.State;
    Section(b, Ids::ImageSection, "Image", nullptr, [&] {
        b.Element("p", [&] {
            b.AddAttribute("class", "hint");
            b.AddContent("Turn the outline of a photographed vessel into a profile.");
        });
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Ids::ImagePick);
        b.AddAttribute("class", "btn");
        // One picture at a time: the button waits while the page traces one.
        if (p.PickImage && !s.imageBusy)
            b.OnClick([pick = p.PickImage]() -> Platform::Task<void> { co_await pick(); });
        else
            b.AddAttribute("disabled", true);
        b.AddContent("\xF0\x9F\x96\xBC Choose image\xE2\x80\xA6");
        b.CloseElement();
        if (s.imageStatus && !s.imageStatus->empty()) {
            b.Element("p", [&] {
                b.AddAttribute("id", Ids::ImageStatus);
                b.AddAttribute("class", s.imageStatusIsError ? "panel-note error" : "panel-note");
                if (s.imageBusy) b.AddAttribute("aria-live", "polite");
                b.AddContent(*s.imageStatus);
            });
        }
        if (s.imageBusy) {
            // The page fills the bar as its tracing goes on; the renders leave it alone.
            b.OpenElement("progress");
            b.AddAttribute("id", Ids::ImageProgress);
            b.AddAttribute("class", "image-progress");
            b.AddAttribute("max", 1);
            b.AddAttribute("data-kel-preserve");
            b.AddAttribute("aria-label", *s.imageStatus);
            b.CloseElement();
        }
    });
}

void Wall(RenderTreeBuilder& b, const SidePanelProps& p) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    auto debounced = [cmd]() { cmd->DebouncedRefresh(); };
    Section(b, "wall-section", "Wall", nullptr, [&] {
        CheckRow(b, Ids::ClosedSolid, "Closed solid with walls", m.ClosedSolid, debounced);
        if (!m.ClosedSolid) return;
        auto badge = [&p](std::string_view field) { return p.Badge ? p.Badge(field) : CaptionBadge{}; };
        NumberRow(b, Ids::WallThickness, "Wall thickness (mm)", m.WallThickness, 0.5, 0.1, debounced, 20.0,
                  badge(Services::PrintabilityFields::Wall));
        NumberRow(b, Ids::BottomThickness, "Bottom thickness (mm)", m.BottomThickness, 0.5, 0.1, debounced, 30.0,
                  badge(Services::PrintabilityFields::Bottom));
        CheckRow(b, Ids::OpenTop, "Open top", m.OpenTop, debounced);
    });
}

void BaseLayers(RenderTreeBuilder& b, const SidePanelProps& p) {
    auto& m = p.State->model;
    auto* cmd = p.Shape;
    // Used when printing only: the design changes, the mesh does not.
    auto mark = [cmd] { cmd->MarkDirty(); };
    Section(b, "base-section", "Base layers", nullptr, [&] {
        NumberRow(b, Ids::BaseOffset, "Base layer offset (mm)", m.BaseLayerOffset, 0, 0.5, mark);
        NumberRow(b, Ids::BaseHeight, "Base layer height (mm)", m.BaseLayerHeight, 0.1, 0.1, mark);
        NumberRow(b, Ids::BaseCount, "Base layer count", m.BaseLayerCount, 0, 1, mark, 50.0);
        NumberRow(b, Ids::BaseRatio, "Base layers ratio (%)", m.BaseLayersRatio, 0, 1, mark, 300.0);
    });
}

void ShapeTab(RenderTreeBuilder& b, const SidePanelProps& p) {
    const auto& m = p.State->model;
    const bool revolution = m.Mode == Models::ModelingMode::Revolution;
    const bool loft = m.Mode == Models::ModelingMode::Loft;
    Vessel(b, p);
    if (revolution) {
        Starters(b, p);
        Profile(b, p);
    }
    if (loft && p.SdfLoftAvailable && (p.MultiObjectLoftOn || m.LoftingMode == Models::LoftingMode::Primitives))
        LoftingModeSection(b, p);
    if (loft) {
        Layers(b, p);
        LayerEditor(b, p);
        if (m.LoftingMode != Models::LoftingMode::Primitives) LoftOptions(b, p);
    }
    if (m.Mode == Models::ModelingMode::ImageBased) Image(b, p);
    Wall(b, p);
    BaseLayers(b, p);
}

}  // namespace

void RenderSideTabs(RenderTreeBuilder& b, const SidePanelProps& p) {
    MainState& s = *p.State;
    b.OpenElement("div");
    b.AddAttribute("class", "side-tab-row");
    b.AddAttribute("role", "tablist");
    for (const auto& tab : Tabs) {
        if (tab.Key == Ids::PrintTab && !p.PrinterSimulationOn) continue;
        const bool on = s.activeSidePanelTab == tab.Key;
        b.OpenElement("button");
        b.AddAttribute("type", "button");
        b.AddAttribute("id", Ids::TabId(tab.Key));
        b.AddAttribute("class", on ? "side-tab active" : "side-tab");
        b.AddAttribute("role", "tab");
        b.AddAttribute("aria-selected", on ? "true" : "false");
        b.OnClick([&s, key = std::string(tab.Key), shown = p.TabShown]() -> Task<void> {
            s.activeSidePanelTab = key;
            return shown ? shown(key) : Nothing();
        });
        b.Element("span", [&] {
            b.AddAttribute("class", "tab-icon");
            b.AddAttribute("aria-hidden", "true");
            b.AddContent(tab.Icon);
        });
        b.Element("span", [&] { b.AddContent(p.T ? p.T(tab.LabelKey) : std::string(tab.LabelKey)); });
        b.CloseElement();
    }
    b.CloseElement();
}

void RenderSideSection(RenderTreeBuilder& b, const SidePanelProps& p) {
    const std::string& key = p.State->activeSidePanelTab;
    // A print tab left active after its switch went off shows nothing.
    if (key == Ids::PrintTab && !p.PrinterSimulationOn) return;
    b.OpenElement("div");
    b.AddAttribute("id", Ids::BodyId(key));
    b.AddAttribute("class", "side-tab-body");
    b.AddAttribute("role", "tabpanel");
    if (key == Ids::ShapeTab) ShapeTab(b, p);
    else if (p.OtherTab) p.OtherTab(b, key);
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
