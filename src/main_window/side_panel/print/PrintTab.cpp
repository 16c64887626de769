#include "main_window/side_panel/print/PrintTab.h"

#include "editors/CustomDropdown.h"
#include "main_window/PrintabilityBadge.h"
#include "main_window/side_panel/print/PrintIds.h"
#include "main_window/side_panel/texture/PanelRows.h"
#include "model/BuildPlate.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"

#include <cmath>

namespace Kelmora::Components {

using Models::BuildPlate;
using Models::BuildPlateShape;
using Models::PrintSimulationSettings;
using Platform::RenderTreeBuilder;
using Platform::Task;
using namespace SidePanel;
namespace Ids = Layout::PrintIds;

const PrintTab::Swatch PrintTab::Swatches[6] = {
    {"#B86B45", "Terracotta"}, {"#C9A27E", "Buff stoneware"}, {"#E8E1D6", "Porcelain"},
    {"#8A5A44", "Red earthenware"}, {"#5E5853", "Black clay"}, {"#A9B3A0", "Celadon slip"},
};

namespace {

// Plate sizes: a plate under 20 mm would shrink the design to 20 mm when it is fitted, so a typed
// 0 is kept at 20.
constexpr Services::NumberLimits PlateSide{Services::MinPlateSideMm, 10000, 1};
constexpr Services::NumberLimits PlateHeight{Services::MinPlateSideMm, 5000, 1};
// Print-path numbers (layer height: step and minimum are one value; the clay diameter shares the
// step and the maximum).
constexpr Services::NumberLimits LayerHeight{0.05, 10, 0.05};
constexpr Services::NumberLimits ClayDiameter{0.2, 10, 0.05};
constexpr Services::NumberLimits Droop{0, 10, 0.1};
constexpr Services::NumberLimits Steps{8, 720, 1, true};

// The state colours the printability badges and the analysis use too.
constexpr std::string_view Fits = Layout::StateLooks::Fine;
constexpr std::string_view NoFit = Layout::StateLooks::Grave;
constexpr std::string_view Ordinary = "#3b2a22";

void Button(RenderTreeBuilder& b, std::string_view id, std::string_view cls, std::string_view text, std::string_view title,
            std::function<Task<void>()> onClick, bool disabled = false) {
    b.OpenElement("button");
    b.AddAttribute("type", "button");
    b.AddAttribute("id", id);
    b.AddAttribute("class", cls);
    if (!title.empty()) b.AddAttribute("title", title);
    if (disabled) b.AddAttribute("disabled", true);
    b.OnClick([onClick = std::move(onClick)]() -> Task<void> {
        if (onClick) co_await onClick();
    });
    b.AddContent(text);
    b.CloseElement();
}

template <class F>
void Field(RenderTreeBuilder& b, std::string_view style, F body) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field");
    if (!style.empty()) b.AddAttribute("style", style);
    body();
    b.CloseElement();
}

void Group(RenderTreeBuilder& b, const std::function<void()>& body) {
    b.OpenElement("div");
    b.AddAttribute("class", "print-group");
    b.AddAttribute("style", "display:flex;gap:8px;flex-wrap:wrap");
    body();
    b.CloseElement();
}

}  // namespace

void PrintTab::SimulationChanged() {
    if (MarkDirty) MarkDirty();
    if (!Path) return;
    Services::PathPreview* path = Path;
    GetDispatcher().Launch([path]() -> Task<void> { co_await path->RefreshPathIfShown(); });
}

Task<void> PrintTab::SimulationChangedAsync() {
    if (MarkDirty) MarkDirty();
    if (Path) co_await Path->RefreshPathIfShown();
}

void PrintTab::BuildRenderTree(RenderTreeBuilder& b) {
    if (!Model) return;
    b.OpenElement("div");
    b.AddAttribute("class", "print-tab");
    b.AddAttribute("id", Ids::Tab);
    RenderPlate(b);
    RenderPath(b);
    b.CloseElement();
}

