#pragma once
// Names the texture graph editor shares with the page, its style sheet and the tests: ids, test
// ids, classes and the fixed literals of its view.
#include <string_view>

namespace Kelmora::Components::GraphEditorIds {

// The canvas id: this prefix (10 characters) followed by a GUID.
inline constexpr std::string_view CanvasPrefix = "tge-canvas";
// The method the page calls through the editor's reference while the divider is dragged.
inline constexpr std::string_view SplitWidthMethod = "SetSplitWidthPct";
// The preset list's value for the empty graph (no preset key looks like it).
inline constexpr std::string_view EmptyGraphChoice = "__empty__";

// The root and its two layouts; the split style is SplitStylePrefix, the percentage, and the
// window's own split suffix (FrameIds::GraphWidthSuffix, "%").
inline constexpr std::string_view Root = "graph-editor";
inline constexpr std::string_view SplitClass = "graph-editor graph-split";
inline constexpr std::string_view FullClass = "graph-editor graph-full";
inline constexpr std::string_view SplitStylePrefix = "width:";
inline constexpr std::string_view SplitStyleSuffix = "%";

inline constexpr std::string_view Divider = "graph-divider";
inline constexpr std::string_view TopBar = "graph-topbar";
inline constexpr std::string_view NodeCount = "graph-node-count";
inline constexpr std::string_view ModeSplit = "graph-mode-split";
inline constexpr std::string_view ModeFull = "graph-mode-full";
inline constexpr std::string_view ModeButtonClass = "graph-mode-btn";
inline constexpr std::string_view ActiveSuffix = " active";
inline constexpr std::string_view Preset = "graph-preset";
inline constexpr std::string_view Clear = "graph-clear";
inline constexpr std::string_view Close = "graph-close";
inline constexpr std::string_view Apply = "graph-apply";
inline constexpr std::string_view ButtonClass = "graph-btn";
// The class the window gives the choice buttons of its dialogs (DialogIds::PrimaryButtonClass).
inline constexpr std::string_view ChoiceButtonClass = "primary-button";

inline constexpr std::string_view Palette = "graph-palette";
inline constexpr std::string_view PaletteAdd = "graph-add-";  // followed by the type key
inline constexpr std::string_view ZoomIn = "graph-zoom-in";
inline constexpr std::string_view ZoomOut = "graph-zoom-out";
inline constexpr std::string_view ZoomReset = "graph-zoom-reset";
inline constexpr std::string_view ZoomReadout = "graph-zoom";
inline constexpr std::string_view Canvas = "graph-canvas";  // test id; the element id is per editor
inline constexpr std::string_view CanvasClass = "graph-canvas";
inline constexpr std::string_view PanningSuffix = " panning";
inline constexpr std::string_view CanvasGroup = "graph-canvas-group";

// Inside the canvas; a node group also carries data-node-id with the node's id.
inline constexpr std::string_view Node = "graph-node";
inline constexpr std::string_view NodeIdAttribute = "data-node-id";
inline constexpr std::string_view SocketAttribute = "data-socket";
inline constexpr std::string_view NodeBody = "graph-node-body";
inline constexpr std::string_view RootSuffix = " root";
inline constexpr std::string_view NodeHeader = "graph-node-header";
inline constexpr std::string_view InputSocket = "graph-in";
inline constexpr std::string_view ConnectedSuffix = " connected";
inline constexpr std::string_view OutputSocket = "graph-out";
inline constexpr std::string_view Wire = "graph-wire";
inline constexpr std::string_view WireHit = "graph-wire-hit";
inline constexpr std::string_view PendingWire = "graph-wire-pending";

inline constexpr std::string_view Inspector = "graph-inspector";
inline constexpr std::string_view ParamPrefix = "graph-param-";    // followed by the parameter key
inline constexpr std::string_view ChoicePrefix = "graph-choice-";  // followed by the choice key
inline constexpr std::string_view ValueSuffix = "-value";
inline constexpr std::string_view SetRoot = "graph-set-root";
inline constexpr std::string_view Delete = "graph-delete";

}  // namespace Kelmora::Components::GraphEditorIds
