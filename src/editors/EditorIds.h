#pragma once
// Names the shape editors share with the page and the tests: page functions, id prefixes,
// classes and test ids. The page's style sheet and scripts use the same texts.
#include "viewer_bridge/PageFunctions.h"

#include <string_view>

namespace Kelmora::Components::EditorIds {

// Page functions of the canvas bridge (web/src/page/editors.js registers them), from the one table.
inline constexpr std::string_view GetElementRect = Services::PageFn::GetElementRect;
inline constexpr std::string_view CapturePointer = Services::PageFn::CapturePointer;
inline constexpr std::string_view ReleasePointer = Services::PageFn::ReleasePointer;
inline constexpr std::string_view RegisterEditor = Services::PageFn::AttachUndoRedoKeys;
inline constexpr std::string_view UnregisterEditor = Services::PageFn::DetachUndoRedoKeys;
inline constexpr std::string_view SetInteractionState = Services::PageFn::SetDragState;

// The two method names the page calls on a registered editor (undo keys).
inline constexpr std::string_view UndoMethod = "Undo";
inline constexpr std::string_view RedoMethod = "Redo";
// The values of the interaction state; pottery mode sends the same two.
inline constexpr std::string_view InteractionDrag = "drag";
inline constexpr std::string_view InteractionIdle = "idle";

// Canvas ids: a prefix of the editor's own followed by a GUID.
inline constexpr std::string_view ProfileCanvasPrefix = "prof-canvas-";   // 12 characters
inline constexpr std::string_view CrossSectionCanvasPrefix = "xs-cnv-";   // 7 characters
inline constexpr std::string_view PrimitiveCanvasPrefix = "mo-canv-";     // 8 characters

// Shared by the three canvases.
inline constexpr std::string_view CanvasClass = "editor-canvas";
inline constexpr std::string_view CanvasAttribute = "data-editor-canvas";
inline constexpr std::string_view CanvasAttributeValue = "1";
inline constexpr std::string_view ToolbarClass = "editor-toolbar";
inline constexpr std::string_view ToolButtonClass = "editor-tool";
inline constexpr std::string_view ActiveClass = "active";

// Test ids (data-testid) of the editors' parts.
inline constexpr std::string_view ProfileRoot = "profile-editor";
inline constexpr std::string_view ProfileCanvas = "profile-canvas";
inline constexpr std::string_view ProfileHandle = "profile-handle-";  // followed by the point index
inline constexpr std::string_view ProfileAdd = "profile-add";
inline constexpr std::string_view ProfileRemove = "profile-remove";
inline constexpr std::string_view ProfileReset = "profile-reset";
inline constexpr std::string_view ProfileUndo = "profile-undo";
inline constexpr std::string_view ProfileRedo = "profile-redo";
inline constexpr std::string_view ProfileHistoryToggle = "profile-history";
inline constexpr std::string_view ProfileExpand = "profile-expand";
inline constexpr std::string_view ProfileX = "profile-x";
inline constexpr std::string_view ProfileY = "profile-y";
inline constexpr std::string_view ProfileInterpolation = "profile-interp";
inline constexpr std::string_view ProfileHistoryRow = "profile-history-row-";  // followed by k
inline constexpr std::string_view ProfileSilhouette = "profile-silhouette";
inline constexpr std::string_view ProfileHeightLabel = "profile-height";

inline constexpr std::string_view CrossRoot = "cross-editor";
inline constexpr std::string_view CrossCanvas = "cross-canvas";
inline constexpr std::string_view CrossHandle = "cross-handle-";  // followed by the point index
inline constexpr std::string_view CrossPreview = "cross-preview";
inline constexpr std::string_view CrossOutline = "cross-outline";
inline constexpr std::string_view CrossUndo = "cross-undo";
inline constexpr std::string_view CrossRedo = "cross-redo";
inline constexpr std::string_view CrossMode = "cross-mode-";  // followed by the mode number
inline constexpr std::string_view CrossStyle = "cross-style-";  // followed by 0 or 1
inline constexpr std::string_view CrossRotateCw = "cross-rot-cw";
inline constexpr std::string_view CrossRotateCcw = "cross-rot-ccw";
inline constexpr std::string_view CrossShrink = "cross-shrink";
inline constexpr std::string_view CrossGrow = "cross-grow";
inline constexpr std::string_view CrossLeft = "cross-left";
inline constexpr std::string_view CrossUp = "cross-up";
inline constexpr std::string_view CrossDown = "cross-down";
inline constexpr std::string_view CrossRight = "cross-right";
inline constexpr std::string_view CrossCenter = "cross-center";
inline constexpr std::string_view CrossZoomIn = "cross-zoom-in";
inline constexpr std::string_view CrossZoomOut = "cross-zoom-out";
inline constexpr std::string_view CrossZoomReset = "cross-zoom-reset";
inline constexpr std::string_view CrossRemove = "cross-remove";
inline constexpr std::string_view CrossResetCircle = "cross-reset-circle";
inline constexpr std::string_view CrossPickShapes = "cross-pick-shapes";
inline constexpr std::string_view CrossTemplate = "cross-template-";  // followed by the template's name
inline constexpr std::string_view CrossParam = "cross-param";
inline constexpr std::string_view CrossX = "cross-x";
inline constexpr std::string_view CrossZ = "cross-z";
inline constexpr std::string_view CrossGhostPrevious = "cross-ghost-prev";
inline constexpr std::string_view CrossGhostNext = "cross-ghost-next";

inline constexpr std::string_view PrimitiveRoot = "primitive-editor";
inline constexpr std::string_view PrimitiveCanvas = "primitive-canvas";
inline constexpr std::string_view PrimitiveItem = "primitive-item-";    // followed by the index
inline constexpr std::string_view PrimitiveCorner = "primitive-corner-"; // followed by the corner
inline constexpr std::string_view PrimitiveAddEllipse = "primitive-add-ellipse";
inline constexpr std::string_view PrimitiveAddRectangle = "primitive-add-rect";
inline constexpr std::string_view PrimitiveRemove = "primitive-remove";
inline constexpr std::string_view PrimitiveCount = "primitive-count";
inline constexpr std::string_view PrimitiveShapeChoice = "primitive-shape";
inline constexpr std::string_view PrimitiveRotation = "primitive-rotation";

}  // namespace Kelmora::Components::EditorIds