void PrintTab::RenderPlate(RenderTreeBuilder& b) {
    const BuildPlate& plate = Model->BuildPlate;
    Services::PrintCommands* print = Print;
    Models::CeramicModel* model = Model;
    auto plateChanged = [this, print] {
        if (!print) return;
        GetDispatcher().Launch([print]() -> Task<void> { co_await print->OnPlateFieldChanged(); });
    };
    auto size = [model](double BuildPlate::* member) {
        return [model, member](double v) {
            model->BuildPlate.*member = v;
            return true;
        };
    };
    Card(b, Ids::PlateSection, "Build plate", [&] {
        CheckField(b, Ids::PlateVisible, "Show", plate.Visible, [model](bool on) {
            model->BuildPlate.Visible = on;
            return true;
        }, [print]() -> Task<void> {
            if (print) co_await print->OnPlateFieldChanged();
        }, "Show the build plate under the vessel");
    }, [&] {
        Group(b, [&] {
            Field(b, {}, [&] {
                b.OpenElement("label");
                b.AddAttribute("class", "panel-label");
                b.AddContent("Manufacturer");
                b.CloseElement();
                b.AddComponent<CustomDropdown<std::string>>([&](CustomDropdown<std::string>& d) {
                    d.Value = print ? print->SelectedManufacturer() : std::string();
                    d.Items = MakeItems(Services::PrintCommands::BuildManufacturerItems());
                    d.Id = std::string(Ids::Manufacturer);
                    d.AriaLabel = std::optional<std::string>("Manufacturer");
                    d.ValueChanged = Platform::EventCallback<std::string>(this, [print](std::string v) -> Task<void> {
                        if (print) co_await print->OnManufacturerChanged(std::move(v));
                    });
                });
            });
            Field(b, {}, [&] {
                b.OpenElement("label");
                b.AddAttribute("class", "panel-label");
                b.AddContent("Printer");
                b.CloseElement();
                b.AddComponent<CustomDropdown<std::string>>([&](CustomDropdown<std::string>& d) {
                    d.Value = plate.PresetKey;
                    d.Items = MakeItems(print ? print->BuildPlatePresetItems()
                                              : std::vector<DropdownItem<std::string>>{});
                    d.Id = std::string(Ids::Preset);
                    d.AriaLabel = std::optional<std::string>("Printer");
                    d.ValueChanged = Platform::EventCallback<std::string>(this, [print](std::string v) -> Task<void> {
                        if (print) co_await print->OnBuildPlatePresetChanged(std::move(v));
                    });
                });
            });
        });
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddContent("Choosing a printer fits the vessel into its build volume.");
        b.CloseElement();
        if (PrinterConfigs && !PrinterConfigs->empty()) {
            Field(b, {}, [&] {
                b.OpenElement("label");
                b.AddAttribute("class", "panel-label");
                b.AddContent("G-code settings");
                b.CloseElement();
                std::vector<DropdownItem<std::string>> configs;
                for (const auto& c : *PrinterConfigs) configs.push_back({c.Name, c.Name, false});
                b.AddComponent<CustomDropdown<std::string>>([&](CustomDropdown<std::string>& d) {
                    d.Value = Printer ? Printer->Name : std::string();
                    d.Items = MakeItems(std::move(configs));
                    d.Id = std::string(Ids::PrinterConfig);
                    d.Title = std::optional<std::string>("Line width, layer height and speed of the G-code export");
                    d.AriaLabel = std::optional<std::string>("G-code settings");
                    d.ValueChanged = Platform::EventCallback<std::string>(this, [print](std::string v) {
                        if (print) print->OnPresetSelected(v);
                    });
                });
            });
        }

        const bool round = plate.Shape != BuildPlateShape::Rectangular;
        Field(b, {}, [&] {
            b.OpenElement("label");
            b.AddAttribute("class", "panel-label");
            b.AddContent("Plate shape");
            b.CloseElement();
            b.OpenElement("div");
            b.AddAttribute("style", "display:flex;gap:4px");
            const std::string base = "plate-shape-btn";
            Button(b, Ids::ShapeRect, round ? base : base + " active", "▭ Rectangular", "Rectangular plate", [print]() -> Task<void> {
                if (print) co_await print->SetBuildPlateShape(BuildPlateShape::Rectangular);
            });
            Button(b, Ids::ShapeRound, round ? base + " active" : base, "◯ Round", "Round plate", [print]() -> Task<void> {
                if (print) co_await print->SetBuildPlateShape(BuildPlateShape::Round);
            });
            b.CloseElement();
        });
        if (round) {
            NumberField(b, Ids::Diameter, "Diameter (mm)", plate.DiameterMm, PlateSide, size(&BuildPlate::DiameterMm),
                        plateChanged);
        } else {
            Group(b, [&] {
                NumberField(b, Ids::Width, "Width (mm)", plate.WidthMm, PlateSide, size(&BuildPlate::WidthMm), plateChanged);
                NumberField(b, Ids::Depth, "Depth (mm)", plate.DepthMm, PlateSide, size(&BuildPlate::DepthMm), plateChanged);
            });
        }
        NumberField(b, Ids::Height, "Build height (mm)", plate.HeightMm, PlateHeight, size(&BuildPlate::HeightMm),
                    plateChanged);

        // Fit line.
        const auto* preset = Models::BuildPlatePresets::Find(plate.PresetKey);
        const bool fits = Services::ModelFitsBuildPlate(*Model);
        const std::string_view color = fits ? Fits : NoFit;
        b.OpenElement("div");
        b.AddAttribute("id", Ids::Fit);
        b.AddAttribute("class", fits ? "plate-fit fits" : "plate-fit no-fit");
        b.AddAttribute("style", "margin-top:6px;padding:4px 6px;border-left:3px solid " + std::string(color) +
                                    ";background:#faf7f4;font-size:0.85em");
        b.OpenElement("div");
        if (preset && preset->Key != Models::GenericPlateKey) {
            b.OpenElement("span");
            b.AddAttribute("id", Ids::FitPreset);
            b.OpenElement("b");
            b.AddContent(preset->Manufacturer);
            b.CloseElement();
            b.AddContent(" ");
            b.OpenElement("b");
            b.AddContent(preset->Model);
            b.CloseElement();
            b.AddContent(" · ");
            b.CloseElement();
        }
        b.OpenElement("span");
        b.AddAttribute("id", Ids::FitSize);
        if (round) b.AddContent("⌀ " + FormatC(plate.DiameterMm) + " mm");
        else b.AddContent(FormatC(plate.WidthMm) + " × " + FormatC(plate.DepthMm) + " mm");
        b.AddContent(" · " + FormatC(plate.HeightMm) + " mm high");
        b.CloseElement();
        b.OpenElement("div");
        b.AddAttribute("id", Ids::FitBadge);
        b.AddAttribute("style", "font-weight:600;color:" + std::string(color) + ";margin-top:2px");
        b.AddContent(fits ? "✓ The vessel fits this plate" : "✗ The vessel does not fit this plate");
        b.CloseElement();
        b.CloseElement();
        b.CloseElement();
        if (!GCodeCentre.empty()) {
            b.OpenElement("p");
            b.AddAttribute("id", Ids::GCodeCentre);
            b.AddAttribute("class", "panel-note");
            b.AddContent(GCodeCentre);
            b.CloseElement();
        }
    });
}

