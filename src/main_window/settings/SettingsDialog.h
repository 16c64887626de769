#pragma once
// The settings dialog: header, three tabs (general, rendering, experimental), the active tab and
// the footer with the save-to-file button. Drawn at the root while its state is open; the settings
// commands (workflow/SettingsCommands.h) open and close it.
#include "platform/Ui.h"

#include <functional>
#include <string>

namespace Kelmora::Services {
class AppSettingsService;
class RenderingCommands;
class SettingsCommands;
struct SettingsDialogState;
}  // namespace Kelmora::Services

namespace Kelmora::Components::Layout {

// What the dialog draws from and calls (all must be set).
struct SettingsDialogContext {
    Platform::Component* Receiver = nullptr;  // renders again after the drop-downs' choices
    Services::SettingsDialogState* State = nullptr;
    Services::AppSettingsService* Settings = nullptr;
    Services::SettingsCommands* Commands = nullptr;
    Services::RenderingCommands* Rendering = nullptr;
    std::function<void(std::string)> Status;  // what a typed value kept in range says
};

void RenderSettingsDialog(Platform::RenderTreeBuilder& b, const SettingsDialogContext& c);

// The rendering tab alone (SettingsRenderingTab.cpp); `receiver` re-renders after its events.
void RenderRenderingTab(Platform::RenderTreeBuilder& b, Platform::Component& receiver,
                        Services::RenderingCommands& rendering, std::string_view intro,
                        std::function<void(std::string)> status = {});

}  // namespace Kelmora::Components::Layout
