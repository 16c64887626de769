// Pottery mode on the main component: entering and leaving, hits from the page, undo and clear,
// press-and-hold with the test clock, and the panel's controls.
#include "ShellFixture.h"

#include "workflow/PotteryMode.h"
#include "main_window/pottery/PotteryPanel.h"
#include "viewer_bridge/PageFunctions.h"

#include <algorithm>
#include <cmath>

using namespace Kelmora;
using namespace Kelmora::Testing;
using Components::PotteryTool;
using Services::PotteryMode;
namespace PanelId = Components::Layout::PotteryPanelIds;
namespace PageFn = Services::PageFn;

namespace {

// Runs the whole shell against a scripted page and a test clock. The tests feed in what the page
// would report, such as stroke starts, hits and ends, and then compare the model, the status text
// and the calls that went out to the viewer.
class PotteryTest : public ShellTest {
protected:
    // Calls from start-up are cleared first, so call counts and order begin with entering. It
    // waits for the status text as well as the flag, since the flag alone doesn't show that the
    // entry has got as far as reporting.
    Components::Layout::MainLayout& Enter() {
        auto& m = Start();
        ui->Page().ClearCalls();
        GetDispatcherSpawn(m.TogglePotteryMode());
        ui->SettleUntil([&] { return m.State.pottery.modeOn && !m.State.statusText.empty(); });
        return m;
    }
    // Needed after a test has changed the state or called the mode directly, before it looks at
    // the panel: without a rendering the elements still show the old values.
    void Rerender(Components::Layout::MainLayout& m) {
        Run([](Components::Layout::MainLayout& mm) -> Platform::Task<void> {
            mm.StateHasChanged();
            co_return;
        }(m));
    }
    // The names in the order the page received them, copied so that later calls don't change the
    // list.
    std::vector<std::string> CallNames() const {
        std::vector<std::string> out;
        for (const auto& c : ui->Page().Calls()) out.push_back(c.Function);
        return out;
    }
    // Runs a task to its end on the dispatcher. The task and the flag are coroutine parameters
    // because the frame keeps those, while captures would be gone with the temporary lambda at the
    // first suspension. It doesn't move the test clock, so a task that waits for time must be
    // spawned and advanced by the test itself.
    void Run(Platform::Task<void> t) {
        bool done = false;
        GetDispatcherSpawn([](Platform::Task<void> inner, bool* flag) -> Platform::Task<void> {
            co_await std::move(inner);
            *flag = true;
        }(std::move(t), &done));
        ui->SettleUntil([&] { return done; });
    }
};

}  // namespace

