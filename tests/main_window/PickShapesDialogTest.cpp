// The pick-shapes dialog on the main component: opened from the side panel, its rows follow the
// staged ticks, accepting stores them and cancelling drops them.
#include "ShellFixture.h"

#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/PickShapesDialog.h"
#include "model/CrossSectionTemplates.h"
#include "model/ProfileTemplates.h"

using namespace Kelmora;
using namespace Kelmora::Testing;
namespace Id = Components::Layout::PickShapesIds;
namespace DialogIds = Components::Layout::DialogIds;
namespace SideIds = Components::Layout::SideIds;

namespace {

// Opens the dialog over the full shell, so a test can compare the boxes, the stored settings and
// the buttons the side panel offers.
class PickShapesTest : public ShellTest {
protected:
    Components::Layout::MainLayout& OpenStarters() {
        auto& m = Start();
        ui->ById(SideIds::StarterPicker).Click();
        EXPECT_TRUE(m.State.pickShapes.open);
        return m;
    }
    // Counts what the rendered boxes show and not what the staged set holds, so a tick that is
    // staged but not drawn would be noticed. Box numbers follow the order of the items.
    std::size_t Ticked() {
        std::size_t n = 0;
        for (std::size_t i = 0; i < main->State.pickShapes.items.size(); ++i) n += ui->ById(Id::Box(i)).Checked();
        return n;
    }
    // The side panel renders a button only for an enabled starter, so finding the element is the
    // whole test.
    bool StarterShown(const std::string& name) { return ui->FindById(std::string(SideIds::StarterPrefix) + name).has_value(); }
};

}  // namespace

TEST_F(PickShapesTest, EveryStarterShapeHasARowTickedAsEnabled) {
    auto& m = OpenStarters();
    const auto& all = Services::ProfileTemplates::All();
    // Boxes are looked up by index into the template list below, so both lists must have the same
    // length and order.
    ASSERT_EQ(m.State.pickShapes.items.size(), all.size());
    EXPECT_EQ(ui->ById(std::string(Id::Dialog) + std::string(DialogIds::TitleSuffix)).Text(), "Starter shapes offered");
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto box = ui->ById(Id::Box(i));
        EXPECT_EQ(box.Checked(), Settings().EnabledProfileTemplates().count(all[i].Name) > 0) << all[i].Name;
    }
    // The row shows glyph and name; a click on the row inside the box does not close the dialog.
    auto list = ui->ById(Id::List);
    EXPECT_NE(list.Text().find(all[0].Name), std::string::npos);
    list.Click();
    EXPECT_TRUE(m.State.pickShapes.open);
}

// Goes through the three ways out after a change: accepting stores it, while cancelling and
// clicking the backdrop drop it. Reopening must start from the stored set each time.
TEST_F(PickShapesTest, TicksAreStagedUntilAcceptedAndTheSidePanelThenOffersThem) {
    auto& m = OpenStarters();
    const auto& all = Services::ProfileTemplates::All();
    const std::string first = all[0].Name;
    // The rest of the test takes this starter away, so it has to be on offer at the start.
    ASSERT_TRUE(StarterShown(first));
    // A copy of the set, so the later comparison sees the state from before the click.
    const auto before = Settings().EnabledProfileTemplates();
    const std::size_t ticked = Ticked();

    ui->ById(Id::Box(0)).Check(false);
    EXPECT_FALSE(ui->ById(Id::Box(0)).Checked());
    EXPECT_EQ(Ticked(), ticked - 1);
    EXPECT_EQ(Settings().EnabledProfileTemplates(), before);  // nothing stored yet

    ui->ById(Id::Accept).Click();
    EXPECT_FALSE(m.State.pickShapes.open);
    EXPECT_EQ(Settings().EnabledProfileTemplates().count(first), 0u);
    EXPECT_FALSE(StarterShown(first));

    // Tick it again and cancel: the stored set stays without it.
    ui->ById(SideIds::StarterPicker).Click();
    // The box is filled from the settings on opening, so the accepted change shows here.
    EXPECT_FALSE(ui->ById(Id::Box(0)).Checked());
    ui->ById(Id::Box(0)).Check(true);
    EXPECT_TRUE(ui->ById(Id::Box(0)).Checked());
    ui->ById(Id::Cancel).Click();
    EXPECT_FALSE(m.State.pickShapes.open);
    EXPECT_EQ(Settings().EnabledProfileTemplates().count(first), 0u);

    // The backdrop and the header's close button cancel too.
    ui->ById(SideIds::StarterPicker).Click();
    ui->ById(Id::Box(0)).Check(true);
    ui->ByTestId(std::string(Id::Dialog) + std::string(DialogIds::BackdropSuffix)).Click();
    EXPECT_FALSE(m.State.pickShapes.open);
    ui->ById(SideIds::StarterPicker).Click();
    // The tick made before the backdrop click is gone, which shows that the staged set is thrown
    // away and not kept for the next opening.
    EXPECT_FALSE(ui->ById(Id::Box(0)).Checked());
    ui->ById(std::string(Id::Dialog) + std::string(DialogIds::CloseSuffix)).Click();
    EXPECT_FALSE(m.State.pickShapes.open);
    EXPECT_EQ(Settings().EnabledProfileTemplates().count(first), 0u);
}

TEST_F(PickShapesTest, TheCrossSectionPickerListsTheCrossSectionShapes) {
    auto& m = Start();
    // The picker is opened by its method and not by a button, so the task has to ask for the
    // rendering itself.
    GetDispatcherSpawn([](Components::Layout::MainLayout& mm) -> Platform::Task<void> {
        mm.OpenCrossSectionShapesPicker();
        mm.StateHasChanged();
        co_return;
    }(m));
    ui->Settle();
    ASSERT_TRUE(m.State.pickShapes.open);
    EXPECT_EQ(ui->ById(std::string(Id::Dialog) + std::string(DialogIds::TitleSuffix)).Text(), "Cross-section shapes offered");
    const auto& all = Services::CrossSectionTemplates::All();
    ASSERT_EQ(m.State.pickShapes.items.size(), all.size());
    // An unticked entry: ticking it stages its key.
    const auto enabled = Settings().EnabledCrossSectionTemplates();
    std::size_t i = 0;
    // Unticking first gives a known start whatever the settings held, so the tick that follows
    // really adds the key.
    ui->ById(Id::Box(i)).Check(false);
    EXPECT_EQ(m.State.pickShapes.staged.count(all[i].Name), 0u);
    ui->ById(Id::Box(i)).Check(true);
    EXPECT_EQ(m.State.pickShapes.staged.count(all[i].Name), 1u);
    // Entry 0 stays ticked and entry 1 doesn't, so accepting must store one and leave out the
    // other.
    ui->ById(Id::Box(1)).Check(false);
    ui->ById(Id::Accept).Click();
    EXPECT_EQ(Settings().EnabledCrossSectionTemplates().count(all[0].Name), 1u);
    EXPECT_EQ(Settings().EnabledCrossSectionTemplates().count(all[1].Name), 0u);
    // Holds as long as the stored set did not already have entry 0 without entry 1.
    EXPECT_NE(Settings().EnabledCrossSectionTemplates(), enabled);
}
