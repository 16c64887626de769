#pragma once
// The whole window as one render function over MainState: hidden file inputs, the root container
// with the menu bar, resizer, side panel, editor dock, centre area and status bar, then the
// root-level panels, dialogs and overlays in their stacking order (later ones lie above).
//
// Regions that other parts of the window draw (menus, side-panel tabs, editors, panels, pickers,
// settings, help) come in as hooks; a region without a hook is still placed, empty, with its id.
#include "main_window/common/MainState.h"
#include "main_window/dialogs/Dialogs.h"
#include "main_window/overlays/Overlays.h"
#include "platform/Ui.h"

#include <functional>

namespace Kelmora::Components::Layout {

using RegionHook = std::function<void(Platform::RenderTreeBuilder&)>;

struct FrameHooks {
    // Inside the root container.
    RegionHook MenuBar, SideTabs, SideSection, Dock, ViewportBar, PotteryPanel, ReferencePanel;
    // Inside the centre area after the viewer's element: the dimensions panel.
    RegionHook ViewportOverlay;
    // At the root, over the work area.
    RegionHook GraphEditor, HelpViewer, PickShapes, PatternLibrary, PickPatterns, Settings;

    std::function<void()> CloseAllMenus;
    std::function<Platform::Task<void>()> OnSidebarResizerDown;
    std::function<void(const Platform::ChangeEventArgs&)> OnImageFileSelected;
    std::function<Platform::Task<void>()> AcceptEula, DeclineEula;

    SplashTexts Splash;
    AgreementTexts Agreement;
    Platform::MarkupString AboutBlock{""};
    char DecimalSeparator = '.';
};

// The root container's class list.
std::string RootClass(const MainState& s);

void RenderFrame(Platform::RenderTreeBuilder& b, MainState& s, Dialogs& dialogs, const FrameHooks& hooks);

}  // namespace Kelmora::Components::Layout
