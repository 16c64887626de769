/*
 * Draws the build-plate and print-path cards and writes edits straight into the shared
 * CeramicModel. A field's Commit callback stores the value and its After callback passes the
 * change on: plate fields through PrintCommands, simulation fields through SimulationChanged or
 * its awaitable twin, which mark the document dirty and refresh a shown path. Handlers run after
 * the render, so they capture the model and service pointers by value, and those objects must
 * outlive them. BuildRenderTree stops without a model, which is why the render methods it calls
 * use Model unchecked.
 */
#include "main_window/side_panel/print/PrintTab.h"

#include "editors/FieldRows.h"
#include "main_window/common/PrintabilityBadge.h"
#include "main_window/side_panel/print/PrintIds.h"
#include "model/BuildPlate.h"
#include "workflow/DocumentPort.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"

#include <cmath>

namespace Kelmora::Components {

using Models::BuildPlate;
using Models::BuildPlateShape;
using Models::PrintSimulationSettings;
using Platform::RenderTreeBuilder;
using Platform::Task;
using namespace Fields;
namespace Ids = Layout::PrintIds;

// The position matters: it becomes the number in the button's id, and the loop in RenderSettings
// runs over a fixed count of 6. A colour added here needs that count and the array size changed as
// well.
const PrintTab::Swatch PrintTab::Swatches[6] = {
    {"#B86B45", "Terracotta"}, {"#C9A27E", "Buff stoneware"}, {"#E8E1D6", "Porcelain"},
    {"#8A5A44", "Red earthenware"}, {"#5E5853", "Black clay"}, {"#A9B3A0", "Celadon slip"},
};

namespace {

// Plate sizes: a plate under 20 mm would shrink the design to 20 mm when it is fitted, so a typed
// 0 is kept at 20.
constexpr NumberLimits PlateSide{Services::MinPlateSideMm, 10000, 1};
// The members are minimum, maximum and step, here with the same lower end as the plate's sides but
// half their upper end.
constexpr NumberLimits PlateHeight{Services::MinPlateSideMm, 5000, 1};
// Print-path numbers (layer height: step and minimum are one value; the clay diameter shares the
// step and the maximum).
constexpr NumberLimits LayerHeight{0.05, 10, 0.05};
// Minimum and step differ here, unlike for the layer height: the smallest diameter is 0.2 mm, and
// from there it moves by 0.05 mm.
constexpr NumberLimits ClayDiameter{0.2, 10, 0.05};
constexpr NumberLimits Droop{0, 10, 0.1};
// The upper and lower ends also keep the number far inside the range of int32_t, to which
// RenderSettings casts it.
constexpr NumberLimits Steps{8, 720, 1, true};

// The state colours the printability badges and the analysis use too.
constexpr std::string_view Fits = Layout::StateLooks::Fine;
// Used for the fit line and also for a large sag in RenderLastPath, so a change here recolours
// both.
constexpr std::string_view NoFit = Layout::StateLooks::Grave;
constexpr std::string_view Ordinary = "#3b2a22";

}  // namespace

// The form for callbacks that cannot be awaited, such as those of number fields and steppers: it
// starts the refresh on the dispatcher and returns at once. The document is marked dirty first,
// and also when there is no preview, because the setting itself has changed either way.
void PrintTab::SimulationChanged() {
    if (Doc) Doc->MarkDirty();
    if (!Path) return;
    // A local copy lets the launched task capture the preview pointer alone instead of the whole
    // component.
    Services::PathPreview* path = Path;
    GetDispatcher().Launch([path]() -> Task<void> { co_await path->RefreshPathIfShown(); });
}

// The same two steps for handlers that return a task, such as the toggles and the colour inputs;
// their event ends only when the refresh is done.
Task<void> PrintTab::SimulationChangedAsync() {
    if (Doc) Doc->MarkDirty();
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

// The plate reference serves for reading during this render only. The handlers go through the
// copied model pointer, so they write to the plate as it is when the event comes.
void PrintTab::RenderPlate(RenderTreeBuilder& b) {
    const Context c{this, Status};
    const BuildPlate& plate = Model->BuildPlate;
    Services::PrintCommands* print = Print;
    Models::CeramicModel* model = Model;
    // Number fields take a plain callback, so the asynchronous command has to be launched here;
    // the toggle below can await the same command directly.
    auto plateChanged = [this, print] {
        if (!print) return;
        GetDispatcher().Launch([print]() -> Task<void> { co_await print->OnPlateFieldChanged(); });
    };
    // Builds the Commit callback for one plate dimension from a pointer to member:
    // size(&BuildPlate::WidthMm) gives a function that writes its argument to WidthMm. One helper
    // thus serves all four dimensions.
    auto size = [model](double BuildPlate::* member) {
        return [model, member](double v) {
            model->BuildPlate.*member = v;
            return true;
        };
    };
    Card(b, Ids::PlateSection, "Build plate", [&] {
        Toggle(b, {.Id = Ids::PlateVisible, .Label = "Show", .Value = plate.Visible, .Commit = [model](bool on) {
            model->BuildPlate.Visible = on;
            return true;
        }, .After = [print]() -> Task<void> {
            if (print) co_await print->OnPlateFieldChanged();
        }, .Title = "Show the build plate under the vessel"});
    }, [&] {
        // The manufacturer list comes from a static function and is there even without print
        // commands; the selection is then empty and choosing does nothing.
        Choice<std::string>(b, c, {.Id = Ids::Manufacturer, .Label = "Manufacturer",
                                   .Value = print ? print->SelectedManufacturer() : std::string(),
                                   .Items = MakeItems(Services::PrintCommands::BuildManufacturerItems()),
                                   .Command = [print](std::string v) -> Task<void> {
                                       if (print) co_await print->OnManufacturerChanged(std::move(v));
                                   }});
        // The selected printer is read from the plate in the model, while the list of choices
        // comes from the print commands and is empty without them.
        Choice<std::string>(b, c, {.Id = Ids::Preset, .Label = "Printer", .Value = plate.PresetKey,
                                   .Items = MakeItems(print ? print->BuildPlatePresetItems()
                                                            : std::vector<DropdownItem<std::string>>{}),
                                   .Command = [print](std::string v) -> Task<void> {
                                       if (print) co_await print->OnBuildPlatePresetChanged(std::move(v));
                                   }});
        Note(b, "Choosing a printer fits the vessel into its build volume.");
        // A null list and an empty one both hide the choice altogether, so no empty dropdown
        // appears.
        if (PrinterConfigs && !PrinterConfigs->empty()) {
            std::vector<DropdownItem<std::string>> configs;
            // The name is both the value and the shown text, so configurations are told apart by
            // name alone and two with the same name could not be distinguished here.
            for (const auto& config : *PrinterConfigs) configs.push_back({config.Name, config.Name, false});
            Choice<std::string>(b, c, {.Id = Ids::PrinterConfig, .Label = "G-code settings",
                                       .Value = Printer ? Printer->Name : std::string(), .Items = MakeItems(std::move(configs)),
                                       .Commit = [print](std::string v) {
                                           if (print) print->OnPresetSelected(v);
                                           return true;
                                       },
                                       .Title = "Line width, layer height and speed of the G-code export"});
        }

        // Any shape other than Rectangular counts as round. The active button, the size fields and
        // the fit text all use this one flag, so they cannot disagree within a render.
        const bool round = plate.Shape != BuildPlateShape::Rectangular;
        Row(b, "Plate shape", [&] {
            const std::string base = "plate-shape-btn";
            Button(b, {.Id = Ids::ShapeRect, .Text = "▭ Rectangular", .Title = "Rectangular plate", .OnClick = [print]() -> Task<void> {
                if (print) co_await print->SetBuildPlateShape(BuildPlateShape::Rectangular);
            }, .Class = round ? base : base + " active"});
            Button(b, {.Id = Ids::ShapeRound, .Text = "◯ Round", .Title = "Round plate", .OnClick = [print]() -> Task<void> {
                if (print) co_await print->SetBuildPlateShape(BuildPlateShape::Round);
            }, .Class = round ? base + " active" : base});
        });
        // Only the dimensions of the current shape are offered. The others stay in the model
        // untouched by these fields.
        if (round) {
            Number(b, c, {.Id = Ids::Diameter, .Label = "Diameter", .Unit = "mm", .Limits = PlateSide, .Value = plate.DiameterMm, .Commit = size(&BuildPlate::DiameterMm), .After = plateChanged});
        } else {
            Number(b, c, {.Id = Ids::Width, .Label = "Width", .Unit = "mm", .Limits = PlateSide, .Value = plate.WidthMm, .Commit = size(&BuildPlate::WidthMm), .After = plateChanged});
            Number(b, c, {.Id = Ids::Depth, .Label = "Depth", .Unit = "mm", .Limits = PlateSide, .Value = plate.DepthMm, .Commit = size(&BuildPlate::DepthMm), .After = plateChanged});
        }
        Number(b, c, {.Id = Ids::Height, .Label = "Build height", .Unit = "mm", .Limits = PlateHeight, .Value = plate.HeightMm, .Commit = size(&BuildPlate::HeightMm), .After = plateChanged});

        // Fit line.
        const auto* preset = Models::BuildPlatePresets::Find(plate.PresetKey);
        // Worked out from the model in each render and not stored, so the line follows a change of
        // the vessel as well as one of the plate.
        const bool fits = Services::ModelFitsBuildPlate(*Model);
        const std::string_view color = fits ? Fits : NoFit;
        b.OpenElement("div");
        b.AddAttribute("id", Ids::Fit);
        b.AddAttribute("class", fits ? "plate-fit fits" : "plate-fit no-fit");
        b.AddAttribute("style", "margin-top:6px;padding:4px 6px;border-left:3px solid " + std::string(color) +
                                    ";background:#faf7f4;font-size:0.85em");
        b.OpenElement("div");
        // An unknown key gives a null preset, and the generic plate names no particular printer;
        // in both cases the line starts with the size.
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
        // The text is prepared outside this method; when it is empty the paragraph is left out
        // rather than drawn blank.
        if (!GCodeCentre.empty()) {
            b.OpenElement("p");
            b.AddAttribute("id", Ids::GCodeCentre);
            b.AddAttribute("class", "panel-note");
            b.AddContent(GCodeCentre);
            b.CloseElement();
        }
    });
}

// Two separate conditions steer this card: the modelling mode enables the button and picks its
// tooltip, while the preview's own state sets its text, its active class and the caption.
void PrintTab::RenderPath(RenderTreeBuilder& b) {
    const bool revolution = Model->Mode == Models::ModelingMode::Revolution;
    // Without a preview service the path counts as hidden, so the button offers to show it.
    const bool shown = Path && Path->Shown();
    Services::PathPreview* path = Path;
    Card(b, Ids::PathSection, "Print path", [&] {
        Button(b, {.Id = Ids::PreviewToggle, .Text = shown ? "Hide path" : "Show path",
                   .Title = revolution ? "Show the simulated print path in the view" : "The path preview needs a revolution design",
                   .OnClick = [path]() -> Task<void> {
                       if (path) co_await path->TogglePathPreview();
                   },
                   .Class = shown ? "panel-head-button active" : "panel-head-button", .Disabled = !revolution});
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

// Values are read through the reference while rendering, whereas the handlers go through the model
// pointer, since the local reference is gone when they run.
void PrintTab::RenderSettings(RenderTreeBuilder& b) {
    const Context c{this, Status};
    PrintSimulationSettings& s = Model->PrintSimulation;
    Models::CeramicModel* model = Model;
    // Two forms of one notification: number fields and steppers take the plain one, toggles the
    // awaitable one.
    auto after = [this] { SimulationChanged(); };
    auto afterTask = [this]() -> Task<void> { co_await SimulationChangedAsync(); };
    // Makes a setter for any setting of type double from its pointer to member. It differs from
    // the slider helper below only in returning a bool, which the number fields' Commit has and
    // the steppers' setter does not.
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

    Number(b, c, {.Id = Ids::LayerHeight, .Label = "Layer height", .Unit = "mm", .Limits = LayerHeight, .Value = s.LayerHeight, .Commit = number(&PrintSimulationSettings::LayerHeight), .After = after});
    Number(b, c, {.Id = Ids::ClayDiameter, .Label = "Clay diameter", .Unit = "mm", .Limits = ClayDiameter, .Value = s.ClayDiameter, .Commit = number(&PrintSimulationSettings::ClayDiameter), .After = after});
    {
        // After the id, the label and the shown text come the lower end, the upper end and the
        // step. Here 0, 1 and 0.05 make 20 steps from one end to the other.
        Stepper(b, c, {Ids::ClayDensity, "Clay density", FormatB(s.ClayDensity) + " g/cm³", 0, 1, 0.05, "How heavy the clay is: heavier clay sags more", "g/cm³"}, s.ClayDensity, slider(&PrintSimulationSettings::ClayDensity), after);
        Number(b, c, {.Id = Ids::Droop, .Label = "Droop coefficient", .Limits = Droop, .Value = s.DroopCoefficient, .Commit = number(&PrintSimulationSettings::DroopCoefficient), .After = after, .Title = "How far an unsupported bead sags per millimetre of overhang"});
    }
    Stepper(b, c, {Ids::GravityScale, "Gravity scale", FormatB(s.GravityScale) + " ×", 0, 3, 0.05, "Strength of gravity in the simulation (0 = none)", "×"}, s.GravityScale, slider(&PrintSimulationSettings::GravityScale), after);
    Stepper(b, c, {Ids::EdgeDrop, "Edge drop", FormatB(s.EdgeDropFactor) + " ×", 0, 2, 0.05, "Extra drop where the bead hangs over an edge", "×"}, s.EdgeDropFactor, slider(&PrintSimulationSettings::EdgeDropFactor), after);
    Stepper(b, c, {Ids::EdgePullback, "Edge pull-back", FormatB(s.EdgePullbackFactor) + " ×", 0, 2, 0.05, "How far an overhanging bead is pulled back towards the wall", "×"}, s.EdgePullbackFactor, slider(&PrintSimulationSettings::EdgePullbackFactor), after);
    Stepper(b, c, {Ids::SettleBias, "Settle bias", FormatB(s.SettleBiasFactor) + " ×", 0, 1, 0.05, "How much each bead settles onto the one below", "×"}, s.SettleBiasFactor, slider(&PrintSimulationSettings::SettleBiasFactor), after);
    {
        // The window is a whole number but the stepper hands over a double. Rounding to the
        // nearest value keeps 6.9999 as 7, where a bare cast would store 6.
        Stepper(b, c, {Ids::Smoothing, "Droop smoothing", std::to_string(s.DroopSmoothingWindow), 1, 31, 1, "Samples averaged when smoothing the droop"}, s.DroopSmoothingWindow, [model](double v) {
                       model->PrintSimulation.DroopSmoothingWindow = static_cast<int32_t>(std::lround(v));
                   }, after);
        Stepper(b, c, {Ids::Jitter, "Per-cell jitter", FormatB(s.PerCellJitter), 0, 1, 0.01, "Random variation of the droop from sample to sample"}, s.PerCellJitter, slider(&PrintSimulationSettings::PerCellJitter), after);
    }
    Number(b, c, {.Id = Ids::Steps, .Label = "Steps per revolution", .Limits = Steps, .Value = static_cast<double>(s.StepsPerRevolution), .Commit = [model](double v) {
        // The cast drops a fraction instead of rounding it, so 90.7 would be stored as 90.
        model->PrintSimulation.StepsPerRevolution = static_cast<int32_t>(v);
        return true;
    }, .After = after});
    Toggle(b, {.Id = Ids::IdealPath, .Label = "Show the ideal path", .Value = s.ShowIdealPath, .Commit = flag(&PrintSimulationSettings::ShowIdealPath), .After = afterTask});
    Toggle(b, {.Id = Ids::Physics, .Label = "Physics simulation (slower)", .Value = s.UsePhysicsSim, .Commit = flag(&PrintSimulationSettings::UsePhysicsSim), .After = afterTask, .Title = "Let the path settle with a mass-spring model"});
    // Switching the physics off removes these steppers but leaves their values in the model, so
    // they show the same numbers when it is switched on again.
    if (s.UsePhysicsSim) {
        b.OpenElement("div");
        b.AddAttribute("class", "print-physics");
        {
            // The three ranges start above zero, unlike those of gravity and edge drop, so the
            // steppers do not offer a spring, a damping or a duration of nothing.
            Stepper(b, c, {Ids::Stiffness, "Spring stiffness", FormatB(s.SpringStiffness) + " ×", 0.05, 5, 0.05, "Stiffness of the clay between samples", "×"}, s.SpringStiffness, slider(&PrintSimulationSettings::SpringStiffness), after);
            Stepper(b, c, {Ids::Damping, "Viscous damping", FormatB(s.ViscousDamping) + " ×", 0.05, 5, 0.05, "How quickly the clay stops moving", "×"}, s.ViscousDamping, slider(&PrintSimulationSettings::ViscousDamping), after);
            Stepper(b, c, {Ids::Duration, "Duration", FormatA(s.SimulationDurationSec) + " s", 0.1, 10, 0.1, "Simulated settling time", "s"}, s.SimulationDurationSec, slider(&PrintSimulationSettings::SimulationDurationSec), after);
        }
        b.CloseElement();
    }

    // Clay colour: the picker and the code, both the same field, stored as typed.
    Row(b, "Clay colour", [&] {
        // Both inputs are built by the same loop with the same value and handler, so an edit in
        // either one shows in both after the next render.
        for (auto [id, type, cls] : {std::tuple{Ids::ClayColor, "color", "clay-color-pick"},
                                     std::tuple{Ids::ClayColorText, "text", "clay-color-code"}}) {
            b.OpenElement("input");
            b.AddAttribute("id", id);
            b.AddAttribute("type", type);
            b.AddAttribute("class", cls);
            b.AddAttribute("aria-label", "Clay colour");
            b.AddAttribute("value", s.ClayColorHex);
            b.OnChange([this, model](const Platform::ChangeEventArgs& e) -> Task<void> {
                const std::string* text = e.Text();
                // An event without text ends here, before the colour is changed or the document
                // marked dirty.
                if (!text) co_return;
                // Stored before the refresh is awaited, so the model already holds the new colour
                // when the path is refreshed.
                model->PrintSimulation.ClayColorHex = *text;
                co_await SimulationChangedAsync();
            });
            b.CloseElement();
        }
    }, Ids::ClayColorText);
    Toggle(b, {.Id = Ids::TubeMode, .Label = "Show the path as clay tubes", .Value = s.TubeMode, .Commit = flag(&PrintSimulationSettings::TubeMode), .After = afterTask});
    Note(b, "Off: a thin line coloured by overhang risk.");
    Row(b, "Clay swatches", [&] {
        for (int i = 0; i < 6; ++i) {
            const Swatch& w = Swatches[i];
            b.OpenElement("button");
            b.AddAttribute("type", "button");
            b.AddAttribute("id", std::string(Ids::SwatchPrefix) + std::to_string(i));
            b.AddAttribute("class", "panel-small-button clay-swatch");
            b.AddAttribute("title", w.Name);
            b.AddAttribute("aria-label", w.Name);
            b.AddAttribute("style", std::string("width:22px;height:22px;background:") + w.Color + ";border-radius:50%");
            // An own string for the handler, used after this loop's locals are gone.
            std::string color = w.Color;
            // Unlike the two inputs above, a swatch does not write ClayColorHex itself but hands
            // its colour to the path preview.
            b.OnClick([this, color]() -> Task<void> {
                if (Doc) Doc->MarkDirty();
                if (Path) co_await Path->SetClayColor(color);
            });
            b.CloseElement();
        }
    });

    // Gravity view.
    Services::PathPreview* path = Path;
    // True only when there is a preview service, a fact the restore button below depends on.
    const bool gravity = path && path->GravityViewActive();
    Row(b, "Gravity view", [&] {
        Button(b, {.Id = Ids::GravityView, .Text = gravity ? "Gravity view on" : "Show with gravity",
                   .Title = "Show the printed clay with its droop instead of the design",
                   .OnClick = [path]() -> Task<void> {
                       if (path) co_await path->RenderWithGravity();
                   },
                   .Class = gravity ? "panel-small-button active" : "panel-small-button"});
        // Inside this branch the path pointer cannot be null, so the restore handler uses it
        // without the check that the other handlers make.
        if (gravity)
            Button(b, {.Id = Ids::RestoreView, .Text = "Back to the design", .Title = "Show the design again",
                       .OnClick = [path]() -> Task<void> { co_await path->RestoreModelView(); },
                       .Class = "panel-small-button"});
    });
    Note(b, "The gravity view follows every change of the design.");

    // Either level may be empty: no pointer at all, or a pointer to a result that does not exist
    // yet. The block appears only when both are set.
    if (LastPath && *LastPath) RenderLastPath(b, **LastPath);
}

// Reads the result during the render only and registers no handlers, so a reference is enough.
void PrintTab::RenderLastPath(RenderTreeBuilder& b, const Models::PathSimulationResult& r) {
    b.OpenElement("div");
    b.AddAttribute("id", Ids::LastPath);
    b.AddAttribute("class", "last-path");
    b.AddAttribute("style", "margin-top:8px;padding:4px 6px;background:#faf7f4;font-size:0.85em;display:flex;flex-direction:column");
    // Writes one label with its value in bold. An empty id or style adds no attribute, and the
    // style sits on the outer span, so a colour applies to the label and the value together.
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
    // The comparison is strict and uses the number itself, not its formatted text: exactly 3.0 mm
    // keeps the ordinary colour and 3.1 mm gets the warning one. The note below names the same
    // limit in words, so the two have to change together.
    const std::string_view sagColor = r.MaxSagMm > 3.0 ? NoFit : Ordinary;
    line("Largest sag: ", FormatA(r.MaxSagMm) + " mm", Ids::LastPathSag, "color:" + std::string(sagColor));
    b.OpenElement("span");
    b.AddAttribute("class", "panel-note");
    b.AddContent("A sag over 3 mm may collapse while printing.");
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components
