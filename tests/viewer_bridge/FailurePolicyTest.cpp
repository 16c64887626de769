/*
 * Drives the wrappers of ViewerCalls and PageCalls against a recording page that can be told to
 * refuse, answer or accept a named call. Rows pairs each page function name with a sample call, R
 * reduces whatever that call returns or throws to one Seen value, and FailurePolicyTest compares
 * this with the failure rule stored beside the name in PageFunctions. The MeshUploadTest cases
 * then follow what a viewer remembers between calls: which indices the page holds, whether it got
 * normals, and which encoding fits the message limit. That memory makes the order of calls inside
 * those tests matter.
 */
#include "RecordingPage.h"

#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/PageFunctions.h"
#include "viewer_bridge/ViewerCalls.h"

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace Kelmora::Services::Testing {
namespace {

// What the caller of a failing call sees.
enum class Seen { WentOn, Message, Thrown };

using Platform::Task;
using Row = std::function<Task<Seen>(ViewerCalls&, PageCalls&)>;

// The From overloads turn a wrapper's return value into an outcome. A false or an empty optional
// is the neutral answer of a swallowed failure, so it counts as WentOn; a row marked Ignored that
// still hands back true or a value gives Message and fails the comparison.
Seen From(bool ran) { return ran ? Seen::Message : Seen::WentOn; }  // ran=true on a failing page is wrong: flagged below
template <class T>
Seen From(const std::optional<T>& v) { return v ? Seen::Message : Seen::WentOn; }
// Status and Result read the other way round from bool and optional: they are true on success, so
// a false one is a failure the caller was told about.
Seen From(const Status& s) { return s ? Seen::WentOn : Seen::Message; }
template <class T>
Seen From(const Result<T>& r) { return r ? Seen::WentOn : Seen::Message; }

// Erases the differing return types of the wrappers so that they all fit one map. The From
// overloads have to be declared above this template, because argument-dependent lookup would not
// find them for types such as bool.
template <class F>
Row R(F call) {
    // The callable is captured by value because the locals of Rows are gone when a row runs. The
    // coroutine reads it through this closure, so the Row must outlive the task; the map in the
    // test keeps it alive.
    return [call](ViewerCalls& v, PageCalls& p) -> Task<Seen> {
        using T = decltype(call(v, p));
        // A task without a result can report a failure only by throwing, so getting past the await
        // means the caller went on.
        if constexpr (std::is_same_v<T, Task<void>>) {
            co_await call(v, p);
            co_return Seen::WentOn;
        } else if constexpr (std::is_same_v<T, void>) {
            // Nothing is returned to await here, so only an exception raised during the call
            // itself could reach Try.
            call(v, p);
            co_return Seen::WentOn;
        } else {
            // The awaited type selects the From overload at compile time. A wrapper with a new
            // kind of result needs its own overload or the row does not compile.
            auto r = co_await call(v, p);
            co_return From(r);
        }
    };
}

// One sample call for each page function, keyed by the same constants that PageFunctions lists.
// The arguments must be ones the wrapper accepts, since a call it turns down by itself would never
// reach the page and the test requires a recorded call.
std::map<std::string_view, Row> Rows() {
    using namespace PageFn;
    // One triangle: nine coordinates make three vertices, which indices 0, 1 and 2 use once each.
    // The lambdas that need the arrays copy them.
    std::vector<double> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint32_t> idx = {0, 1, 2};
    Platform::ElementReference el{"e1"};
    std::string surface = "profile-canvas";
    return {
        {Init, R([](auto& v, auto&) { return v.Init(); })},
        {SetSurfaceColor, R([](auto& v, auto&) { return v.SetSurfaceColor("#aabbcc"); })},
        {SetMesh, R([pos, idx](auto& v, auto&) { return v.SetMesh(pos, idx, {}); })},
        {SetPotteryGeometry, R([](auto& v, auto&) { return v.SetPotteryGeometry(3, 100, 50, 2.5); })},
        {ResetMeshRotation, R([](auto& v, auto&) { return v.ResetMeshRotation(); })},
        {SetMeshRotation, R([](auto& v, auto&) { return v.SetMeshRotation(0, 1, 0); })},
        {SetModelVisible, R([](auto& v, auto&) { return v.SetModelVisible(true); })},
        {ShowPathPreview, R([](auto& v, auto&) { return v.ShowPathPreview({0, 0, 0}, {1, 1, 1}, std::nullopt, {false}, {0}, {}); })},
        {ClearPathPreview, R([](auto& v, auto&) { return v.ClearPathPreview(); })},
        {ApplyRendering, R([](auto& v, auto&) { return v.ApplyRendering(Models::RenderingSettings().ToJsPayload()); })},
        {SetView, R([](auto& v, auto&) { return v.SetView("front"); })},
        {SetDisplayMode, R([](auto& v, auto&) { return v.SetDisplayMode("solid"); })},
        {SetGrid, R([](auto& v, auto&) { return v.SetGrid(false); })},
        {ResetCamera, R([](auto& v, auto&) { return v.ResetCamera(); })},
        {NotifyLayoutChanged, R([](auto& v, auto&) { return v.NotifyLayoutChanged(); })},
        {SetDimensions, R([](auto& v, auto&) { return v.SetDimensions(DimensionsHiddenPayload{}); })},
        {SetBuildPlate, R([](auto& v, auto&) { return v.SetBuildPlate(BuildPlatePayload{}); })},
        {SetRingEditorCallbacks, R([](auto& v, auto&) { return v.SetRingEditorCallbacks(nullptr); })},
        {ShowRingEditor, R([](auto& v, auto&) { return v.ShowRingEditor(ProfileEditorPayload{}); })},
        {HideRingEditor, R([](auto& v, auto&) { return v.HideRingEditor(); })},
        {ShowLayerHighlight, R([](auto& v, auto&) { return v.ShowLayerHighlight({0, 0, 0}); })},
        {ClearLayerHighlight, R([](auto& v, auto&) { return v.ClearLayerHighlight(); })},
        {CaptureThumbnail, R([](auto& v, auto&) { return v.CaptureThumbnail(); })},
        {SetReferenceMesh, R([pos, idx](auto& v, auto&) { return v.SetReferenceMesh(pos, idx); })},
        {ClearReferenceMesh, R([](auto& v, auto&) { return v.ClearReferenceMesh(); })},
        {SetReferenceVisible, R([](auto& v, auto&) { return v.SetReferenceVisible(true); })},
        {SetReferenceOpacity, R([](auto& v, auto&) { return v.SetReferenceOpacity(0.35); })},
        {SetReferenceTransform, R([](auto& v, auto&) { return v.SetReferenceTransform(0, 0, 0, 0, 0, 0, 1); })},
        {SetDirty, R([](auto&, auto& p) { return p.SetDirty(true); })},
        {Confirm, R([](auto&, auto& p) { return p.Confirm("Reset?"); })},
        {CopyText, R([](auto&, auto& p) { return p.CopyText("x"); })},
        {SetUiTextScale, R([](auto&, auto& p) { return p.SetUiTextScale("--ui-scale:1"); })},
        {StartSidebarResize, R([](auto&, auto& p) { return p.StartSidebarResize(); })},
        {LoadHelpChapter, R([](auto&, auto& p) { return p.LoadHelpChapter("help/intro.html"); })},
        {AttachHelpLinks, R([](auto&, auto& p) { return p.AttachHelpLinks(nullptr, "NavigateToChapter"); })},
        {DetachHelpLinks, R([](auto&, auto& p) { p.DetachHelpLinks(); })},
        {AttachUndoRedoKeys, R([](auto&, auto& p) { return p.AttachUndoRedoKeys(nullptr, "profile-canvas"); })},
        {DetachUndoRedoKeys, R([](auto&, auto& p) { p.DetachUndoRedoKeys("profile-canvas"); })},
        {GetElementRect, R([surface](auto&, auto& p) { return p.GetElementRect(surface); })},
        {CapturePointer, R([surface](auto&, auto& p) { return p.CapturePointer(surface, 1); })},
        {ReleasePointer, R([surface](auto&, auto& p) { return p.ReleasePointer(surface, 1); })},
        {SetDragState, R([](auto&, auto& p) { return p.SetDragState(true); })},
        {DrawHeightmap, R([](auto&, auto& p) { return p.DrawHeightmap("pp-1", std::vector<uint8_t>(4), 2, 2, true); })},
        {DrawWaveform, R([](auto&, auto& p) { return p.DrawWaveform("pp-1", std::vector<int8_t>(120)); })},
        {StartSplitResize, R([](auto&, auto& p) { return p.StartSplitResize(nullptr, "SetSplitWidthPct"); })},
        {AttachPotteryInput, R([](auto& v, auto&) { return v.AttachPotteryInput(nullptr, "pottery"); })},
        {SetSurfaceToolActive, R([](auto& v, auto&) { return v.SetSurfaceToolActive(false); })},
        {SetWheelSpeed, R([](auto& v, auto&) { return v.SetWheelSpeed(0); })},
        {SetPotteryTool, R([](auto& v, auto&) { return v.SetPotteryTool(""); })},
        {SetPotteryPerformance, R([](auto& v, auto&) { return v.SetPotteryPerformance("balanced"); })},
        {SetPatternSpacing, R([](auto& v, auto&) { return v.SetPatternSpacing(1); })},
        {SetPatternAutoSpace, R([](auto& v, auto&) { return v.SetPatternAutoSpace(true, 4, 1.2); })},
        {ShowToolPreview, R([](auto& v, auto&) { return v.ShowToolPreview("Push", 1, 2, "Round", "Star", "Wave", 3); })},
        {ClearPotteryOverlay, R([](auto& v, auto&) { return v.ClearPotteryOverlay(); })},
        {EvaluatePotteryPoints, R([](auto& v, auto&) { return v.EvaluatePotteryPoints({1, 2}); })},
        {SetPotteryBusy, R([](auto& v, auto&) { return v.SetPotteryBusy(true); })},
        {LeavePottery1, R([](auto& v, auto&) { return v.LeavePottery1(); })},
        {LeavePottery2, R([](auto& v, auto&) { return v.LeavePottery2(); })},
        {LeavePottery3, R([](auto& v, auto&) { return v.LeavePottery3(); })},
        {PickTextFile, R([](auto&, auto& p) { return p.PickTextFile("Open", "project", {".kelmora"}); })},
        {ClickElement, R([](auto&, auto& p) { return p.ClickElement("project-input"); })},
        {PickFileAsDataUrl, R([](auto&, auto& p) { return p.PickFileAsDataUrl("image/*", 2097152); })},
        {PickFileAsBase64, R([](auto&, auto& p) { return p.PickFileAsBase64(".stl,.obj", 83886080); })},
        {ExtractContour, R([](auto&, auto& p) { return p.ExtractContour("data:,", 32); })},
        {SaveFileAs, R([](auto&, auto& p) { return p.SaveFileAs("a.txt", "x", false, "d", "text/plain", "t"); })},
        {DownloadBytes, R([](auto&, auto& p) { return p.DownloadBytes("a.bin", Platform::Bytes{1}, "application/octet-stream"); })},
        {DownloadText, R([](auto&, auto& p) { return p.DownloadText("a.txt", "x", "text/plain"); })},
        {AttachShortcutKeys, R([](auto&, auto& p) { return p.AttachShortcutKeys(nullptr, "OnShortcut"); })},
        {DetachShortcutKeys, R([](auto&, auto& p) { p.DetachShortcutKeys(); })},
    };
}

// Translates the rule in the table into what Try should observe. Any rule other than Ignored or
// Reported is expected to throw.
Seen Expected(CallFailure f) {
    switch (f) {
    case CallFailure::Ignored: return Seen::WentOn;
    case CallFailure::Reported: return Seen::Message;
    default: return Seen::Thrown;
    }
}

// Both wrappers share the fixture's bridge, so their calls land in one page.Calls list in the
// order they were made. The bridge belongs to the base class and therefore exists before these
// members are built.
struct FailurePolicyTest : PageFixture {
    ViewerCalls viewer{bridge};
    PageCalls pageCalls{bridge};

    // Runs one row to its end. Only ScriptException counts as Thrown; another exception type
    // escapes and fails the test instead of passing for a page failure.
    Seen Try(const Row& row) {
        try {
            return Run(row(viewer, pageCalls));
        } catch (const Platform::ScriptException&) {
            return Seen::Thrown;
        }
    }
};

// Walks the table rather than the rows, so a function added to PageFunctions without a sample call
// stops the test. Each function is tried twice, first refused and then accepted.
TEST_F(FailurePolicyTest, EveryFunctionFailsAsItsRowSays) {
    auto rows = Rows();
    std::set<std::string_view> names;
    for (const auto& fn : PageFunctions) {
        // insert returns false in second when the name is already in the set, which reveals a
        // duplicate entry in the table.
        EXPECT_TRUE(names.insert(fn.Name).second) << "listed twice: " << fn.Name;
        auto row = rows.find(fn.Name);
        ASSERT_NE(row, rows.end()) << "no wrapper row for " << fn.Name;
        // Forget the calls of the previous function, so that the checks below can only be met by
        // this one.
        page.Calls.clear();
        page.FailWith(std::string(fn.Name), "page says no");
        EXPECT_EQ(Try(row->second), Expected(fn.Failure)) << fn.Name;
        ASSERT_FALSE(page.Calls.empty()) << fn.Name << " was not called";
        // Only the last call is compared, which leaves a wrapper free to make other calls before
        // it.
        EXPECT_EQ(page.Calls.back().Name, fn.Name);
        // Lift the refusal before the second try. Left in place, it would also hit later rows
        // whose wrappers happen to call this function.
        page.Succeed(std::string(fn.Name));
        // A call the page answers does not fail, whatever the rule.
        if (fn.Name != PageFn::CaptureThumbnail && fn.Name != PageFn::GetElementRect && fn.Name != PageFn::Confirm)
            EXPECT_NE(Try(row->second), Seen::Thrown) << fn.Name;
    }
    // The loop has found a row for each listed name, so with unique names equal sizes mean that no
    // row is left over for a function the table lacks.
    EXPECT_EQ(rows.size(), PageFunctions.size());
}

// Looks for the page's text inside the message instead of comparing the whole, so the wrapper may
// put its own words around it.
TEST_F(FailurePolicyTest, ReportedFailuresCarryThePagesText) {
    page.FailWith(std::string(PageFn::LoadHelpChapter), "404 for help/x.html");
    auto r = Run(pageCalls.LoadHelpChapter("help/x.html"));
    ASSERT_FALSE(r);
    EXPECT_NE(r.Message().find("404 for help/x.html"), std::string::npos);
}

// The page can answer with any JSON, so the wrappers check type and shape first. An unsuitable
// answer becomes false or an empty optional, not an exception.
TEST_F(FailurePolicyTest, TypedResultsAreCheckedBeforeUse) {
    page.Answer(std::string(PageFn::Confirm), true);
    EXPECT_TRUE(Run(pageCalls.Confirm("go?")));
    page.Answer(std::string(PageFn::Confirm), "yes");
    EXPECT_FALSE(Run(pageCalls.Confirm("go?"))) << "an answer that is not a boolean counts as no";

    std::string el = "profile-canvas";
    // A rectangle needs four numbers with a width and height above zero. The refused answers have
    // three numbers, a width of 0, a height of -1, and a string in place of an array.
    std::pair<Json, bool> rects[] = {{Json::array({1, 2, 30, 40}), true}, {Json::array({1, 2, 30}), false},
                                     {Json::array({1, 2, 0, 40}), false}, {Json::array({1, 2, 30, -1}), false},
                                     {Json("x"), false}};
    for (const auto& [answer, ok] : rects) {
        page.Answer(std::string(PageFn::GetElementRect), answer);
        auto rect = Run(pageCalls.GetElementRect(el));
        EXPECT_EQ(rect.has_value(), ok) << answer.dump();
    }

    // These 12 characters decode to 8 bytes. The check on index 1 shows that decoding took place,
    // since the text itself has 'V' there and the bytes have 'P'.
    page.Answer(std::string(PageFn::CaptureThumbnail), "iVBORw0KGgo=");
    auto png = Run(viewer.CaptureThumbnail());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ((*png)[1], 'P');
    // The same Base64 behind a data URL prefix is refused, so the page has to strip the prefix
    // before it answers.
    page.Answer(std::string(PageFn::CaptureThumbnail), "data:image/png;base64,iVBORw0KGgo=");
    EXPECT_FALSE(Run(viewer.CaptureThumbnail()).has_value()) << "only plain Base64 is accepted";
    // The refused answer still belongs to a recorded call, whose single argument 256 is supplied
    // by the wrapper, as the test passes none.
    EXPECT_EQ(page.Calls.back().Args, Json::array({256}));
}

// A unit square of four vertices and two triangles that share the edge 1-2, with each normal
// pointing along z. gtest builds a new fixture for each test, so the viewer starts out without any
// held indices.
struct MeshUploadTest : PageFixture {
    ViewerCalls viewer{bridge};
    std::vector<double> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    std::vector<uint32_t> idx = {0, 1, 2, 1, 3, 2};
    std::vector<double> nrm = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
};

// The arguments of a mesh call are positions, indices and normals, in that order. A null in second
// place tells the page to keep the indices it has, which spares sending them when only the
// vertices move.
TEST_F(MeshUploadTest, TheSameIndicesSendNullAndTheViewerKeepsItsTriangles) {
    EXPECT_TRUE(Run(viewer.SetMesh(pos, idx, nrm)));
    Json first = page.Calls.back().Args;
    // Positions travel as 32-bit floats: 12 values of 4 bytes are the 48 bytes encoded here. The
    // temporary vector lives until the end of the full expression, long enough for EncodeBase64 to
    // read it.
    EXPECT_EQ(first[0], EncodeBase64(std::span<const uint8_t>(
                            reinterpret_cast<const uint8_t*>(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}.data()), 48)));
    EXPECT_TRUE(first[1].is_object());
    EXPECT_TRUE(first[2].is_string());
    EXPECT_TRUE(Run(viewer.SetMesh(pos, idx, {})));
    EXPECT_TRUE(page.Calls.back().Args[1].is_null());
    EXPECT_TRUE(page.Calls.back().Args[2].is_null()) << "no normals: null";
    // Sending null does not clear the record: the viewer still counts the six indices it sent the
    // first time.
    EXPECT_EQ(viewer.HeldIndexCount(), 6);
    // As many indices, other triangles: sent.
    std::vector<uint32_t> flipped = {0, 2, 1, 1, 2, 3};
    EXPECT_TRUE(Run(viewer.SetMesh(pos, flipped, {})));
    EXPECT_TRUE(page.Calls.back().Args[1].is_object());
    EXPECT_TRUE(Run(viewer.SetMesh(pos, flipped, {})));
    EXPECT_TRUE(page.Calls.back().Args[1].is_null());
}

// The shortest form goes: runs for strips, 16-bit values where every index fits and the runs are
// longer, 32-bit values otherwise.
TEST_F(MeshUploadTest, IndicesGoInTheirShortestForm) {
    // A fixed seed gives the same indices in each run, so the form chosen for them cannot vary.
    std::mt19937 rng(3);
    auto random = [&](uint32_t below) {
        std::vector<uint32_t> t(300);
        for (auto& v : t) v = rng() % below;
        return t;
    };
    std::vector<uint32_t> strip;
    // Each quad adds six indices, and each of them is one more than the index six places earlier.
    // That constant step over 600 indices is what makes runs the shortest form.
    for (uint32_t i = 0; i < 100; ++i) strip.insert(strip.end(), {i, i + 1, i + 102, i + 1, i + 103, i + 102});
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        const char* form;  // the member the argument has; "" for the 32-bit values as text
    };
    // Values below 60,000 fit 16 bits but have no pattern for runs to use. Values drawn from
    // nearly the whole 32-bit range fit neither of the shorter forms.
    const Case cases[] = {
        {"a strip", strip, "runs"},
        {"small random indices", random(60'000), "u16"},
        {"large random indices", random(UINT32_MAX), ""},
    };
    for (const auto& c : cases) {
        // This makes 70,010 vertices, more than 16 bits can number. The second case must still
        // come out as u16, so the choice depends on the index values and not on the vertex count.
        std::vector<double> p(3 * 70'000 + 3 * 10, 0.5);
        // A new viewer holds no indices, so the second argument cannot be null because of an
        // earlier case.
        ViewerCalls fresh(bridge);
        ASSERT_TRUE(Run(fresh.SetMesh(p, c.indices, {}))) << c.name;
        const Json& arg = page.Calls.back().Args[1];
        if (*c.form == 0) {
            EXPECT_TRUE(arg.is_string()) << c.name;
        } else {
            ASSERT_TRUE(arg.is_object()) << c.name;
            EXPECT_TRUE(arg.contains(c.form)) << c.name << ": " << arg.dump().substr(0, 80);
        }
    }
}

// Flat shading finds its normals per pixel: they are left out while the page's material is flat,
// and the mesh goes again with them when settings that shade smoothly follow.
TEST_F(MeshUploadTest, NormalsGoOnlyWhereThePageShadesWithThem) {
    MeshSpans source{nullptr, pos, idx, nrm};
    // The viewer calls this back when it has to upload the mesh again by itself. The spans point
    // into the fixture's vectors, which must stay unchanged in size while the source is in use.
    viewer.SetMeshSource([&] { return source; });
    Models::RenderingPayload flat;
    flat.flatShading = true;
    ASSERT_TRUE(Run(viewer.ApplyRendering(flat)));
    ASSERT_TRUE(Run(viewer.SetMesh(pos, idx, nrm)));
    EXPECT_TRUE(page.Calls.back().Args[2].is_null()) << "flat: no normals";
    Models::RenderingPayload smooth = flat;
    smooth.flatShading = false;
    // Cleared so that Names shows only what applying the smooth settings causes: the settings
    // first, then the mesh with its normals.
    page.Calls.clear();
    ASSERT_TRUE(Run(viewer.ApplyRendering(smooth)));
    ASSERT_EQ(page.Names(), (std::vector<std::string>{"viewer.applyRendering", "viewer.setMesh"}));
    EXPECT_TRUE(page.Calls.back().Args[1].is_null()) << "the page holds these indices";
    EXPECT_TRUE(page.Calls.back().Args[2].is_string()) << "the normals it went without";
    page.Calls.clear();
    // Applying the same settings again sends no mesh, because the upload before has already
    // delivered the normals.
    ASSERT_TRUE(Run(viewer.ApplyRendering(smooth)));
    EXPECT_EQ(page.Names(), std::vector<std::string>{"viewer.applyRendering"}) << "it has them now";
    // Refused settings change nothing.
    ASSERT_TRUE(Run(viewer.ApplyRendering(flat)));
    // Brings the viewer back to the state where the page lacks normals. Without this the refused
    // call below would have no mesh to send again, and its check would prove nothing.
    ASSERT_TRUE(Run(viewer.SetMesh(pos, idx, nrm)));
    page.FailWith(std::string(PageFn::ApplyRendering), "bad value");
    page.Calls.clear();
    EXPECT_FALSE(Run(viewer.ApplyRendering(smooth)));
    EXPECT_EQ(page.Names(), std::vector<std::string>{"viewer.applyRendering"});
}

// After a refused upload the viewer cannot know what the page holds, so the held count becomes -1
// and the same indices go out in full next time. Init drops the record in the same way.
TEST_F(MeshUploadTest, AFailedUploadMakesTheNextOneSendItsIndices) {
    page.FailWith(std::string(PageFn::SetMesh), "out of memory");
    EXPECT_FALSE(Run(viewer.SetMesh(pos, idx, nrm)));
    EXPECT_EQ(viewer.HeldIndexCount(), -1);
    page.Succeed(std::string(PageFn::SetMesh));
    EXPECT_TRUE(Run(viewer.SetMesh(pos, idx, nrm)));
    EXPECT_FALSE(page.Calls.back().Args[1].is_null()) << "the page never received these indices";
    // A viewer set up again holds nothing either.
    Run(viewer.Init());
    EXPECT_TRUE(Run(viewer.SetMesh(pos, idx, nrm)));
    EXPECT_FALSE(page.Calls.back().Args[1].is_null());
}

// A mesh refused for its size never reaches the page, so the held count stays at 6. This differs
// from an upload the page itself refused, which resets the count to -1.
TEST_F(MeshUploadTest, AMeshOverTheMessageLimitIsNotSentAndThePageKeepsItsMesh) {
    ViewerCalls small(bridge, 1200);
    EXPECT_TRUE(Run(small.SetMesh(pos, idx, nrm)));
    // 300 values are 1,200 bytes as floats and 1,600 characters as Base64, so the positions alone
    // already exceed the limit of 1,200.
    std::vector<double> big(3 * 100, 1.0);
    std::vector<uint32_t> bigIdx(3 * 50, 0);
    page.Calls.clear();
    EXPECT_FALSE(Run(small.SetMesh(big, bigIdx, big)));
    EXPECT_TRUE(page.Calls.empty());
    EXPECT_EQ(small.HeldIndexCount(), 6) << "the page still holds the mesh before";
}

// As binary frames a mesh costs 4 bytes a value instead of 16 characters per 3: one that is too
// large for Base64 text goes to a page that takes frames, its arrays in place of the text.
TEST_F(MeshUploadTest, AMeshTooLargeForTextGoesAsFramesToAPageThatTakesThem) {
    // The limit lies between the two encodings. As text, positions and normals take 320,000
    // characters each and the 16-bit indices 213,336, together 853,336. As raw bytes they take
    // 240,000 twice and 160,000, together 640,000.
    ViewerCalls limited(bridge, 700'000);
    std::vector<double> p(60'000), n(60'000, 0.5);
    // Multiples of 0.25 up to 14,999.75 are exact in a 32-bit float, so the values read back can
    // be compared for equality.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = double(i) * 0.25;
    // Triangles in no order: 16-bit values.
    std::mt19937 rng(5);
    std::vector<uint32_t> t(80'000);
    for (auto& v : t) v = rng() % 20'000;
    EXPECT_FALSE(Run(limited.SetMesh(p, t, n))) << "as Base64 it is over the limit";
    EXPECT_TRUE(page.Calls.empty());

    page.Binary = true;
    ASSERT_TRUE(Run(limited.SetMesh(p, t, n)));
    const Json& args = page.Calls.back().Args;
    // Each array is replaced by a marker holding the position of its frame: 0 for positions, 1 for
    // indices, 2 for normals. The indices keep their u16 wrapper so the page still learns their
    // width.
    EXPECT_EQ(args, Json::array({{{"__kelBin", 0}}, {{"u16", {{"__kelBin", 1}}}}, {{"__kelBin", 2}}}));
    ASSERT_EQ(page.Frames.size(), 3u);
    auto payload = [](const Platform::BinaryFrame& f) { return f.Bytes.get() + Platform::CallAttachments::HeaderBytes; };
    // The float count comes from the frame size less its header. Copying with memcpy avoids
    // assuming that the payload is aligned for float.
    auto floats = [&](const Platform::BinaryFrame& f) {
        std::vector<float> v((f.Size - Platform::CallAttachments::HeaderBytes) / 4);
        std::memcpy(v.data(), payload(f), v.size() * 4);
        return v;
    };
    EXPECT_EQ(floats(page.Frames[0]), std::vector<float>(p.begin(), p.end()));
    EXPECT_EQ(floats(page.Frames[2]), std::vector<float>(n.begin(), n.end()));
    std::vector<uint16_t> sentIdx(t.size());
    // Checked with ASSERT because the copy below reads this many bytes and would run past the end
    // of a shorter frame.
    ASSERT_EQ(page.Frames[1].Size, Platform::CallAttachments::HeaderBytes + t.size() * 2);
    std::memcpy(sentIdx.data(), payload(page.Frames[1]), t.size() * 2);
    EXPECT_EQ(std::vector<uint32_t>(sentIdx.begin(), sentIdx.end()), t);
    EXPECT_EQ(limited.HeldIndexCount(), 80'000);
}

// 15,000 floats are 60,000 bytes, or 80,000 characters. Encoding in pieces matches encoding at
// once only if each piece but the last is a multiple of 3 bytes; otherwise padding would appear in
// the middle.
TEST_F(MeshUploadTest, LargeBuffersEncodeAcrossChunks) {
    std::vector<double> big(3 * 5000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = double(i) * 0.5;
    std::vector<float> asFloat(big.begin(), big.end());
    std::string expected = EncodeBase64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(asFloat.data()), asFloat.size() * 4));
    EXPECT_EQ(Platform::ToJsonText(Float32Base64{big}), "\"" + expected + "\"");
}

} // namespace
} // namespace Kelmora::Services::Testing
