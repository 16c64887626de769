// The reset buttons of the texture and surface-effect sections in the whole window: the page is
// asked first; a "no" or a failed question keeps the design, writes no status and refreshes nothing.
#include "main_window/ShellFixture.h"
#include "main_window/common/SidePanelIds.h"
#include "workflow/Document.h"

namespace Kelmora::Testing {
namespace {

namespace Side = Components::Layout::SideIds;
using Models::SurfaceEffectType;
using Models::Texture2DType;

// Fails means that the question itself ends in an error, which must count as a refusal.
enum class Answer { Yes, No, Fails };

class TextureEffectResetTest : public ShellTest {
protected:
    int Meshes() { return ui->Page().CallCount("viewer.setMesh"); }
    // The renderer is shared by the cases, so the reply is set anew before each click and replaces
    // the one before.
    void Answering(Answer a) {
        auto& on = ui->Page().On("page.confirm");
        if (a == Answer::Yes) on.Returns(true);
        if (a == Answer::No) on.Returns(false);
        if (a == Answer::Fails) on.Fails("no page", "Error");
    }
    void OpenTab(std::string_view key) {
        ui->ById(Side::TabId(key)).Click();
        Idle();
    }
    // A design with a relief, two extra bands, a user graph and a low-poly effect.
    void Decorate() {
        // emplace builds new settings over the existing ones, so a case starts from the same
        // design even when the one before has reset it.
        auto& t = m().State.model.Texture.emplace();
        t.Dimension = Models::TextureDimension::TwoDimensional;
        t.Type2D = Texture2DType::Diamond;
        t.TextureAmplitude = 4.5;
        t.ExtraBands.resize(2);
        t.UserGraphJson = R"({"nodes":[]})";
        auto& e = m().State.model.SurfaceEffect.emplace();
        e.Type = SurfaceEffectType::LowPoly;
        e.Depth = 7;
        m().State.textureTab = "2d";
        // A marker for the status: a message written by the reset would replace it.
        m().State.statusText = "before";
        // The fields were set directly, so a render is needed before the page shows them.
        ui->OnUi([&] { m().StateHasChanged(); });
        Idle();
    }
};

struct ResetCase {
    const char* Name;
    std::string_view Tab;
    const char* Button;
    Answer Reply;
};

TEST_F(TextureEffectResetTest, ResetButtonsAskFirstAndResetOnlyTheirOwnSection) {
    const ResetCase cases[] = {
        {"texture, yes", Side::TextureTab, "texture-reset", Answer::Yes},
        {"texture, no", Side::TextureTab, "texture-reset", Answer::No},
        {"texture, question fails", Side::TextureTab, "texture-reset", Answer::Fails},
        {"effect, yes", Side::EffectTab, "effect-reset", Answer::Yes},
        {"effect, no", Side::EffectTab, "effect-reset", Answer::No},
        {"effect, question fails", Side::EffectTab, "effect-reset", Answer::Fails},
    };
    Start();
    Idle();
    // The window is started once, so call counts and the design carry over from case to case;
    // Decorate restores the design and the counts are taken right before the click.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Decorate();
        OpenTab(c.Tab);
        Answering(c.Reply);
        const bool texture = c.Tab == Side::TextureTab;
        const int confirms = ui->Page().CallCount("page.confirm");
        const int meshes = Meshes();
        ASSERT_FALSE(ui->ById(c.Button).HasAttribute("disabled"));
        ui->ById(c.Button).Click();
        Idle();
        // Asked exactly once, whatever the reply.
        EXPECT_EQ(ui->Page().CallCount("page.confirm"), confirms + 1);
        const auto& model = m().State.model;
        // Both optionals have to be there after a reset as well: it puts defaults into the
        // settings and does not remove them.
        ASSERT_TRUE(model.Texture);
        ASSERT_TRUE(model.SurfaceEffect);
        if (c.Reply != Answer::Yes) {
            // Equal, not merely close: a refused reset may not start a refresh.
            EXPECT_EQ(Meshes(), meshes);
            EXPECT_EQ(m().State.statusText, "before");
            EXPECT_EQ(model.Texture->ExtraBands.size(), 2u);
            EXPECT_EQ(model.SurfaceEffect->Type, SurfaceEffectType::LowPoly);
            EXPECT_EQ(model.SurfaceEffect->Depth, 7);
            continue;
        }
        EXPECT_GT(Meshes(), meshes);
        EXPECT_NE(m().State.statusText, "before");
        EXPECT_TRUE(m().State.isDirty);
        if (texture) {
            EXPECT_EQ(model.Texture->Dimension, Models::TextureDimension::OneDimensional);
            EXPECT_TRUE(model.Texture->ExtraBands.empty());
            EXPECT_FALSE(model.Texture->UserGraphJson);
            // Compared with freshly built settings, so the test follows a change of the defaults;
            // 4.5 from Decorate has to differ from them.
            EXPECT_EQ(model.Texture->TextureAmplitude, Models::TextureSettings{}.TextureAmplitude);
            EXPECT_EQ(model.SurfaceEffect->Type, SurfaceEffectType::LowPoly);  // the other section stays
            EXPECT_EQ(m().State.textureTab, "2d");                            // the picker shown stays
        } else {
            EXPECT_EQ(model.SurfaceEffect->Type, SurfaceEffectType::None);
            EXPECT_EQ(model.SurfaceEffect->Depth, Models::SurfaceEffectSettings{}.Depth);
            // The two bands from Decorate survive, as the effect's reset leaves the texture alone.
            EXPECT_EQ(model.Texture->ExtraBands.size(), 2u);
        }
    }
}

}  // namespace
}  // namespace Kelmora::Testing
