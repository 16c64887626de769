/*
 * Renders the window frame in a test renderer and checks the page it produces: ids, their order,
 * root classes, click handling and status bar texts. FrameHost owns the state, the dialogs and the
 * hooks, and passes them to RenderFrame on each render. The frame tests change that state through
 * Update, which edits and redraws in one step on the UI side, then read the result back by element
 * id. ThrowingHost builds on the same host to follow an exception from a hook to the status text.
 * The help entries are tested without a frame, through a dialogs port that records what it is
 * asked to open.
 */
#include "main_window/Frame.h"
#include "main_window/ErrorStatus.h"
#include "main_window/FrameIds.h"
#include "main_window/HelpInfo.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

namespace Kelmora::Components::Layout {
namespace {

using namespace Platform;
using Kelmora::Testing::TestRenderer;

// Draws the frame the way the main component does, with every hook placing a marker.
struct FrameHost : Component {
    MainState state;
    // Stays null until OnInitialized runs, and BuildRenderTree dereferences it, so it has to be
    // created before the first draw.
    std::unique_ptr<Dialogs> dialogs;
    FrameHooks hooks;
    // Raised by two routes, the callback given to Dialogs and the CloseAllMenus hook, so a test
    // that counts clicks must not open a dialog in between.
    int menuCloses = 0;

