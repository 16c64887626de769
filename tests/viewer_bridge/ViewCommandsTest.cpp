/*
 * Checks the view commands and the gravity view by the calls they leave on the recording page and
 * the state they hold afterwards. The rules under test are how angles are clamped or wrapped,
 * which calls are sent and in what order, and what happens to state when the page reports a
 * failure. GravityViewTest supplies its own path callback, which counts its runs and can be made
 * to throw.
 */
#include "RecordingPage.h"

#include "viewer_bridge/GravityView.h"
#include "viewer_bridge/PageFunctions.h"
#include "viewer_bridge/ViewCommands.h"

namespace Kelmora::Services::Testing {
namespace {

struct ViewCommandsTest : PageFixture {
    ViewerCalls viewer{bridge};
    ViewCommands view{viewer};

    // Gives the arguments of the newest call with this name, or a null Json if there was none.
    Json LastArgs(std::string_view name) {
        for (auto it = page.Calls.rbegin(); it != page.Calls.rend(); ++it)
            if (it->Name == name) return it->Args;
        return Json();
    }
};

TEST(WrapDeg, WrapsIntoTheClosedHalfTurnRange) {
    // Both ends of the range stay as they are, so 180 and -180 are not folded into one. Beyond
    // them whole turns are added or taken away: 181 - 360 = -179, and -541 + 720 = 179.
    std::pair<int32_t, int32_t> cases[] = {{0, 0},     {180, 180}, {-180, -180}, {181, -179},
                                           {-181, 179}, {360, 0},  {540, 180},   {-541, 179}};
    for (auto [in, out] : cases) EXPECT_EQ(ViewCommands::WrapDeg(in), out) << in;
}

TEST_F(ViewCommandsTest, TypedAnglesClampAndBadTextSendsNothing) {
    // The rows share one view, so their order matters: "+30" leaves the angle at 30, and each
    // refused text after it must keep that 30. Typed numbers are clamped, not wrapped, so "-720"
    // gives -180 and not 0. A fraction is refused rather than cut off, and a number too large for
    // 32 bits counts as bad text instead of being clamped.
    struct Case {
        const char* text;
        bool sent;
        int32_t x;
    } cases[] = {{"200", true, 180}, {"-720", true, -180}, {"  45 ", true, 45}, {"+30", true, 30},
                 {"12.5", false, 30}, {"abc", false, 30},  {"", false, 30},      {"99999999999", false, 30}};
    for (const auto& c : cases) {
        page.Calls.clear();
        Run(view.OnMeshRotationChanged('x', c.text));
        EXPECT_EQ(page.Calls.size(), c.sent ? 1u : 0u) << c.text;
        EXPECT_EQ(view.Rotation().X, c.x) << c.text;
    }
}

TEST_F(ViewCommandsTest, StepsWrapAndOtherAxesSendTheUnchangedAngles) {
    Run(view.OnMeshRotationChanged('y', "175"));
    // A step wraps where typing clamps: 175 + 10 = 185 becomes -175, while typing "185" below
    // stops at 180.
    Run(view.NudgeMeshRotation('y', 10));
    EXPECT_EQ(view.Rotation().Y, -175);
    Run(view.OnMeshRotationChanged('y', "185"));
    EXPECT_EQ(view.Rotation().Y, 180);
    Run(view.OnMeshRotationChanged('z', "90"));
    page.Calls.clear();
    // Neither the upper case 'X' nor 'q' names an axis, so no angle changes, yet each call still
    // sends all three. The stored 0, 180 and 90 degrees arrive as radians: 0, pi and half of pi.
    Run(view.NudgeMeshRotation('X', 10));
    Run(view.OnMeshRotationChanged('q', "10"));
    ASSERT_EQ(page.Names(), (std::vector<std::string>{"viewer.setMeshRotation", "viewer.setMeshRotation"}));
    Json a = LastArgs(PageFn::SetMeshRotation);
    EXPECT_EQ(a[0].get<double>(), 0);
    EXPECT_EQ(a[1].get<double>(), 3.141592653589793);
    EXPECT_EQ(a[2].get<double>(), 1.5707963267948966);
}

TEST_F(ViewCommandsTest, ResetSendsTheResetCallNotZeros) {
    Run(view.OnMeshRotationChanged('x', "30"));
    // Cleared so that only the calls of the reset are compared.
    page.Calls.clear();
    Run(view.ResetMeshRotation());
    EXPECT_EQ(page.Names(), std::vector<std::string>{"viewer.resetMeshRotation"});
    EXPECT_EQ(view.Rotation(), MeshRotation{});
}

TEST_F(ViewCommandsTest, GridTogglesSendFalseThenTrue) {
    Run(view.ToggleGrid());
    Run(view.ToggleGrid());
    ASSERT_EQ(page.Calls.size(), 2u);
    // The grid starts visible, so the first toggle hides it.
    EXPECT_EQ(page.Calls[0].Args, Json::array({false}));
    EXPECT_EQ(page.Calls[1].Args, Json::array({true}));
    EXPECT_TRUE(view.GridVisible());
}

TEST_F(ViewCommandsTest, AFailedCallKeepsTheStateAndTheNextSuccessCatchesTheViewerUp) {
    page.FailWith(std::string(PageFn::SetGrid), "no grid");
    // The error reaches the caller, but the new state was stored before the call and is not rolled
    // back.
    EXPECT_THROW(Run(view.ToggleGrid()), Platform::ScriptException);
    EXPECT_FALSE(view.GridVisible()) << "the flag stays flipped";
    page.FailWith(std::string(PageFn::SetDisplayMode), "no mode");
    EXPECT_THROW(Run(view.SetDisplayMode("xray")), Platform::ScriptException);
    EXPECT_EQ(view.DisplayMode(), "xray");
    page.Succeed(std::string(PageFn::SetGrid));
    page.Succeed(std::string(PageFn::SetDisplayMode));
    // Both failed values are now owed to the viewer. The next command that succeeds sends its own
    // call first and then the owed ones, grid before display mode, with the values held at that
    // time.
    page.Calls.clear();
    Run(view.ApplyView("front"));
    EXPECT_EQ(page.Names(), (std::vector<std::string>{"viewer.setView", "viewer.setGrid", "viewer.setDisplayMode"}));
    EXPECT_EQ(LastArgs(PageFn::SetGrid), Json::array({false}));
    EXPECT_EQ(LastArgs(PageFn::SetDisplayMode), Json::array({"xray"}));
    page.Calls.clear();
    // The resend above succeeded and cleared what was owed, so this command sends only itself.
    Run(view.ResetCamera());
    EXPECT_EQ(page.Names(), std::vector<std::string>{"viewer.resetCamera"}) << "nothing left to resend";
}

TEST_F(ViewCommandsTest, ModesAndViewsPassTheirNamesThrough) {
    Run(view.SetDisplayMode("solid"));
    Run(view.ApplyView("no-such-view"));
    ASSERT_EQ(page.Calls.size(), 2u);
    EXPECT_EQ(page.Calls[0].Args, Json::array({"solid"})) << "sent even when already current";
    EXPECT_EQ(page.Calls[1].Args, Json::array({"no-such-view"}));
    // The picker has an order of its own over the same names: its first entry is the eighth of All
    // and its tenth is the fourth.
    EXPECT_EQ(ViewNames::PickerOrder[0], ViewNames::All[7]);
    EXPECT_EQ(ViewNames::PickerOrder[9], ViewNames::All[3]);
}

struct GravityViewTest : PageFixture {
    ViewerCalls viewer{bridge};
    GravityView gravity{viewer};
    Models::CeramicModel model;
    int regenerated = 0;
    bool simulationFails = false;
    // The throw comes before the viewer call, so a failed simulation leaves nothing on the page.
    // On success the preview goes through the same bridge, which puts it in the recorded order.
    std::function<Platform::Task<void>()> regenerate = [this]() -> Platform::Task<void> {
        ++regenerated;
        if (simulationFails) throw std::runtime_error("simulation failed");
        co_await viewer.ShowPathPreview({}, {}, std::nullopt, {}, {}, PathPreviewOptions{});
    };
};

TEST_F(GravityViewTest, OnShowsThePathThenHidesTheModel) {
    // Switched off first to show that the gravity view turns it on itself.
    model.PrintSimulation.SimulateDrooping = false;
    Run(gravity.RenderWithGravity(model, regenerate));
    EXPECT_TRUE(model.PrintSimulation.SimulateDrooping);
    EXPECT_TRUE(gravity.Active());
    EXPECT_TRUE(gravity.PathPreviewShown());
    // The path is sent before the model is hidden, so the viewport is not left empty while the
    // path is computed.
    EXPECT_EQ(page.Names(), (std::vector<std::string>{"viewer.showPathPreview", "viewer.setModelVisible"}));
    EXPECT_EQ(page.Calls[1].Args, Json::array({false}));
    Run(gravity.RenderWithGravity(model, regenerate));
    EXPECT_EQ(regenerated, 2) << "running it again recomputes the path";
}

TEST_F(GravityViewTest, OffShowsTheModelClearsThePathAndKeepsDroop) {
    // Both viewer calls are made to fail, yet neither run below throws: the state still changes
    // and the second call is tried after the first has failed.
    page.FailWith(std::string(PageFn::SetModelVisible), "x");
    page.FailWith(std::string(PageFn::ClearPathPreview), "y");
    Run(gravity.RenderWithGravity(model, regenerate));
    Run(gravity.RestoreModelView());
    EXPECT_FALSE(gravity.Active());
    EXPECT_FALSE(gravity.PathPreviewShown());
    EXPECT_TRUE(model.PrintSimulation.SimulateDrooping);
    auto names = page.Names();
    // Only the last two calls belong to the restore; the earlier ones come from turning the view
    // on.
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"viewer.setModelVisible", "viewer.clearPathPreview"}));
}

TEST_F(GravityViewTest, AFailedSimulationEndsWithTheViewOffAndTheModelShown) {
    simulationFails = true;
    EXPECT_THROW(Run(gravity.RenderWithGravity(model, regenerate)), std::runtime_error);
    EXPECT_FALSE(gravity.Active());
    EXPECT_TRUE(gravity.PathPreviewShown());
    // The model was never hidden, so no call is needed to bring it back.
    EXPECT_TRUE(page.Calls.empty());
}

} // namespace
} // namespace Kelmora::Services::Testing
