/*
 * Changes and reads the open flags kept in MainState. MenuFlag maps a menu to its own flag, and
 * toggling, closing all and testing for an open menu build on it. The view picker has a flag
 * outside that mapping, so those functions handle it separately.
 */
#include "main_window/menu/MenuState.h"

namespace Kelmora::Components::Layout {

bool& MenuFlag(MainState& s, MenuId menu) {
    switch (menu) {
        case MenuId::File: return s.fileMenuOpen;
        case MenuId::Edit: return s.editMenuOpen;
        case MenuId::View: return s.viewMenuOpen;
        case MenuId::Tools: return s.toolsMenuOpen;
        case MenuId::Help: break;
    }
    // Help ends up here, so the function has a flag to return on every path.
    return s.helpMenuOpen;
}

bool IsMenuOpen(const MainState& s, MenuId menu) { return MenuFlag(const_cast<MainState&>(s), menu); }

bool AnyMenuOpen(const MainState& s) {
    for (MenuId m : AllMenus)
        if (IsMenuOpen(s, m)) return true;
    return s.viewPickerOpen;
}

void CloseAllMenus(MainState& s) {
    for (MenuId m : AllMenus) MenuFlag(s, m) = false;
    s.viewPickerOpen = false;
}

void ToggleMenu(MainState& s, MenuId menu) {
    // Read before CloseAllMenus clears the flags; read afterwards, an open menu would count as
    // closed and open again.
    const bool open = !MenuFlag(s, menu);
    CloseAllMenus(s);
    MenuFlag(s, menu) = open;
}

void ToggleViewPicker(MainState& s) {
    s.viewPickerOpen = !s.viewPickerOpen;
    if (s.viewPickerOpen) s.viewMenuOpen = false;
}

void CloseViewPicker(MainState& s) { s.viewPickerOpen = false; }

void CloseForChosenView(MainState& s) {
    s.viewMenuOpen = false;
    s.viewPickerOpen = false;
}

Platform::Task<void> CloseOtherSidePopouts(MainState& s, SidePopout keep,
                                           const std::function<Platform::Task<void>()>& leavePottery) {
    if (keep != SidePopout::ProfileDock && s.profileDockOpen) s.profileDockOpen = false;
    if (keep != SidePopout::GraphEditor && s.graphEditorOpen) s.graphEditorOpen = false;
    // Comes last, so both flags above are settled before the wait. An empty leavePottery skips
    // this step and leaves the mode unchanged.
    if (keep != SidePopout::Pottery && s.pottery.modeOn && leavePottery) co_await leavePottery();
}

}  // namespace Kelmora::Components::Layout
