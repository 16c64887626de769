// The texture graph editor on the headless renderer against a fake page: a scripted session of
// edits with the live preview it sends, the canvas's pan and zoom, presets, layout and the
// divider's reference, and texts from a project file shown as text.
#include "editors/GraphEditorIds.h"
#include "editors/TextureGraphEditor.h"
#include "support/TestRenderer.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texture_graph/GraphKeys.h"

#include <gtest/gtest.h>

namespace Kelmora::Components {
namespace {

namespace Ids = GraphEditorIds;
using Kelmora::Testing::Element;
using Kelmora::Testing::HtmlNode;
using Kelmora::Testing::MouseOptions;
using Platform::Json;

constexpr const char* EmptyGraph = R"({"Nodes":[],"RootNodeId":null})";

struct GraphEditorFixture : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    std::vector<std::string> previews, completes;
    int cancels = 0;
    std::vector<TextureGraphEditor::Layout> layouts;
    TextureGraphEditor* editor = nullptr;

    TextureGraphEditor& Render(std::optional<std::string> json) {
        editor = &ui.Render<TextureGraphEditor>([this, json](TextureGraphEditor& e) {
            e.InitialJson = json;
            e.OnLivePreview = Platform::EventCallback<std::string>(nullptr, [this](const std::string& j) { previews.push_back(j); });
            e.OnComplete = Platform::EventCallback<std::string>(nullptr, [this](const std::string& j) { completes.push_back(j); });
            e.OnCanceled = Platform::EventCallback<>(nullptr, [this] { ++cancels; });
            e.OnLayoutChanged = Platform::EventCallback<TextureGraphEditor::Layout>(
                nullptr, [this](const TextureGraphEditor::Layout& l) { layouts.push_back(l); });
        });
        return *editor;
    }
    static bool Is(const HtmlNode& n, std::string_view testId) {
        const std::string* t = n.Attribute("data-testid");
        return t && *t == testId;
    }
    Element NodeGroup(const std::string& id) {
        auto all = ui.Root().All([&](const HtmlNode& n) {
            const std::string* nid = n.Attribute(Ids::NodeIdAttribute);
            return Is(n, Ids::Node) && nid && *nid == id;
        });
        if (all.empty()) throw std::runtime_error("no node " + id);
        return all.front();
    }
    std::size_t CountOf(std::string_view testId) { return ui.Root().AllByTestId(testId).size(); }
    Element InputSocket(const std::string& id, std::string_view socket) {
        for (auto& e : NodeGroup(id).AllByTestId(Ids::InputSocket))
            if (e.Attribute(Ids::SocketAttribute) == std::string(socket)) return e;
        throw std::runtime_error("no socket");
    }
    Element Canvas() { return ui.ByTestId(Ids::Canvas); }
    Json Preview(std::size_t i) { return Json::parse(previews.at(i)); }
    Json LastPreview() { return Json::parse(previews.back()); }
    static const Json* NodeIn(const Json& graph, const std::string& id) {
        for (const auto& n : graph["Nodes"])
            if (n["Id"] == id) return &n;
        return nullptr;
    }
    // Press and release on a node's header band: selects it.
    void SelectNode(const std::string& id) {
        NodeGroup(id).ByTestId(Ids::NodeHeader).Mouse("mousedown", {.X = 150, .Y = 120});
        Canvas().Mouse("mouseup", {.X = 150, .Y = 120});
    }
};

TEST_F(GraphEditorFixture, AScriptedSessionEditsTheGraphAndSendsEveryChange) {
    ui.Page().On("page.getElementRect").Returns(Json::array({100, 50, 800, 600}));
    Render(EmptyGraph);
    EXPECT_EQ(ui.ById(Ids::NodeCount).Text(), "0");
    EXPECT_EQ(CountOf(Ids::Node), 0u);
    EXPECT_EQ(CountOf(Ids::Wire), 0u);
    EXPECT_TRUE(previews.empty());  // nothing is sent at initialisation

    // Add: the minimum card is centred in the canvas; later ones cascade; the first is the root.
    ui.ById(std::string(Ids::PaletteAdd) + "Sine").Click();
    ASSERT_EQ(previews.size(), 1u);
    const std::string sine = *editor->Editing().SelectedNodeId;
    EXPECT_EQ(editor->Graph().RootNodeId, sine);
    const Json first = LastPreview();
    const Json* n = NodeIn(first, sine);
    ASSERT_TRUE(n);
    EXPECT_EQ((*n)["TypeKey"], "Sine");
    EXPECT_EQ((*n)["X"], 400 - 140);
    EXPECT_EQ((*n)["Y"], 300 - 45);
    EXPECT_EQ((*n)["Numbers"]["frequency"], 12);
    EXPECT_EQ((*n)["Choices"]["axis"], "around");
    // The rectangle is asked of the canvas element itself.
    const auto* rectCall = ui.Page().LastCall("page.getElementRect");
    ASSERT_TRUE(rectCall);
    EXPECT_TRUE(rectCall->Args[0].is_object() && rectCall->Args[0].contains("__kelEl"));

    ui.ById(std::string(Ids::PaletteAdd) + "TwistWarp").Click();
    ASSERT_EQ(previews.size(), 2u);
    const std::string twist = *editor->Editing().SelectedNodeId;
    EXPECT_EQ(editor->Graph().RootNodeId, sine);
    EXPECT_EQ((*NodeIn(LastPreview(), twist))["X"], 280);
    EXPECT_EQ((*NodeIn(LastPreview(), twist))["Y"], 271);
    EXPECT_EQ(ui.ById(Ids::NodeCount).Text(), "2");

    // Wire the sine into the twist: a pending wire follows the pointer until the input is clicked.
    NodeGroup(sine).ByTestId(Ids::OutputSocket).Click();
    EXPECT_EQ(previews.size(), 2u);
    Canvas().Mouse("mousemove", {.X = 20, .Y = 30});
    EXPECT_EQ(CountOf(Ids::PendingWire), 1u);
    InputSocket(twist, "in").Click();
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ((*NodeIn(LastPreview(), twist))["Inputs"]["in"], sine);
    EXPECT_EQ(CountOf(Ids::PendingWire), 0u);
    EXPECT_EQ(CountOf(Ids::Wire), 1u);
    EXPECT_TRUE(InputSocket(twist, "in").HasClass("connected"));

    // A parameter: finite numbers only; each accepted value goes out.
    SelectNode(twist);
    EXPECT_EQ(editor->Editing().SelectedNodeId, twist);
    const std::string degrees = std::string(Ids::ParamPrefix) + "degrees";
    ui.ById(degrees).Input("90");
    ASSERT_EQ(previews.size(), 4u);
    EXPECT_EQ((*NodeIn(LastPreview(), twist))["Numbers"]["degrees"], 90);
    EXPECT_EQ(ui.ById(degrees + std::string(Ids::ValueSuffix)).Text(), "90");
    for (const char* bad : {"abc", "1e400", "", "1,5"}) ui.ById(degrees).Input(bad);
    EXPECT_EQ(previews.size(), 4u);

    // Root.
    EXPECT_FALSE(ui.ById(Ids::SetRoot).Disabled());
    ui.ById(Ids::SetRoot).Click();
    ASSERT_EQ(previews.size(), 5u);
    EXPECT_EQ(LastPreview()["RootNodeId"], twist);
    EXPECT_TRUE(ui.ById(Ids::SetRoot).Disabled());
    EXPECT_TRUE(NodeGroup(twist).ByTestId(Ids::NodeBody).HasClass("root"));

    // Delete the sine: the wire into the twist goes, its socket key stays as null.
    SelectNode(sine);
    ui.ById(Ids::Delete).Click();
    ASSERT_EQ(previews.size(), 6u);
    EXPECT_EQ(LastPreview()["Nodes"].size(), 1u);
    EXPECT_TRUE((*NodeIn(LastPreview(), twist))["Inputs"].contains("in"));
    EXPECT_TRUE((*NodeIn(LastPreview(), twist))["Inputs"]["in"].is_null());
    EXPECT_FALSE(editor->Editing().SelectedNodeId);
    EXPECT_EQ(CountOf(Ids::Wire), 0u);

    // Pan: the canvas follows the pointer; a moved press keeps the selection.
    SelectNode(twist);
    Canvas().Mouse("mousedown", {.X = 300, .Y = 200});
    Canvas().Mouse("mousemove", {.X = 340, .Y = 230});
    EXPECT_TRUE(Canvas().HasClass("panning"));
    Canvas().Mouse("mouseup", {.X = 340, .Y = 230});
    EXPECT_EQ(editor->View().PanX, 40);
    EXPECT_EQ(editor->View().PanY, 30);
    EXPECT_EQ(ui.ByTestId(Ids::CanvasGroup).Attribute("transform"), "translate(40,30) scale(1)");
    EXPECT_EQ(editor->Editing().SelectedNodeId, twist);
    EXPECT_EQ(previews.size(), 6u);  // panning sends nothing

    // Zoom by wheel about the pointer: the canvas point under it stays under it.
    const auto before = editor->View().ToCanvas(400, 300);
    Canvas().Wheel(-100, 0, {.X = 500, .Y = 350});
    EXPECT_DOUBLE_EQ(editor->View().Zoom, 1.12);
    const auto after = editor->View().ToCanvas(400, 300);
    EXPECT_NEAR(after.first, before.first, 1e-9);
    EXPECT_NEAR(after.second, before.second, 1e-9);
    EXPECT_EQ(ui.ById(Ids::ZoomReadout).Text(), "112%");
    ui.ById(Ids::ZoomReset).Click();
    EXPECT_EQ(editor->View().Zoom, 1);
    EXPECT_EQ(editor->View().PanX, 0);

    // A preset replaces the graph, clears the selection and puts the list back on its placeholder.
    ui.ById(Ids::Preset).Change(Services::PresetKeys::HelixRibbon);
    ASSERT_EQ(previews.size(), 7u);
    EXPECT_EQ(LastPreview()["Nodes"].size(), Services::EditorGraphBuilder::SeedHelixRibbon().Nodes->size());
    EXPECT_FALSE(editor->Editing().SelectedNodeId);
    EXPECT_EQ(ui.ById(Ids::Preset).Value(), "");
    ui.ById(Ids::Preset).Change(Ids::EmptyGraphChoice);
    EXPECT_EQ(LastPreview()["Nodes"].size(), 0u);

    // Layout: full, then the divider's share through the reference, then split again.
    ui.ById(Ids::ModeFull).Click();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts.back(), (TextureGraphEditor::Layout{false, 55}));
    EXPECT_TRUE(ui.ById(Ids::Root).HasClass("graph-full"));
    EXPECT_EQ(ui.ById(Ids::Root).Attribute("style"), "");
    ui.ById(Ids::Divider).Mouse("mousedown");
    const auto* start = ui.Page().LastCall("page.startSplitResize");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Args[1], std::string(Ids::SplitWidthMethod));
    for (auto [sent, stored] : {std::pair{10.0, 25.0}, {95.0, 90.0}, {40.0, 40.0}}) {
        auto answer = ui.InvokeMethod(start->Args[0], Ids::SplitWidthMethod, Json::array({sent}));
        EXPECT_TRUE(answer["ok"].get<bool>());
        EXPECT_EQ(editor->SplitWidthPct(), stored);
        EXPECT_EQ(layouts.back(), (TextureGraphEditor::Layout{false, stored}));
    }
    ui.ById(Ids::ModeSplit).Click();
    EXPECT_EQ(layouts.back(), (TextureGraphEditor::Layout{true, 40}));
    EXPECT_EQ(ui.ById(Ids::Root).Attribute("style"), "width:40%");

    // Apply sends the graph once more and completes with it; cancel only reports.
    ui.ById(Ids::Apply).Click();
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_EQ(completes.back(), previews.back());
    ui.ById(Ids::Close).Click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(ui.Errors().empty());
}

