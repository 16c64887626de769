// A design opened or started while the texture graph editor is open closes the editor: none of its
// edits (a live preview, Apply, an event from its old page elements) lands in the new design.
#include "editors/GraphEditorIds.h"
#include "files/ProjectFile.h"
#include "main_window/ShellFixture.h"
#include "main_window/dialogs/DialogIds.h"
#include "workflow/FileCommands.h"
#include "meshing/ModelingService.h"
#include "workflow/Document.h"
#include "workflow/GraphEditorCommands.h"
#include "workflow/GraphEditorSession.h"

namespace Kelmora::Testing {
namespace {

namespace Ids = Components::GraphEditorIds;
using Models::Texture2DType;
using Models::TextureDimension;

// Runs the whole window and reaches the editor through the Tools menu and the palette, as a user
// would.
class GraphEditorReplacedDesignTest : public ShellTest {
protected:
    void OpenEditorOnPreset() {
        ui->OnUi([&] {
            auto& t = m().State.model.Texture;
            if (!t) t.emplace();
            t->Dimension = TextureDimension::TwoDimensional;
            t->Type2D = Texture2DType::HelixRibbon;
            // Dropping a stored graph makes the preset chosen above the thing the editor opens on.
            t->UserGraphJson.reset();
        });
        ui->ById("menu-tools").Click();
        ui->ById("menu-graph-editor").Click();
        Idle();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(ui->FindById(Ids::Root));
    }
    void Add(std::string_view type) {
        ui->ById(std::string(Ids::PaletteAdd) + std::string(type)).Click();
        Idle();
    }
};

TEST_F(GraphEditorReplacedDesignTest, ANewOrOpenedDesignClosesTheEditorAndGetsNoneOfItsEdits) {
    Services::ModelingService modeling;
    Models::CeramicModel other = modeling.CreateNewModel("Opened");
    // The opened design has a 2D preset that differs from the editor's HelixRibbon, so a leaked
    // edit would show up as a change of type.
    other.Texture.emplace();
    other.Texture->Dimension = TextureDimension::TwoDimensional;
    other.Texture->Type2D = Texture2DType::SoftFlutes;
    const std::string otherText = *Services::ProjectFile::Serialize(other);

    struct Case {
        const char* name;
        std::function<void()> replace;
        // Empty means that the name is not compared.
        std::string expectName;
    };
    const Case cases[] = {
        {"a new design",
         [&] {
             Run([&] { return m().NewModel(); });
             ASSERT_TRUE(m().State.dialogs.triVisible);  // the previews made the design dirty
             ui->ById(Components::Layout::DialogIds::TriSecond).Click();  // discard
             Idle();
         },
         ""},
        {"an opened design", [&] { Run([&]() -> Platform::Task<void> { co_await m().Files().LoadProjectFromText(otherText, std::string("opened") + std::string(Services::ProjectFile::Extension)); }); },
         "Opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a window of its own, so nothing left by the previous replacement can
        // influence it.
        ui.reset();
        Start();
        Idle();
        OpenEditorOnPreset();
        Add("Constant");
        ASSERT_EQ(m().State.model.Texture->Type2D, Texture2DType::UserGraph);
        // The changed id is the proof that the design really was replaced; without it the later
        // checks could pass on the old one.
        const std::string oldId = m().State.model.Id;
        // Fetched while the old editor is still on the page, so that it can be clicked after the
        // editor has gone.
        auto staleAdd = ui->ById(std::string(Ids::PaletteAdd) + "Constant");

        c.replace();
        ASSERT_NE(m().State.model.Id, oldId) << m().State.statusText;
        if (!c.expectName.empty()) EXPECT_EQ(m().State.model.Name, c.expectName);
        EXPECT_FALSE(m().State.graphEditorOpen);
        EXPECT_FALSE(ui->FindById(Ids::Root));
        // A copy, not a reference: it is the snapshot against which the design is compared after
        // the late edits.
        auto texture = m().State.model.Texture;
        ASSERT_TRUE(texture);
        EXPECT_NE(texture->Type2D, Texture2DType::UserGraph);
        EXPECT_FALSE(texture->UserGraphJson);

        // The old editor's page elements, a late preview and a late Apply change nothing.
        staleAdd.Click();
        Idle();
        // Seeded from a real design, so the text is a usable graph and a malformed one cannot be
        // the reason it is ignored.
        const std::string json = *Services::CurrentEditorSeedJson(other);
        Run([&] { return m().GraphEditor().LivePreview(json); });
        Run([&] { return m().GraphEditor().Applied(json); });
        EXPECT_EQ(m().State.model.Texture->Type2D, texture->Type2D);
        EXPECT_EQ(m().State.model.Texture->UserGraphJson, texture->UserGraphJson);
        EXPECT_FALSE(m().State.graphEditorOpen);

        // Opened again, it edits the new design.
        OpenEditorOnPreset();
        // The same click that had no effect through the old element must work through the new one,
        // which shows that the refusal did not outlast the old editor.
        Add("Constant");
        EXPECT_EQ(m().State.model.Texture->Type2D, Texture2DType::UserGraph);
        EXPECT_TRUE(ui->Errors().empty());
    }
}

}  // namespace
}  // namespace Kelmora::Testing
