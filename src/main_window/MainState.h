#pragma once
// Every piece of the main window's state in one record: the current document and configuration,
// the lists filled at initialisation, the refresh bookkeeping, the panels, menus, dialogs and
// overlays. Regions read it; commands change it. Values here are the ones a new window starts with;
// initialisation replaces a few of them from the settings.
//
// Dialog fields live in `dialogs` (DialogState) and the splash, agreement and export overlay in
// `overlays` (OverlayState), each next to the code that draws them.
#include "files/ModelLibrary.h"
#include "main_window/DropdownTables.h"
#include "main_window/dialogs/DialogState.h"
#include "main_window/overlays/OverlayState.h"
#include "model/CeramicModel.h"
#include "model/Measures.h"
#include "model/PrinterConfig.h"
#include "model/RenderingSettings.h"
#include "platform/Dispatcher.h"
#include "platform/ScriptBridge.h"
#include "pottery/PotteryTool.h"
#include "pottery/StampPatterns.h"

#include <chrono>
#include <cmath>
#include <limits>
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
// The viewer's display modes (viewer_bridge/ViewCommands.h).
inline constexpr const char* DisplayModes[3] = {"solid", "wireframe", "xray"};
inline constexpr const char* SurfaceColor = "#c8a27a";
inline constexpr const char* FirstSideTab = "shape";
inline constexpr const char* FirstSettingsSection = "general";
}  // namespace StateKeys

struct MainState {
    using TimePoint = std::chrono::steady_clock::time_point;

    // Document and configuration.
    Models::CeramicModel model;
    Models::PrinterConfig printerConfig;
    Models::RenderingSettings renderingSettings;
    Models::MeshQuality exportQuality = Models::MeshQuality::High;  // STL and OBJ exports only
    std::string surfaceColorHex = StateKeys::SurfaceColor;
    std::string displayMode = StateKeys::DisplayModes[0];
    std::string dimensionUnit{Models::DimensionUnits::Metric};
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
    TimePoint lastDragEndAt = TimePoint::min();
    int meshRotationX = 0, meshRotationY = 0, meshRotationZ = 0;  // degrees
    bool meshRotationResetPending = false;
    Platform::ObjectReferencePtr profileHandlesRef;
    Platform::ObjectReferencePtr potteryCallbackRef;
    std::optional<Models::PathSimulationResult> lastPathSimulation;  // while the path preview is on
    double estimatedPrintMinutes = 0;  // the last print-time estimate

    // Panels, tabs and the viewer toggles.
    std::string activeSidePanelTab = StateKeys::FirstSideTab;
    std::string textureTab = TableKeys::TextureTab1D;
    bool graphTreeExpanded = false;
    double quickScaleFactor = 1.5;
    double imageAspect = 1.0;
    int selectedLayerIndex = -1;  // none
    std::optional<std::string> activeProfileTemplate;
    std::map<std::string, int> profileShapeParams;
    bool gridVisible = true;
    bool dimensionsVisible = false, anatomyVisible = false;
    // The path preview's and the gravity view's switches live in viewer_bridge/GravityView.
    bool ringEditorOn = false;
    bool profileDockOpen = false;
    bool graphEditorOpen = false;
    bool graphEditorDocked = true;
    double graphEditorSplitPct = 55.0;
    std::string renderingJsonText, renderingJsonMessage;
    std::string settingsSection = StateKeys::FirstSettingsSection;

    // Menus of the menu bar and the view picker.
    bool fileMenuOpen = false, editMenuOpen = false, viewMenuOpen = false, toolsMenuOpen = false, helpMenuOpen = false;
    bool viewPickerOpen = false;

    // Dialogs, overlays and the other windows over the work area.
    DialogState dialogs;
    OverlayState overlays;
    bool helpViewerVisible = false;
    bool settingsOpen = false;
    bool patternLibraryOpen = false;
    std::string patternLibraryMessage;
    bool pickShapesOpen = false, pickPatternsOpen = false;
    std::string pickShapesTitle;
    std::vector<std::tuple<std::string, std::string, std::string>> pickShapesItems;
    std::set<std::string> pickShapesStaged;
    std::set<std::string> pickPatternsStaged;

    // Pottery mode.
    bool potteryModeOn = false, potteryPanelExpanded = false, wheelRunning = false, sprayActive = false,
         scaleHoldActive = false, rollerAutoSpace = false;
    PotteryTool potteryTool = PotteryTool::Push;
    double wheelSpeed = 0.6;
    double toolRadiusMm = 8.0;
    double toolStrength = 2.0;
    double markRadiusMm = 8.0;
    double markFalloff = 0.5;
    double toolSizeMm = 8.0;
    double toolInfluence = 1.0;
    Models::PotteryToolShape toolShape = static_cast<Models::PotteryToolShape>(8);
    Models::BladeOrientation bladeOrientation = Models::BladeOrientation::Normal;
    double patternSpacing = 1.0;
    Models::PunchPattern punchPattern = Models::PunchPattern::Circle;
    StampPattern stampPattern = StampPattern::Circle;
    RollerPattern rollerPattern = RollerPattern::Dot;
    double cutRotationDeg = 0;
    double lastHitTheta = std::numeric_limits<double>::quiet_NaN(), lastHitHr = std::numeric_limits<double>::quiet_NaN();
    std::string potteryPerformanceLevel = TableKeys::PerformanceBalanced;
    std::string scaleHoldTarget;

    // Application shell: initialisation done, the settings dialog's message line and what it
    // closed on opening (restored when it closes).
    bool initialized = false;
    std::optional<std::string> settingsMessage;
    bool settingsMessageIsError = false;
    bool settingsOpenedInPottery = false, settingsOpenedWithDock = false, settingsOpenedWithGraphEditor = false;

    // Reference mesh shown beside the design.
    bool templateLoaded = false;
    bool templateVisible = true;
    double templateOpacity = 0.35;
    double templateScale = 1.0;
    std::string templateName;
    int32_t templateTriangleCount = 0;
    double templateMinX = 0, templateMinY = 0, templateMinZ = 0;
    double templateMaxX = 0, templateMaxY = 0, templateMaxZ = 0;
    double templateOffsetX = 0, templateOffsetY = 0, templateOffsetZ = 0;
    double templateRotationX = 0, templateRotationY = 0, templateRotationZ = 0;  // degrees

    // Profile traced from an image (the image is shown only; it is never part of the design).
    std::optional<std::string> imageDataUrl;
    int imageContourPointCount = 0;
    std::optional<std::string> imageStatus;
    bool imageStatusIsError = false;
};

}  // namespace Kelmora::Components::Layout
