// The texture graph editor in the whole window: opened from the Tools menu and the texture tab,
// its live previews on the design, Apply keeping and Cancel putting back, its layout beside the
// viewport, and graph texts that do not check out.
#include "editors/GraphEditorIds.h"
#include "main_window/FrameIds.h"
#include "main_window/ShellFixture.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/DialogIds.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/GraphKeys.h"
#include "workflow/Document.h"
#include "workflow/GraphEditorCommands.h"
#include "workflow/GraphEditorSession.h"
#include "workflow/SettingsCommands.h"
#include "workflow/TextureCommands.h"

namespace Kelmora::Testing {
namespace {

namespace Ids = Components::GraphEditorIds;
using Models::Texture2DType;
using Models::TextureDimension;

// The viewer is observed through the calls recorded by the page. Tests take a count before a step
// and compare afterwards, since starting the window may already have made such calls.
class GraphEditorWindowTest : public ShellTest {
protected:
    // Each setMesh call stands for one vessel sent to the viewer, so a rising count means the
    // design was shown anew.
    std::size_t Meshes() { return ui->Page().CallCount("viewer.setMesh"); }
    std::size_t Calls(std::string_view f) { return ui->Page().CallCount(f); }
    // Leaves the design on a plain 2D preset with no stored graph. It writes the state directly,
    // so this setup does not pass through the texture commands.
    void StartWithPreset(Texture2DType type) {
        Start();
        Idle();
        ui->OnUi([&] {
            auto& t = m().State.model.Texture;
            if (!t) t.emplace();
            t->Dimension = TextureDimension::TwoDimensional;
            t->Type2D = type;
            t->UserGraphJson.reset();
        });
    }
    void OpenFromMenu() {
        ui->ById("menu-tools").Click();
        ASSERT_FALSE(ui->ById("menu-graph-editor").Disabled());
        ui->ById("menu-graph-editor").Click();
        Idle();
    }
    void Add(std::string_view type) {
        ui->ById(std::string(Ids::PaletteAdd) + std::string(type)).Click();
        Idle();
    }
    // Refers to the live state, so each call reads the current values; copy what has to survive a
    // later step. The texture must exist, which StartWithPreset ensures.
    const Models::TextureSettings& Texture() { return *m().State.model.Texture; }
};

TEST_F(GraphEditorWindowTest, LivePreviewsShowTheGraphAndCancelPutsTheOpeningBack) {
    StartWithPreset(Texture2DType::HelixRibbon);
    // Opening and closing a docked editor each change the room left for the viewport, so each is
    // expected to add exactly one layout notice and one camera reset to these counts.
    const std::size_t notifies = Calls("viewer.notifyLayoutChanged"), resets = Calls("viewer.resetCamera");
    OpenFromMenu();
    ASSERT_TRUE(ui->FindById(Ids::Root));
    EXPECT_FALSE(m().State.toolsMenuOpen);
    EXPECT_TRUE(ui->ById(Components::Layout::FrameIds::Root).HasClass("graph-docked"));
    EXPECT_EQ(ui->ById(Components::Layout::FrameIds::Root).Attribute("style"), "--graph-width:55%");
    EXPECT_EQ(Calls("viewer.notifyLayoutChanged"), notifies + 1);
    EXPECT_EQ(Calls("viewer.resetCamera"), resets + 1);
    // It opens on the chosen preset's editable graph; opening sends nothing to the design.
    EXPECT_EQ(ui->ById(Ids::NodeCount).Text(),
              std::to_string(Services::EditorGraphBuilder::SeedHelixRibbon().Nodes->size()));
    EXPECT_EQ(Texture().Type2D, Texture2DType::HelixRibbon);

    const std::size_t meshes = Meshes();
    Add("Constant");
    EXPECT_EQ(Texture().Type2D, Texture2DType::UserGraph);
    EXPECT_EQ(Texture().Dimension, TextureDimension::TwoDimensional);
    ASSERT_TRUE(Texture().UserGraphJson);
    // The quotes are part of the search, so the type has to appear as a whole JSON string and not
    // inside a longer word.
    EXPECT_NE(Texture().UserGraphJson->find("\"Constant\""), std::string::npos);
    EXPECT_GT(Meshes(), meshes);
    EXPECT_TRUE(m().State.isDirty);

    // Taken again after the preview, so that the rise checked below can come only from cancelling.
    const std::size_t beforeCancel = Meshes();
    ui->ById(Ids::Close).Click();
    Idle();
    EXPECT_FALSE(m().State.graphEditorOpen);
    EXPECT_FALSE(ui->FindById(Ids::Root));
    EXPECT_FALSE(ui->ById(Components::Layout::FrameIds::Root).HasClass("graph-docked"));
    EXPECT_EQ(Texture().Type2D, Texture2DType::HelixRibbon);
    EXPECT_FALSE(Texture().UserGraphJson);
    EXPECT_GT(Meshes(), beforeCancel);  // the vessel shows the old texture again
    EXPECT_EQ(Calls("viewer.notifyLayoutChanged"), notifies + 2);
    EXPECT_EQ(Calls("viewer.resetCamera"), resets + 2);
    EXPECT_TRUE(ui->Errors().empty());
}

TEST_F(GraphEditorWindowTest, ApplyKeepsTheGraphAndTheEditorReopensOnIt) {
    StartWithPreset(Texture2DType::SoftFlutes);
    // Selects the 2D choice first, so that the texture tab offers the button that opens the graph
    // editor.
    ui->OnUi([&] { m().State.textureTab = std::string(Services::TextureChoice2D); });
    ui->ById(Components::Layout::SideIds::TabId(Components::Layout::SideIds::TextureTab)).Click();
    ASSERT_FALSE(ui->ById("texture-graph-open").Disabled());
    ui->ById("texture-graph-open").Click();
    Idle();
    ASSERT_TRUE(ui->FindById(Ids::Root));
    Add("Noise");
    ui->ById(Ids::Apply).Click();
    Idle();
    EXPECT_FALSE(m().State.graphEditorOpen);
    EXPECT_EQ(Texture().Type2D, Texture2DType::UserGraph);
    // Copied, because the stored text is compared again after a second opening and a cancel.
    const std::string kept = *Texture().UserGraphJson;
    EXPECT_NE(kept.find("\"Noise\""), std::string::npos);

    // The next opening starts from the user graph; cancelling it right away changes nothing.
    OpenFromMenu();
    // The preset's own nodes plus the added Noise node. The bare preset count would mean that the
    // editor had reopened on the seed and lost the applied graph.
    EXPECT_EQ(ui->ById(Ids::NodeCount).Text(),
              std::to_string(Services::EditorGraphBuilder::SeedSoftFlutes().Nodes->size() + 1));
    ui->ById(Ids::Close).Click();
    Idle();
    EXPECT_EQ(*Texture().UserGraphJson, kept);
    EXPECT_EQ(Texture().Type2D, Texture2DType::UserGraph);
}

TEST_F(GraphEditorWindowTest, TheLayoutItReportsIsKeptForTheNextOpening) {
    StartWithPreset(Texture2DType::OnionSpire);
    OpenFromMenu();
    // Switching to full mode clears the docked flag in the window's state, and with it the root's
    // class and width. That flag outlives the editor, which is closed next.
    ui->ById(Ids::ModeFull).Click();
    Idle();
    EXPECT_FALSE(m().State.graphEditorDocked);
    EXPECT_FALSE(ui->ById(Components::Layout::FrameIds::Root).HasClass("graph-docked"));
    EXPECT_EQ(ui->ById(Components::Layout::FrameIds::Root).Attribute("style"), "");
    EXPECT_TRUE(ui->ById(Ids::Root).HasClass("graph-full"));
    ui->ById(Ids::Close).Click();
    Idle();
    // Undocked, the next opening does not call the viewer.
    const std::size_t notifies = Calls("viewer.notifyLayoutChanged");
    OpenFromMenu();
    EXPECT_EQ(Calls("viewer.notifyLayoutChanged"), notifies);
    // The divider's share, reported through the editor's reference, becomes the window's split.
    ui->ById(Ids::ModeSplit).Click();
    ui->ById(Ids::Divider).Mouse("mousedown");
    // Pressing the divider makes the editor call the page and hand over a reference to itself as
    // the first argument. The test then plays the page's part and reports a width of 40 through
    // that reference.
    const auto* start = ui->Page().LastCall("page.startSplitResize");
    ASSERT_TRUE(start);
    ui->InvokeMethod(start->Args[0], Ids::SplitWidthMethod, Platform::Json::array({40}));
    Idle();
    EXPECT_TRUE(m().State.graphEditorDocked);
    EXPECT_EQ(m().State.graphEditorSplitPct, 40);
    // The one reported value must reach both sides: the root's variable and the editor's own width
    // have to agree, or the two panes would not meet.
    EXPECT_EQ(ui->ById(Components::Layout::FrameIds::Root).Attribute("style"), "--graph-width:40%");
    EXPECT_EQ(ui->ById(Ids::Root).Attribute("style"), "width:40%");
}

TEST_F(GraphEditorWindowTest, TheSettingsDialogPutsTheEditorAwayAndCancelStillRestoresTheOpening) {
    StartWithPreset(Texture2DType::ScatteredKnobs);
    OpenFromMenu();
    Add("Sine");
    EXPECT_EQ(Texture().Type2D, Texture2DType::UserGraph);
    // Open is spawned on the dispatcher instead of being awaited here, and Idle then lets the work
    // finish before the page is read.
    ui->OnUi([&] { ui->GetDispatcher().Spawn(m().SettingsCmds().Open()); });
    Idle();
    EXPECT_FALSE(ui->FindById(Ids::Root));
    ui->OnUi([&] { ui->GetDispatcher().Spawn(m().SettingsCmds().Close()); });
    Idle();
    // Back on the graph it had sent; Cancel puts back what was there before the first opening.
    ASSERT_TRUE(ui->FindById(Ids::Root));
    // One node more than the seed shows that the editor came back on the edited graph and not on
    // the preset.
    EXPECT_EQ(ui->ById(Ids::NodeCount).Text(),
              std::to_string(Services::EditorGraphBuilder::SeedScattered().Nodes->size() + 1));
    ui->ById(Ids::Close).Click();
    Idle();
    // The second opening started from a user graph, so restoring merely what that opening saw
    // would leave UserGraph here. The state from before the first opening has to survive the
    // settings dialog.
    EXPECT_EQ(Texture().Type2D, Texture2DType::ScatteredKnobs);
    EXPECT_FALSE(Texture().UserGraphJson);
}

TEST_F(GraphEditorWindowTest, GraphTextsThatDoNotCheckOutAreNotStored) {
    StartWithPreset(Texture2DType::DrapedFolds);
    const std::size_t meshes = Meshes();
    // Two ways to fail: JSON that breaks off inside an array, and a text of blanks 10 bytes over
    // the size limit.
    for (std::string bad : {std::string("{\"Nodes\":["), std::string(Services::MaxGraphJsonBytes + 10, ' ')}) {
        ui->OnUi([&] { ui->GetDispatcher().Spawn(m().GraphEditor().LivePreview(bad)); });
        Idle();
        EXPECT_EQ(Texture().Type2D, Texture2DType::DrapedFolds);
    }
    // No new mesh means that the viewer was not bothered with a rejected text, while the status
    // text below must tell the user something.
    EXPECT_EQ(Meshes(), meshes);
    EXPECT_FALSE(m().State.statusText.empty());
}

}  // namespace
}  // namespace Kelmora::Testing
