#include "main_window/side_panel/effect/EffectTab.h"
#include "main_window/side_panel/texture/TextureTab.h"
#include "support/CountingRefresh.h"
#include "support/TestRenderer.h"
#include "texture_graph/TexturePresets.h"
#include "workflow/GraphEditorCommands.h"
#include "workflow/TextureCommands.h"

#include <gtest/gtest.h>

namespace Kelmora::Components {
namespace {

using Models::SurfaceEffectType;
using Models::Texture1DType;
using Models::Texture2DType;

// Member order matters: the three counter references and both command objects bind to refresh, and
// the commands also to model, so those two must be declared first.
struct TabFixture : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    Models::CeramicModel model;
    // List position does not give the tile id: Sine stands first here, yet its tile is tex1d-3.
    std::vector<std::pair<Texture1DType, std::string>> list1{{Texture1DType::Sine, "Sine <b>"}, {Texture1DType::Helix, "Helix"}};
    std::vector<std::pair<Texture2DType, std::string>> list2{{Texture2DType::Diamond, "Diamond"},
                                                            {Texture2DType::TwistedSpike, "Twisted spike"}};
    std::string choice = std::string(Services::TextureChoice1D);
    bool tree = false;
    Kelmora::Testing::CountingRefresh refresh;
    int& awaited = refresh.awaited;
    int& started = refresh.started;
    int& debounced = refresh.debounced;
    Services::TextureCommands texture{model, refresh};
    Services::EffectCommands effect{model, refresh};

