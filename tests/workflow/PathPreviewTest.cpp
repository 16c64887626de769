// The print-path preview: switching on and off, the arrays and options sent, the relaxed
// simulation on a worker, against the recording page.
#include "meshing/ModelingService.h"
#include "printing/PathSimulationService.h"
#include "support/KeyTexts.h"
#include "support/TestRenderer.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/PathPreview.h"

#include <gtest/gtest.h>

#include <functional>

namespace Kelmora::Services {
namespace {

using Models::CeramicModel;

// Members are built in declaration order, and preview comes last because its arguments refer to
// the dispatcher, viewer, sim, model, texts and the plain fields above it. It is also destroyed
// first, while all of these still exist. Moving a field below preview would hand it something not
// yet constructed.
struct PreviewFixture : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    ViewerCalls viewer{ui.Bridge()};
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
    PathSimulationService sim{modeling, textures, effects};
    CeramicModel model = modeling.CreateNewModel("Path");
    bool shown = false;
    std::optional<Models::PathSimulationResult> last;
    std::string status;
    int changed = 0;
    Kelmora::Testing::KeyTexts texts;
    PathPreview preview{ui.GetDispatcher(), viewer, sim, PathPreviewFields{&model, &shown, &last, &status},
                        PathPreviewServices{&texts, nullptr, [this] { ++changed; }}};

    // The launched coroutine reaches command by reference, so Settle gives it its turns before
    // this returns and the parameter goes away.
    void Run(std::function<Task<void>()> command) {
        ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Task<void> { co_await command(); }); });
        ui.Settle();
    }
    void Toggle() { Run([&] { return preview.TogglePathPreview(); }); }
    size_t Shows() { return ui.Page().CallCount("viewer.showPathPreview"); }
    size_t Clears() { return ui.Page().CallCount("viewer.clearPathPreview"); }
    const Platform::Json& LastShow() { return ui.Page().LastCall("viewer.showPathPreview")->Args; }
    // Sets the values under which RelaxationRuns must hold. The worker tests depend on it, since
    // they need a simulation that is still running after Settle.
    void Relaxed() {
        model.PrintSimulation.UsePhysicsSim = true;
        model.PrintSimulation.GravityScale = 1;
        model.PrintSimulation.DroopCoefficient = 1;
    }
};

TEST_F(PreviewFixture, ToggleOnSendsTheSimulatedPathAndOffClearsIt) {
    // Both values lie outside what the viewer is sent: half of 0.4 would be a tube radius of 0.2,
    // but 0.3 is expected below, and the density 1.7 is expected as 1.0.
    model.PrintSimulation.ClayDiameter = 0.4;
    model.PrintSimulation.ClayDensity = 1.7;
    Toggle();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(last);
    // The assertions on last, n and the call count come before any indexing, so a failed
    // simulation ends the test instead of reading missing elements.
    const size_t n = last->Segments.size();
    ASSERT_GE(n, 2u);
    ASSERT_EQ(Shows(), 1u);
    const Platform::Json& a = LastShow();
    ASSERT_EQ(a.size(), 6u);
    // Positions are flattened to three numbers a segment, while the fourth and fifth arrays hold
    // one value a segment. With n segments the sizes are therefore 3n and n.
    EXPECT_EQ(a[0].size(), 3 * n);
    EXPECT_EQ(a[1].size(), 3 * n);
    EXPECT_EQ(a[2].size(), 3 * n);  // the ideal path is on by default
    EXPECT_EQ(a[3].size(), n);
    EXPECT_EQ(a[4].size(), n);
    // Index 1 is the Y of the first segment in the flat x, y, z order. Values are compared as
    // floats because the arrays carry single precision and the segments do not.
    EXPECT_FLOAT_EQ(a[0][1].get<float>(), static_cast<float>(last->Segments[0].Y));
    EXPECT_FLOAT_EQ(a[2][1].get<float>(), static_cast<float>(last->Segments[0].IdealY));
    // Options from the model's settings as stored.
    EXPECT_DOUBLE_EQ(a[5]["tubeRadiusMm"].get<double>(), 0.3);
    EXPECT_DOUBLE_EQ(a[5]["density"].get<double>(), 1.0);
    EXPECT_EQ(a[5]["riskTint"], false);
    EXPECT_EQ(a[5]["tubeMode"], true);

    // Off, with a viewer that fails the clear: the switch and the stored result go anyway.
    ui.Page().On("viewer.clearPathPreview").Fails("gone");
    // The failed clear still counts as one call, and its error must not reach the dispatcher's
    // error list, because the switch has to go off even when the page is gone.
    Toggle();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(last);
    EXPECT_EQ(Clears(), 1u);
    EXPECT_TRUE(ui.Errors().empty());
}

// The third argument keeps its place as null, so the later arguments do not shift. A clay diameter
// of 1.5 gives a radius of 0.75, plain halving without the limit seen at 0.4.
TEST_F(PreviewFixture, IdealPathOffSendsNullAndClayDiameterSetsTheTube) {
    model.PrintSimulation.ShowIdealPath = false;
    model.PrintSimulation.ClayDiameter = 1.5;
    model.PrintSimulation.TubeMode = false;
    Toggle();
    const Platform::Json& a = LastShow();
    EXPECT_TRUE(a[2].is_null());
    EXPECT_DOUBLE_EQ(a[5]["tubeRadiusMm"].get<double>(), 0.75);
    EXPECT_EQ(a[5]["tubeMode"], false);
}

