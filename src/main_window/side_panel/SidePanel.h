#pragma once
// The side panel: the tab row, the frame of the active tab's body and the shape tab (vessel,
// starter shapes, profile, lofting mode, layer list and layer editor, loft options, image, wall
// and base layers). The window picks the renderer of the active tab and draws it into the frame.
#include "main_window/common/MainState.h"
#include "main_window/common/PrintabilityBadge.h"
#include "platform/Ui.h"

#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Services {
class ShapeCommands;
class FileCommands;
class AppSettingsService;
class TextsPort;
}

namespace Kelmora::Components::Layout {

struct SidePanelProps {
    Platform::Component* Owner = nullptr;  // receives the editors' callbacks
    MainState* State = nullptr;
    Services::ShapeCommands* Shape = nullptr;
    const Services::TextsPort* Texts = nullptr;  // the tabs' labels
    bool PrinterSimulationOn = false;
    bool MultiObjectLoftOn = false;
    bool SdfLoftAvailable = false;
    std::function<bool(std::string_view)> ProfileTemplateEnabled;
    std::function<Platform::Task<void>()> ToggleProfileDock;
    // Where the pick-shapes dialog stores the starter and cross-section shapes offered.
    Services::AppSettingsService* Settings = nullptr;
    Services::FileCommands* Files = nullptr;  // the profile traced from a picture
    // Runs after a tab is chosen (the library lists its folder again).
    std::function<Platform::Task<void>(std::string key)> TabShown;
    // The status text: what a number kept in its range says.
    std::function<void(std::string)> Status;
    // The printability badges of the fields' captions (none without a check).
    PrintabilityBadges Badges;
};

void RenderSideTabs(Platform::RenderTreeBuilder& b, const SidePanelProps& p);
void RenderShapeTab(Platform::RenderTreeBuilder& b, const SidePanelProps& p);
// The body of the tab key (its id and role) around what body draws; nothing for the print tab
// while the print simulation is off.
void RenderSideSection(Platform::RenderTreeBuilder& b, std::string_view key, bool printTabOn,
                       const std::function<void()>& body);

}  // namespace Kelmora::Components::Layout