TEST_F(GraphEditorFixture, ClicksDragsAndWiresFollowTheirRules) {
    Render(EmptyGraph);  // the page answers no rectangle: positions come from the event offsets
    ui.ById(std::string(Ids::PaletteAdd) + "Math").Click();
    const std::string math = *editor->Editing().SelectedNodeId;
    EXPECT_EQ(editor->Graph().Nodes->front()->X, 600 - 140);  // about element point (600, 360)
    ui.ById(std::string(Ids::PaletteAdd) + "Constant").Click();
    const std::string constant = *editor->Editing().SelectedNodeId;
    EXPECT_EQ(NodeGroup(math).ByTestId(Ids::NodeBody).Attribute("height"), "106");
    EXPECT_EQ(NodeGroup(constant).ByTestId(Ids::NodeBody).Attribute("height"), "90");

    // A press and release that moved 3 pixels is a click (clears the selection), 4 is a pan.
    for (auto [dx, cleared] : {std::pair{3.0, true}, {4.0, false}}) {
        SelectNode(constant);
        Canvas().Mouse("mousedown", {.X = 10, .Y = 10});
        Canvas().Mouse("mousemove", {.X = 10 + dx, .Y = 10});
        Canvas().Mouse("mouseup", {.X = 10 + dx, .Y = 10});
        EXPECT_EQ(!editor->Editing().SelectedNodeId, cleared) << dx;
    }
    // Other buttons than the three do not pan.
    Canvas().Mouse("mousedown", {.X = 10, .Y = 10, .Button = 3});
    EXPECT_FALSE(editor->Panning());

    // Drag a node by its header: it moves with the pointer and sends nothing until the next change.
    const std::size_t sent = previews.size();
    const double x0 = editor->Editing().Find(constant)->X;
    NodeGroup(constant).ByTestId(Ids::NodeHeader).Mouse("mousedown", {.X = 100, .Y = 100});
    Canvas().Mouse("mousemove", {.X = 150, .Y = 110});
    Canvas().Mouse("mouseup", {.X = 150, .Y = 110});
    EXPECT_EQ(editor->Editing().Find(constant)->X, x0 + 50);
    EXPECT_EQ(previews.size(), sent);
    EXPECT_FALSE(editor->DraggingNode());

    // An input of the pending source's own node keeps the wire pending; a second wire into a
    // connected socket replaces the first; clicking it without a pending wire disconnects.
    NodeGroup(math).ByTestId(Ids::OutputSocket).Click();
    InputSocket(math, "a").Click();
    EXPECT_EQ(editor->Editing().PendingWireFromId, math);
    NodeGroup(constant).ByTestId(Ids::OutputSocket).Click();
    InputSocket(math, "a").Click();
    EXPECT_EQ(*(*editor->Editing().Find(math)->Inputs->Find("a")), constant);
    ui.ById(std::string(Ids::PaletteAdd) + "Constant").Click();
    const std::string second = *editor->Editing().SelectedNodeId;
    NodeGroup(second).ByTestId(Ids::OutputSocket).Click();
    InputSocket(math, "a").Click();
    EXPECT_EQ(*(*editor->Editing().Find(math)->Inputs->Find("a")), second);
    InputSocket(math, "a").Click();
    EXPECT_FALSE(*editor->Editing().Find(math)->Inputs->Find("a"));
    // A wire's hit path removes it.
    NodeGroup(second).ByTestId(Ids::OutputSocket).Click();
    InputSocket(math, "b").Click();
    ASSERT_EQ(CountOf(Ids::WireHit), 1u);
    const std::size_t beforeHit = previews.size();
    ui.ByTestId(Ids::WireHit).Click();
    EXPECT_EQ(CountOf(Ids::WireHit), 0u);
    EXPECT_EQ(previews.size(), beforeHit + 1);

    // A choice: any text the page sends is kept; it is shown as it is.
    SelectNode(math);
    ui.ById(std::string(Ids::ChoicePrefix) + "op").Change("lerp");
    EXPECT_EQ((*NodeIn(LastPreview(), math))["Choices"]["op"], "lerp");

    // Deleting the root makes the first remaining node the root; the last leaves none.
    while (editor->Editing().NodeCount() > 0) {
        const std::string root = *editor->Graph().RootNodeId;
        SelectNode(root);
        ui.ById(Ids::Delete).Click();
        if (editor->Editing().NodeCount() > 0) EXPECT_EQ(editor->Graph().RootNodeId, editor->Graph().Nodes->front()->Id);
    }
    EXPECT_FALSE(editor->Graph().RootNodeId);
    EXPECT_TRUE(LastPreview()["Nodes"].empty());
    EXPECT_TRUE(ui.Errors().empty());
}

