// The main component's shape commands and side panel: the commands live in ShapeCommands
// (workflow); here they get the window's fields, and the side panel its hooks.
#include "main_window/MainLayout.h"
#include "workflow/FileCommands.h"

#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/PickShapesDialog.h"
#include "main_window/side_panel/SidePanel.h"
#include "meshing/ModelingService.h"
#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/ShapeCommands.h"

namespace Kelmora::Components::Layout {

using Platform::Task;

// Made once, on first use. Every pointer below is kept for the life of the commands, so the
// document, schedule, viewer and page must be set before and must not be replaced afterwards.
Services::ShapeCommands& MainLayout::Shape() {
    if (shape_) return *shape_;
    Services::ShapeFields f;
    f.SelectedLayerIndex = &State.selectedLayerIndex;
    f.StatusText = &State.statusText;
    f.RingEditorOn = &State.ringEditorOn;
    f.ProfileDragActive = &State.profileDragActive;
    f.ActiveProfileTemplate = &State.activeProfileTemplate;
    f.ProfileShapeParams = &State.profileShapeParams;
    f.SurfaceColorHex = &State.surfaceColorHex;
    // The same string the texture tab edits as its dimension choice, so the tab and the shape
    // commands share one value.
    f.TextureChoice = &State.textureTab;
    f.LastSavedStem = &State.lastSavedStem;
    f.ActiveLibraryEntry = &State.activeLibraryEntry;
    Services::ShapeServices sv;
    sv.Doc = document_.get();
    sv.Schedule = schedule_.get();
    sv.Viewer = viewer_.get();
    sv.Page = page_.get();
    sv.Dialogs = &DialogsPort();
    sv.Modeling = Modeling;
    sv.Settings = AppSettings;
    sv.Texts = Loc;
    // Creates the path preview if it is not there yet, so the first call of Shape() also needs the
    // gravity view and the simulation service.
    sv.Path = &PathPreview();
    Services::ShapeLinks links;
    links.SaveDesign = [this]() -> Task<Status> {
        // A handler set in SaveForNewDesign replaces the project save, and its status is passed on
        // unchanged.
        if (SaveForNewDesign) co_return co_await SaveForNewDesign();
        // The project save reports its own failures; a design still unsaved afterwards (cancelled or
        // failed) is kept open.
        co_await Files().SaveProject();
        // The dirty flag is the only evidence of success here. A cancelled file dialog leaves it
        // true and gives Cancelled; a finished save clears it and gives the default status.
        if (State.isDirty) co_return Fail(ErrorKind::Cancelled, "");
        co_return Status();
    };
    shape_ = std::make_unique<Services::ShapeCommands>(sv, f, std::move(links));
    return *shape_;
}

Task<void> MainLayout::NewModel() {
    // The default name is looked up at the moment of the command, so a new design is named in the
    // language then in use.
    co_await Shape().NewModel(T("newDesign.defaultName"));
    StateHasChanged();
}

// The receiver for handle drags is made before the toggle, so that it is ready when the handles
// first appear. It is kept when the editor is switched off and reused the next time. The two names
// are what the page calls, and must change together with it.
Task<void> MainLayout::ToggleRingEditor() {
    if (!State.profileHandlesRef)
        State.profileHandlesRef =
            Js().CreateReference(*this, {Platform::Method("OnProfileHandleDragged", &MainLayout::OnProfileHandleDragged),
                                         Platform::Method("OnProfileHandleDragEnd", &MainLayout::OnProfileHandleDragEnd)});
    co_await Shape().ToggleRingEditor();
    StateHasChanged();
}

// Passes each move on without asking for a redraw, as moves come in quick succession; the redraw
// follows when the drag ends.
void MainLayout::OnProfileHandleDragged(int index, double x, double y) { Shape().OnProfileHandleDragged(index, x, y); }

Task<void> MainLayout::OnProfileHandleDragEnd(int index) {
    co_await Shape().OnProfileHandleDragEnd(index);
    StateHasChanged();
}

void MainLayout::OpenStarterShapesPicker() { PickStarterShapes(State.pickShapes, *AppSettings, *Loc); }
void MainLayout::OpenCrossSectionShapesPicker() { PickCrossSectionShapes(State.pickShapes, *AppSettings, *Loc); }

namespace {
// A function with the key by value, so that the coroutine owns the text for as long as the listing
// takes. Any key but the library tab's finishes at once.
Platform::Task<void> ListLibraryIfShown(MainLayout& m, std::string key) {
    if (key == SideIds::LibraryTab) co_await m.ReloadLibraryAsync();
}
}  // namespace

// The active tab's renderer, by its key, drawn into the side panel's frame.
void MainLayout::RenderSideTab(Platform::RenderTreeBuilder& b, std::string_view key) {
    using Renderer = void (MainLayout::*)(Platform::RenderTreeBuilder&);
    // A new tab needs a row here. A key without one still gets the section's frame, but nothing is
    // drawn inside it.
    static constexpr std::pair<std::string_view, Renderer> Tabs[] = {
        {SideIds::ShapeTab, &MainLayout::RenderShapeSideTab},       {SideIds::TextureTab, &MainLayout::RenderTextureSideTab},
        {SideIds::EffectTab, &MainLayout::RenderEffectSideTab},     {SideIds::AnalysisTab, &MainLayout::RenderAnalysisSideTab},
        {SideIds::PrintTab, &MainLayout::RenderPrintTab},           {SideIds::LibraryTab, &MainLayout::RenderLibrarySideTab},
    };
    // The lambda refers to this call's parameters, so the section has to run it before returning.
    // It stops at the first matching row.
    RenderSideSection(b, key, AppSettings->ExperimentalPrinterSimulation(), [&] {
        for (const auto& [tab, render] : Tabs)
            if (tab == key) return (this->*render)(b);
    });
}

// Built afresh for the tab strip and again for the shape tab, so neither relies on props left from
// an earlier render.
SidePanelProps MainLayout::ShapePanelProps() {
    SidePanelProps p;
    p.Owner = this;
    p.State = &State;
    p.Shape = &Shape();
    p.Texts = Loc;
    p.PrinterSimulationOn = AppSettings->ExperimentalPrinterSimulation();
    p.MultiObjectLoftOn = AppSettings->ExperimentalMultiObjectLoft();
    p.SdfLoftAvailable = document_->SdfLoftAvailable();
    // The set is copied into the lambda, so all the template checks of one render agree even if
    // the settings change meanwhile. A name not in the set counts 0 and is treated as disabled.
    const auto enabled = AppSettings->EnabledProfileTemplates();
    p.ProfileTemplateEnabled = [enabled](std::string_view name) { return enabled.count(std::string(name)) > 0; };
    p.ToggleProfileDock = [this] { return ToggleProfileDock(); };
    p.Settings = AppSettings;
    p.Files = &Files();
    // The folder may have changed meanwhile (another program, a file manager).
    p.TabShown = [this](std::string key) { return ListLibraryIfShown(*this, std::move(key)); };
    p.Badges = {&State.model, Printability};
    p.Status = FieldStatus();
    return p;
}

void MainLayout::RenderShapeSideTab(Platform::RenderTreeBuilder& b) { RenderShapeTab(b, ShapePanelProps()); }

// The strip gets props made now, while the section reads the active tab's key only when it is
// drawn.
void MainLayout::AddShapeHooks(FrameHooks& h) {
    h.SideTabs = [p = ShapePanelProps()](Platform::RenderTreeBuilder& b) { RenderSideTabs(b, p); };
    h.SideSection = [this](Platform::RenderTreeBuilder& b) { RenderSideTab(b, State.activeSidePanelTab); };
}

}  // namespace Kelmora::Components::Layout
