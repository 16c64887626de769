// The first-render sequence: order, failures at each step, the self-test on a worker.
#include "support/TestRenderer.h"
#include "workflow/FirstRender.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Kelmora::Services {
namespace {

// Stands in for the window: every step notes its name in ran, and the outcome lands in reports and
// selfTest. An empty selfTest means that no result was delivered, which differs from a delivered
// false.
struct Sequence {
    Kelmora::Testing::TestRenderer ui;
    std::vector<std::string> ran;
    std::vector<std::string> reports;
    std::optional<bool> selfTest;
    std::shared_ptr<int> owner = std::make_shared<int>(0);

    FirstRenderSteps Steps(const std::string& failing, bool selfTestThrows = false) {
        // Makes a named coroutine step. The inner lambda holds the captures, not the coroutine
        // frame, so the std::function must outlive the coroutine it started.
        auto step = [this, failing](std::string name) {
            return [this, failing, name]() -> Platform::Task<Status> {
                // The name goes in before the failure, so a failing step still appears in ran.
                ran.push_back(name);
                if (name == failing) co_return Fail(ErrorKind::IoFailure, name + " broke");
                co_return Status();
            };
        };
        FirstRenderSteps s;
        s.CheckAgreement = step("agreement");
        s.StartSplash = [this] { ran.push_back("splash"); };
        s.InitViewer = step("viewer");
        s.SendSurfaceColor = step("colour");
        s.FirstRefresh = step("refresh");
        s.ApplyRendering = step("rendering");
        s.ApplyTextScale = [this, failing]() -> Platform::Task<Status> {
            ran.push_back("scale");
            // This step fails by exception and the others by a returned Status, so both ways of
            // failing are covered.
            if (failing == "scale") throw std::runtime_error("scale threw");
            co_return Status();
        };
        s.PushBuildPlate = step("plate");
        s.StartDirtyTracking = [this] { ran.push_back("tracking"); };
        s.SelfTest = [selfTestThrows] {
            if (selfTestThrows) throw std::runtime_error("self-test threw");
            return true;
        };
        s.SelfTestDone = [this](bool passed) { selfTest = passed; };
        s.Report = [this](std::string m) { reports.push_back(std::move(m)); };
        return s;
    }
    void Run(FirstRenderSteps steps) {
        ui.OnUi([&] {
            ui.GetDispatcher().Launch([this, steps = std::move(steps)]() -> Platform::Task<void> {
                co_await RunFirstRender(ui.GetDispatcher(), steps, owner);
            });
        });
        // Waits for the self-test result or for the owner to go, because with no owner there is no
        // result to wait for. The 2000 ms limit ends a sequence that hangs.
        ui.SettleUntil([&] { return selfTest.has_value() || !owner; }, std::chrono::milliseconds(2000));
    }
};

const std::vector<std::string> AllSteps = {"agreement", "splash", "viewer",  "colour",  "refresh",
                                           "rendering", "scale",  "plate",   "tracking"};

TEST(FirstRender, AFailingStepIsReportedAndTheRestStillRuns) {
    // The colour step is missing here because its failure is not reported; splash and tracking
    // return nothing and so have no failure to give.
    for (const std::string failing : {"agreement", "viewer", "refresh", "rendering", "scale", "plate"}) {
        Sequence s;
        s.Run(s.Steps(failing));
        EXPECT_EQ(s.ran, AllSteps) << failing;
        ASSERT_EQ(s.reports.size(), 1u) << failing;
        EXPECT_NE(s.reports[0].find(failing == "scale" ? "scale threw" : failing + " broke"), std::string::npos)
            << s.reports[0];
        EXPECT_EQ(s.selfTest, true) << failing << ": the self-test still runs";
    }
}

TEST(FirstRender, AFailingSurfaceColourIsNotReported) {
    Sequence s;
    s.Run(s.Steps("colour"));
    EXPECT_EQ(s.ran, AllSteps);
    EXPECT_TRUE(s.reports.empty());
}

TEST(FirstRender, AThrowingSelfTestCountsAsFailed) {
    Sequence s;
    // An empty name matches no step, so only the self-test fails.
    s.Run(s.Steps("", true));
    // An empty optional does not equal false, so this also proves that SelfTestDone was called.
    EXPECT_EQ(s.selfTest, false);
    EXPECT_TRUE(s.reports.empty());
}

TEST(FirstRender, AGoneWindowGetsNoSelfTestResult) {
    Sequence s;
    auto steps = s.Steps("");
    // Drops the owner in the middle of the sequence, at the last awaited step before tracking.
    // This replacement does not add "plate" to ran.
    steps.PushBuildPlate = [&s]() -> Platform::Task<Status> {
        s.owner.reset();
        co_return Status();
    };
    s.Run(std::move(steps));
    // The condition is never true, so a late self-test result has up to 100 ms to show up before
    // its absence is checked.
    s.ui.SettleUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(s.selfTest.has_value());
    EXPECT_EQ(std::count(s.ran.begin(), s.ran.end(), "tracking"), 0) << "nothing runs for a window that went away";
}

}  // namespace
}  // namespace Kelmora::Services
