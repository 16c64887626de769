// The menu flags and the side pop-outs: one table of (start state, action) -> flags.
#include "main_window/menu/MenuState.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelmora::Components::Layout {
namespace {

// The six flags as a text: F E V T H P, a letter when open, '.' when closed.
std::string Flags(const MainState& s) {
    // Each menu has a fixed position, so the File menu together with the picker reads "F....P".
    std::string out;
    out += s.fileMenuOpen ? 'F' : '.';
    out += s.editMenuOpen ? 'E' : '.';
    out += s.viewMenuOpen ? 'V' : '.';
    out += s.toolsMenuOpen ? 'T' : '.';
    out += s.helpMenuOpen ? 'H' : '.';
    out += s.viewPickerOpen ? 'P' : '.';
    return out;
}

// The reverse of Flags; it needs a text of at least six characters. A letter counts only in its
// own place: "V....." opens nothing, because the first place accepts only F.
void SetFlags(MainState& s, const std::string& f) {
    s.fileMenuOpen = f[0] == 'F';
    s.editMenuOpen = f[1] == 'E';
    s.viewMenuOpen = f[2] == 'V';
    s.toolsMenuOpen = f[3] == 'T';
    s.helpMenuOpen = f[4] == 'H';
    s.viewPickerOpen = f[5] == 'P';
}

// One value for each call the table can make. The order matters only for the number printed when a
// row fails.
enum class Action { File, Edit, View, Tools, Help, Picker, ClosePicker, CloseAll, ChosenView };

void Do(MainState& s, Action a) {
    switch (a) {
        case Action::File: ToggleMenu(s, MenuId::File); break;
        case Action::Edit: ToggleMenu(s, MenuId::Edit); break;
        case Action::View: ToggleMenu(s, MenuId::View); break;
        case Action::Tools: ToggleMenu(s, MenuId::Tools); break;
        case Action::Help: ToggleMenu(s, MenuId::Help); break;
        case Action::Picker: ToggleViewPicker(s); break;
        case Action::ClosePicker: CloseViewPicker(s); break;
        case Action::CloseAll: CloseAllMenus(s); break;
        case Action::ChosenView: CloseForChosenView(s); break;
    }
}

// One row of the table: both texts use the six-place form of Flags, and the action is applied once
// between them.
struct Case {
    const char* start;
    Action action;
    const char* expected;
};

TEST(MenuStateTest, EveryActionFromEveryKindOfStartLeavesTheFlagsTheTableSays) {
    const Case cases[] = {
        {"......", Action::File, "F....."},   // opens
        {"F.....", Action::File, "......"},   // second press closes
        {"F.....", Action::Tools, "...T.."},  // another menu replaces it
        {"..V...", Action::Edit, ".E...."},
        {"....H.", Action::Help, "......"},
        {".....P", Action::Tools, "...T.."},  // a menu closes the picker
        {"F....P", Action::File, "......"},
        {"F.....", Action::Picker, "F....P"},  // the picker leaves other menus open...
        {"..V...", Action::Picker, ".....P"},  // ...but closes the View menu
        {".....P", Action::Picker, "......"},
        {"...T.P", Action::Picker, "...T.."},
        {"...T.P", Action::ClosePicker, "...T.."},
        {"......", Action::ClosePicker, "......"},
        {"F....P", Action::CloseAll, "......"},
        {"..V...", Action::ChosenView, "......"},  // a chosen view closes the View menu and the picker
        {"...T.P", Action::ChosenView, "...T.."},
        {"......", Action::ChosenView, "......"},
    };
    // Each row gets a new state, so rows do not affect one another. For "..V..." with Edit,
    // SetFlags opens View, Do toggles Edit, and Flags must read ".E....": opening one menu has
    // closed the other.
    for (const auto& c : cases) {
        MainState s;
        SetFlags(s, c.start);
        Do(s, c.action);
        // The action is printed as its place in the enum, so 0 is File and 8 is ChosenView.
        EXPECT_EQ(Flags(s), c.expected) << "from " << c.start << " action " << static_cast<int>(c.action);
    }
}

TEST(MenuStateTest, ClosingTheMenusLeavesDialogsPopoutsAndHelpAlone) {
    MainState s;
    SetFlags(s, "..V..P");
    // These are all open at the start, because a closing call that reached too far would otherwise
    // go unnoticed.
    s.helpViewerVisible = s.profileDockOpen = s.settings.open = true;
    s.dialogs.triVisible = true;
    CloseAllMenus(s);
    EXPECT_FALSE(AnyMenuOpen(s));
    EXPECT_TRUE(s.helpViewerVisible && s.profileDockOpen && s.settings.open && s.dialogs.triVisible);
}

// One row: which pop-outs are open, which one to keep, which are open afterwards, and how often
// the callback for leaving pottery runs.
struct PopoutCase {
    bool dock, graph, pottery;
    SidePopout keep;
    bool dockAfter, graphAfter, potteryAfter;
    // It is 1 only where pottery is on and another pop-out is kept. The first row has pottery on
    // but keeps it, so the callback must not run.
    int potteryLeaves;
};

// Keeping a pop-out does not open it: the row with only the graph editor open and ProfileDock kept
// ends with all three closed.
TEST(MenuStateTest, CloseOtherSidePopoutsKeepsOnlyTheNamedOne) {
    const PopoutCase cases[] = {
        {true, true, true, SidePopout::Pottery, false, false, true, 0},
        {false, false, true, SidePopout::GraphEditor, false, false, false, 1},
        {false, true, false, SidePopout::ProfileDock, false, false, false, 0},
        {true, false, false, SidePopout::ProfileDock, true, false, false, 0},
        {true, true, false, SidePopout::GraphEditor, false, true, false, 0},
        {false, false, false, SidePopout::ProfileDock, false, false, false, 0},
    };
    for (const auto& c : cases) {
        Testing::TestRenderer ui;
        MainState s;
        s.profileDockOpen = c.dock;
        s.graphEditorOpen = c.graph;
        s.pottery.modeOn = c.pottery;
        int leaves = 0;
        bool done = false;
        ui.GetDispatcher().Launch([&]() -> Platform::Task<void> {
            // Pottery is left through this callback, which clears modeOn itself; the counter tells
            // a real call from a flag that was simply reset.
            co_await CloseOtherSidePopouts(s, c.keep, [&]() -> Platform::Task<void> {
                ++leaves;
                s.pottery.modeOn = false;
                co_return;
            });
            // Reached only if the awaited call returns. Without this check, a call that hangs
            // after setting the flags would pass.
            done = true;
        });
        ui.Settle();
        EXPECT_TRUE(done);
        EXPECT_EQ(s.profileDockOpen, c.dockAfter);
        EXPECT_EQ(s.graphEditorOpen, c.graphAfter);
        EXPECT_EQ(s.pottery.modeOn, c.potteryAfter);
        EXPECT_EQ(leaves, c.potteryLeaves);
    }
}

TEST(MenuStateTest, AFailureLeavingPotteryEndsTheCommandWithTheOthersClosed) {
    Testing::TestRenderer ui;
    MainState s;
    s.profileDockOpen = s.pottery.modeOn = true;
    bool threw = false;
    ui.GetDispatcher().Launch([&]() -> Platform::Task<void> {
        try {
            // The callback throws before it could clear modeOn. The co_return after the throw is
            // never reached, but it makes the lambda a coroutine, so the error comes out of the
            // awaited task and not out of the call.
            co_await CloseOtherSidePopouts(s, SidePopout::GraphEditor,
                                           []() -> Platform::Task<void> { throw std::runtime_error("viewer gone"); co_return; });
        } catch (const std::runtime_error&) {
            threw = true;
        }
    });
    ui.Settle();
    // The error must reach the caller, so that the command ends here and does not go on to open
    // its own pop-out.
    EXPECT_TRUE(threw);
    // The dock is closed before pottery is left, so it stays closed after the failure, while
    // pottery stays on.
    EXPECT_FALSE(s.profileDockOpen);
    EXPECT_TRUE(s.pottery.modeOn);
}

TEST(MenuStateTest, AnOpeningGuardRefusesASecondOpeningUntilTheFirstEnds) {
    OpeningGuard guard;
    {
        // The opening lasts as long as this object. The inner block ends its life, which frees the
        // guard on every way out, including an exception.
        auto first = guard.TryBegin();
        EXPECT_TRUE(first);
        EXPECT_FALSE(guard.TryBegin());
    }
    EXPECT_FALSE(guard.Busy());
    // A guard that was released can be taken again; it is not used up by its first opening.
    EXPECT_TRUE(guard.TryBegin());
}

}  // namespace
}  // namespace Kelmora::Components::Layout
