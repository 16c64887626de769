#pragma once
// The open state of the menu bar's five menus and the viewport's view picker, and the rule that
// keeps at most one side pop-out (profile dock, graph editor, pottery panel) open. Everything is
// state in MainState; the render tree draws what the flags say.
//
// At most one menu is open after any toggle. The view picker lives beside the menus: opening it
// closes only the View menu, opening any menu closes it.
#include "main_window/common/MainState.h"
#include "platform/Dispatcher.h"

#include <array>
#include <functional>

namespace Kelmora::Components::Layout {

enum class MenuId { File, Edit, View, Tools, Help };
inline constexpr std::array<MenuId, 5> AllMenus = {MenuId::File, MenuId::Edit, MenuId::View, MenuId::Tools, MenuId::Help};

bool& MenuFlag(MainState& s, MenuId menu);
bool IsMenuOpen(const MainState& s, MenuId menu);
bool AnyMenuOpen(const MainState& s);

// Closes every menu and the view picker; touches no dialog, pop-out or the help viewer.
void CloseAllMenus(MainState& s);
// Opens the menu and closes every other one (and the picker), or closes it when it was open.
void ToggleMenu(MainState& s, MenuId menu);
void ToggleViewPicker(MainState& s);
void CloseViewPicker(MainState& s);
// What choosing a named view does to the menus before the view is sent.
void CloseForChosenView(MainState& s);

enum class SidePopout { ProfileDock = 0, GraphEditor = 1, Pottery = 2 };

// Closes every side pop-out but keep. Pottery mode is left through its own command (it has viewer
// calls of its own); a failure of that command ends this one, the other two staying closed.
Platform::Task<void> CloseOtherSidePopouts(MainState& s, SidePopout keep,
                                           const std::function<Platform::Task<void>()>& leavePottery);

// A command that opens a pop-out holds one of these while it is opening, so a second click in
// the meantime does nothing instead of opening twice or toggling it shut again.
class OpeningGuard {
public:
    class Hold {
    public:
        explicit Hold(bool* busy) : busy_(busy) {}
        Hold(Hold&& o) noexcept : busy_(o.busy_) { o.busy_ = nullptr; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold() {
            if (busy_) *busy_ = false;
        }
        explicit operator bool() const { return busy_ != nullptr; }

    private:
        bool* busy_;
    };
    // An empty hold while another opening is under way.
    Hold TryBegin() {
        if (busy_) return Hold(nullptr);
        busy_ = true;
        return Hold(&busy_);
    }
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

}  // namespace Kelmora::Components::Layout