    void OnInitialized() override {
        dialogs = std::make_unique<Dialogs>(GetDispatcher(), state.dialogs, [this] { StateHasChanged(); },
                                            [this] { ++menuCloses; });
        hooks.CloseAllMenus = [this] { ++menuCloses; };
        // The inner lambda keeps the pointer and not a copy of the text, so ids passed here must
        // outlive the host, as string literals do.
        auto marker = [](const char* id) {
            return [id](RenderTreeBuilder& b) {
                b.OpenElement("div");
                b.AddAttribute("id", id);
                b.CloseElement();
            };
        };
        hooks.MenuBar = marker("m-menus");
        hooks.SideSection = marker("m-section");
        hooks.GraphEditor = marker("m-graph");
        hooks.HelpViewer = marker("m-help");
        hooks.PickShapes = marker("m-shapes");
        hooks.PatternLibrary = marker("m-patterns");
        hooks.PickPatterns = marker("m-pick-patterns");
        hooks.Settings = marker("m-settings");
    }
    void BuildRenderTree(RenderTreeBuilder& b) override { RenderFrame(b, state, *dialogs, hooks); }
};

// Members are initialised in declaration order, so ui has to stay above host, whose initialiser
// renders through it.
struct FrameTest : ::testing::Test {
    TestRenderer ui;
    FrameHost* host = &ui.Render<FrameHost>();
    // The redraw belongs to the same UI call as the change, so once this returns the page can be
    // compared with the new state.
    void Update(const std::function<void(MainState&)>& f) {
        ui.OnUi([&] {
            f(host->state);
            host->StateHasChanged();
        });
    }
    // The fallback "?" keeps a missing class attribute apart from an empty one.
    std::string RootClassNow() { return ui.ById(FrameIds::Root).Attribute("class").value_or("?"); }
};

TEST_F(FrameTest, RootCarriesEachModifierOnlyWhenItsConditionHolds) {
    struct Case {
        const char* name;
        std::function<void(MainState&)> set;
        // The exact attribute text, order of the words included. The loop also derives from it
        // whether the dock element and the graph width should be present.
        std::string classes;
    };
    const Case cases[] = {
        {"fresh window", [](MainState&) {}, "window-root"},
        {"settings open", [](MainState& s) { s.settings.open = true; }, "window-root settings-open"},
        {"graph editor docked", [](MainState& s) { s.graphEditorOpen = true; }, "window-root graph-docked"},
        {"graph editor not docked",
         [](MainState& s) {
             s.graphEditorOpen = true;
             s.graphEditorDocked = false;
         },
         "window-root"},
        {"pottery expanded while off", [](MainState& s) { s.pottery.panelExpanded = true; }, "window-root"},
        {"pottery expanded",
         [](MainState& s) {
             s.pottery.modeOn = true;
             s.pottery.panelExpanded = true;
         },
         "window-root pottery-on pottery-expanded"},
        {"dock, revolution", [](MainState& s) { s.profileDockOpen = true; }, "window-root dock-open"},
        {"dock, loft without a layer",
         [](MainState& s) {
             s.profileDockOpen = true;
             s.model.Mode = Models::ModelingMode::Loft;
         },
         "window-root"},
        {"dock, loft with a layer past the list",
         [](MainState& s) {
             s.profileDockOpen = true;
             s.model.Mode = Models::ModelingMode::Loft;
             s.model.DrawnLayers.resize(2);
             // Two layers have the indexes 0 and 1, so 2 is the first one past the end and the
             // dock must stay closed although profileDockOpen is set. The next case uses 1, the
             // last valid index, and expects the dock.
             s.selectedLayerIndex = 2;
         },
         "window-root"},
        {"dock, loft with a layer",
         [](MainState& s) {
             s.profileDockOpen = true;
             s.model.Mode = Models::ModelingMode::Loft;
             s.model.DrawnLayers.resize(2);
             s.selectedLayerIndex = 1;
         },
         "window-root dock-open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Update([&](MainState& s) {
            // Starting again from a default state keeps the flags of one case from leaking into
            // the next.
            s = MainState();
            c.set(s);
        });
        EXPECT_EQ(RootClassNow(), c.classes);
        // The class and the element must agree: "dock-open" on the root goes with an editor dock
        // in the page, and without the class there is none.
        EXPECT_EQ(ui.FindById(FrameIds::EditorDock).has_value(), c.classes.find("dock-open") != std::string::npos);
        bool graphDocked = c.classes.find("graph-docked") != std::string::npos;
        // When the graph is not docked the style attribute is still expected, with an empty value;
        // a missing one would read "?" and fail.
        EXPECT_EQ(ui.ById(FrameIds::Root).Attribute("style").value_or("?"), graphDocked ? "--graph-width:55%" : "");
    }
}

TEST_F(FrameTest, RegionsKeepTheirIdsAndTheirOrder) {
    std::string html = ui.Html();
    std::vector<std::string> order = {"image-file-input", "window-root", "menu-bar", "m-menus",
                                      "sidebar-resizer", "side-panel", "side-tabs", "side-section", "m-section",
                                      "centre-area", "viewport-bar", "viewport", "status-bar", "m-help", "splash"};
    std::size_t at = 0;
    // Each search begins where the previous id was found, so an id that is present but too early
    // in the page fails as well. The closing quote in the search text keeps "viewport" from
    // matching "viewport-bar". The assertion ends the test before npos could become a starting
    // point.
    for (const auto& id : order) {
        auto next = html.find("id=\"" + id + "\"", at);
        ASSERT_NE(next, std::string::npos) << id << " missing or out of order";
        at = next;
    }
    // The page's viewer owns the viewport's content.
    EXPECT_TRUE(ui.ById(FrameIds::Viewport).HasAttribute("data-kel-preserve"));
    EXPECT_EQ(ui.ById(FrameIds::SidebarResizer).Attribute("title"), std::string(FrameIds::ResizerTooltip));
    EXPECT_FALSE(ui.FindById(FrameIds::PotteryPanel));
    EXPECT_FALSE(ui.FindById(FrameIds::ReferencePanel));
    EXPECT_FALSE(ui.FindById("m-graph"));
    // File > Open makes its own input with the project types; no hidden one waits in the frame.
    EXPECT_FALSE(ui.FindById("project-file-input"));
}

TEST_F(FrameTest, ClicksInTheSidePanelAndCentreAreaCloseTheMenus) {
    ui.ById(FrameIds::SideSection).Click();
    ui.ById(FrameIds::Viewport).Click();
    EXPECT_EQ(host->menuCloses, 2);
    // The menu bar is the counterexample: a click there must leave the count at 2, or a menu would
    // close on the very click meant to open it.
    ui.ById(FrameIds::MenuBar).Click();
    EXPECT_EQ(host->menuCloses, 2);
}

TEST_F(FrameTest, EveryRootLayerStacksInItsOrder) {
    // Turns on the optional layers together so that their relative order can be read from one
    // page. The status bar, the help marker and the splash need no flag; a fresh frame has them
    // too.
    Update([](MainState& s) {
        s.graphEditorOpen = true;
        s.overlays.exportBusy = true;
        s.pickShapes.open = s.patternLibrary.open = s.pickPatternsOpen = s.settings.open = true;
        s.overlays.eulaVisible = true;
        s.dialogs.infoVisible = s.dialogs.confirmVisible = s.dialogs.triVisible = s.dialogs.promptVisible = true;
        s.pottery.modeOn = s.reference.loaded = true;
    });
    std::string html = ui.Html();
    std::vector<std::string> order = {"pottery-panel", "reference-panel", "status-bar", "m-graph", "info-dialog",
                                      "m-help", "busy-overlay", "confirm-dialog", "tri-dialog", "m-shapes",
                                      "m-patterns", "m-pick-patterns", "prompt-dialog", "m-settings", "splash",
                                      "agreement-dialog"};
    std::size_t at = 0;
    for (const auto& id : order) {
        auto next = html.find("id=\"" + id + "\"", at);
        ASSERT_NE(next, std::string::npos) << id << " missing or out of order";
        at = next;
    }
}

TEST_F(FrameTest, StatusBarFollowsTheDocument) {
    Update([](MainState& s) {
        s.model.Name = "Bowl";
        s.isDirty = true;
        s.statusText = "Saved";
    });
    EXPECT_EQ(ui.ById("status-document").Attribute("title"), std::string("Unsaved changes"));
    EXPECT_EQ(ui.ById("status-text").Text(), "Saved");
}

TEST_F(FrameTest, StatusBarShowsTheVesselAsScaled) {
    struct Case {
        const char* name;
        // The shown height is height × uniform × y, and each shown scale is uniform × its axis. In
        // the last case 100 × 1.1 × 1.5 gives 165, and the scales are 1.1 × 1.2 = 1.32, 1.1 × 1.5
        // = 1.65 and 1.1 × 0.5 = 0.55.
        double height, uniform, x, y, z;
        const char* shownHeight;
        const char* shownScale;
    } cases[] = {
        {"as made", 180, 1, 1, 1, 1, "Height 180", "Scale 1\xC3\x97" "1\xC3\x97" "1"},
        {"uniform 1.2", 180, 1.2, 1, 1, 1, "Height 216", "Scale 1.2\xC3\x97" "1.2\xC3\x97" "1.2"},
        {"uniform and per axis", 100, 1.1, 1.2, 1.5, 0.5, "Height 165", "Scale 1.32\xC3\x97" "1.65\xC3\x97" "0.55"},
    };
    for (const Case& c : cases) {
        Update([&](MainState& s) {
            s.model.Height = c.height;
            s.model.ScaleUniform = c.uniform;
            s.model.ScaleX = c.x;
            s.model.ScaleY = c.y;
            s.model.ScaleZ = c.z;
        });
        EXPECT_EQ(ui.ById("status-height").Text(), c.shownHeight) << c.name;
        EXPECT_EQ(ui.ById("status-scale").Text(), c.shownScale) << c.name;
    }
}

}  // namespace
}  // namespace Kelmora::Components::Layout

