#pragma once
// Every piece of the main window's state in one record: the current document and configuration,
// the lists filled at initialisation, the refresh bookkeeping, the panels, menus, dialogs and
// overlays. Regions read it; commands change it. Values here are the ones a new window starts with;
// initialisation replaces a few of them from the settings.
//
// Dialog fields live in `dialogs` (DialogState) and the splash, agreement and export overlay in
// `overlays` (OverlayState), the pottery mode's in `pottery` (PotteryState) and the reference
// mesh's in `reference` (ReferenceState), each next to the code that draws them.
#include "files/ModelLibrary.h"
#include "main_window/common/DropdownTables.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/DialogState.h"
#include "main_window/dialogs/PickShapesDialog.h"
#include "main_window/overlays/OverlayState.h"
#include "model/CeramicModel.h"
#include "model/Measures.h"
#include "model/PrinterConfig.h"
#include "platform/Dispatcher.h"
#include "platform/ScriptBridge.h"
#include "viewer_bridge/ViewCommands.h"
#include "workflow/PatternLibraryCommands.h"
#include "workflow/PotteryState.h"
#include "workflow/ReferenceState.h"
#include "workflow/SettingsCommands.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Kelmora::Components::Layout {

// Fixed texts that fields start with, and the choices they are one of.
namespace StateKeys {
inline constexpr const char* SurfaceColor = "#c8a27a";
inline constexpr std::string_view FirstSideTab = SideIds::ShapeTab;
}  // namespace StateKeys

struct MainState {
    // Document and configuration.
    Models::CeramicModel model;
    Models::PrinterConfig printerConfig;
    Models::MeshQuality exportQuality = Models::MeshQuality::High;  // STL and OBJ exports only
    std::string surfaceColorHex = StateKeys::SurfaceColor;
    bool isDirty = false;  // kept by the document (workflow/Document.h), read by the status bar
    std::optional<Services::LibraryEntry> activeLibraryEntry;
    std::optional<std::string> lastSavedStem;
    std::string statusText;

    // Lists filled at initialisation.
    std::vector<std::pair<Models::Texture1DType, std::string>> textures1D;
    std::vector<std::pair<Models::Texture2DType, std::string>> textures2D;
    std::vector<Models::PrinterConfig> printerPresets;
    std::vector<Services::LibraryEntry> libraryEntries;

    // The refresh bookkeeping (single flight, last mesh, height-map cache, debounce and throttle
    // times) lives in the document and its schedule (workflow/Document.h, RefreshSchedule.h).
    bool profileDragActive = false;
    Platform::ObjectReferencePtr profileHandlesRef;
    std::optional<Models::PathSimulationResult> lastPathSimulation;  // while the path preview is on
    double estimatedPrintMinutes = 0;  // the last print-time estimate

    // Panels, tabs and the viewer toggles.
    std::string activeSidePanelTab{StateKeys::FirstSideTab};
    std::string textureTab = TableKeys::TextureTab1D;
    bool graphTreeExpanded = false;
    double quickScaleFactor = 1.5;
    int selectedLayerIndex = -1;  // none
    std::optional<std::string> activeProfileTemplate;
    std::map<std::string, int> profileShapeParams;
    // What the viewport shows (display mode, grid, dimensions): kept by the view commands and the
    // dimension overlay, read by the regions.
    Services::ViewState view;
    // The path preview's and the gravity view's switches live in viewer_bridge/GravityView.
    bool ringEditorOn = false;
    bool profileDockOpen = false;
    bool graphEditorOpen = false;
    bool graphEditorDocked = true;
    double graphEditorSplitPct = 55.0;

    // Menus of the menu bar and the view picker.
    bool fileMenuOpen = false, editMenuOpen = false, viewMenuOpen = false, toolsMenuOpen = false, helpMenuOpen = false;
    bool viewPickerOpen = false;

    // Dialogs, overlays and the other windows over the work area.
    DialogState dialogs;
    OverlayState overlays;
    bool helpViewerVisible = false;
    Services::SettingsDialogState settings;
    Services::PatternLibraryState patternLibrary;
    bool pickPatternsOpen = false;
    PickShapesState pickShapes;

    // Pottery mode.
    Services::PotteryState pottery;

    // Application shell: initialisation done.
    bool initialized = false;

    // Reference mesh shown beside the design.
    Services::ReferenceState reference;

    // Profile traced from an image (the image is shown only; it is never part of the design).
    std::optional<std::string> imageDataUrl;
    std::optional<std::string> imageStatus;
    bool imageStatusIsError = false;
    // The page is tracing an image's outline: the status says so beside a progress bar.
    bool imageBusy = false;
};

// The shape editor of the current mode is docked beside the viewport: a revolution design, or a
// loft design whose selected layer exists. The frame and the dock both ask.
inline bool IsProfileDockVisible(const MainState& s) {
    if (!s.profileDockOpen) return false;
    if (s.model.Mode == Models::ModelingMode::Revolution) return true;
    return s.model.Mode == Models::ModelingMode::Loft && s.selectedLayerIndex >= 0 &&
           static_cast<std::size_t>(s.selectedLayerIndex) < s.model.DrawnLayers.size();
}

}  // namespace Kelmora::Components::Layout
