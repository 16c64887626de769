// The main component's print side: printer and build-plate commands, the print-path preview, the
// gravity view and clay colour, and the side panel's print tab. The commands live in workflow
// (PrintCommands, PathPreview); here they get the window's fields.
#include "main_window/MainLayout.h"

#include "app/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/side_panel/print/PrintTab.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "printing/PathSimulationService.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/RenderingCommands.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"

namespace Kelmora::Components::Layout {

using Platform::Task;

Services::PrintCommands& MainLayout::Print() {
    if (print_) return *print_;
    Services::PrintFields f;
    f.Model = &State.model;
    f.Printer = &State.printerConfig;
    f.Presets = &State.printerPresets;
    f.EstimatedMinutes = &State.estimatedPrintMinutes;
    f.StatusText = &State.statusText;
    Services::PrintLinks links;
    links.RefreshMesh = [this] { return Doc().RefreshMesh(); };
    links.MarkDirty = [this] { Doc().MarkDirty(); };
    links.DimensionsShown = [this] { return Dimensions().Shown(); };
    links.PushDimensions = [this]() -> Task<void> { co_await Dimensions().PushDimensionsToViewport(State.model); };
    links.Changed = RedrawCall();
    links.StoreDefaultPrinter = [this](const std::string& key) { AppSettings->SetDefaultPrinterPreset(key); };
    links.Text = [this](std::string_view key, std::initializer_list<std::string_view> args) { return Loc->Format(key, args); };
    print_ = std::make_unique<Services::PrintCommands>(*viewer_, Service<Services::AnalysisService>(),
                                                       Service<Services::GCodeService>(), f, std::move(links));
    return *print_;
}

Services::PathPreview& MainLayout::PathPreview() {
    if (pathPreview_) return *pathPreview_;
    Services::PathPreviewFields f;
    f.Model = &State.model;
    f.Shown = &gravity_->PathPreviewShown();
    f.LastResult = &State.lastPathSimulation;
    f.StatusText = &State.statusText;
    Services::PathPreviewLinks links;
    links.T = [this](std::string_view key) { return T(key); };
    links.Changed = RedrawCall();
    pathPreview_ = std::make_unique<Services::PathPreview>(GetDispatcher(), *viewer_,
                                                           Service<Services::PathSimulationService>(), f, std::move(links));
    return *pathPreview_;
}

Task<void> MainLayout::RenderWithGravity() {
    co_await gravity_->RenderWithGravity(State.model, [this]() -> Task<void> {
        (void)co_await PathPreview().RegenerateAndShowPath();
    });
    StateHasChanged();
}

Task<void> MainLayout::RestoreModelView() {
    co_await gravity_->RestoreModelView();
    // The preview is off now: its figures would describe a path no longer shown.
    State.lastPathSimulation.reset();
    StateHasChanged();
}

Task<void> MainLayout::SetClayColor(std::string hex) {
    co_await Services::RenderingCommands::SetClayColor(State.model, std::move(hex),
                                                       [this] { return PathPreview().RefreshPathIfShown(); });
}

void MainLayout::RenderPrintTab(Platform::RenderTreeBuilder& b) {
    b.AddComponent<PrintTab>([this](PrintTab& t) {
        t.Model = &State.model;
        t.Print = &Print();
        t.Path = &PathPreview();
        t.PrinterConfigs = &State.printerPresets;
        t.Printer = &State.printerConfig;
        t.GravityViewActive = gravity_->Active();
        const Services::TextLookup text = [this](std::string_view key, std::initializer_list<std::string_view> args) {
            return Loc ? Loc->Format(key, args) : std::string(key);
        };
        t.GCodeLeftOut = Services::GCodeLeavesOutText(State.model, text);
        t.GCodeCentre = Services::GCodeCentreNote(State.model, State.printerConfig, text);
        t.LastPath = &State.lastPathSimulation;
        t.Status = FieldStatus();
        t.MarkDirty = [this] { Doc().MarkDirty(); };
        t.RenderWithGravity = [this] { return RenderWithGravity(); };
        t.RestoreModelView = [this] { return RestoreModelView(); };
        t.SetClayColor = [this](std::string hex) { return SetClayColor(std::move(hex)); };
    });
}

}  // namespace Kelmora::Components::Layout
