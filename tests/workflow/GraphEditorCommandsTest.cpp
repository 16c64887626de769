// The window's side of the graph editor: the starting graph, the check of the graph texts it
// sends, what Cancel puts back, and the outline of a graph.
#include "texture_graph/CombiningNodes.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/GraphKeys.h"
#include "texture_graph/TexturePresets.h"
#include "workflow/GraphEditorCommands.h"

#include <gtest/gtest.h>

namespace Kelmora::Services {
namespace {

using Models::Texture1DType;
using Models::Texture2DType;
using Models::TextureDimension;

// A missing userGraph and an empty one are different inputs: the first leaves UserGraphJson unset,
// the second stores an empty text.
Models::CeramicModel WithTexture(Texture2DType type, std::optional<std::string> userGraph = std::nullopt) {
    Models::CeramicModel m;
    m.Texture.emplace();
    m.Texture->Dimension = TextureDimension::TwoDimensional;
    m.Texture->Type2D = type;
    m.Texture->UserGraphJson = std::move(userGraph);
    return m;
}

// The design's own graph wins and comes back unchanged. Without one, the chosen preset is turned
// into a graph text; Diamond yields no text, and neither does a design without a texture.
TEST(GraphEditorSeed, OwnGraphThenChosenPresetThenNone) {
    EXPECT_EQ(CurrentEditorSeedJson(WithTexture(Texture2DType::SoftFlutes, "{\"Nodes\":[]}")), "{\"Nodes\":[]}");
    const auto seed = CurrentEditorSeedJson(WithTexture(Texture2DType::SoftFlutes));
    ASSERT_TRUE(seed);
    // Compares node counts after reading the text back, so the test does not depend on how the
    // JSON is laid out.
    EXPECT_EQ(EditorGraph::FromJson(*seed).Nodes->size(), EditorGraphBuilder::SeedSoftFlutes().Nodes->size());
    EXPECT_FALSE(CurrentEditorSeedJson(WithTexture(Texture2DType::Diamond)));
    // value_or maps a missing result to an empty text as well, so this line fails both for no seed
    // and for an empty one.
    EXPECT_NE(CurrentEditorSeedJson(WithTexture(Texture2DType::SoftFlutes, "")).value_or(""), "");  // empty: the preset
    Models::CeramicModel none;
    none.Texture.reset();
    EXPECT_FALSE(CurrentEditorSeedJson(none));
}

TEST(GraphEditorJson, OnlyTextsThatFitParseAndBuildAreKept) {
    // Opens 100 nested arrays under a third key and leaves them open; the result must be
    // InvalidData, as for the other unreadable texts.
    std::string deep = "{\"Nodes\":[],\"RootNodeId\":\"x\",\"k\":";
    for (int i = 0; i < 100; ++i) deep += "[";
    // kind is set for the refused rows only; the accepted rows skip that comparison. The last row
    // is one byte over the limit and all blanks, which is no JSON either, so TooLarge shows that
    // the size is checked before the text is read.
    struct Case {
        std::string json;
        bool ok;
        std::optional<ErrorKind> kind;
    } cases[] = {
        {EditorGraphBuilder::SeedTwistedSpike().ToJson(), true, std::nullopt},
        {"{\"Nodes\":[],\"RootNodeId\":null}", true, std::nullopt},
        {"{\"Nodes\":[", false, ErrorKind::InvalidData},
        {deep, false, ErrorKind::InvalidData},
        // Two nodes with one id read, but do not build.
        {R"({"Nodes":[{"Id":"a","TypeKey":"Sine","X":0,"Y":0,"Numbers":{},"Choices":{},"Inputs":{}},)"
         R"({"Id":"a","TypeKey":"Sine","X":0,"Y":0,"Numbers":{},"Choices":{},"Inputs":{}}],"RootNodeId":"a"})",
         false, ErrorKind::InvalidData},
        {std::string(MaxGraphJsonBytes + 1, ' '), false, ErrorKind::TooLarge},
    };
    for (const auto& c : cases) {
        const Status s = CheckGraphJson(c.json);
        // The message is cut to 80 characters because one row is longer than MaxGraphJsonBytes.
        EXPECT_EQ(static_cast<bool>(s), c.ok) << c.json.substr(0, 80);
        if (c.kind) EXPECT_TRUE(s.Is(*c.kind)) << s.Message();
    }
}

TEST(GraphEditorStore, SelectsTheUserGraphAndCancelPutsTheOpeningBack) {
    auto m = WithTexture(Texture2DType::HelixRibbon);
    m.Texture->Dimension = TextureDimension::OneDimensional;
    m.Texture->Type1D = Texture1DType::Sine;
    // The snapshot has to be taken before StoreUserGraph, which overwrites the dimension, the 2D
    // type and the graph text.
    const TextureAtOpen before = RememberTexture(m);

    ASSERT_TRUE(StoreUserGraph(m, "{\"Nodes\":[]}"));
    EXPECT_EQ(m.Texture->Dimension, TextureDimension::TwoDimensional);
    EXPECT_EQ(m.Texture->Type2D, Texture2DType::UserGraph);
    EXPECT_EQ(m.Texture->UserGraphJson, "{\"Nodes\":[]}");

    // Restoring puts back all three overwritten fields, including the absence of a graph text.
    // Type1D reads Sine throughout.
    EXPECT_TRUE(RestoreTexture(m, before));
    EXPECT_EQ(m.Texture->Dimension, TextureDimension::OneDimensional);
    EXPECT_EQ(m.Texture->Type2D, Texture2DType::HelixRibbon);
    EXPECT_EQ(m.Texture->Type1D, Texture1DType::Sine);
    EXPECT_FALSE(m.Texture->UserGraphJson);
    EXPECT_FALSE(RestoreTexture(m, before));  // nothing left to put back

    // Another design (a new one or one opened meanwhile) is left alone.
    Models::CeramicModel other = WithTexture(Texture2DType::Diamond);
    // This design also has the user graph selected, so that selection alone must not be enough for
    // a restore; the snapshot belongs to m.
    StoreUserGraph(other, "{}");
    EXPECT_FALSE(RestoreTexture(other, before));
    EXPECT_EQ(other.Texture->Type2D, Texture2DType::UserGraph);

    // Without a texture record nothing is stored.
    Models::CeramicModel bare;
    bare.Texture.reset();
    EXPECT_FALSE(StoreUserGraph(bare, "{}"));
    EXPECT_FALSE(bare.Texture);
}

// A line is a bullet and the node's kind, indented by two spaces per level below the root. The
// label follows after a dash in curly quotes, and a node without a label ends after its kind.
TEST(GraphOutline, OneIndentedLinePerNodeWithItsLabel) {
    TextureGraph g;
    auto root = std::make_shared<MathNode>();
    root->Label = "mix";
    auto child = std::make_shared<ConstantNode>(0.5);
    root->A = child;
    root->B = std::make_shared<ConstantNode>(1.0);
    g.Root = root;
    EXPECT_EQ(RenderGraphTree(g),
              "\u2022 Math \u2014 \u201Cmix\u201D\n  \u2022 Constant\n  \u2022 Constant\n");
    // Every preset's outline has a line per node and ends with a line break.
    for (const auto& [key, name, summary] : TexturePresets::Catalog()) {
        // Find must know every key in the catalogue, since its result is dereferenced at once and
        // then called to build the graph.
        const auto text = RenderGraphTree((*TexturePresets::Find(key))());
        ASSERT_FALSE(text.empty()) << key;
        EXPECT_EQ(text.back(), '\n');
        // MathNode shows as "Math", so the word Node must not turn up in any preset's outline.
        EXPECT_EQ(text.find("Node"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace Kelmora::Services
