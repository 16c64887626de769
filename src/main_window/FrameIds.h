#pragma once
// Ids and classes of the window frame's regions. Regions that later parts fill keep these ids.
#include <string_view>

namespace Kelmora::Components::Layout::FrameIds {

inline constexpr std::string_view ImageFileInput = "image-file-input";
inline constexpr std::string_view ImageFileTypes = "image/*";

inline constexpr std::string_view Root = "window-root";
inline constexpr std::string_view RootClass = "window-root";
inline constexpr std::string_view DockModifier = "dock-open";
inline constexpr std::string_view SettingsModifier = "settings-open";
inline constexpr std::string_view GraphDockModifier = "graph-docked";
inline constexpr std::string_view PotteryModifier = "pottery-on";
inline constexpr std::string_view PotteryExpandedModifier = "pottery-expanded";
// The docked graph editor's width: prefix, the split percentage (invariant), suffix.
inline constexpr std::string_view GraphWidthPrefix = "--graph-width:";
inline constexpr std::string_view GraphWidthSuffix = "%";

inline constexpr std::string_view MenuBar = "menu-bar";
inline constexpr std::string_view SidebarResizer = "sidebar-resizer";
inline constexpr std::string_view SidePanel = "side-panel";
inline constexpr std::string_view SideTabs = "side-tabs";
inline constexpr std::string_view SideSection = "side-section";
inline constexpr std::string_view EditorDock = "editor-dock";
inline constexpr std::string_view CentreArea = "centre-area";
inline constexpr std::string_view ViewportBar = "viewport-bar";
// The element the 3D viewer draws into; the page owns its content.
inline constexpr std::string_view Viewport = "viewport";
inline constexpr std::string_view PotteryPanel = "pottery-panel";
inline constexpr std::string_view ReferencePanel = "reference-panel";

inline constexpr std::string_view ResizerTooltip = "Drag to resize the side panel";

}  // namespace Kelmora::Components::Layout::FrameIds
