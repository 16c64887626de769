// The single-flight refresh, its follow-ups and the dirty state, against a fake page and a
// driven clock.
#include "DocumentFixture.h"

#include "workflow/MeshRefresh.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <future>

namespace Kelmora::Services::Testing {
namespace {

using namespace std::chrono_literals;
using Models::MeshQuality;

// Holds leaves each SetMesh unanswered until AnswerMesh, so the first run is still in flight when
// the other two requests arrive. Three requests then cost two runs and two uploads: one for the
// first request and one shared by the second and third.
TEST_F(DocumentFixture, RequestsDuringARunGiveOneFollowUpThatTheirTasksAwait) {
    ui.Page().On(PageFn::SetMesh).Holds();
    auto first = Request();
    auto second = Request();
    auto third = Request();
    EXPECT_EQ(doc->RunsStarted(), 1);
    EXPECT_TRUE(doc->RefreshPending());
    AnswerMesh();
    // The follow-up runs; the coalesced requests wait for it, not for the run they came during.
    EXPECT_EQ(doc->RunsStarted(), 2);
    EXPECT_FALSE(second->has_value());
    EXPECT_FALSE(third->has_value());
    AnswerMesh();
    ASSERT_TRUE(first->has_value() && second->has_value() && third->has_value());
    EXPECT_TRUE(**first && **second && **third);
    EXPECT_EQ(Calls(PageFn::SetMesh), 2u);
    EXPECT_FALSE(doc->RefreshRunning());
    // Each complete call ends with the layer highlight (cleared for a revolution design).
    EXPECT_EQ(Calls(PageFn::ClearLayerHighlight), 1u);
}

// Pending requests merge into one follow-up, and a single full request among them outweighs the
// drafts: draft plus full gives Medium, a draft alone gives Low.
TEST_F(DocumentFixture, TheFollowUpIsBuiltAtFullQualityWhenAnyRequestAskedForIt) {
    ui.Page().On(PageFn::SetMesh).Holds();
    Request({.Draft = true});
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Low);
    Request({.Draft = true});
    Request();
    AnswerMesh();
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Medium);
    Request({.Draft = true});  // only drafts pending: the follow-up stays a draft
    AnswerMesh();
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::Low);
    AnswerMesh();
}

// The age has to exceed the limit, not just reach it. The request at 5000 ms joins the wait, and
// the one at 5001 ms starts a second run beside the stuck one, which leaves two uploads held.
TEST_F(DocumentFixture, ARunOlderThanTheLimitIsTakenOverAndNeverResumesItsSteps) {
    ui.Page().On(PageFn::SetMesh).Holds();
    auto stuck = Request();
    ui.Advance(5000ms);
    auto atLimit = Request();
    EXPECT_EQ(doc->RunsStarted(), 1) << "at exactly 5000 ms the request only waits";
    ui.Advance(1ms);
    auto past = Request();
    EXPECT_EQ(doc->RunsStarted(), 2);
    // The status names the stuck run's age in milliseconds, 5000 + 1.
    EXPECT_NE(status.find("5001"), std::string::npos) << status;
    EXPECT_EQ(ui.Page().HeldCount(PageFn::SetMesh), 2u);
    // Clearing the path preview is a step that follows the upload, so this count tells whether a
    // run went on after its SetMesh was answered.
    const size_t clears = Calls(PageFn::ClearPathPreview);
    AnswerMesh();  // the stuck run's upload comes back late: it stops there
    EXPECT_EQ(Calls(PageFn::ClearPathPreview), clears);
    EXPECT_EQ(doc->RunsStarted(), 2);
    AnswerMesh();
    EXPECT_EQ(Calls(PageFn::ClearPathPreview), clears + 1);
    // Even the stuck request reports success, although its own run stopped after the upload.
    ASSERT_TRUE(stuck->has_value() && atLimit->has_value() && past->has_value());
    EXPECT_TRUE(**stuck && **atLimit && **past);
    EXPECT_EQ(doc->RunsStarted(), 2) << "the pending request was covered by the run that took over";
}

