// The main component's print side: printer and build-plate commands, the print-path preview with
// the gravity view and clay colour, and the side panel's print tab. The commands live in workflow
// (PrintCommands, PathPreview); here they get the window's fields and the objects they use.
#include "main_window/MainLayout.h"

#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "main_window/side_panel/print/PrintTab.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "printing/PathSimulationService.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"

namespace Kelmora::Components::Layout {

using Platform::Task;

// Made once, on first use. The viewer, document and dimension overlay must be in place before that
// call, because their raw pointers are copied into the commands and not looked up again.
Services::PrintCommands& MainLayout::Print() {
    if (print_) return *print_;
    Services::PrintServices sv;
    sv.Viewer = viewer_.get();
    sv.Analysis = &Service<Services::AnalysisService>();
    sv.GCode = &Service<Services::GCodeService>();
    sv.Doc = document_.get();
    sv.Dimensions = dimensions_.get();
    sv.Settings = AppSettings;
    sv.Texts = Loc;
    sv.Changed = RedrawCall();
    // These point into State, so a result such as the estimated minutes lands where the window
    // reads it, without copying back.
    Services::PrintFields f;
    f.Model = &State.model;
    f.Printer = &State.printerConfig;
    f.Presets = &State.printerPresets;
    f.EstimatedMinutes = &State.estimatedPrintMinutes;
    f.StatusText = &State.statusText;
    print_ = std::make_unique<Services::PrintCommands>(std::move(sv), f);
    return *print_;
}

Services::PathPreview& MainLayout::PathPreview() {
    if (pathPreview_) return *pathPreview_;
    Services::PathPreviewFields f;
    f.Model = &State.model;
    // The switch belongs to the gravity view, not to State, so both features work on one flag and
    // cannot disagree. It also means gravity_ must exist before the first call.
    f.Shown = &gravity_->PathPreviewShown();
    f.LastResult = &State.lastPathSimulation;
    f.StatusText = &State.statusText;
    pathPreview_ = std::make_unique<Services::PathPreview>(GetDispatcher(), *viewer_,
                                                           Service<Services::PathSimulationService>(), f,
                                                           Services::PathPreviewServices{Loc, gravity_.get(), RedrawCall()});
    return *pathPreview_;
}

// Pointers give the tab live access to the model, presets and printer, whereas the two G-code
// texts and the status are worked out anew each time the tab is filled.
void MainLayout::RenderPrintTab(Platform::RenderTreeBuilder& b) {
    b.AddComponent<PrintTab>([this](PrintTab& t) {
        t.Model = &State.model;
        t.Print = &Print();
        t.Path = &PathPreview();
        t.Doc = document_.get();
        t.PrinterConfigs = &State.printerPresets;
        t.Printer = &State.printerConfig;
        t.GCodeLeftOut = Print().LeavesOutText();
        t.GCodeCentre = Print().CentreNote();
        // Points at the same optional that PathPreview writes its result to, so the tab has to
        // cope with it being empty.
        t.LastPath = &State.lastPathSimulation;
        t.Status = FieldStatus();
    });
}

}  // namespace Kelmora::Components::Layout