TEST_F(PotteryTest, EnteringSendsTheWheelSetupAndLeavingKeepsTheDesign) {
    auto& m = Enter();
    EXPECT_TRUE(m.State.pottery.modeOn);
    EXPECT_FALSE(m.State.pottery.wheelRunning);
    ASSERT_TRUE(m.Pottery().EntryProfile());
    EXPECT_EQ(m.Pottery().EntryProfile()->size(), m.State.model.RevolutionProfile.size());
    auto names = CallNames();
    // Position of the first call of that name. A name that was not called gives the length of the
    // list, past every real position, so the left side of a less-than check must have been called
    // for it to hold.
    auto at = [&](std::string_view f) { return std::find(names.begin(), names.end(), f) - names.begin(); };
    EXPECT_LT(at(PageFn::AttachPotteryInput), at(PageFn::SetSurfaceToolActive));
    EXPECT_LT(at(PageFn::SetSurfaceToolActive), at(PageFn::SetWheelSpeed));
    EXPECT_LT(at(PageFn::SetWheelSpeed), at(PageFn::SetPatternAutoSpace));
    EXPECT_LT(at(PageFn::SetPotteryPerformance), at(PageFn::SetDragState));
    EXPECT_LT(at(PageFn::SetDragState), at(PageFn::ShowToolPreview));
    // The wheel stands still on entering, so the viewer is told speed 0.
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetWheelSpeed)->Args[0], 0);
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPotteryTool)->Args[0], "Paddle");
    // The spacing follows the tool size: 0.55 * 8 = 4.4 at the starting size of 8. The wheel test
    // sees the same ratio again at size 40, where it is 22.
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPatternAutoSpace)->Args, Json::parse("[false, 4.4, 1.2]"));
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPotteryGeometry)->Args.size(), 4u);
    // The preview: shape, size, falloff, kind, orientation, punch, rotation.
    EXPECT_EQ(ui->Page().LastCall(PageFn::ShowToolPreview)->Args, Json::parse(R"(["Paddle", 8, 0.5, "Profile", "Normal", "Circle", 0])"));
    // The panel is there.
    EXPECT_EQ(ui->ById(PanelId::MarkCount).Text(), "0");
    auto ref = m.Pottery().CallbackReference();

    auto profile = m.State.model.RevolutionProfile;
    ui->ById(PanelId::Close).Click();
    // Waits for the page call as well as the flag, so the checks on what leaving sent are not made
    // too early.
    ui->SettleUntil([&] { return !m.State.pottery.modeOn && ui->Page().CallCount(PageFn::LeavePottery3) > 0; });
    // An empty tool name tells the page that no tool is active any more.
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPotteryTool)->Args[0], "");
    EXPECT_FALSE(m.State.pottery.panelExpanded);
    EXPECT_EQ(m.State.model.RevolutionProfile.size(), profile.size());

    // The second entry reuses the reference.
    GetDispatcherSpawn(m.TogglePotteryMode());
    ui->SettleUntil([&] { return m.State.pottery.modeOn; });
    EXPECT_EQ(m.Pottery().CallbackReference(), ref);
}

// Two refusals: entering with a loft model, and a hit that arrives while the mode is off. Each
// says why in the status text, and neither leaves anything behind.
TEST_F(PotteryTest, OnlyARevolutionDesignEntersAndHitsOutsideAreRefused) {
    auto& m = Start();
    m.State.model.Mode = Models::ModelingMode::Loft;
    ui->Page().ClearCalls();
    // The task itself is awaited here, since the mode never comes on and waiting for the flag as
    // Enter does would not be met.
    Run(m.TogglePotteryMode());
    EXPECT_FALSE(m.State.pottery.modeOn);
    EXPECT_EQ(m.State.statusText, "Pottery mode needs a revolution model.");
    EXPECT_EQ(ui->Page().CallCount(PageFn::AttachPotteryInput), 0u);
    Run(m.Pottery().OnPotterySurfaceHit(0.5, 0, false, false));
    EXPECT_EQ(m.State.statusText, "Pottery hit ignored: pottery mode is off.");
    EXPECT_EQ(m.Pottery().UndoDepth(), 0u);
}

TEST_F(PotteryTest, AProfileStrokePushesOneUndoStepAndRefreshesAtTheEnd) {
    auto& m = Enter();
    auto& p = m.Pottery();
    const auto before = m.State.model.RevolutionProfile;
    p.OnPotterySprayStart();
    // A second start before a hit must not open a second undo step, so the depth is still 1 after
    // both hits.
    p.OnPotterySprayStart();
    Run(p.OnPotterySurfaceHit(0.5, 0, false, false));
    Run(p.OnPotterySurfaceHit(0.5, 0.1, true, false));
    EXPECT_EQ(p.UndoDepth(), 1u);
    // A different number of points already proves a change. Only when the counts are equal are the
    // radii compared one by one, which keeps the index valid in both lists.
    bool moved = m.State.model.RevolutionProfile.size() != before.size();
    for (std::size_t i = 0; !moved && i < before.size(); ++i) moved = before[i].X != m.State.model.RevolutionProfile[i].X;
    EXPECT_TRUE(moved);
    // Counted after the hits, so meshes sent during the stroke don't pass for the refresh that its
    // end has to make.
    const auto meshes = ui->Page().CallCount(PageFn::SetMesh);
    Run(p.OnPotterySprayEnd());
    EXPECT_GT(ui->Page().CallCount(PageFn::SetMesh), meshes);
    // Hits after the end without a new start add to the same undo step.
    Run(p.OnPotterySurfaceHit(0.3, 0, false, false));
    EXPECT_EQ(p.UndoDepth(), 1u);
}