namespace Kelmora::Components::Layout {
namespace {

// A handler that throws: the error is reported, shown in the status text, and the window goes on.
struct ThrowingHost : FrameHost {
    void OnInitialized() override {
        // The base call comes first because it fills in the hooks; run later, it would overwrite
        // the throwing CloseAllMenus set below.
        FrameHost::OnInitialized();
        GetDispatcher().SetErrorHook([this](const ErrorInfo& e) {
            // The state is changed before the redraw is requested, so that the redraw has the
            // message to show.
            ShowEscapedError(state, e);
            StateHasChanged();
        });
        hooks.CloseAllMenus = [] { throw std::runtime_error("menu state broken"); };
    }
};

TEST(FrameErrorsTest, AnExceptionInAHandlerShowsInTheStatusTextAndTheWindowKeepsRunning) {
    TestRenderer ui;
    ui.Render<ThrowingHost>();
    ui.ById(FrameIds::SideSection).Click();
    EXPECT_EQ(ui.ById("status-text").Text(), "Something went wrong: menu state broken");
    // This click throws again. Finding the root afterwards shows that the window still draws after
    // a second failure.
    ui.ById(FrameIds::Viewport).Click();
    EXPECT_TRUE(ui.FindById(FrameIds::Root).has_value());
}

// Keeps the arguments of each info dialog in call order. The other three dialogs answer at once
// with a refusal (false, Cancel, no text), so nothing waits for a user.
struct RecordingDialogs : Services::DialogsPort {
    std::vector<std::tuple<std::string, std::string, bool>> opened;
    void OpenInfoModal(std::string title, std::string text, bool extra) override { opened.emplace_back(title, text, extra); }
    Task<bool> ConfirmAsync(std::string, std::string, std::string, std::string) override { co_return false; }
    Task<TriResult> ConfirmThreeAsync(std::string, std::string, std::string, std::string, std::string) override {
        co_return TriResult::Cancel;
    }
    Task<std::optional<std::string>> PromptAsync(std::string, std::string, std::string, std::string, std::string) override {
        co_return std::nullopt;
    }
};

TEST(HelpInfoTest, EachEntryShowsItsTextsAndOnlyAboutHasTheExtraBlock) {
    RecordingDialogs d;
    // Returns the key itself in angle brackets, so an expected text such as "<help.about>" proves
    // which key was looked up, whatever the real wording is.
    TextLookup t = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    HelpAbout(d, t);
    HelpQuickStart(d, t);
    HelpShortcuts(d, t);
    ASSERT_EQ(d.opened.size(), 3u);
    EXPECT_EQ(d.opened[0], std::make_tuple(std::string("<help.aboutTitle>"), std::string("<help.about>"), true));
    EXPECT_EQ(d.opened[1], std::make_tuple(std::string("<help.quickStartTitle>"), std::string("<help.quickStart>"), false));
    EXPECT_EQ(std::get<2>(d.opened[2]), false);
    EXPECT_NE(AboutBlock().Value.find(std::string(ApplicationVersion)), std::string::npos);
}

}  // namespace
}  // namespace Kelmora::Components::Layout