void PrintTab::RenderPath(RenderTreeBuilder& b) {
    const bool revolution = Model->Mode == Models::ModelingMode::Revolution;
    const bool shown = Path && Path->Shown();
    Services::PathPreview* path = Path;
    Card(b, Ids::PathSection, "Print path", [&] {
        Button(b, Ids::PreviewToggle, shown ? "panel-head-button active" : "panel-head-button",
               shown ? "Hide path" : "Show path",
               revolution ? "Show the simulated print path in the view" : "The path preview needs a revolution design",
               [path]() -> Task<void> {
                   if (path) co_await path->TogglePathPreview();
               },
               !revolution);
    }, [&] {
        // The preview draws the whole surface; the G-code is only the profile's rings.
        if (shown && !GCodeLeftOut.empty()) {
            b.OpenElement("p");
            b.AddAttribute("id", Ids::PathCaption);
            b.AddAttribute("class", "panel-notice");
            b.AddContent(GCodeLeftOut);
            b.CloseElement();
        }
        RenderSettings(b);
    });
}

void PrintTab::RenderSettings(RenderTreeBuilder& b) {
    PrintSimulationSettings& s = Model->PrintSimulation;
    Models::CeramicModel* model = Model;
    auto after = [this] { SimulationChanged(); };
    auto afterTask = [this]() -> Task<void> { co_await SimulationChangedAsync(); };
    auto number = [model](double PrintSimulationSettings::* member) {
        return [model, member](double v) {
            model->PrintSimulation.*member = v;
            return true;
        };
    };
    auto slider = [model](double PrintSimulationSettings::* member) {
        return [model, member](double v) { model->PrintSimulation.*member = v; };
    };
    auto flag = [model](bool PrintSimulationSettings::* member) {
        return [model, member](bool on) {
            model->PrintSimulation.*member = on;
            return true;
        };
    };

    Group(b, [&] {
        NumberField(b, Ids::LayerHeight, "Layer height (mm)", s.LayerHeight, LayerHeight,
                    number(&PrintSimulationSettings::LayerHeight), after);
        NumberField(b, Ids::ClayDiameter, "Clay diameter (mm)", s.ClayDiameter, ClayDiameter,
                    number(&PrintSimulationSettings::ClayDiameter), after);
    });
    {
        StepperRow(b, this, {Ids::ClayDensity, "Clay density", FormatB(s.ClayDensity) + " g/cm³", 0, 1, 0.05,
                             "How heavy the clay is: heavier clay sags more"},
                   s.ClayDensity, slider(&PrintSimulationSettings::ClayDensity), after);
        NumberField(b, Ids::Droop, "Droop coefficient", s.DroopCoefficient, Droop,
                    number(&PrintSimulationSettings::DroopCoefficient), after,
                    "How far an unsupported bead sags per millimetre of overhang");
    }
    StepperRow(b, this, {Ids::GravityScale, "Gravity scale", FormatB(s.GravityScale) + " ×", 0, 3, 0.05,
                         "Strength of gravity in the simulation (0 = none)"},
               s.GravityScale, slider(&PrintSimulationSettings::GravityScale), after);
    StepperRow(b, this, {Ids::EdgeDrop, "Edge drop", FormatB(s.EdgeDropFactor) + " ×", 0, 2, 0.05,
                         "Extra drop where the bead hangs over an edge"},
               s.EdgeDropFactor, slider(&PrintSimulationSettings::EdgeDropFactor), after);
    StepperRow(b, this, {Ids::EdgePullback, "Edge pull-back", FormatB(s.EdgePullbackFactor) + " ×", 0, 2, 0.05,
                         "How far an overhanging bead is pulled back towards the wall"},
               s.EdgePullbackFactor, slider(&PrintSimulationSettings::EdgePullbackFactor), after);
    StepperRow(b, this, {Ids::SettleBias, "Settle bias", FormatB(s.SettleBiasFactor) + " ×", 0, 1, 0.05,
                         "How much each bead settles onto the one below"},
               s.SettleBiasFactor, slider(&PrintSimulationSettings::SettleBiasFactor), after);
    {
        StepperRow(b, this, {Ids::Smoothing, "Droop smoothing", std::to_string(s.DroopSmoothingWindow), 1, 31, 1,
                             "Samples averaged when smoothing the droop"},
                   s.DroopSmoothingWindow, [model](double v) {
                       model->PrintSimulation.DroopSmoothingWindow = static_cast<int32_t>(std::lround(v));
                   }, after);
        StepperRow(b, this, {Ids::Jitter, "Per-cell jitter", FormatB(s.PerCellJitter), 0, 1, 0.01,
                             "Random variation of the droop from sample to sample"},
                   s.PerCellJitter, slider(&PrintSimulationSettings::PerCellJitter), after);
    }
    Group(b, [&] {
        NumberField(b, Ids::Steps, "Steps per revolution", s.StepsPerRevolution, Steps, [model](double v) {
            model->PrintSimulation.StepsPerRevolution = static_cast<int32_t>(v);
            return true;
        }, after);
    });
    Field(b, "margin-top:4px", [&] {
        CheckField(b, Ids::IdealPath, "Show the ideal path", s.ShowIdealPath, flag(&PrintSimulationSettings::ShowIdealPath),
                   afterTask);
    });
    Field(b, "margin-top:4px", [&] {
        CheckField(b, Ids::Physics, "Physics simulation (slower)", s.UsePhysicsSim,
                   flag(&PrintSimulationSettings::UsePhysicsSim), afterTask,
                   "Let the path settle with a mass-spring model");
    });
    if (s.UsePhysicsSim) {
        b.OpenElement("div");
        b.AddAttribute("class", "print-physics");
        {
            StepperRow(b, this, {Ids::Stiffness, "Spring stiffness", FormatB(s.SpringStiffness) + " ×", 0.05, 5, 0.05,
                                 "Stiffness of the clay between samples"},
                       s.SpringStiffness, slider(&PrintSimulationSettings::SpringStiffness), after);
            StepperRow(b, this, {Ids::Damping, "Viscous damping", FormatB(s.ViscousDamping) + " ×", 0.05, 5, 0.05,
                                 "How quickly the clay stops moving"},
                       s.ViscousDamping, slider(&PrintSimulationSettings::ViscousDamping), after);
            StepperRow(b, this, {Ids::Duration, "Duration", FormatA(s.SimulationDurationSec) + " s", 0.1, 10, 0.1,
                                 "Simulated settling time"},
                       s.SimulationDurationSec, slider(&PrintSimulationSettings::SimulationDurationSec), after);
        }
        b.CloseElement();
    }

    // Clay colour: the picker and the code, both the same field, stored as typed.
    Field(b, {}, [&] {
        b.OpenElement("label");
        b.AddAttribute("class", "panel-label");
        b.AddContent("Clay colour");
        b.CloseElement();
        b.OpenElement("div");
        b.AddAttribute("style", "display:flex;gap:6px;align-items:center");
        for (auto [id, type, style] : {std::tuple{Ids::ClayColor, "color", "width:36px;height:24px;padding:0"},
                                       std::tuple{Ids::ClayColorText, "text", "width:90px"}}) {
            b.OpenElement("input");
            b.AddAttribute("id", id);
            b.AddAttribute("type", type);
            b.AddAttribute("style", style);
            b.AddAttribute("value", s.ClayColorHex);
            b.OnChange([this, model](const Platform::ChangeEventArgs& e) -> Task<void> {
                const std::string* text = e.Text();
                if (!text) co_return;
                model->PrintSimulation.ClayColorHex = *text;
                co_await SimulationChangedAsync();
            });
            b.CloseElement();
        }
        b.CloseElement();
    });
    Field(b, "margin-top:4px", [&] {
        CheckField(b, Ids::TubeMode, "Show the path as clay tubes", s.TubeMode, flag(&PrintSimulationSettings::TubeMode),
                   afterTask);
        b.OpenElement("div");
        b.AddAttribute("class", "panel-note");
        b.AddContent("Off: a thin line coloured by overhang risk.");
        b.CloseElement();
    });
    Field(b, "display:flex;gap:4px;flex-wrap:wrap", [&] {
        for (int i = 0; i < 6; ++i) {
            const Swatch& w = Swatches[i];
            b.OpenElement("button");
            b.AddAttribute("type", "button");
            b.AddAttribute("id", std::string(Ids::SwatchPrefix) + std::to_string(i));
            b.AddAttribute("class", "panel-small-button clay-swatch");
            b.AddAttribute("title", w.Name);
            b.AddAttribute("aria-label", w.Name);
            b.AddAttribute("style", std::string("width:22px;height:22px;background:") + w.Color + ";border-radius:50%");
            std::string color = w.Color;
            b.OnClick([this, color]() -> Task<void> {
                if (MarkDirty) MarkDirty();
                if (SetClayColor) co_await SetClayColor(color);
            });
            b.CloseElement();
        }
    });

    // Gravity view.
    b.OpenElement("div");
    b.AddAttribute("class", "panel-field");
    b.AddAttribute("style", "margin-top:8px;padding-top:6px;border-top:1px dashed #e2d8cf");
    b.OpenElement("label");
    b.AddAttribute("class", "panel-label");
    b.AddContent("Gravity view");
    b.CloseElement();
    Button(b, Ids::GravityView, GravityViewActive ? "panel-small-button active" : "panel-small-button",
           GravityViewActive ? "Gravity view on" : "Show with gravity", "Show the printed clay with its droop instead of the design",
           RenderWithGravity);
    if (GravityViewActive)
        Button(b, Ids::RestoreView, "panel-small-button", "Back to the design", "Show the design again", RestoreModelView);
    b.OpenElement("div");
    b.AddAttribute("class", "panel-note");
    b.AddContent("The gravity view follows every change of the design.");
    b.CloseElement();
    b.CloseElement();

    if (LastPath && *LastPath) RenderLastPath(b, **LastPath);
}

