#pragma once
// The settings dialog: header, three tabs (general, rendering, experimental), the active tab and
// the footer with the save-to-file button. Drawn at the root while MainState::settingsOpen is set;
// MainLayout::HelpSettings opens it and CloseSettingsModal closes it.
#include "platform/Ui.h"

namespace Kelmora::Services {
class RenderingCommands;
}

namespace Kelmora::Components::Layout {
class MainLayout;

void RenderSettingsDialog(Platform::RenderTreeBuilder& b, MainLayout& m, Services::RenderingCommands& rendering);

// The rendering tab alone (SettingsRenderingTab.cpp); `receiver` re-renders after its events.
void RenderRenderingTab(Platform::RenderTreeBuilder& b, Platform::Component& receiver,
                        Services::RenderingCommands& rendering, std::string_view intro);

}  // namespace Kelmora::Components::Layout
