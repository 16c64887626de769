// The viewport bar, the view picker, the dimensions panel and the docked editors on the test renderer.
#include "main_window/dock/EditorDock.h"
#include "main_window/menu/MenuState.h"
#include "main_window/viewport_bar/ViewportBar.h"
#include "support/TestRenderer.h"
#include "viewer_bridge/ViewCommands.h"

#include <gtest/gtest.h>

namespace Kelmora::Components::Layout {
namespace {

using Testing::TestRenderer;

// Draws the viewport area's pieces over a state of the test's own, recording the commands.
struct AreaHost final : Platform::Component, MenuCommands {
    // Both pointers belong to the fixture and must be set before the first render, because the
    // tree and the commands use them without a check.
    MainState* State = nullptr;
    std::vector<std::string>* Log = nullptr;
    // Reports every command as available, so a button found disabled is so for another reason,
    // such as the modeling mode.
    bool Has(MenuCommand) const override { return true; }
    // Wraps the command and its argument in a handler for this component and queues it there; the
    // argument is moved along, not copied.
    void Start(MenuCommand c, std::string argument) override { InvokeAsync(CommandHandler(this, c, std::move(argument))); }
    // The argument is taken by value, so the coroutine holds its own copy. Commands are only
    // written to the log, apart from ApplyView, which also closes what a chosen view should close.
    Platform::Task<void> Run(MenuCommand c, std::string argument) override {
        using enum MenuCommand;
        switch (c) {
            case ApplyView:
                CloseForChosenView(*State);
                Log->push_back("view " + argument);
                break;
            case DimensionUnit: Log->push_back("unit " + argument); break;
            case ResetCamera: Log->push_back("reset"); break;
            case ToggleGrid: Log->push_back("grid"); break;
            case RingEditor: Log->push_back("ring"); break;
            case ToggleDimensions: Log->push_back("dims"); break;
            case ToggleAnatomy: Log->push_back("anatomy"); break;
            case ProfileDock: Log->push_back("undock"); break;
            default: Log->push_back("other"); break;
        }
        co_return;
    }
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        ViewportProps p;
        p.State = State;
        // Returns the key itself as the text, which lets tests compare with keys such as
        // "menu.revolutionOnly" without any language data.
        p.T = [](std::string_view k) { return std::string(k); };
        p.Commands = this;
        b.OpenElement("main");
        b.AddAttribute("id", "centre");
        // A click that bubbles up from the bar, the panel or the dock ends here and closes the
        // menus, unless a piece below stops it. The picker test depends on this handler.
        b.OnClick([this] { CloseAllMenus(*State); });
        RenderViewportBar(b, p);
        RenderDimensionsPanel(b, p);
        DockProps d;
        d.Owner = this;
        d.State = State;
        d.T = p.T;
        d.Commands = this;
        RenderEditorDock(b, d);
        b.CloseElement();
    }
};

struct ViewportAreaTest : ::testing::Test {
    TestRenderer ui;
    MainState s;
    std::vector<std::string> log;
    void Show() {
        ui.Render<AreaHost>([this](AreaHost& h) {
            h.State = &s;
            h.Log = &log;
        });
    }
    // Renders again after the test changed the state.
    void Again() {
        // Tests change the state behind the component's back, so it has to be told to draw again
        // before elements are looked up.
        ui.OnUi([&] { ui.GetRenderer().Root()->StateHasChanged(); });
    }
};

TEST_F(ViewportAreaTest, ThePickerShowsTheTenViewsInItsOrderAndKeepsItsClicksFromTheMenus) {
    Show();
    ui.ById(ViewportIds::PickerButton).Mouse("mousedown");
    // Lets the work started by the press finish before the state is read.
    ui.Settle();
    ASSERT_TRUE(s.viewPickerOpen);
    std::vector<std::string> ids;
    // Ids are built from the same order the picker uses; the two literal ids below pin its first
    // and tenth entries.
    for (std::string_view v : Services::ViewNames::PickerOrder) ids.push_back(std::string(ViewportIds::PickerViewPrefix) + std::string(v));
    for (const auto& id : ids) EXPECT_TRUE(ui.FindById(id)) << id;
    EXPECT_EQ(ids[0], "view-picker-three-quarter");
    EXPECT_EQ(ids[9], "view-picker-right");

    // A click inside the picker does not close the File menu; one elsewhere in the area does.
    ui.OnUi([&] { s.fileMenuOpen = true; });
    // The click must stop at the picker; if it reached the surrounding element, that would close
    // the File menu.
    ui.ById(ViewportIds::PickerPanel).Click();
    EXPECT_TRUE(s.fileMenuOpen);
    // Choosing a view acts on mousedown. It closes the picker but leaves the File menu open.
    ui.ById("view-picker-top").Mouse("mousedown");
    EXPECT_EQ(log.back(), "view top");
    EXPECT_FALSE(s.viewPickerOpen);
    EXPECT_TRUE(s.fileMenuOpen);
    // This button lets its click through, so one click both runs the command and closes the menus.
    ui.ById(ViewportIds::Grid).Click();
    EXPECT_FALSE(s.fileMenuOpen);
    EXPECT_EQ(log.back(), "grid");
}

TEST_F(ViewportAreaTest, TheRingEditorButtonIsForRevolutionDesignsOnly) {
    s.model.Mode = Models::ModelingMode::Loft;
    Show();
    auto ring = ui.ById(ViewportIds::RingEditor);
    EXPECT_TRUE(ring.HasAttribute("disabled"));
    // The title changes with the state: while disabled it gives the reason, and otherwise the name
    // of the button.
    EXPECT_EQ(*ring.Attribute("title"), "menu.revolutionOnly");
    ui.OnUi([&] { s.model.Mode = Models::ModelingMode::Revolution; });
    Again();
    EXPECT_FALSE(ui.ById(ViewportIds::RingEditor).HasAttribute("disabled"));
    EXPECT_EQ(*ui.ById(ViewportIds::RingEditor).Attribute("title"), "viewport.ringEditor");
}

TEST_F(ViewportAreaTest, TheDimensionsPanelShowsOneOrTwoValuesByTheOvalTest) {
    s.view.dimensionsShown = true;
    s.model.ScaleX = 1.0;
    // A scale difference of 0.0009 still counts as round and shows one value; 0.002 further down
    // counts as oval and shows a pair. The limit lies between the two.
    s.model.ScaleZ = 1.0009;
    Show();
    EXPECT_EQ(ui.ById(ViewportIds::BaseValue).Text().find(ViewportIds::PairSeparator), std::string::npos);
    ui.OnUi([&] { s.model.ScaleZ = 1.002; });
    Again();
    EXPECT_NE(ui.ById(ViewportIds::BaseValue).Text().find(ViewportIds::PairSeparator), std::string::npos);
    EXPECT_TRUE(ui.ById(std::string(ViewportIds::UnitPrefix) + "mm").HasClass("active"));
    // The host only logs the unit command and leaves the state as it is, so the check is on the
    // command sent.
    ui.ById(std::string(ViewportIds::UnitPrefix) + "in").Click();
    EXPECT_EQ(log.back(), "unit in");
    ui.ById(ViewportIds::Anatomy).Check(true);
    EXPECT_EQ(log.back(), "anatomy");
    ui.ById(ViewportIds::PanelClose).Click();
    EXPECT_EQ(log.back(), "dims");
}

TEST(ViewportAreaMath, LayerHeightsRoundHalfToEven) {
    // 12.5 lies halfway and goes to the even 12, where rounding half up would give 13. 13.5 goes
    // to 14, and 12.9 is no tie and simply goes to 13.
    EXPECT_EQ(WholePercent(0.125), 12);
    EXPECT_EQ(WholePercent(0.135), 14);
    EXPECT_EQ(WholePercent(0.129), 13);
    EXPECT_EQ(WholePercent(0.0), 0);
    EXPECT_EQ(WholePercent(1.0), 100);
}

TEST_F(ViewportAreaTest, TheDockShowsTheEditorOfTheCurrentMode) {
    // A null testId marks a state in which no dock may be drawn. Layer -1 means no selection, and
    // layer 2 lies past the end of the two layers made below.
    struct Case {
        Models::ModelingMode mode;
        Models::LoftingMode lofting;
        int layer;
        DockedEditor expected;
        const char* testId;
    };
    const Case cases[] = {
        {Models::ModelingMode::Revolution, Models::LoftingMode::Primitives, -1, DockedEditor::Profile, "profile-editor"},
        {Models::ModelingMode::Loft, Models::LoftingMode::CrossSections, -1, DockedEditor::None, nullptr},
        {Models::ModelingMode::Loft, Models::LoftingMode::CrossSections, 2, DockedEditor::None, nullptr},
        {Models::ModelingMode::Loft, Models::LoftingMode::Primitives, 1, DockedEditor::PrimitiveLayer, "primitive-editor"},
        {Models::ModelingMode::Loft, Models::LoftingMode::CrossSections, 0, DockedEditor::CrossSection, "cross-editor"},
    };
    s.profileDockOpen = true;
    s.model.DrawnLayers.resize(2);
    // These heights are ties for whole percents, so the titles must show 12% and 14%, by the same
    // rounding as WholePercent.
    s.model.DrawnLayers[0].HeightRatio = 0.125;
    s.model.DrawnLayers[1].HeightRatio = 0.135;
    Show();
    for (const auto& c : cases) {
        ui.OnUi([&] {
            s.model.Mode = c.mode;
            s.model.LoftingMode = c.lofting;
            s.selectedLayerIndex = c.layer;
        });
        Again();
        // Checks the decision by itself first, then that the drawn panel agrees with it.
        EXPECT_EQ(DockedEditorFor(s), c.expected);
        EXPECT_EQ(ui.FindById(DockIds::Panel).has_value(), c.expected != DockedEditor::None);
        if (!c.testId) continue;
        EXPECT_TRUE(ui.FindByTestId(c.testId)) << c.testId;
        // The profile case has no layer and so no percentage to look for in the title.
        if (c.layer >= 0) {
            const std::string title = ui.ById(DockIds::Title).Text();
            EXPECT_NE(title.find(c.layer == 0 ? "12%" : "14%"), std::string::npos) << title;
        }
    }
    // Needs the dock still on screen, so the last case in the table must be one that shows an
    // editor.
    ui.ById(DockIds::Undock).Click();
    EXPECT_EQ(log.back(), "undock");
}

}  // namespace
}  // namespace Kelmora::Components::Layout