// The mode is checked only on the way on. Were it checked on the way off too, a preview left on
// before a change to Loft could not be removed.
TEST_F(PreviewFixture, LoftDesignsGetAMessageAndTurningOffWorksForAnyDesign) {
    model.Mode = Models::ModelingMode::Loft;
    Toggle();
    EXPECT_FALSE(shown);
    EXPECT_EQ(status, PathPreviewTexts::RevolutionOnly);
    EXPECT_EQ(Shows(), 0u);
    shown = true;  // left on from before the mode changed
    Toggle();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Clears(), 1u);
}

// A refresh while hidden must return before simulating, which Runs at 0 proves. The toggle and one
// refresh make two shows; the emptied profile then adds neither a show nor a clear, so the last
// path stays in view.
TEST_F(PreviewFixture, RefreshOnlyWhileShownAndAPathTooShortLeavesTheViewer) {
    Run([&] { return preview.RefreshPathIfShown(); });
    EXPECT_EQ(Shows(), 0u);
    EXPECT_EQ(preview.Runs(), 0);
    Toggle();
    Run([&] { return preview.RefreshPathIfShown(); });
    EXPECT_EQ(Shows(), 2u);
    model.RevolutionProfile.clear();  // nothing to simulate
    Run([&] { return preview.RefreshPathIfShown(); });
    EXPECT_EQ(Shows(), 2u);
    EXPECT_EQ(Clears(), 0u);
}

TEST_F(PreviewFixture, RiskColoursPerSegment) {
    Models::PathSimulationResult r;
    // Levels 0 and 1 have colours of their own, and 2 is the highest known one. 7 and -1 are out
    // of range and must take the colour of 2, so an unexpected level looks risky instead of
    // harmless.
    for (int risk : {0, 1, 2, 7, -1}) {
        Models::PathSegment s;
        s.RiskLevel = risk;
        s.InPierce = risk == 2;
        s.DroopMm = risk;
        r.Segments.push_back(s);
    }
    // With false as the second argument no ideal path is built, and Ideal stays empty although the
    // segments are there.
    const PathPreviewArrays a = MakePathPreviewArrays(r, false);
    const float expect[5][3] = {{0.37f, 0.66f, 0.42f}, {0.83f, 0.66f, 0.3f}, {0.77f, 0.33f, 0.33f},
                                {0.77f, 0.33f, 0.33f}, {0.77f, 0.33f, 0.33f}};
    // Colours are flat as well: component k of segment i is at 3 * i + k, so the green of segment
    // 2 is element 7.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(a.Colors[3 * i + k], expect[i][k]) << i << "," << k;
    EXPECT_FALSE(a.Ideal);
    EXPECT_EQ(a.InPierce, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_FLOAT_EQ(a.Droop[3], 7.f);
}

TEST_F(PreviewFixture, RelaxedSimulationRunsOnAWorkerAndFoldsRequests) {
    Relaxed();
    ASSERT_TRUE(RelaxationRuns(model.PrintSimulation));
    ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Task<void> { co_await preview.TogglePathPreview(); }); });
    // The interface thread is free while the worker simulates: requests are taken at once.
    ui.Settle();
    // The requests below mean something only while the first run is still going. If it has already
    // ended, the test fails in the else branch instead of passing without having checked the
    // folding.
    if (preview.Running()) {
        for (int i = 0; i < 3; ++i)
            ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Task<void> { co_await preview.RefreshPathIfShown(); }); });
        // The worker runs in real time, so one Settle is not enough; this waits until the run and
        // its follow-up have ended, for 30 seconds at the most.
        ASSERT_TRUE(ui.SettleUntil([&] { return !preview.Running(); }, std::chrono::seconds(30)));
        EXPECT_EQ(preview.Runs(), 2);  // the three requests became one more run
        EXPECT_EQ(Shows(), 1u);        // the first run's result showed an old design
    } else {
        ADD_FAILURE() << "the relaxed simulation ended inside the dispatcher's turn";
    }
    EXPECT_TRUE(last);
}

// The switch is looked at again when the worker's result arrives. The one clear comes from the
// toggle itself, and the late result neither shows a path nor fills last.
TEST_F(PreviewFixture, AResultArrivingAfterTheSwitchWentOffIsDropped) {
    Relaxed();
    ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Task<void> { co_await preview.TogglePathPreview(); }); });
    ui.Settle();
    // Without a run in progress here the toggle below would prove nothing about late results,
    // hence the assertion.
    ASSERT_TRUE(preview.Running());
    Toggle();  // off while the worker simulates
    EXPECT_FALSE(shown);
    ASSERT_TRUE(ui.SettleUntil([&] { return !preview.Running(); }, std::chrono::seconds(30)));
    EXPECT_EQ(Shows(), 0u);
    EXPECT_FALSE(last);
    EXPECT_EQ(Clears(), 1u);
}

}  // namespace
}  // namespace Kelmora::Services
