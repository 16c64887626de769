// The menu entry table as the menu bar draws it: shown, enabled, marked; and the handlers' order.
#include "main_window/menu/MenuEntries.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelmora::Components::Layout {
namespace {

// Every command there (or none), each logging what the menus looked like when it ran.
struct Recorder final : MenuCommands {
    // Owned by the test and written to by Run, so it must be set before a command runs and outlive
    // the recorder.
    std::vector<std::string>* log = nullptr;
    // Optional: while it is null, Run leaves out the note about open menus.
    MainState* s = nullptr;
    bool there = true;
    // Commands handed to Start with their arguments, kept so that a test can run them later.
    std::vector<std::pair<MenuCommand, std::string>> started;
    bool Has(MenuCommand) const override { return there; }
    Platform::Task<void> Run(MenuCommand c, std::string arg) override {
        // Writes the command's number, a colon and the argument, then ":open" if the File or View
        // menu is still open at that moment. ApplyView with "top" and an open File menu thus gives
        // its number followed by ":top:open".
        log->push_back(std::to_string(static_cast<int>(c)) + ":" + arg + (s && (s->fileMenuOpen || s->viewMenuOpen) ? ":open" : ""));
        co_return;
    }
    // Only notes the command; nothing is run or logged until the test calls Run itself.
    void Start(MenuCommand c, std::string arg) override { started.emplace_back(c, std::move(arg)); }
};

Recorder AllCommands(std::vector<std::string>* log, MainState* s = nullptr) {
    Recorder c;
    c.log = log;
    c.s = s;
    return c;
}

// Keeps the order of the table and skips everything that is not an item, so back() is the last
// entry a user sees in that menu.
std::vector<std::string> ShownIds(MenuId menu, const MenuContext& c, const MenuCommands& cmds) {
    std::vector<std::string> ids;
    for (const MenuEntry* e : EntriesOf(menu))
        if (e->Kind == EntryKind::Item && Look(*e, c, cmds).Shown) ids.emplace_back(e->Id);
    return ids;
}

TEST(MenuEntriesTest, EntriesAppearWithTheirSwitchesAndTheReferenceMesh) {
    std::vector<std::string> log;
    const Recorder cmds = AllCommands(&log);
    MainState s;
    MenuContext plain{s};
    EXPECT_EQ(ShownIds(MenuId::Tools, plain, cmds), (std::vector<std::string>{"menu-graph-editor", "menu-ring-editor"}));
    EXPECT_EQ(ShownIds(MenuId::View, plain, cmds).back(), "menu-dimensions");
    auto file = ShownIds(MenuId::File, plain, cmds);
    // The entry must be missing altogether, not merely disabled, while its switch is off.
    EXPECT_EQ(std::count(file.begin(), file.end(), "menu-import-foreign"), 0);

    s.reference.loaded = true;
    // With both switches on and a mesh loaded, Tools grows from 2 entries to 9, View ends with the
    // template view instead of the dimensions, and File gains the foreign import once.
    MenuContext all{s, true, true};
    EXPECT_EQ(ShownIds(MenuId::Tools, all, cmds).size(), 9u);
    EXPECT_EQ(ShownIds(MenuId::View, all, cmds).back(), "menu-view-template");
    file = ShownIds(MenuId::File, all, cmds);
    EXPECT_EQ(std::count(file.begin(), file.end(), "menu-import-foreign"), 1);
}

TEST(MenuEntriesTest, RevolutionOnlyEntriesAreDisabledWithTheirReasonForALoft) {
    std::vector<std::string> log;
    const Recorder cmds = AllCommands(&log);
    // Running both modes through the same checks shows that the mode alone disables the entries: a
    // revolution gets them enabled with an empty tooltip.
    for (auto mode : {Models::ModelingMode::Revolution, Models::ModelingMode::Loft}) {
        MainState s;
        s.model.Mode = mode;
        MenuContext c{s, false, true};
        for (const char* id : {"menu-pottery", "menu-ring-editor"}) {
            const EntryLook look = Look(*FindEntry(id), c, cmds);
            const bool revolution = mode == Models::ModelingMode::Revolution;
            EXPECT_EQ(look.Enabled, revolution) << id;
            EXPECT_EQ(look.TooltipKey, revolution ? "" : "menu.revolutionOnly") << id;
        }
    }
}

TEST(MenuEntriesTest, AnEntryWithoutItsCommandIsShownDisabledWithANotice) {
    MainState s;
    Recorder none;
    // Makes Has answer false for every command. The log can stay null, because Look takes the
    // commands as const and so cannot call Run.
    none.there = false;
    MenuContext c{s};
    for (const MenuEntry& e : MenuEntries()) {
        if (e.Kind != EntryKind::Item) continue;
        const EntryLook look = Look(e, c, none);
        EXPECT_FALSE(look.Enabled) << e.Id;
        // Every item is disabled, but one with a need of its own may give that as its reason, so
        // the notice is checked only for entries that need nothing.
        if (e.Needs == EntryNeeds::Nothing) EXPECT_EQ(look.TooltipKey, "menu.notYetAvailable") << e.Id;
    }
}

TEST(MenuEntriesTest, MarksAndLabelsFollowTheirState) {
    std::vector<std::string> log;
    const Recorder cmds = AllCommands(&log);
    MainState s;
    s.reference.loaded = true;
    s.view.gridVisible = false;
    s.view.dimensionsShown = true;
    s.reference.visible = false;
    s.ringEditorOn = true;
    MenuContext c{s};
    EXPECT_FALSE(Look(*FindEntry("menu-grid"), c, cmds).Marked);
    EXPECT_TRUE(Look(*FindEntry("menu-dimensions"), c, cmds).Marked);
    // The label names what a click will do, not the present state: a hidden template offers to
    // show it.
    EXPECT_EQ(Look(*FindEntry("menu-template-visible"), c, cmds).LabelKey, "menu.showTemplate");
    // The ring editor is reported through Active, while the grid and the dimensions use Marked.
    EXPECT_TRUE(Look(*FindEntry("menu-ring-editor"), c, cmds).Active);
    // The context c was built before this change and still gives the new label, so it refers to
    // the state and holds no copy.
    s.reference.visible = true;
    EXPECT_EQ(Look(*FindEntry("menu-template-visible"), c, cmds).LabelKey, "menu.hideTemplate");
}

TEST(MenuEntriesTest, EntriesCloseTheMenusBeforeTheirCommandExceptTheOnesThatCloseThemselves) {
    Testing::TestRenderer ui;
    MainState s;
    std::vector<std::string> log;
    Recorder cmds = AllCommands(&log, &s);
    auto& started = cmds.started;
    auto run = [&](const char* id) {
        // Opened before each entry, so a command that runs before the menus are closed leaves
        // ":open" in the log.
        s.fileMenuOpen = true;
        ui.GetDispatcher().Launch([&, id]() -> Platform::Task<void> { co_await RunEntry(*FindEntry(id), s, cmds); });
        ui.Settle();
    };
    run("menu-export-stl");  // started: the handler returns, the command runs later with the menus closed
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(started.size(), 1u);
    // The empty log showed that RunEntry only handed the command over. Running it by hand now logs
    // no ":open", so the menus were closed before it was started.
    ui.GetDispatcher().Launch([&]() { return cmds.Run(started[0].first, started[0].second); });
    ui.Settle();
    EXPECT_EQ(log.back(), std::to_string(static_cast<int>(MenuCommand::ExportStl)) + ":");

    // No step by hand is needed here: RunEntry runs the command itself, after closing the menus.
    run("menu-import-mesh");  // awaited
    EXPECT_EQ(log.back(), std::to_string(static_cast<int>(MenuCommand::ImportMesh)) + ":");

    run("menu-view-top");  // the view command closes the menus itself, and gets its view's name
    EXPECT_EQ(log.back(), std::to_string(static_cast<int>(MenuCommand::ApplyView)) + ":top:open");
}

}  // namespace
}  // namespace Kelmora::Components::Layout