TEST_F(GraphEditorFixture, ZoomButtonsStepAndStopAtTheLimits) {
    Render(EmptyGraph);
    const double in[] = {1.25, 1.5625, 1.953125, 2.44140625, 3.0517578125, 3.814697265625, 4, 4};
    for (double z : in) {
        ui.ById(Ids::ZoomIn).Click();
        EXPECT_DOUBLE_EQ(editor->View().Zoom, z);
    }
    ui.ById(Ids::ZoomReset).Click();
    const double out[] = {0.8, 0.64, 0.512, 0.4096, 0.32768, 0.262144, 0.25, 0.25};
    for (double z : out) {
        ui.ById(Ids::ZoomOut).Click();
        EXPECT_NEAR(editor->View().Zoom, z, 1e-12);
    }
    // The wheel at the lower limit changes nothing; a zero delta zooms out.
    Canvas().Wheel(10);
    EXPECT_EQ(editor->View().Zoom, 0.25);
    ui.ById(Ids::ZoomReset).Click();
    Canvas().Wheel(0);
    EXPECT_DOUBLE_EQ(editor->View().Zoom, 1 / 1.12);
}

TEST_F(GraphEditorFixture, TheStartingGraphComesFromTheTextOrTheFirstPreset) {
    const auto seedCount = Services::EditorGraphBuilder::SeedTwistedSpike().Nodes->size();
    struct Case {
        std::optional<std::string> json;
        std::size_t nodes;
    } cases[] = {{std::nullopt, seedCount}, {"   ", seedCount}, {"{\"Nodes\":[", seedCount}, {"null", 0}, {EmptyGraph, 0}};
    for (const auto& c : cases) {
        Kelmora::Testing::TestRenderer r;
        auto& e = r.Render<TextureGraphEditor>([&](TextureGraphEditor& ed) { ed.InitialJson = c.json; });
        EXPECT_EQ(e.Editing().NodeCount(), c.nodes) << c.json.value_or("(none)");
        EXPECT_EQ(e.LayoutMode(), TextureGraphEditor::Mode::Split);
        EXPECT_EQ(r.ById(Ids::Root).Attribute("style"), "width:55%");
    }
}