// Covers the way of a mark from the hit to the model and to the viewer, then the undo history over
// a press stroke, a stamp and a clear.
TEST_F(PotteryTest, MarksGoToTheViewerAsOneBatchAndUndoAndClearRestore) {
    auto& m = Enter();
    auto& p = m.Pottery();
    // The page's answer to the batch is shown to the user, so the status text reads "Viewer: mark
    // ok".
    ui->Page().On(PageFn::EvaluatePotteryPoints).Returns("mark ok");
    p.SetPotteryTool(PotteryTool::Press);
    p.OnPotterySprayStart();
    Run(p.OnPotterySurfaceHit(0.5, 0.0, false, false));
    Run(p.OnPotterySurfaceHit(0.5, 0.5, false, false));
    ASSERT_GE(m.State.model.PotteryMarks.size(), 2u);
    const auto* batch = ui->Page().LastCall(PageFn::EvaluatePotteryPoints);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->Args.size(), 1u);
    // The marks travel as one flat array with nine numbers to a mark, so the length must divide by
    // nine; two marks make 18. One array for many marks saves a page call for each.
    EXPECT_EQ(batch->Args[0].size() % 9, 0u);
    EXPECT_GT(batch->Args[0].size(), 9u);  // the gap was filled
    EXPECT_EQ(m.State.statusText, "Viewer: mark ok");
    Rerender(m);
    EXPECT_EQ(ui->ById(PanelId::MarkCount).Text(), std::to_string(m.State.model.PotteryMarks.size()));

    // Stamp: one mark of the pattern's shape; its drawing (and the others') stays while it is pressed.
    Run(m.Pottery().SetPotteryStampPattern(Components::StampPattern::Star));
    p.SetPotteryTool(PotteryTool::Stamp);
    p.OnPotterySprayStart();
    const auto closes = ui->Page().CallCount(PageFn::ClearPotteryOverlay);
    Run(p.OnPotterySurfaceHit(0.2, 1.0, false, false));
    EXPECT_EQ(m.State.model.PotteryMarks.back().Shape, Models::PotteryToolShape::StampStar);
    EXPECT_EQ(ui->Page().CallCount(PageFn::ClearPotteryOverlay), closes);
    // Finding the text at position 0 is a starts-with test; what follows the stamp's name is left
    // open.
    EXPECT_EQ(m.State.statusText.rfind("Stamp Star", 0), 0u) << m.State.statusText;
    // The press stroke is the first step and the stamp the second. The new start separates them,
    // although the first stroke was never ended.
    EXPECT_EQ(p.UndoDepth(), 2u);

    // Undo takes the stamp away, clear the rest; undo after clear brings them back.
    const auto pressed = m.State.model.PotteryMarks.size() - 1;
    Rerender(m);
    ui->ById(PanelId::Undo).Click();
    ui->SettleUntil([&] { return p.UndoDepth() == 1u; });
    EXPECT_EQ(m.State.model.PotteryMarks.size(), pressed);
    ui->ById(PanelId::Clear).Click();
    ui->SettleUntil([&] { return m.State.model.PotteryMarks.empty(); });
    // Clearing is a step of its own: undoing the stamp went from 2 to 1, and the clear brings it
    // back to 2. That is what lets the next undo restore the marks.
    EXPECT_EQ(p.UndoDepth(), 2u);
    Run(p.UndoLastMark());
    EXPECT_EQ(m.State.model.PotteryMarks.size(), pressed);
}

namespace {

// The largest inward move of an outer vertex between two meshes of the same layout, in mm.
double DeepestDent(const std::vector<double>& before, const std::vector<double>& after, int outer) {
    double deepest = 0;
    // Stops at the shorter mesh as well as at the outer count, so meshes of different length are
    // not read past their end.
    for (int i = 0; i < outer && 3 * static_cast<std::size_t>(i) + 2 < std::min(before.size(), after.size()); ++i) {
        const std::size_t k = 3 * static_cast<std::size_t>(i);
        const double r0 = std::hypot(before[k], before[k + 2]), r1 = std::hypot(after[k], after[k + 2]);
        deepest = std::max(deepest, r0 - r1);
    }
    return deepest;
}

}  // namespace

