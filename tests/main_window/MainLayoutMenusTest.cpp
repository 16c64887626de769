// The menus, the viewport bar and exit in the whole main window on the test renderer.
#include "ShellFixture.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/menu/MenuState.h"
#include "main_window/viewport_bar/ViewportBar.h"
#include "workflow/Document.h"

namespace Kelmora::Testing {
namespace {

namespace DIds = Components::Layout::DialogIds;

// Adds the menu route to exit. The exit entry sits in the File drop-down, so the menu is opened
// first; since menu-file is a toggle, the File menu must be closed when the helper is called.
// Settle lets the exit command run until it quits or waits for an answer.
struct MenusTest : ShellTest {
    void OpenFileMenuAndExit() {
        ui->ById("menu-file").Click();
        ui->ById("menu-exit").Click();
        ui->Settle();
    }
};

TEST_F(MenusTest, MenusOpenByTheirButtonAndCloseOnAClickInThePanelsOrAnEntry) {
    auto& m = Start();
    ui->ById("menu-file").Click();
    EXPECT_TRUE(ui->FindById("menu-file-dropdown"));
    // One click is enough to change menus: opening Tools takes the File drop-down out of the tree.
    ui->ById("menu-tools").Click();
    EXPECT_FALSE(ui->FindById("menu-file-dropdown"));
    EXPECT_TRUE(m.State.toolsMenuOpen);
    ui->ById("menu-tools-dropdown").Click();  // inside the drop-down: stays open
    EXPECT_TRUE(m.State.toolsMenuOpen);
    ui->ById("side-panel").Click();
    EXPECT_FALSE(m.State.toolsMenuOpen);
    // The centre area needs its own check, because the click above only showed that the side panel
    // closes a menu.
    ui->ById("menu-view").Click();
    ui->ById("centre-area").Click();
    EXPECT_FALSE(m.State.viewMenuOpen);
    ui->ById("menu-file").Click();
    // The entries are looked up with the File menu open, because a closed drop-down is not in the
    // tree.
    for (const char* id : {"menu-new", "menu-export-stl", "menu-export-obj", "menu-export-gcode"})
        EXPECT_FALSE(ui->ById(id).Disabled()) << id;
    EXPECT_NE(ui->ById("menu-save").Text().find("Ctrl+S"), std::string::npos);
    EXPECT_FALSE(ui->ById("menu-exit").Disabled());
}

TEST_F(MenusTest, ViewsAndDisplayModesReachTheViewer) {
    auto& m = Start();
    // One click has to show in four places: the call to the viewer, the view state, the active
    // button and the status bar.
    ui->ById("display-wireframe").Click();
    ui->Settle();
    // Asserted first, because the next line dereferences the recorded call.
    ASSERT_TRUE(ui->Page().LastCall("viewer.setDisplayMode"));
    EXPECT_EQ(ui->Page().LastCall("viewer.setDisplayMode")->Args[0], "wireframe");
    EXPECT_EQ(m.State.view.displayMode, "wireframe");
    EXPECT_TRUE(ui->ById("display-wireframe").HasClass("active"));
    EXPECT_EQ(ui->ById("status-display").Text(), "Wireframe");

    ui->ById("menu-view").Click();
    ui->ById("menu-view-top").Click();
    ui->Settle();
    EXPECT_FALSE(m.State.viewMenuOpen);
    EXPECT_EQ(ui->Page().LastCall("viewer.setView")->Args[0], "top");

    // The picker is driven by mousedown on both its button and its entries, while the menus take
    // clicks. Choosing back after top keeps the earlier setView call from satisfying the check.
    ui->ById(Components::Layout::ViewportIds::PickerButton).Mouse("mousedown");
    ui->ById("view-picker-back").Mouse("mousedown");
    ui->Settle();
    EXPECT_FALSE(m.State.viewPickerOpen);
    EXPECT_EQ(ui->Page().LastCall("viewer.setView")->Args[0], "back");

    // The grid starts visible, so a single click must turn it off and send false to the viewer.
    ui->ById("menu-view").Click();
    ui->ById("menu-grid").Click();
    ui->Settle();
    EXPECT_FALSE(m.State.view.gridVisible);
    EXPECT_EQ(ui->Page().LastCall("viewer.setGrid")->Args[0], false);

    ui->ById(Components::Layout::ViewportIds::Dimensions).Click();
    ui->Settle();
    EXPECT_TRUE(ui->FindById(Components::Layout::ViewportIds::Panel));
}

TEST_F(MenusTest, TheSidebarHandleStartsThePageDragForAnyButtonAndIgnoresItsFailure) {
    Start();
    // Button 2 is the right button in DOM mouse events; the drag starts for it as for the default
    // button used below.
    ui->ById("sidebar-resizer").Mouse("mousedown", {.Button = 2});
    EXPECT_EQ(ui->Page().CallCount("page.startSidebarResize"), 1u);
    // From here the page call fails. The handler must still make it, which brings the count to 2,
    // and keep the failure out of the reported errors.
    ui->Page().On("page.startSidebarResize").Fails("no panel", "Error");
    ui->ById("sidebar-resizer").Mouse("mousedown");
    EXPECT_EQ(ui->Page().CallCount("page.startSidebarResize"), 2u);
    EXPECT_TRUE(ui->Errors().empty());
}

TEST_F(MenusTest, ExitQuitsAtOnceWithoutChanges) {
    Start();
    OpenFileMenuAndExit();
    EXPECT_EQ(host.Quits, 1);
    EXPECT_FALSE(ui->FindById(DIds::Tri));
}

TEST_F(MenusTest, ExitWithChangesAsksAndKeepsTheWindowUnlessDiscarded) {
    auto& m = Start();
    // The dirty flag makes exit ask first. The name holds only spaces, so the question must fall
    // back to the default model name.
    ui->OnUi([&] { m.State.isDirty = true; m.State.model.Name = "  "; });
    OpenFileMenuAndExit();
    ASSERT_TRUE(ui->FindById(DIds::Tri));
    EXPECT_NE(ui->ById(DIds::Tri).Text().find(std::string(Models::DefaultModelName)), std::string::npos);
    // The menu has to be closed behind the question; otherwise the next OpenFileMenuAndExit would
    // toggle it shut and find no exit entry.
    EXPECT_FALSE(m.State.fileMenuOpen);

    ui->ById(DIds::TriCancel).Click();
    ui->Settle();
    EXPECT_EQ(host.Quits, 0);
    EXPECT_TRUE(m.State.isDirty);

    // A save that fails says so, and the window stays with its changes.
    ui->OnUi([&] {
        // Replaces the save that the first button runs with one that fails. Exit must then stop:
        // no quit, the dirty flag kept and the failure named in the status text.
        m.SaveForExit = []() -> Platform::Task<Status> { co_return Fail(ErrorKind::IoFailure, "disk full"); };
    });
    OpenFileMenuAndExit();
    ui->ById(DIds::TriFirst).Click();
    ui->Settle();
    EXPECT_EQ(host.Quits, 0);
    EXPECT_TRUE(m.State.isDirty);
    EXPECT_NE(m.State.statusText.find(Loc().Text("exit.saveFailed")), std::string::npos);

    // A save that works quits.
    ui->OnUi([&] {
        // This save clears the dirty flag itself before it reports success, and exit goes on to
        // quit.
        m.SaveForExit = [&]() -> Platform::Task<Status> {
            m.State.isDirty = false;
            co_return Status();
        };
    });
    OpenFileMenuAndExit();
    ui->ById(DIds::TriFirst).Click();
    ui->Settle();
    // Quits adds up over the whole test: 0 after the cancel and the failed save, 1 after this
    // save, 2 after the discard below.
    EXPECT_EQ(host.Quits, 1);

    // The successful save cleared the flag. Without setting it again, exit would quit at once and
    // there would be no second button to click.
    ui->OnUi([&] { m.State.isDirty = true; });
    OpenFileMenuAndExit();
    ui->ById(DIds::TriSecond).Click();
    ui->Settle();
    EXPECT_EQ(host.Quits, 2);
}

TEST_F(MenusTest, ShortcutKeysRunTheirEntriesAndEscapeClosesTheMenus) {
    auto& m = Start();
    ASSERT_TRUE(ui->Page().LastCall("page.attachShortcutKeys"));
    // The first argument is the object the window gave the page for its callbacks. Invoking
    // OnShortcut on it takes the same way in as a key reported by the page.
    const auto receiver = ui->Page().LastCall("page.attachShortcutKeys")->Args[0];
    ui->OnUi([&] {
        m.State.helpMenuOpen = true;
        m.State.overlays.eulaVisible = false;  // keys are for the window, not while the agreement covers it
    });
    ui->InvokeMethod(receiver, "OnShortcut", Platform::Json::array({"escape"}));
    ui->Settle();
    EXPECT_FALSE(m.State.helpMenuOpen);
    // A marker value that the new design must replace. Writing it straight into the model leaves
    // isDirty unset, so no question comes up.
    ui->OnUi([&] { m.State.model.Height = 123; });
    ui->InvokeMethod(receiver, "OnShortcut", Platform::Json::array({"new"}));  // a clean design: replaced, no question
    ui->Settle();
    // Replacing the design can leave a refresh running or waiting; the state is checked only when
    // neither is left.
    ui->SettleUntil([&] { return !m.Doc().RefreshRunning() && !m.Doc().RefreshPending(); });
    ui->Settle();
    EXPECT_NE(m.State.model.Height, 123);
    EXPECT_EQ(host.Quits, 0);
    EXPECT_FALSE(m.State.isDirty);
    EXPECT_FALSE(m.State.dialogs.triVisible);
    ui->InvokeMethod(receiver, "OnShortcut", Platform::Json::array({"quit"}));
    ui->Settle();
    EXPECT_EQ(host.Quits, 1);
}

TEST_F(MenusTest, TheDockOpensOnceForTwoQuickClicksAndClosesTheGraphEditor) {
    auto& m = Start();
    // Holding this page call keeps the first opening unfinished while the second toggle arrives.
    // If it could finish, the second toggle might rightly close the dock again.
    ui->Page().On("viewer.notifyLayoutChanged").Holds();
    ui->OnUi([&] {
        m.State.graphEditorOpen = true;
        // Both toggles are started in the same UI step, like two quick clicks. The dock must end
        // up open, so the second one is dropped and does not undo the first.
        GetDispatcherSpawn(m.ToggleProfileDock());
        GetDispatcherSpawn(m.ToggleProfileDock());
    });
    ui->Settle();
    EXPECT_TRUE(m.State.profileDockOpen);
    EXPECT_FALSE(m.State.pottery.modeOn);
    EXPECT_FALSE(m.State.graphEditorOpen);
    EXPECT_TRUE(ui->FindByTestId("profile-editor"));
}


// The Tools entry and the viewport bar's button both run the ring editor, for revolution designs only.
TEST_F(MenusTest, TheRingEditorTurnsOnFromToolsAndOffFromTheViewportBar) {
    auto& m = Start();
    const std::string ring(Components::Layout::ViewportIds::RingEditor);
    ui->ById("menu-tools").Click();
    // The starting design is a revolution, so the entry is enabled and the click below can take
    // effect.
    ASSERT_FALSE(ui->ById("menu-ring-editor").Disabled());
    ui->ById("menu-ring-editor").Click();
    ui->Settle();
    EXPECT_TRUE(m.State.ringEditorOn);
    EXPECT_FALSE(m.State.toolsMenuOpen);
    // The state flag alone is not enough: the viewer must be told exactly once to show the ring
    // editor, and later exactly once to hide it.
    EXPECT_EQ(ui->Page().CallCount("viewer.showRingEditor"), 1u);
    EXPECT_TRUE(ui->ById(ring).HasClass("active"));
    ui->ById(ring).Click();
    ui->Settle();
    EXPECT_FALSE(m.State.ringEditorOn);
    EXPECT_EQ(ui->Page().CallCount("viewer.hideRingEditor"), 1u);

    // One change of mode must disable both ways into the editor, the menu entry and the bar's
    // button.
    ui->OnUi([&] { m.State.model.Mode = Models::ModelingMode::Loft; });
    ui->ById("menu-tools").Click();
    EXPECT_TRUE(ui->ById("menu-ring-editor").Disabled());
    EXPECT_TRUE(ui->ById(ring).Disabled());
}

}  // namespace
}  // namespace Kelmora::Testing

namespace Kelmora::Testing {
namespace {
TEST_F(MenusTest, TheSettingsEntryOpensTheSettingsWithEveryMenuClosed) {
    auto& m = Start();
    ui->ById("menu-edit").Click();
    // Settings is the Edit menu's only entry.
    const auto edit = ui->ById("menu-edit-dropdown");
    // Asserted so that reading element 0 below cannot run past an empty list.
    ASSERT_EQ(edit.ChildElements().size(), 1u);
    EXPECT_EQ(edit.ChildElements()[0].Id(), "menu-settings");
    EXPECT_FALSE(ui->FindById("menu-undo"));
    ui->ById("menu-settings").Click();
    ui->Settle();
    EXPECT_TRUE(m.State.settings.open);
    EXPECT_FALSE(Components::Layout::AnyMenuOpen(m.State));
}
}  // namespace
}  // namespace Kelmora::Testing