TEST_F(GraphEditorFixture, TextsFromAProjectFileAreShownAsText) {
    const std::string json =
        R"({"Nodes":[{"Id":"<b>n1</b>","TypeKey":"Math","X":0,"Y":0,"Numbers":{"mix":99},)"
        R"("Choices":{"op":"<img src=x onerror=alert(1)>"},"Inputs":{"a":"nowhere"}},)"
        R"({"Id":"u","TypeKey":"NoSuchType","X":5,"Y":5,"Numbers":{},"Choices":{},"Inputs":{}}],"RootNodeId":"<b>n1</b>"})";
    Render(json);
    ASSERT_EQ(CountOf(Ids::Node), 1u);  // the unknown type is not drawn
    Element node = NodeGroup("<b>n1</b>");
    EXPECT_TRUE(node.AllByTag("b").empty());
    EXPECT_NE(node.Text().find("<b>n1</b>"), std::string::npos);
    // A dangling input draws no wire but the socket shows as connected.
    EXPECT_EQ(CountOf(Ids::Wire), 0u);
    EXPECT_TRUE(InputSocket("<b>n1</b>", "a").HasClass("connected"));
    SelectNode("<b>n1</b>");
    const Element value = ui.ById(std::string(Ids::ChoicePrefix) + "op" + std::string(Ids::ValueSuffix));
    EXPECT_EQ(value.Text(), "<img src=x onerror=alert(1)>");
    EXPECT_TRUE(ui.ById(Ids::Inspector).AllByTag("img").empty());
    // A stored choice that is no option leaves every option unmarked; a number out of range is shown as stored.
    for (const auto& o : ui.ById(std::string(Ids::ChoicePrefix) + "op").AllByTag("option")) EXPECT_FALSE(o.HasAttribute("selected"));
    EXPECT_EQ(ui.ById(std::string(Ids::ParamPrefix) + "mix" + std::string(Ids::ValueSuffix)).Text(), "99");
}

}  // namespace
}  // namespace Kelmora::Components