// Marks are first drawn over the model and later built into its mesh. The drawings may go only
// once a mesh with all of them has reached the page, otherwise a mark would vanish for a moment.
TEST_F(PotteryTest, DrawnMarksStayUntilAMeshCarriesThem) {
    auto& m = Enter();
    auto& p = m.Pottery();
    const auto entered = ui->Page().CallCount(PageFn::SetMesh);
    p.SetPotteryTool(PotteryTool::Press);  // the surface tools' finer mesh follows
    // The finer mesh has to arrive before the reference is taken, because vertices can be compared
    // one by one only between meshes of the same layout.
    ui->SettleUntil([&] { return ui->Page().CallCount(PageFn::SetMesh) > entered; });
    ui->Settle();
    const std::vector<double> plain = m.Doc().LastMeshVertices();
    const int outer = m.Doc().LastOuterVertexCount();
    // The deepest dent the wall allows: 0.8 of its thickness but at least 0.5 mm. A wall of 2 mm
    // gives 1.6, and one of 0.5 mm gives 0.5 instead of 0.4.
    const double cap = std::max(0.5, 0.8 * m.State.model.WallThickness);
    const auto clears = [&] { return ui->Page().CallCount(PageFn::ClearPotteryOverlay); };

    // A stroke whose mesh is still on its way when the next stroke draws: that stroke's drawings stay.
    p.OnPotterySprayStart();
    Run(p.OnPotterySurfaceHit(0.5, 0.0, false, false));
    const auto before = clears();
    // The page now keeps the mesh call open, which leaves the end of the first stroke suspended
    // while the second one draws.
    ui->Page().On(PageFn::SetMesh).Holds();
    bool ended = false;
    // Spawned and not run to its end, because it can't finish until the held call is answered
    // below.
    GetDispatcherSpawn([](PotteryMode& pm, bool* flag) -> Platform::Task<void> {
        co_await pm.OnPotterySprayEnd();
        *flag = true;
    }(p, &ended));
    ui->SettleUntil([&] { return ui->Page().HeldCount(PageFn::SetMesh) == 1; });
    p.OnPotterySprayStart();
    Run(p.OnPotterySurfaceHit(0.3, 2.0, false, false));
    // Later mesh calls must be answered normally again, and this is set before the held one is
    // released so that no following call gets stuck.
    ui->Page().On(PageFn::SetMesh).Returns(Json());
    ui->Page().Answer(PageFn::SetMesh, Json());
    ui->SettleUntil([&] { return ended; });
    // The mesh that has just arrived was built before the second stroke, so clearing now would
    // wipe a mark that no mesh carries yet.
    EXPECT_EQ(clears(), before);
    ASSERT_EQ(m.Doc().LastMeshVertices().size(), plain.size());
    // The first dent is in the mesh, pressed as deep as the wall allows.
    EXPECT_NEAR(DeepestDent(plain, m.Doc().LastMeshVertices(), outer), std::min(2.0, cap), 1e-3);

    // The next stroke's end builds both into the mesh, and the drawings go after it.
    const auto meshes = ui->Page().CallCount(PageFn::SetMesh);
    Run(p.OnPotterySprayEnd());
    EXPECT_EQ(ui->Page().CallCount(PageFn::SetMesh), meshes + 1);
    EXPECT_EQ(clears(), before + 1);
    // The clear is the last call of all, so the mesh with the marks is on the page before the
    // drawings disappear.
    EXPECT_EQ(ui->Page().Calls().back().Function, PageFn::ClearPotteryOverlay);

    // A stroke that ended without its mesh (the wheel was left first): leaving builds it.
    p.OnPotterySprayStart();
    // No end follows this stroke, so its mark exists only in the model and as a drawing when the
    // mode is left.
    Run(p.OnPotterySurfaceHit(0.7, 1.0, false, false));
    const auto marks = m.State.model.PotteryMarks.size();
    ui->Page().ClearCalls();
    Run(m.TogglePotteryMode());
    EXPECT_FALSE(m.State.pottery.modeOn);
    auto names = CallNames();
    auto at = [&](std::string_view f) { return std::find(names.begin(), names.end(), f) - names.begin(); };
    EXPECT_LT(at(PageFn::LeavePottery3), at(PageFn::SetMesh));
    // A name that was not called gives the list's length, so this line is what proves that a mesh
    // was sent at all.
    EXPECT_LT(at(PageFn::SetMesh), static_cast<std::ptrdiff_t>(names.size()));
    EXPECT_EQ(m.State.model.PotteryMarks.size(), marks);

    // Nothing drawn since: leaving a plain design again builds nothing.
    Run(m.TogglePotteryMode());
    ui->Page().ClearCalls();
    Run(m.TogglePotteryMode());
    EXPECT_EQ(ui->Page().CallCount(PageFn::SetMesh), 0u);
}

