/*
 * Exercises the shape side tab in the rendered main window. The tests start the window, change
 * inputs or call handlers of the main component, wait for the refreshes this sets off, and then
 * compare the component's state with the calls the test page has recorded. Refreshes run
 * asynchronously, so Idle has to come between an edit and a look at the mesh count. Handlers
 * called directly go through OnUi or Run, which put them on the interface thread.
 */
#include "main_window/ShellFixture.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/DialogIds.h"
#include "workflow/Document.h"
#include "workflow/ShapeCommands.h"

namespace Kelmora::Testing {
namespace {

namespace Side = Components::Layout::SideIds;
namespace DialogIds = Components::Layout::DialogIds;
using Models::ModelingMode;

class ShapeTabTest : public ShellTest {
protected:
    // The page's call count keeps growing from startup on, so tests take a number before the
    // action and look for a larger one afterwards.
    int Meshes() { return ui->Page().CallCount("viewer.setMesh"); }
    // Start waits for initialization and the first text-scale call but not for a running refresh;
    // without Idle, a mesh sent by startup could be taken for the result of the first edit.
    void StartWindow() {
        Start();
        Idle();
    }
};

TEST_F(ShapeTabTest, TabRowHasTheFiveTabsAndThePrintTabOnlyWithItsSwitch) {
    StartWindow();
    for (auto key : {Side::ShapeTab, Side::TextureTab, Side::EffectTab, Side::AnalysisTab, Side::LibraryTab})
        EXPECT_TRUE(ui->FindById(Side::TabId(key))) << key;
    EXPECT_FALSE(ui->FindById(Side::TabId(Side::PrintTab)));
    EXPECT_TRUE(ui->ById(Side::TabId(Side::ShapeTab)).HasClass("active"));
    ui->ById(Side::TabId(Side::TextureTab)).Click();
    EXPECT_EQ(m().State.activeSidePanelTab, "texture");
    EXPECT_TRUE(ui->FindById(Side::BodyId(Side::TextureTab)));
    EXPECT_FALSE(ui->FindById(Side::Height));
    ui->OnUi([&] {
        Settings().SetExperimentalPrinterSimulation(true);
        m().StateHasChanged();
    });
    EXPECT_TRUE(ui->FindById(Side::TabId(Side::PrintTab)));
}

TEST_F(ShapeTabTest, SizeInputsClampToThePlateAndIgnoreTextThatIsNoNumber) {
    StartWindow();
    const double maxH = m().State.model.BuildPlate.HeightMm;
    int before = Meshes();
    ui->ById(Side::Height).Change("5000");
    Idle();
    EXPECT_EQ(m().State.model.Height, maxH);
    EXPECT_GT(Meshes(), before);
    ui->ById(Side::Diameter).Change("4");
    Idle();
    EXPECT_EQ(m().State.model.Diameter, 10);
    // The text is refused whole: neither its leading 12 nor 0 reaches the model, and the height
    // stays at the plate's limit from before.
    ui->ById(Side::Height).Change("12,5x");
    Idle();
    EXPECT_EQ(m().State.model.Height, maxH);
    EXPECT_NE(ui->ById(Side::HeightLimit).Text().find(std::to_string(static_cast<int>(maxH))), std::string::npos);
    ui->ById(Side::Height).Change("100");
    Idle();
    // The 4 belongs to the button's id and is not the factor; the button doubles the 100 set just
    // before to 200.
    ui->ById(std::string(Side::QuickScalePrefix) + "4").Click();  // x2
    Idle();
    EXPECT_EQ(m().State.model.Height, 200);
    EXPECT_NE(m().State.statusText.find("Scaled by 2"), std::string::npos);
}

TEST_F(ShapeTabTest, AKeptValueStaysInTheStatusBarThroughTheRefreshesItStarts) {
    StartWindow();
    ui->ById(Side::TabId(Side::TextureTab)).Click();
    ui->ById("tex1d-1").Click();
    Idle();
    ASSERT_TRUE(m().State.model.Texture);
    const std::string amplitude = "tex1d-amplitude-number";
    // The stepper's refresh is debounced: the test clock moves past it.
    auto settle = [&] {
        // The first Idle lets the change be handled, the step of the clock releases the delayed
        // refresh, and the second Idle waits for that refresh. Reading the status any earlier
        // would miss a summary that overwrites the message.
        Idle();
        ui->Advance(std::chrono::seconds(2));
        Idle();
    };
    ui->ById(amplitude).Change("0");
    settle();
    EXPECT_EQ(m().State.model.Texture->TextureAmplitude, 0.1);
    EXPECT_EQ(m().State.statusText, "Amplitude kept at 0.1 mm: the smallest is 0.1 mm");
    // A value taken as typed lets the refresh's texture summary speak again.
    ui->ById(amplitude).Change("2");
    settle();
    EXPECT_EQ(m().State.model.Texture->TextureAmplitude, 2);
    EXPECT_NE(m().State.statusText.find("amplitude 2.00 mm"), std::string::npos) << "[" << m().State.statusText << "]";
}

TEST_F(ShapeTabTest, StarterShapesRebuildTheProfileAndTheParameterReloadsTheActiveOne) {
    StartWindow();
    const auto before = m().State.model.RevolutionProfile.size();
    (void)before;
    ui->ById(std::string(Side::StarterPrefix) + "Polygon").Click();
    Idle();
    EXPECT_EQ(m().State.activeProfileTemplate, std::optional<std::string>("Polygon"));
    EXPECT_TRUE(ui->ById(std::string(Side::StarterPrefix) + "Polygon").HasClass("active"));
    const auto polygonPoints = m().State.model.RevolutionProfile.size();
    // The size comparison below needs a starting parameter other than 12, since reloading with the
    // same one would give the same number of points.
    ui->ById(Side::StarterParam).Input("12");
    Idle();
    EXPECT_EQ(m().State.profileShapeParams["Polygon"], 12);
    EXPECT_NE(m().State.model.RevolutionProfile.size(), polygonPoints);
    const auto twelve = m().State.model.RevolutionProfile;
    ui->ById(Side::StarterParam).Input("twelve");  // ignored, not 0
    Idle();
    EXPECT_EQ(m().State.profileShapeParams["Polygon"], 12);
    EXPECT_EQ(m().State.model.RevolutionProfile.size(), twelve.size());
}

TEST_F(ShapeTabTest, SwitchingToLoftSeedsLayersHidesTheRingEditorAndTheListEditsLayers) {
    StartWindow();
    Run([&] { return m().ToggleRingEditor(); });
    ASSERT_TRUE(m().State.ringEditorOn);
    EXPECT_GT(ui->Page().CallCount("viewer.showRingEditor"), 0);
    ui->ById(Side::Mode).Mouse("mousedown");
    ui->ByTestId(std::string(Side::Mode) + "-opt-1").Mouse("mousedown");
    Idle();
    EXPECT_EQ(m().State.model.Mode, ModelingMode::Loft);
    EXPECT_FALSE(m().State.ringEditorOn);
    EXPECT_EQ(ui->Page().CallCount("viewer.hideRingEditor"), 1);
    ASSERT_EQ(m().State.model.DrawnLayers.size(), 2u);
    EXPECT_EQ(m().State.selectedLayerIndex, 0);
    EXPECT_FALSE(ui->FindById(Side::StarterSection));
    EXPECT_TRUE(ui->FindById(Side::LayerEditorSection));

    ui->ById(Side::LayerAdd).Click();
    Idle();
    ASSERT_EQ(m().State.model.DrawnLayers.size(), 3u);
    EXPECT_EQ(m().State.selectedLayerIndex, 2);
    // The field is in percent and the model holds a fraction: 30 / 100 = 0.3. The layer is still
    // at index 2 afterwards, so the row ids go on matching the layers.
    ui->ById(std::string(Side::LayerHeightPrefix) + "2").Change("30");
    Idle();
    EXPECT_DOUBLE_EQ(m().State.model.DrawnLayers[2].HeightRatio, 0.3);
    ui->ById(std::string(Side::LayerHeightPrefix) + "2").Change("abc");  // ignored
    Idle();
    EXPECT_DOUBLE_EQ(m().State.model.DrawnLayers[2].HeightRatio, 0.3);
    ui->ById(std::string(Side::LayerRowPrefix) + "0").Click();
    Idle();
    EXPECT_EQ(m().State.selectedLayerIndex, 0);
    ui->ById(std::string(Side::LayerDeletePrefix) + "2").Click();
    Idle();
    EXPECT_EQ(m().State.model.DrawnLayers.size(), 2u);
    EXPECT_EQ(m().State.selectedLayerIndex, 0);  // the delete click does not select its row

    // Back to revolution: the ring editor stays off; the toggle outside revolution only says why.
    Run([&] {
        // The mode is set to Loft in the same step as the toggle, so the toggle meets a design
        // outside revolution and answers through the status text.
        m().State.model.Mode = ModelingMode::Loft;
        return m().ToggleRingEditor();
    });
    EXPECT_FALSE(m().State.ringEditorOn);
    EXPECT_NE(m().State.statusText.find("revolution"), std::string::npos);
}

TEST_F(ShapeTabTest, ProfileHandleDragsClampAndTheDragEndRefreshes) {
    StartWindow();
    auto& p = m().State.model.RevolutionProfile;
    ASSERT_GE(p.size(), 2u);
    const auto last = p.back();
    ui->OnUi([&] {
        // X has a lower bound of 0 and Y is held between 0 and 1, so -3 becomes 0 and 1.4 becomes
        // 1.
        m().OnProfileHandleDragged(0, -3, 1.4);
        m().OnProfileHandleDragged(static_cast<int>(p.size()), 5, 0.5);  // outside: ignored
    });
    EXPECT_TRUE(m().State.profileDragActive);
    EXPECT_EQ(p[0].X, 0);
    EXPECT_EQ(p[0].Y, 1);
    EXPECT_EQ(p.back().X, last.X);
    ui->OnUi([&] { m().OnProfileHandleDragged(1, 0.4, -0.1); });
    EXPECT_EQ(p[1].Y, 0);
    const int before = Meshes();
    Run([&] { return m().OnProfileHandleDragEnd(99); });
    EXPECT_FALSE(m().State.profileDragActive);
    EXPECT_GT(Meshes(), before);
}

TEST_F(ShapeTabTest, NewDesignAsksWhileDirtyAndStartsCleanWhenDiscarded) {
    StartWindow();
    // Setting the name directly does not mark the design as changed; the height edit does, and
    // without it NewModel would not ask.
    m().State.model.Name = "Old";
    ui->ById(Side::Height).Change("120");
    Idle();
    ASSERT_TRUE(m().State.isDirty);

    // Cancel keeps everything.
    Run([&] { return m().NewModel(); });
    // Run has returned although NewModel is still waiting for an answer, because Idle watches
    // refreshes and not commands. The click on a dialog button lets it go on.
    ASSERT_TRUE(m().State.dialogs.triVisible);
    ui->ById(DialogIds::TriCancel).Click();
    Idle();
    EXPECT_EQ(m().State.model.Name, "Old");
    EXPECT_TRUE(m().State.isDirty);

    // Save without a save command keeps the design and says so.
    Run([&] { return m().NewModel(); });
    ui->ById(DialogIds::TriFirst).Click();
    Idle();
    EXPECT_EQ(m().State.model.Name, "Old");
    EXPECT_FALSE(m().State.statusText.empty());

    // A save that works is run first; then the new design replaces the old one.
    int saves = 0;
    // The hook counts through a reference to saves, so it must not be run after this test body
    // ends. A default Status stands for success, which lets the new design replace the old one.
    m().SaveForNewDesign = [&]() -> Platform::Task<Status> {
        ++saves;
        co_return Status();
    };
    Run([&] { return m().NewModel(); });
    ui->ById(DialogIds::TriFirst).Click();
    Idle();
    EXPECT_EQ(saves, 1);
    EXPECT_NE(m().State.model.Name, "Old");
    EXPECT_FALSE(m().State.isDirty);

    // Discard: no save.
    ui->ById(Side::Height).Change("130");
    Idle();
    m().State.model.Name = "Other";
    Run([&] { return m().NewModel(); });
    ui->ById(DialogIds::TriSecond).Click();
    Idle();
    EXPECT_EQ(saves, 1);
    EXPECT_NE(m().State.model.Name, "Other");
    EXPECT_FALSE(m().State.isDirty);
}

TEST_F(ShapeTabTest, NewDesignOnACleanDocumentDoesNotAskAndAFailedRotationResetStillShowsIt) {
    StartWindow();
    ASSERT_FALSE(m().State.isDirty);
    // The failure is set up before the command runs; the new design's mesh has to reach the viewer
    // even though resetting the rotation fails.
    ui->Page().On("viewer.resetMeshRotation").Fails("no viewer", "Error");
    m().State.model.Name = "Keep?";
    const int before = Meshes();
    Run([&] { return m().NewModel(); });
    EXPECT_FALSE(m().State.dialogs.triVisible);
    EXPECT_NE(m().State.model.Name, "Keep?");
    EXPECT_GT(Meshes(), before);
    EXPECT_FALSE(m().State.isDirty);
}

TEST_F(ShapeTabTest, VesselResetAsksThePageAndKeepsTheDesignWhenRefused) {
    StartWindow();
    ui->ById(Side::Height).Change("90");
    Idle();
    ui->Page().On("page.confirm").Returns(false);
    ui->ById(Side::VesselReset).Click();
    Idle();
    EXPECT_EQ(m().State.model.Height, 90);
    ui->Page().On("page.confirm").Returns(true);
    ui->ById(Side::VesselReset).Click();
    Idle();
    EXPECT_EQ(m().State.model.Height, 200);
    EXPECT_NE(m().State.statusText.find("reset"), std::string::npos);
    // A reset is an edit of the open design and leaves it dirty, unlike NewModel, which ends with
    // a clean one.
    EXPECT_TRUE(m().State.isDirty);
}

}  // namespace
}  // namespace Kelmora::Testing