// The clock is not advanced here, so the second run can come only from the force and not from the
// age limit.
TEST_F(DocumentFixture, AForcedRequestTakesOverAtOnceWithoutAWarning) {
    ui.Page().On(PageFn::SetMesh).Holds();
    Request();
    doc->ForceNextRun();
    auto forced = Request();
    EXPECT_EQ(doc->RunsStarted(), 2);
    EXPECT_TRUE(status.empty()) << status;
    // Two answers are needed because the forced run left the first run's upload held as well.
    AnswerMesh();
    AnswerMesh();
    ASSERT_TRUE(forced->has_value());
    EXPECT_TRUE(**forced);
    auto plain = Request();  // the force was used up
    AnswerMesh();
    ASSERT_TRUE(plain->has_value());
    EXPECT_EQ(doc->RunsStarted(), 3);
}

// A failed run has to give up its place, or the request waiting behind it would hang. Each request
// gets the result of the run that served it: the first fails, the second succeeds.
TEST_F(DocumentFixture, AFailedUploadIsReportedAndThePendingRequestStillRuns) {
    ui.Page().On(PageFn::SetMesh).Holds();
    auto failing = Request();
    auto pending = Request();
    ASSERT_TRUE(ui.Page().Fail(PageFn::SetMesh, "lost"));
    ui.Settle();
    EXPECT_EQ(status, RefreshTexts::UploadFailed);
    EXPECT_EQ(doc->RunsStarted(), 2);
    AnswerMesh();
    ASSERT_TRUE(failing->has_value() && pending->has_value());
    EXPECT_FALSE(**failing);
    EXPECT_TRUE(**pending);
}

// The build fails before anything goes to the page, so the request completes without an
// AnswerMesh.
TEST_F(DocumentFixture, AMeshThatCannotBeBuiltIsReportedAndSendsNothing) {
    model.RevolutionProfile.resize(2'000'000);  // over the vertex budget
    auto r = Request();
    ASSERT_TRUE(r->has_value());
    EXPECT_FALSE(**r);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix whatever reason follows it.
    EXPECT_EQ(status.rfind(RefreshTexts::MeshFailedPrefix, 0), 0u) << status;
    EXPECT_EQ(Calls(PageFn::SetMesh), 0u);
}

// The page is told of transitions, not of edits: ten refreshes give one SetDirty call, two clears
// in a row add one, and the later MarkDirty adds the third. The refresh before StartDirtyTracking
// leaves the document clean.
TEST_F(DocumentFixture, DirtyMarksOnlyWithTrackingAndThePageHearsOnlyChanges) {
    Request();
    EXPECT_FALSE(dirty);
    doc->StartDirtyTracking();
    for (int i = 0; i < 10; ++i) Request();
    EXPECT_TRUE(dirty);
    ASSERT_EQ(Calls(PageFn::SetDirty), 1u);
    EXPECT_EQ(ui.Page().LastCall(PageFn::SetDirty)->Args[0], true);
    ui.OnUi([&] { doc->ClearDirty(); });
    ui.OnUi([&] { doc->ClearDirty(); });
    EXPECT_FALSE(dirty);
    EXPECT_EQ(Calls(PageFn::SetDirty), 2u);
    ui.OnUi([&] { doc->MarkDirty(); });  // an edit without a mesh
    EXPECT_TRUE(dirty);
    EXPECT_EQ(Calls(PageFn::SetDirty), 3u);
}

// The edit's run and the replacement overlap, so the first answer ends only the edit's run and the
// document stays dirty. Cleaning waits for the follow-up, whose upload is the second answer.
TEST_F(DocumentFixture, AReplacedDesignEndsCleanEvenWhenItsRefreshHadToWait) {
    doc->StartDirtyTracking();
    ui.Page().On(PageFn::SetMesh).Holds();
    Request();  // an edit's refresh is still running
    auto replaced = Replace();
    AnswerMesh();
    EXPECT_TRUE(dirty);
    EXPECT_FALSE(replaced->has_value()) << "waits for the run that shows the new design";
    AnswerMesh();
    ASSERT_TRUE(replaced->has_value());
    EXPECT_FALSE(dirty);
    EXPECT_EQ(ui.Page().LastCall(PageFn::SetDirty)->Args[0], false);
}