// Runs each surface tool through a full stroke and measures the mesh itself, so a mark that is
// stored and drawn but never built into the surface is caught.
TEST_F(PotteryTest, EverySurfaceToolsMarkReachesTheMeshAtTheStrokesEnd) {
    auto& m = Enter();
    auto& p = m.Pottery();
    struct Case {
        PotteryTool tool;
        bool wheel;    // the tool works on the turning wheel only
        double sign;   // +1 pressed in, -1 raised
    } cases[] = {
        {PotteryTool::Press, false, 1}, {PotteryTool::Raise, false, -1}, {PotteryTool::Stamp, false, 1}, {PotteryTool::Roller, true, 1},
    };
    const auto entered = ui->Page().CallCount(PageFn::SetMesh);
    p.SetPotteryTool(PotteryTool::Press);  // the surface tools' finer mesh follows
    ui->SettleUntil([&] { return ui->Page().CallCount(PageFn::SetMesh) > entered; });
    // Each tool gets its own height, 0.2, 0.4, 0.6 and 0.8, to keep its mark apart from the
    // earlier ones already in the mesh.
    double h = 0.2;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        // The wheel is switched before the tool is chosen, because a roller is not kept when the
        // wheel doesn't turn.
        if (c.wheel != m.State.pottery.wheelRunning) Run(p.ToggleWheelRunning());
        p.SetPotteryTool(c.tool);
        ui->Settle();
        ASSERT_EQ(m.State.pottery.settings.Tool, c.tool);
        // Taken after the tool change has settled, so the difference measured later comes from
        // this stroke alone.
        const std::vector<double> before = m.Doc().LastMeshVertices();
        const int outer = m.Doc().LastOuterVertexCount();
        const auto clears = ui->Page().CallCount(PageFn::ClearPotteryOverlay);
        p.OnPotterySprayStart();
        Run(p.OnPotterySurfaceHit(h, 0.5, false, false));
        EXPECT_EQ(ui->Page().CallCount(PageFn::ClearPotteryOverlay), clears);  // drawn, not in the mesh yet
        const auto meshes = ui->Page().CallCount(PageFn::SetMesh);
        Run(p.OnPotterySprayEnd());
        EXPECT_EQ(ui->Page().CallCount(PageFn::SetMesh), meshes + 1);
        EXPECT_EQ(ui->Page().CallCount(PageFn::ClearPotteryOverlay), clears + 1);
        ASSERT_EQ(m.Doc().LastMeshVertices().size(), before.size());
        // Inward for a pressed mark, outward for a raised one.
        const double moved = c.sign > 0 ? DeepestDent(before, m.Doc().LastMeshVertices(), outer)
                                        : DeepestDent(m.Doc().LastMeshVertices(), before, outer);
        // Measured in the tool's own direction, so a raised mark that went inward would not pass.
        EXPECT_GT(moved, 0.5);
        h += 0.2;
    }
}