void PrintTab::RenderLastPath(RenderTreeBuilder& b, const Models::PathSimulationResult& r) {
    b.OpenElement("div");
    b.AddAttribute("id", Ids::LastPath);
    b.AddAttribute("class", "last-path");
    b.AddAttribute("style", "margin-top:8px;padding:4px 6px;background:#faf7f4;font-size:0.85em;display:flex;flex-direction:column");
    auto line = [&](std::string_view label, const std::string& value, std::string_view id = {}, std::string_view style = {}) {
        b.OpenElement("span");
        if (!id.empty()) b.AddAttribute("id", id);
        if (!style.empty()) b.AddAttribute("style", style);
        b.AddContent(label);
        b.OpenElement("b");
        b.AddContent(value);
        b.CloseElement();
        b.CloseElement();
    };
    line("Path length: ", FormatC(r.TotalPathLengthMm) + " mm");
    line("Revolutions: ", FormatC(r.TotalRevolutions));
    line("Overhang regions: ", std::to_string(r.OverhangRegionCount));
    const std::string_view sagColor = r.MaxSagMm > 3.0 ? NoFit : Ordinary;
    line("Largest sag: ", FormatA(r.MaxSagMm) + " mm", Ids::LastPathSag, "color:" + std::string(sagColor));
    b.OpenElement("span");
    b.AddAttribute("class", "panel-note");
    b.AddContent("A sag over 3 mm may collapse while printing.");
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components