    // The tab gets addresses of fixture members, so a test can set choice before this call and
    // read tree or model after it.
    TextureTab& RenderTexture() {
        return ui.Render<TextureTab>([this](TextureTab& t) {
            t.Model = &model;
            t.Textures1D = &list1;
            t.Textures2D = &list2;
            t.DimensionChoice = &choice;
            t.GraphTreeShown = &tree;
            t.Commands = &texture;
        });
    }
};

TEST_F(TabFixture, TexturePickersCardsAndScope) {
    RenderTexture();
    EXPECT_TRUE(ui.ById("tex1d-0").HasClass("pattern-tile"));
    EXPECT_FALSE(ui.ById("tex1d-0").HasClass("active"));  // no record yet
    EXPECT_FALSE(ui.FindById("texture-card-1d"));
    // A label is text, never markup.
    EXPECT_NE(ui.ById("tex1d-3").Text().find("Sine <b>"), std::string::npos);
    // Had the label been parsed as markup, its <b> would show up here as an element.
    EXPECT_TRUE(ui.ById("tex1d-3").AllByTag("b").empty());

    ui.ById("tex1d-3").Click();
    ASSERT_TRUE(model.Texture);
    EXPECT_EQ(model.Texture->Type1D, Texture1DType::Sine);
    EXPECT_TRUE(ui.ById("tex1d-3").HasClass("active"));
    EXPECT_TRUE(ui.FindById("texture-card-1d"));
    EXPECT_TRUE(ui.FindById("texture-scope-card"));
    EXPECT_TRUE(ui.FindById("tex1d-direction"));
    ui.ById("tex1d-2").Click();  // helix shows no direction
    EXPECT_FALSE(ui.FindById("tex1d-direction"));

    // A plain input: a comma number changes nothing; a large one is kept to the limit.
    const int before = debounced;
    ui.ById("tex1d-rotate-group").Change("2,5");
    EXPECT_EQ(model.Texture->RotateGroup, 0);
    EXPECT_EQ(debounced, before);
    ui.ById("tex1d-rotate-group").Change("9999");
    EXPECT_EQ(model.Texture->RotateGroup, 360);
    EXPECT_EQ(debounced, before + 1);

    // Bands: add two, remove the first, the second's slider still acts on it.
    ui.ById("tex-band-add").Click();
    ui.ById("tex-band-add").Click();
    ASSERT_EQ(model.Texture->ExtraBands.size(), 2u);
    ui.ById("tex-band-1-end").Change("0.9");
    // Band ids are positions, so removing band 0 turns tex-band-1 into tex-band-0. The End of 0.9
    // typed before the removal tells which band survived.
    ui.ById("tex-band-0-remove").Click();
    ASSERT_EQ(model.Texture->ExtraBands.size(), 1u);
    EXPECT_EQ(model.Texture->ExtraBands[0].End, 0.9);
    ui.ById("tex-band-0-start").Change("1.5");
    EXPECT_EQ(model.Texture->ExtraBands[0].Start, 1.0);
    EXPECT_FALSE(ui.FindById("tex-band-0-fade-mm"));
    ui.ById("tex-band-0-fade-end").Check(true);
    EXPECT_TRUE(ui.FindById("tex-band-0-fade-mm"));
}

TEST_F(TabFixture, TwoDimensionalPickerGraphCardAndOptionalFields) {
    // Set before the first render, so that the tab draws the 2D tiles looked up below.
    choice = std::string(Services::TextureChoice2D);
    RenderTexture();
    EXPECT_TRUE(ui.ById("tex2d-30").HasClass("graph-tile"));
    EXPECT_FALSE(ui.ById("tex2d-1").HasClass("graph-tile"));
    ui.ById("tex2d-30").Click();
    EXPECT_EQ(model.Texture->Type2D, Texture2DType::TwistedSpike);
    EXPECT_TRUE(ui.ById("texture-graph-open").Disabled());
    EXPECT_FALSE(ui.FindById("texture-graph-tree"));
    ui.ById("texture-graph-toggle").Click();
    ASSERT_TRUE(ui.FindById("texture-graph-tree"));
    // The outline of the chosen preset, one line per node.
    const auto graph = (*Services::TexturePresets::Find("TwistedSpike"))();
    EXPECT_EQ(ui.ById("texture-graph-tree").Text(), Services::RenderGraphTree(graph));
    EXPECT_TRUE(ui.FindById("tex2d-jitter-label"));


    // The type is held as its enum number, which also labels a failure.
    struct Case {
        int type;
        bool sharp, smooth, jitter, rotation;
    };
    for (const Case& c : {Case{1, false, false, false, false}, Case{8, true, true, false, false},
                          Case{21, false, false, true, false}, Case{22, true, false, true, false},
                          Case{5, true, true, true, true}, Case{37, true, true, true, true}}) {
        // Called on the class, so no rendered tab is involved. Type 22, for example, offers
        // sharpness and jitter but neither smoothing nor cell rotation.
        const auto f = TextureTab::OptionalFieldsFor(static_cast<Texture2DType>(c.type));
        EXPECT_EQ(f.Sharpness, c.sharp) << c.type;
        EXPECT_EQ(f.Smoothing, c.smooth) << c.type;
        EXPECT_EQ(f.Jitter, c.jitter) << c.type;
        EXPECT_EQ(f.CellRotation, c.rotation) << c.type;
    }
}

TEST_F(TabFixture, EffectBlocksFollowTheType) {
    auto& tab = ui.Render<EffectTab>([this](EffectTab& t) {
        t.Model = &model;
        t.Commands = &effect;
    });
    EXPECT_FALSE(ui.FindById("effect-cells"));
    // The command is called directly, not through a control of the tab, so the tab must be told to
    // draw again before its new blocks can be found.
    ui.OnUi([&] {
        effect.SelectEffectType(SurfaceEffectType::Voronoi);
        tab.StateHasChanged();
    });
    EXPECT_TRUE(ui.FindById("effect-cells"));
    EXPECT_TRUE(ui.FindById("effect-pattern"));
    EXPECT_FALSE(ui.FindById("effect-cut-amount-label"));
    ui.ById("effect-cut-through").Check(true);
    EXPECT_EQ(model.SurfaceEffect->Density, 120);
    EXPECT_TRUE(ui.FindById("effect-cut-amount-label"));
    // Both results fit half the argument less 0.05: 0.1 / 2 - 0.05 = 0 and 4 / 2 - 0.05 = 1.95.
    EXPECT_EQ(EffectTab::EdgeRoundingMax(0.1), 0);
    EXPECT_DOUBLE_EQ(EffectTab::EdgeRoundingMax(4), 1.95);
}

}  // namespace
}  // namespace Kelmora::Components
