#pragma once
// The docked shape editor beside the viewport: the profile editor for a revolution design, the
// primitive-layer or cross-section editor of the selected layer for a loft design. The frame
// places the column only while the dock is visible (IsProfileDockVisible).
#include "main_window/common/MainState.h"
#include "main_window/menu/MenuEntries.h"
#include "platform/Ui.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Services {
class DocumentPort;
}

namespace Kelmora::Components::Layout {

namespace DockIds {
inline constexpr std::string_view Panel = "dock-panel";
inline constexpr std::string_view Title = "dock-title";
inline constexpr std::string_view Undock = "dock-undock";
}  // namespace DockIds

enum class DockedEditor { None, Profile, PrimitiveLayer, CrossSection };

// Which editor the dock shows for the state, tested in that order.
DockedEditor DockedEditorFor(const MainState& s);

struct DockProps {
    Platform::Component* Owner = nullptr;  // receives the editors' callbacks
    MainState* State = nullptr;
    std::function<std::string(std::string_view)> T;
    MenuCommands* Commands = nullptr;  // the undock button's ProfileDock
    Services::DocumentPort* Doc = nullptr;  // an edit refreshes its mesh; none: edits refresh nothing
    // Neighbour layers shown as ghosts; none when not given.
    std::function<const Models::DrawnCrossSection*(int index, int offset)> ResolveAdjacentLayer;
    std::function<const Models::DrawnCrossSection*(bool below)> GetAdjacentLayer;
    std::function<Platform::Task<void>(double factor)> OnPhysicalScale;
    std::function<Platform::Task<void>()> OnPickShapes;
};

void RenderEditorDock(Platform::RenderTreeBuilder& b, const DockProps& p);

// The layer editors' title: label, the layer's height as a whole percentage, the editor's kind.
std::string DockLayerTitle(const DockProps& p, double heightRatio, DockedEditor kind);

}  // namespace Kelmora::Components::Layout
