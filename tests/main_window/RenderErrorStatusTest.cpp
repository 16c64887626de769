// A render of the window that throws shows the error in the status text once and stops; the next
// real change renders the window again.
#include "main_window/FrameIds.h"
#include "main_window/ShellFixture.h"

namespace Kelmora::Testing {
namespace {

class BreakableMain : public Components::Layout::MainLayout {
public:
    bool Broken = false;

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        if (Broken) throw std::runtime_error("drawing failed");
        MainLayout::BuildRenderTree(b);
    }
};

TEST_F(ShellTest, AWindowRenderThatThrowsIsShownOnceAndTheNextChangeRendersAgain) {
    Register();
    auto path = agreement;
    auto& m = ui->Render<BreakableMain>([path](BreakableMain& w) { w.AgreementPath = path; });
    ASSERT_TRUE(ui->SettleUntil([&] { return m.State.initialized; }));
    const std::size_t before = ui->Errors().size();

    ASSERT_NO_THROW(ui->OnUi([&] {
        m.Broken = true;
        m.StateHasChanged();
    })) << "the error hook's status text asked for the failing render again and again";
    // Start-up work still finishing (the first mesh's follow-ups) may ask for one more real render while
    // the window is broken, and that one reports too; a loop would report thousands.
    const std::size_t broken = ui->Errors().size();
    ASSERT_GE(broken, before + 1);
    ASSERT_LE(broken, before + 3);
    EXPECT_EQ(ui->Errors().back().Message, "drawing failed");
    EXPECT_EQ(m.State.statusText, "Something went wrong: drawing failed");
    EXPECT_TRUE(ui->FindById(Components::Layout::FrameIds::Root)) << "the last good render stays";

    ui->OnUi([&] {
        m.Broken = false;
        m.State.model.Name = "Mended";
        m.StateHasChanged();
    });
    EXPECT_EQ(ui->ById(Components::Layout::StatusIds::Text).Text(), "Something went wrong: drawing failed");
    EXPECT_EQ(ui->Errors().size(), broken);
}

}  // namespace
}  // namespace Kelmora::Testing