// The replacement cleans the document only if no edit came after it began. Marks work the same
// way: ClearDirtySince does nothing once an edit is newer than the mark it is given.
TEST_F(DocumentFixture, AnEditWhileTheReplacedDesignRefreshesKeepsItDirty) {
    doc->StartDirtyTracking();
    ui.Page().On(PageFn::SetMesh).Holds();
    auto replaced = Replace();
    ui.OnUi([&] { doc->MarkDirty(); });
    AnswerMesh();
    ASSERT_TRUE(replaced->has_value());
    EXPECT_TRUE(dirty);
    // A save that began before the edit does not clean it either.
    const uint64_t mark = doc->EditMark();
    ui.OnUi([&] { doc->MarkDirty(); });
    ui.OnUi([&] { doc->ClearDirtySince(mark); });
    EXPECT_TRUE(dirty);
    // This mark is taken after the last edit, so nothing newer stands in the way of cleaning.
    ui.OnUi([&] { doc->ClearDirtySince(doc->EditMark()); });
    EXPECT_FALSE(dirty);
}

// Amplitude and wall thickness are not part of the key and height is, so the build count goes 1,
// 1, 2 over the three requests.
TEST_F(DocumentFixture, TheHeightMapIsKeptWhileItsKeyStays) {
    model.Texture.emplace();
    model.Texture->Type1D = static_cast<Models::Texture1DType>(1);
    Request();
    EXPECT_EQ(doc->HeightmapBuilds(), 1);
    // With a texture set, a full request builds at High, where the untextured model above got
    // Medium.
    EXPECT_EQ(doc->LastBuildQuality(), MeshQuality::High);
    EXPECT_EQ(status.rfind(RefreshTexts::Texture1DWord, 0), 0u) << status;
    EXPECT_NE(status.find("1024 × 1024"), std::string::npos) << status;
    model.Texture->TextureAmplitude = 4;
    model.WallThickness = 3;
    Request();
    EXPECT_EQ(doc->HeightmapBuilds(), 1);
    model.Height = 150;
    Request();
    EXPECT_EQ(doc->HeightmapBuilds(), 2);
    // No analytic normals for a textured body.
    EXPECT_TRUE(ui.Page().LastCall(PageFn::SetMesh)->Args[2].is_null());
}

// In a SetMesh call Args[1] holds the indices and Args[2] the normals. A null for the indices
// tells the viewer to keep those it has, so the first upload must carry them.
TEST_F(DocumentFixture, APlainBodyGetsNormalsAndTheFirstUploadCarriesIndices) {
    Request();
    const auto* call = ui.Page().LastCall(PageFn::SetMesh);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->Args[1].contains("runs")) << "a revolution body's strips go as runs";
    EXPECT_TRUE(call->Args[2].is_string());
    Request();
    EXPECT_TRUE(ui.Page().LastCall(PageFn::SetMesh)->Args[1].is_null()) << "the same indices: kept by the viewer";
    EXPECT_FALSE(doc->LastMeshVertices().empty());
    EXPECT_EQ(doc->LastOuterVertexCount() > 0, true);
}

// A flat-shaded viewer is sent no normals; smooth shading afterwards gets the last mesh's.
TEST_F(DocumentFixture, SmoothShadingAfterAFlatOneGetsTheLastMeshsNormals) {
    auto apply = [&](bool flat) {
        Models::RenderingPayload p;
        p.flatShading = flat;
        ui.OnUi([&, p] { ui.GetDispatcher().Launch([this, p]() -> Platform::Task<void> { co_await viewer.ApplyRendering(p); }); });
    };
    apply(true);
    Request();
    EXPECT_TRUE(ui.Page().LastCall(PageFn::SetMesh)->Args[2].is_null());
    apply(false);
    // No refresh was requested here: the change of shading itself sends the second SetMesh, with
    // normals but without indices.
    EXPECT_EQ(Calls(PageFn::SetMesh), 2u);
    const auto* call = ui.Page().LastCall(PageFn::SetMesh);
    EXPECT_TRUE(call->Args[1].is_null());
    ASSERT_TRUE(call->Args[2].is_string());
    // The length of Base64 text for one 4-byte value per vertex coordinate. Three vertices have 9
    // coordinates, so 36 bytes, (36 + 2) / 3 = 12 groups and 48 characters.
    EXPECT_EQ(call->Args[2].get<std::string>().size(), (doc->LastMeshVertices().size() * 4 + 2) / 3 * 4);
}

