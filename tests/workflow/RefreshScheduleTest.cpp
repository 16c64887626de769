// The debounced and throttled refresh forms on the driven clock.
#include "DocumentFixture.h"

#include "workflow/RefreshSchedule.h"

#include <chrono>

namespace Kelmora::Services::Testing {
namespace {

using namespace std::chrono_literals;
using Models::MeshQuality;

// The schedule is held by pointer so that a test can destroy it while steps are still waiting. The
// base SetUp must run first, because it provides the doc that the schedule refers to.
struct ScheduleTest : DocumentFixture {
    std::unique_ptr<RefreshSchedule> schedule;
    void SetUp() override {
        DocumentFixture::SetUp();
        schedule = std::make_unique<RefreshSchedule>(ui.GetDispatcher(), *doc);
    }
    // Returns at once; the refreshes come later, when the clock is advanced.
    void Debounce() {
        ui.OnUi([&] { schedule->RefreshMeshDebounced(); });
    }
    // Takes either throttled form as a member pointer. The slot is shared with the coroutine, so
    // it stays valid if the refresh ends after this returns, and it is empty until then.
    Slot Run(Platform::Task<Status> (RefreshSchedule::*form)()) {
        auto slot = std::make_shared<std::optional<Status>>();
        ui.OnUi([&] {
            ui.GetDispatcher().Launch([this, slot, form]() -> Platform::Task<void> { *slot = co_await (schedule.get()->*form)(); });
        });
        return slot;
    }
};

// The calls fall at 0, 50 and 100 ms, and each restarts the wait. The draft is due 120 ms after
// the last, at 220, and the full refresh 280 ms later, at 500. The checks one millisecond before
// each point pin down both delays.
TEST_F(ScheduleTest, ABurstGivesOneDraftAndOneFullRefreshAfterTheLastCall) {
    doc->StartDirtyTracking();
    Debounce();
    EXPECT_TRUE(dirty) << "marked at the call, before any refresh";
    ui.Advance(50ms);
    Debounce();
    ui.Advance(50ms);
    Debounce();
    ui.Advance(119ms);
    EXPECT_EQ(Calls(PageFn::SetMesh), 0u);
    ui.Advance(1ms);
    ASSERT_EQ(Calls(PageFn::SetMesh), 1u);
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Low);
    ui.Advance(279ms);
    EXPECT_EQ(Calls(PageFn::SetMesh), 1u);
    ui.Advance(1ms);
    ASSERT_EQ(Calls(PageFn::SetMesh), 2u);
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Medium);
    ui.Advance(1000ms);
    EXPECT_EQ(Calls(PageFn::SetMesh), 2u);
}

TEST_F(ScheduleTest, ADebouncedCallDuringARunCoalescesIntoAFullQualityFollowUp) {
    // The page holds its answer, so the first run stays open until AnswerMesh and both debounced
    // steps fall inside it.
    ui.Page().On(PageFn::SetMesh).Holds();
    Request();
    Debounce();
    ui.Advance(120ms);  // the draft step only waits for the running run
    EXPECT_EQ(doc->RunsStarted(), 1);
    ui.Advance(280ms);  // so does the second step: the follow-up is built at full quality
    AnswerMesh();
    // The two steps share a single follow-up run. It takes the better quality of the two requests,
    // so the draft does not win by having come first.
    EXPECT_EQ(doc->RunsStarted(), 2);
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Medium);
    AnswerMesh();
}

TEST_F(ScheduleTest, ClosingCancelsThePendingSteps) {
    Debounce();
    ui.OnUi([&] { schedule->Cancel(); });
    ui.Advance(1000ms);
    EXPECT_EQ(Calls(PageFn::SetMesh), 0u);
    Debounce();
    // Destroyed on the interface thread, where its waits would resume. Advancing far past both
    // delays then shows that no step still reaches the destroyed object.
    ui.OnUi([&] { schedule.reset(); });  // the window's schedule goes away with its waits
    ui.Advance(1000ms);
    EXPECT_EQ(Calls(PageFn::SetMesh), 0u);
    EXPECT_TRUE(ui.Errors().empty());
}

// Refreshes happen at 0, 250 and 330 ms: the plain form needs 250 ms since the last refresh, the
// wheel form 80. Both measure from the same moment, whichever form set it.
TEST_F(ScheduleTest, ThrottlesShareOneWindowAndTheFirstCallAlwaysRefreshes) {
    Run(&RefreshSchedule::RefreshMeshThrottled);
    EXPECT_EQ(Calls(PageFn::SetMesh), 1u);
    ui.Advance(249ms);
    Run(&RefreshSchedule::RefreshMeshThrottled);
    EXPECT_EQ(Calls(PageFn::SetMesh), 1u);
    EXPECT_TRUE(schedule->Skipped());
    // One more millisecond is enough, so the skipped call at 249 did not restart the window.
    // Otherwise steady calls could hold back the refresh for good.
    ui.Advance(1ms);
    Run(&RefreshSchedule::RefreshMeshThrottled);
    EXPECT_EQ(Calls(PageFn::SetMesh), 2u);
    EXPECT_FALSE(schedule->Skipped());
    ui.Advance(79ms);
    Run(&RefreshSchedule::RefreshMeshThrottledWheel);
    EXPECT_EQ(Calls(PageFn::SetMesh), 2u) << "the wheel form counts the scale-hold refresh";
    ui.Advance(1ms);
    Run(&RefreshSchedule::RefreshMeshThrottledWheel);
    EXPECT_EQ(Calls(PageFn::SetMesh), 3u);
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Low) << "profile pushes refresh as drafts";
    ui.Advance(10ms);
    // Only 10 ms after the last refresh, so this call is skipped and leaves something for the
    // catch-up below.
    Run(&RefreshSchedule::RefreshMeshThrottledWheel);
    EXPECT_TRUE(schedule->Skipped());
    // The stroke's end makes up for the skipped refresh at full quality.
    ui.OnUi([&] { ui.GetDispatcher().Launch([this]() -> Platform::Task<void> { co_await schedule->CatchUpSkipped(false); }); });
    EXPECT_EQ(Calls(PageFn::SetMesh), 4u);
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Medium);
    EXPECT_FALSE(schedule->Skipped());
    // The first catch-up cleared the mark, so a second one must not build the mesh again.
    ui.OnUi([&] { ui.GetDispatcher().Launch([this]() -> Platform::Task<void> { co_await schedule->CatchUpSkipped(false); }); });
    EXPECT_EQ(Calls(PageFn::SetMesh), 4u) << "nothing was skipped";
}

}  // namespace
}  // namespace Kelmora::Services::Testing