TEST_F(PotteryTest, APunchRebuildsAtOnceBehindTheBusyIndication) {
    auto& m = Enter();
    auto& p = m.Pottery();
    p.SetPotteryTool(PotteryTool::Punch);
    ui->Settle();
    ui->Page().ClearCalls();
    p.OnPotterySprayStart();
    bool done = false;
    // Spawned, because the hit pauses on the test clock and would not end until the test moves the
    // time on.
    GetDispatcherSpawn([](PotteryMode& pm, bool* flag) -> Platform::Task<void> {
        co_await pm.OnPotterySurfaceHit(0.5, 0, false, false);
        *flag = true;
    }(p, &done));
    ui->Settle();
    EXPECT_FALSE(done);  // the 16 ms pause
    ui->Advance(std::chrono::milliseconds(20));
    ui->SettleUntil([&] { return done; });
    auto names = CallNames();
    auto at = [&](std::string_view f) { return std::find(names.begin(), names.end(), f) - names.begin(); };
    // A hole can't be shown as a drawing over the surface, so the punch sends no batch and goes
    // straight to a new mesh.
    EXPECT_EQ(ui->Page().CallCount(PageFn::EvaluatePotteryPoints), 0u);
    // The indication has to be on before the mesh is sent, and the last busy call switches it off
    // again.
    EXPECT_LT(at(PageFn::SetPotteryBusy), at(PageFn::SetMesh));
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPotteryBusy)->Args[0], false);
    ASSERT_EQ(m.State.model.PotteryMarks.size(), 1u);
    EXPECT_EQ(m.State.model.PotteryMarks[0].Type, Models::PotteryMarkType::Punched);
    EXPECT_EQ(m.State.model.PotteryMarks[0].Depth, 0);
}

// Holding a button changes the model at each tick but sends the mesh less often. The test clock
// makes the ticks exact, so both counts can be checked.
TEST_F(PotteryTest, PressAndHoldGrowsWithAThrottledRefresh) {
    auto& m = Enter();
    auto& p = m.Pottery();
    m.State.model.Height = 100;
    const auto meshes = ui->Page().CallCount(PageFn::SetMesh);
    p.OnPotteryScaleHoldStart("height");
    for (int i = 0; i < 5; ++i) {
        Run(p.OnPotteryScaleHoldTick());
        ui->Advance(std::chrono::milliseconds(100));
        ui->Settle();
    }
    // Each tick adds 1 mm, so five of them take 100 to 105, and the whole hold is one undo step
    // however long it lasts.
    EXPECT_EQ(m.State.model.Height, 105);
    EXPECT_EQ(p.UndoDepth(), 1u);
    // 500 ms of ticks: at most one refresh per 250 ms.
    const auto during = ui->Page().CallCount(PageFn::SetMesh) - meshes;
    EXPECT_GE(during, 1u);
    // The clock runs from 0 to 500 ms, which leaves room for refreshes at 0, 250 and 500.
    EXPECT_LE(during, 3u);
    Run(p.OnPotteryScaleHoldEnd());
    // The end always sends one more mesh for a known word, since the last ticks may have fallen
    // inside the throttle's pause.
    EXPECT_EQ(ui->Page().CallCount(PageFn::SetMesh), meshes + during + 1);
    // The vase is 0.72 of its 150 mm Diameter wide.
    EXPECT_EQ(m.State.statusText, "Vessel now 105 mm high, 108.1 mm across.");

    // An unknown word changes nothing, and its end does not refresh.
    p.OnPotteryScaleHoldStart("sideways");
    Run(p.OnPotteryScaleHoldTick());
    const auto after = ui->Page().CallCount(PageFn::SetMesh);
    Run(p.OnPotteryScaleHoldEnd());
    EXPECT_EQ(m.State.model.Height, 105);
    EXPECT_EQ(ui->Page().CallCount(PageFn::SetMesh), after);
}