// The first build finishes for a height that is no longer the model's, so its mesh is not
// uploaded, yet its request still completes.
TEST_F(DocumentFixture, AWorkerBuildForAnOutdatedDesignIsDropped) {
    Make({.OffloadFullBuilds = true});
    // Every worker thread waits at a gate, so the first build cannot finish before the design
    // changes and the second request arrives, however the machine schedules the threads.
    std::promise<void> open;
    // A shared future lets each posted task wait on its own copy of the one gate.
    std::shared_future<void> gate = open.get_future().share();
    // Eight waiting tasks fill a pool of up to eight threads; a larger pool would need more of
    // them to keep the first build back.
    for (int i = 0; i < 8; ++i) boost::asio::post(ui.GetDispatcher().Workers(), [gate] { gate.wait(); });
    Slot a = Request();
    ASSERT_FALSE(a->has_value()) << "the first build waits at the gate";
    model.Height = 120;
    Slot b = Request();
    open.set_value();
    // A bound for a hang, not a speed goal: two full-quality worker builds on a busy machine.
    ASSERT_TRUE(ui.SettleUntil([&] { return a->has_value() && b->has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(Calls(PageFn::SetMesh), 1u) << "only the newer design was sent";
    double top = 0;
    const auto& v = doc->LastMeshVertices();
    // Vertices lie in the array as x, y, z with y upwards, so starting at 1 and stepping by 3
    // visits the heights. The highest must be near the new 120.
    for (size_t i = 1; i < v.size(); i += 3) top = std::max(top, v[i]);
    EXPECT_NEAR(top, 120, 1);
}

// With the gravity view on, the fake path reports its preview as shown, so the refresh hides the
// model and leaves the preview uncleared.
TEST_F(DocumentFixture, GravityViewShowsThePathPreviewAndHidesTheModel) {
    gravity = true;
    Request();
    EXPECT_TRUE(previewShown);
    ASSERT_EQ(Calls(PageFn::SetModelVisible), 1u);
    EXPECT_EQ(ui.Page().LastCall(PageFn::SetModelVisible)->Args[0], false);
    EXPECT_EQ(Calls(PageFn::ClearPathPreview), 0u);
    // Pottery mode is on for the second request only, which is why one geometry call is expected
    // from two refreshes.
    situation.PotteryModeOn = true;
    Request();
    EXPECT_EQ(Calls(PageFn::SetPotteryGeometry), 1u);
}

// The rotation grows with height, and layer 1 at ratio 1 gets the full 90 degrees.
TEST_F(DocumentFixture, TheLayerHighlightTurnsWithTheContourAtTheTopLayer) {
    model.Mode = Models::ModelingMode::Loft;
    model.LoftContourRotate = 90;
    model.DrawnLayers.resize(2);
    model.DrawnLayers[0].HeightRatio = 0;
    model.DrawnLayers[1].HeightRatio = 1;
    model.DrawnLayers[1].Points = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    situation.SelectedLayerIndex = 1;
    ui.OnUi([&] { ui.GetDispatcher().Launch([this]() -> Platform::Task<void> { co_await doc->UpdateLayerHighlight(); }); });
    const auto* call = ui.Page().LastCall(PageFn::ShowLayerHighlight);
    ASSERT_NE(call, nullptr);
    const Json& pts = call->Args[0];
    // The four drawn points come back as an outline of 64, each with three coordinates: 192
    // numbers.
    ASSERT_EQ(pts.size(), 64u * 3);
    // The outline's first point lies on +X; a quarter turn carries it to +Z.
    EXPECT_NEAR(pts[0].get<double>(), 0, 1e-6);
    EXPECT_NEAR(pts[1].get<double>(), model.Height, 1e-9);
    EXPECT_GT(pts[2].get<double>(), 0);
    situation.SelectedLayerIndex = 0;  // fewer than three points: cleared
    ui.OnUi([&] { ui.GetDispatcher().Launch([this]() -> Platform::Task<void> { co_await doc->UpdateLayerHighlight(); }); });
    EXPECT_EQ(Calls(PageFn::ClearLayerHighlight), 1u);
}

// The first run's upload is still held when the document closes, so the waiting request must end
// by itself, as cancelled, without that answer.
TEST_F(DocumentFixture, ClosingTheWindowEndsWaitingRequests) {
    ui.Page().On(PageFn::SetMesh).Holds();
    Request();
    auto waiting = Request();
    ui.OnUi([&] { doc->Close(); });
    ASSERT_TRUE(waiting->has_value());
    EXPECT_TRUE(waiting->value().Is(ErrorKind::Cancelled));
    AnswerMesh();  // the run's late answer touches nothing
    EXPECT_TRUE(ui.Errors().empty());
}

}  // namespace
}  // namespace Kelmora::Services::Testing
