#pragma once
// The one table of page functions the program calls: their identifier texts (the page registers
// each under exactly this text) and what a caller does when a call fails.
#include <array>
#include <string_view>

namespace Kelmora::Services {

// What the calling operation does when a page call fails (missing, throws, rejects, bad result).
enum class CallFailure {
    Ignored,   // the wrapper swallows it; the caller goes on (a bool/optional result says whether it ran)
    Reported,  // the wrapper hands back the failure's text for the caller to show
    Ends,      // the wrapper throws; the calling operation ends with the failure
    ByCaller,  // ends for some callers and is ignored for others: the wrapper throws, ignoring callers guard it
};

struct PageFunction {
    std::string_view Name;
    CallFailure Failure;
};

namespace PageFn {
// Viewer scene and camera.
inline constexpr std::string_view Init = "viewer.init";
inline constexpr std::string_view SetSurfaceColor = "viewer.setSurfaceColor";
inline constexpr std::string_view SetMesh = "viewer.setMesh";
inline constexpr std::string_view SetPotteryGeometry = "viewer.setPotteryGeometry";
inline constexpr std::string_view ResetMeshRotation = "viewer.resetMeshRotation";
inline constexpr std::string_view SetMeshRotation = "viewer.setMeshRotation";
inline constexpr std::string_view SetModelVisible = "viewer.setModelVisible";
inline constexpr std::string_view ShowPathPreview = "viewer.showPathPreview";
inline constexpr std::string_view ClearPathPreview = "viewer.clearPathPreview";
inline constexpr std::string_view ApplyRendering = "viewer.applyRendering";
inline constexpr std::string_view SetView = "viewer.setView";
inline constexpr std::string_view SetDisplayMode = "viewer.setDisplayMode";
inline constexpr std::string_view SetGrid = "viewer.setGrid";
inline constexpr std::string_view ResetCamera = "viewer.resetCamera";
inline constexpr std::string_view NotifyLayoutChanged = "viewer.notifyLayoutChanged";
inline constexpr std::string_view SetDimensions = "viewer.setDimensions";
inline constexpr std::string_view SetBuildPlate = "viewer.setBuildPlate";
inline constexpr std::string_view SetRingEditorCallbacks = "viewer.setRingEditorCallbacks";
inline constexpr std::string_view ShowRingEditor = "viewer.showRingEditor";
inline constexpr std::string_view HideRingEditor = "viewer.hideRingEditor";
inline constexpr std::string_view ShowLayerHighlight = "viewer.showLayerHighlight";
inline constexpr std::string_view ClearLayerHighlight = "viewer.clearLayerHighlight";
inline constexpr std::string_view CaptureThumbnail = "viewer.captureThumbnail";
inline constexpr std::string_view SetReferenceMesh = "viewer.setReferenceMesh";
inline constexpr std::string_view ClearReferenceMesh = "viewer.clearReferenceMesh";
inline constexpr std::string_view SetReferenceVisible = "viewer.setReferenceVisible";
inline constexpr std::string_view SetReferenceOpacity = "viewer.setReferenceOpacity";
inline constexpr std::string_view SetReferenceTransform = "viewer.setReferenceTransform";
// Page services for the main window, the settings and help.
inline constexpr std::string_view SetDirty = "page.setDirty";
inline constexpr std::string_view Confirm = "page.confirm";
inline constexpr std::string_view CopyText = "page.copyText";
inline constexpr std::string_view SetUiTextScale = "page.setUiTextScale";
inline constexpr std::string_view StartSidebarResize = "page.startSidebarResize";
inline constexpr std::string_view LoadHelpChapter = "page.loadHelpChapter";
inline constexpr std::string_view AttachHelpLinks = "page.attachHelpLinks";
inline constexpr std::string_view DetachHelpLinks = "page.detachHelpLinks";
// Shape editors, texture previews and the graph editor.
inline constexpr std::string_view AttachUndoRedoKeys = "page.registerEditor";
inline constexpr std::string_view DetachUndoRedoKeys = "page.unregisterEditor";
inline constexpr std::string_view GetElementRect = "page.getElementRect";
inline constexpr std::string_view CapturePointer = "page.capturePointer";
inline constexpr std::string_view ReleasePointer = "page.releasePointer";
inline constexpr std::string_view SetDragState = "page.setInteractionState";
inline constexpr std::string_view DrawHeightmap = "page.drawHeightmap";
inline constexpr std::string_view DrawWaveform = "page.drawWaveform";
inline constexpr std::string_view StartSplitResize = "page.startSplitResize";
// Pottery mode.
inline constexpr std::string_view AttachPotteryInput = "viewer.attachPotteryInput";
inline constexpr std::string_view SetSurfaceToolActive = "viewer.setSurfaceToolActive";
inline constexpr std::string_view SetWheelSpeed = "viewer.setWheelSpeed";
inline constexpr std::string_view SetPotteryTool = "viewer.setPotteryTool";
inline constexpr std::string_view SetPotteryPerformance = "viewer.setPotteryPerformance";
inline constexpr std::string_view SetPatternSpacing = "viewer.setPatternSpacing";
inline constexpr std::string_view SetPatternAutoSpace = "viewer.setPatternAutoSpace";
inline constexpr std::string_view ShowToolPreview = "viewer.showToolPreview";
inline constexpr std::string_view ClearPotteryOverlay = "viewer.clearPotteryOverlay";
inline constexpr std::string_view EvaluatePotteryPoints = "viewer.evaluatePotteryPoints";
inline constexpr std::string_view SetPotteryBusy = "viewer.setPotteryBusy";
inline constexpr std::string_view LeavePottery1 = "viewer.leavePottery1";
inline constexpr std::string_view LeavePottery2 = "viewer.leavePottery2";
inline constexpr std::string_view LeavePottery3 = "viewer.leavePottery3";
// Files and libraries.
inline constexpr std::string_view PickTextFile = "page.pickTextFile";
inline constexpr std::string_view ClickElement = "page.clickElement";
inline constexpr std::string_view PickFileAsDataUrl = "page.pickFileAsDataUrl";
inline constexpr std::string_view PickFileAsBase64 = "page.pickFileAsBase64";
inline constexpr std::string_view ExtractContour = "page.extractContour";
inline constexpr std::string_view SaveFileAs = "page.saveFileAs";
inline constexpr std::string_view DownloadBytes = "page.downloadBytes";
inline constexpr std::string_view DownloadText = "page.downloadText";
// Window chrome: the program's shortcut keys.
inline constexpr std::string_view AttachShortcutKeys = "page.attachShortcutKeys";
inline constexpr std::string_view DetachShortcutKeys = "page.detachShortcutKeys";
} // namespace PageFn

// Every page function in table order. The browser test compares this with the page's registry.
inline constexpr std::array<PageFunction, 69> PageFunctions = {{
    {PageFn::Init, CallFailure::Ignored},
    {PageFn::SetSurfaceColor, CallFailure::Ignored},
    {PageFn::SetMesh, CallFailure::Ignored},
    {PageFn::SetPotteryGeometry, CallFailure::Ignored},
    {PageFn::ResetMeshRotation, CallFailure::ByCaller},  // ends for the command and a new model; ignored for a loaded project
    {PageFn::SetMeshRotation, CallFailure::Ends},
    {PageFn::SetModelVisible, CallFailure::Ignored},
    {PageFn::ShowPathPreview, CallFailure::Ignored},
    {PageFn::ClearPathPreview, CallFailure::Ignored},
    {PageFn::ApplyRendering, CallFailure::Reported},
    {PageFn::SetView, CallFailure::Ends},
    {PageFn::SetDisplayMode, CallFailure::Ends},
    {PageFn::SetGrid, CallFailure::Ends},
    {PageFn::ResetCamera, CallFailure::ByCaller},  // ends for the command; ignored for the graph editor
    {PageFn::NotifyLayoutChanged, CallFailure::Ignored},
    {PageFn::SetDimensions, CallFailure::Ignored},
    {PageFn::SetBuildPlate, CallFailure::Ignored},
    {PageFn::SetRingEditorCallbacks, CallFailure::Ignored},
    {PageFn::ShowRingEditor, CallFailure::Ignored},
    {PageFn::HideRingEditor, CallFailure::Ignored},
    {PageFn::ShowLayerHighlight, CallFailure::Ignored},
    {PageFn::ClearLayerHighlight, CallFailure::Ignored},
    {PageFn::CaptureThumbnail, CallFailure::Ignored},
    {PageFn::SetReferenceMesh, CallFailure::Reported},
    {PageFn::ClearReferenceMesh, CallFailure::Ignored},
    {PageFn::SetReferenceVisible, CallFailure::Ignored},
    {PageFn::SetReferenceOpacity, CallFailure::Ignored},
    {PageFn::SetReferenceTransform, CallFailure::Ignored},
    {PageFn::SetDirty, CallFailure::Ignored},
    {PageFn::Confirm, CallFailure::Ignored},  // a failure counts as "no"
    {PageFn::CopyText, CallFailure::Reported},
    {PageFn::SetUiTextScale, CallFailure::Ignored},
    {PageFn::StartSidebarResize, CallFailure::Ignored},
    {PageFn::LoadHelpChapter, CallFailure::Reported},
    {PageFn::AttachHelpLinks, CallFailure::Ignored},
    {PageFn::DetachHelpLinks, CallFailure::Ignored},  // not awaited
    {PageFn::AttachUndoRedoKeys, CallFailure::Ignored},
    {PageFn::DetachUndoRedoKeys, CallFailure::Ignored},  // not awaited
    {PageFn::GetElementRect, CallFailure::Ignored},
    {PageFn::CapturePointer, CallFailure::Ignored},
    {PageFn::ReleasePointer, CallFailure::Ignored},
    {PageFn::SetDragState, CallFailure::Ignored},
    {PageFn::DrawHeightmap, CallFailure::Ends},
    {PageFn::DrawWaveform, CallFailure::Ends},
    {PageFn::StartSplitResize, CallFailure::Ignored},
    {PageFn::AttachPotteryInput, CallFailure::Ignored},
    {PageFn::SetSurfaceToolActive, CallFailure::Ignored},
    {PageFn::SetWheelSpeed, CallFailure::Ignored},
    {PageFn::SetPotteryTool, CallFailure::Ignored},
    {PageFn::SetPotteryPerformance, CallFailure::Ignored},
    {PageFn::SetPatternSpacing, CallFailure::Ignored},
    {PageFn::SetPatternAutoSpace, CallFailure::Ignored},
    {PageFn::ShowToolPreview, CallFailure::Ignored},
    {PageFn::ClearPotteryOverlay, CallFailure::Ignored},
    {PageFn::EvaluatePotteryPoints, CallFailure::Reported},
    {PageFn::SetPotteryBusy, CallFailure::Ignored},
    {PageFn::LeavePottery1, CallFailure::Ignored},
    {PageFn::LeavePottery2, CallFailure::Ignored},
    {PageFn::LeavePottery3, CallFailure::Ignored},
    {PageFn::PickTextFile, CallFailure::Reported},
    {PageFn::ClickElement, CallFailure::Ignored},
    {PageFn::PickFileAsDataUrl, CallFailure::Reported},
    {PageFn::PickFileAsBase64, CallFailure::Reported},
    {PageFn::ExtractContour, CallFailure::Reported},
    {PageFn::SaveFileAs, CallFailure::Reported},
    {PageFn::DownloadBytes, CallFailure::Reported},
    {PageFn::DownloadText, CallFailure::Reported},
    {PageFn::AttachShortcutKeys, CallFailure::Ignored},
    {PageFn::DetachShortcutKeys, CallFailure::Ignored},  // not awaited
}};

// The pottery functions (table rows 46 to 59); the viewer registers them with the pottery tools.
inline constexpr std::size_t FirstPotteryFunction = 45;
inline constexpr std::size_t PotteryFunctionCount = 14;

} // namespace Kelmora::Services