// Some tools need a standing wheel and others a turning one. When the wheel changes, the panel
// offers a different set, and a chosen tool that no longer fits gives way to Press.
TEST_F(PotteryTest, WheelAndToolRules) {
    auto& m = Enter();
    auto& p = m.Pottery();
    p.SetPotteryTool(PotteryTool::Stamp);
    // Starting the wheel at speed 0 would leave it standing, so the start picks 0.6 by itself, as
    // checked below.
    m.State.pottery.wheelSpeed = 0;
    Rerender(m);
    EXPECT_TRUE(ui->Root().FindById(std::string(PanelId::ToolPrefix) + "7").has_value());
    ui->ById(PanelId::Wheel).Click();
    ui->SettleUntil([&] { return m.State.pottery.wheelRunning; });
    ui->Settle();
    EXPECT_EQ(m.State.pottery.wheelSpeed, 0.6);
    EXPECT_EQ(m.State.pottery.settings.Tool, PotteryTool::Press);
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetWheelSpeed)->Args[0], 0.6);
    EXPECT_FALSE(ui->Root().FindById(std::string(PanelId::ToolPrefix) + "7").has_value());
    EXPECT_TRUE(ui->Root().FindById(std::string(PanelId::ToolPrefix) + "10").has_value());

    p.SetPotteryTool(PotteryTool::Roller);
    Run(p.OnPotterySpeedChanged("0"));  // a turning wheel at speed 0 counts as stopped
    EXPECT_TRUE(m.State.pottery.wheelRunning);
    // The roller is dropped although the running flag stays on: what counts for the tools is
    // whether the wheel really moves.
    EXPECT_EQ(m.State.pottery.settings.Tool, PotteryTool::Press);
    Run(p.OnPotterySpeedChanged("fast"));
    // Text that isn't a number leaves the old speed, while a number out of range is clamped, as 5
    // becomes 3 below.
    EXPECT_EQ(m.State.pottery.wheelSpeed, 0);
    Run(p.OnPotterySpeedChanged("5"));
    EXPECT_EQ(m.State.pottery.wheelSpeed, 3);

    p.OnPotterySizeChanged("50");
    // The size ends at 40, and the two radii follow the clamped value and not the 50 that was
    // typed.
    EXPECT_EQ(m.State.pottery.settings.Size, 40);
    EXPECT_EQ(m.State.pottery.settings.ToolRadiusMm, 40);
    EXPECT_EQ(m.State.pottery.settings.MarkRadiusMm, 40);
    ui->Settle();
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPatternAutoSpace)->Args[1], 22);
    p.OnPotteryCutRotationChanged("-30");
    // Angles wrap round the circle instead of being clamped: -30 + 360 = 330.
    EXPECT_EQ(m.State.pottery.settings.RotationDeg, 330);
    Run(p.OnPotteryPerformanceLevelChanged("turbo"));
    // An unknown level is replaced by "balanced" before it goes to the page.
    EXPECT_EQ(ui->Page().LastCall(PageFn::SetPotteryPerformance)->Args[0], "balanced");
}

TEST_F(PotteryTest, TheEnabledPatternsDialogStagesTicksUntilAccepted) {
    auto& m = Enter();
    auto& p = m.Pottery();
    p.SetPotteryTool(PotteryTool::Stamp);
    Rerender(m);
    ui->ById(PanelId::PickStamps).Click();
    ui->Settle();
    ASSERT_TRUE(m.State.pickPatternsOpen);
    // Every stamp is listed and ticked (an empty stored set enables them all).
    EXPECT_TRUE(ui->ById(std::string(PanelId::PickRowPrefix) + "Hexagon").Checked());
    // Staged only: the cancel that follows must leave the stamp on offer, which the button stamp-0
    // shows.
    ui->ById(std::string(PanelId::PickRowPrefix) + "Circle").Check(false);
    ui->Settle();
    ui->ById(PanelId::PickCancel).Click();
    ui->Settle();
    EXPECT_FALSE(m.State.pickPatternsOpen);
    EXPECT_TRUE(ui->Root().FindById(std::string(PanelId::ChoicePrefix) + "stamp-0").has_value());

    ui->ById(PanelId::PickStamps).Click();
    ui->Settle();
    ui->ById(std::string(PanelId::PickRowPrefix) + "Circle").Check(false);
    ui->Settle();
    ui->ById(PanelId::PickAccept).Click();
    ui->Settle();
    EXPECT_FALSE(ui->Root().FindById(std::string(PanelId::ChoicePrefix) + "stamp-0").has_value());
    // The current stamp moved to the first one still offered.
    EXPECT_EQ(m.State.pottery.settings.Stamp, Components::StampPattern::Star);
}