namespace Kelmora::Components {
namespace {

TEST_F(GraphEditorFixture, TheKeyboardSelectsWiresAndUnwires) {
    Render(EmptyGraph);
    ui.ById(std::string(Ids::PaletteAdd) + "Constant").Click();
    const std::string constant = *editor->Editing().SelectedNodeId;
    ui.ById(std::string(Ids::PaletteAdd) + "Clamp").Click();
    const std::string clamp = *editor->Editing().SelectedNodeId;

    NodeGroup(constant).ByTestId(Ids::NodeHeader).KeyDown("Enter");
    EXPECT_EQ(editor->Editing().SelectedNodeId, constant);
    NodeGroup(constant).ByTestId(Ids::OutputSocket).KeyDown(" ");
    EXPECT_EQ(editor->Editing().PendingWireFromId, constant);
    InputSocket(clamp, "in").KeyDown("a");  // other keys do nothing
    EXPECT_FALSE(GraphEditing::IsConnected(*editor->Editing().Find(clamp), "in"));
    InputSocket(clamp, "in").KeyDown("Enter");
    EXPECT_TRUE(GraphEditing::IsConnected(*editor->Editing().Find(clamp), "in"));
    EXPECT_EQ(ui.ByTestId(Ids::WireHit).Attribute("tabindex"), "0");
    ui.ByTestId(Ids::WireHit).KeyDown("Enter");
    EXPECT_FALSE(GraphEditing::IsConnected(*editor->Editing().Find(clamp), "in"));
    EXPECT_TRUE(ui.Errors().empty());
}

}  // namespace
}  // namespace Kelmora::Components