TEST_F(PotteryTest, TheToolsMenuEntryEntersAndLeavesPotteryMode) {
    auto& m = Start();
    EXPECT_FALSE(ui->FindById("pottery-toggle"));  // no stand-in beside the menus
    ui->ById("menu-tools").Click();
    EXPECT_FALSE(ui->FindById("menu-pottery"));  // the switch is off
    Settings().SetExperimentalPotteryWheel(true);
    ui->ById("menu-tools").Click();  // closes the open menu
    // The setting was changed while the menu was open, so the menu is opened afresh to show the
    // entry.
    ui->ById("menu-tools").Click();
    ui->ById("menu-pottery").Click();
    // The viewer is attached after the entry's refresh.
    ui->SettleUntil([&] {
        return m.State.pottery.modeOn && ui->FindById(PanelId::MarkCount).has_value() &&
               ui->Page().CallCount(PageFn::AttachPotteryInput) > 0;
    });
    EXPECT_GT(ui->Page().CallCount(PageFn::AttachPotteryInput), 0u);
    EXPECT_FALSE(ui->FindById("menu-pottery"));  // the menus closed
    ui->ById("menu-tools").Click();
    EXPECT_TRUE(ui->ById("menu-pottery").HasClass("active"));
    ui->ById("menu-pottery").Click();
    // Waits for the page to be told as well, because the flag may change before the viewer has
    // been released.
    ui->SettleUntil([&] { return !m.State.pottery.modeOn && ui->Page().CallCount(PageFn::LeavePottery3) > 0; });
    EXPECT_FALSE(ui->FindById(PanelId::MarkCount));
}

TEST_F(PotteryTest, SliderTextsAreReadStrictlyWithAPointAndClamped) {
    auto& m = Enter();
    m.Pottery().SetPotteryTool(PotteryTool::Stamp);
    Run(m.Pottery().SetPotteryStampPattern(Components::StampPattern::Star));
    Rerender(m);
    const std::string snap = std::string(PanelId::SliderPrefix) + "snap";
    // A start value that none of the cases expects, so the first one can't pass without its input
    // being read.
    m.State.model.PotteryStampSnapStrength = 0.5;
    struct Case {
        const char* text;
        double snap;
    } cases[] = {
        {"0.25", 0.25}, {"0,75", 0.25}, {"2", 1}, {"-1", 0}, {"nan", 0}, {"", 0}, {"1e-1", 0.1}, {"0.3x", 0.1},
    };
    // The cases build on each other, as a refused text keeps the value before it: "0,75" leaves
    // 0.25, "nan" and "" leave the 0 that -1 was clamped to, and "0.3x" leaves the 0.1 from
    // "1e-1". Their order therefore matters.
    for (const auto& c : cases) {
        ui->ById(snap).Input(c.text);
        EXPECT_DOUBLE_EQ(m.State.model.PotteryStampSnapStrength, c.snap) << c.text;
    }
    // The slider shows its value with a point, whatever the interface language.
    EXPECT_EQ(ui->ById(snap).Value(), "0.10");
    // The tool sliders read the same way: a decimal comma changes nothing.
    const double size = m.State.pottery.settings.Size;
    ui->ById(std::string(PanelId::SliderPrefix) + "size").Input("1,5");
    EXPECT_EQ(m.State.pottery.settings.Size, size);
    ui->ById(std::string(PanelId::SliderPrefix) + "size").Input("12.5");
    EXPECT_EQ(m.State.pottery.settings.Size, 12.5);
}
