/*
 * Pins down the numeric rules for shaping and marking a pot: pushing the profile, placing and
 * merging surface marks, undo, clearing and press-and-hold growth. Heights along the pot are
 * fractions from 0 to 1 and profile X is a fraction of the radius, while mark sizes and distances
 * are in millimetres, so many expected values involve a conversion. ApplySurfaceHit works on the
 * model together with a StrokeState that carries the previous hit, which means that consecutive
 * calls in one test depend on each other. UndoHistory expects its snapshot before the change it
 * should reverse.
 */
#include "pottery/PotteryWork.h"

#include "model/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kelmora::Components;
using namespace Kelmora::Components::Pottery;
using namespace Kelmora::Models;

namespace {

ProfilePoint Pt(double x, double y) {
    ProfilePoint p;
    p.X = x;
    p.Y = y;
    return p;
}

// A 100 mm cylinder, 100 mm across: 50 mm of radius per unit of X.
CeramicModel Cylinder() {
    CeramicModel m;
    m.Mode = ModelingMode::Revolution;
    m.Height = 100;
    m.Diameter = 100;
    m.ScaleY = m.ScaleUniform = 1;
    m.WallThickness = 2.5;
    // Y runs from the bottom (0) to the top (1). A constant X of 1 makes the wall straight at full
    // radius.
    m.RevolutionProfile = {Pt(1, 0), Pt(1, 0.5), Pt(1, 1)};
    return m;
}

}  // namespace

TEST(PotteryWorkTest, ToolKindsWheelRulesAndRotation) {
    EXPECT_FALSE(IsSurfaceTool(PotteryTool::Smooth));
    EXPECT_TRUE(IsSurfaceTool(PotteryTool::Press));
    EXPECT_TRUE(IsSurfaceTool(PotteryTool::Roller));
    EXPECT_FALSE(IsSurfaceTool(static_cast<PotteryTool>(11)));

    // On a turning wheel punch and stamp are replaced by press; on a stopped wheel the roller is.
    // The other combinations listed keep the chosen tool.
    struct Row { PotteryTool tool; bool stopped; PotteryTool expect; };
    const Row rows[] = {
        {PotteryTool::Punch, false, PotteryTool::Press}, {PotteryTool::Stamp, false, PotteryTool::Press},
        {PotteryTool::Roller, false, PotteryTool::Roller}, {PotteryTool::Raise, false, PotteryTool::Raise},
        {PotteryTool::Roller, true, PotteryTool::Press}, {PotteryTool::Punch, true, PotteryTool::Punch},
        {PotteryTool::Pull, true, PotteryTool::Pull}, {PotteryTool::Trim, false, PotteryTool::Trim},
    };
    for (const auto& r : rows) EXPECT_EQ(AllowedTool(r.tool, r.stopped), r.expect) << static_cast<int>(r.tool);

    // The first argument says whether the wheel is on; when it is off, the speed does not matter.
    // A tiny or NaN speed counts as stopped too.
    EXPECT_TRUE(IsWheelStopped(false, 1.0));
    EXPECT_TRUE(IsWheelStopped(true, 0.001));
    EXPECT_TRUE(IsWheelStopped(true, std::nan("")));
    EXPECT_FALSE(IsWheelStopped(true, 0.6));

    // The result lies in [0, 360), so 360 itself becomes 0 and -30 becomes 330.
    const std::pair<double, double> angles[] = {{-30, 330}, {720, 0}, {359.5, 359.5}, {360, 0}, {45, 45}};
    for (auto [in, out] : angles) EXPECT_DOUBLE_EQ(NormalizeRotationDeg(in), out) << in;

    // 22 is 0.55 x 40. The same factor would give 0.55 for an input of 1, where the lower limit of
    // 1 applies instead.
    EXPECT_DOUBLE_EQ(AutoSpacingMm(40), 22);
    EXPECT_DOUBLE_EQ(AutoSpacingMm(1), 1);
}

TEST(PotteryWorkTest, HeightForTheToolsAndBand) {
    CeramicModel m = Cylinder();
    m.Height = 0.5;
    EXPECT_DOUBLE_EQ(HeightMmForUi(m), 1);
    m.Height = 100;
    m.ScaleY = 1.5;
    m.ScaleUniform = 2;
    // Both scales multiply the height: 100 x 1.5 x 2 = 300.
    EXPECT_DOUBLE_EQ(HeightMmForUi(m), 300);

    // The band is the radius divided by the height, held between 0.005 and 0.6. Here 80 / 100 =
    // 0.8 is cut to 0.6, and below 0.5 / 200 = 0.0025 is raised to 0.005.
    EXPECT_DOUBLE_EQ(PushBand(80, 100), 0.6);
    EXPECT_DOUBLE_EQ(PushBand(0.5, 200), 0.005);
    EXPECT_DOUBLE_EQ(PushBand(10, 100), 0.1);
    EXPECT_DOUBLE_EQ(PushBand(10, 0.2), 0.6);  // height below 1 mm counts as 1 mm
}

// (tool, X, distance from the hit, deep trim) -> new X, with step 0.1 and band 0.1.
TEST(PotteryWorkTest, ProfilePushTable) {
    struct Row { PotteryTool tool; double x; double dist; bool deep; double expect; };
    // At the hit itself the weight is 1 and push, pull and plain trim move X by the full step.
    // Flare and pinch move it by 0.7 of the step and deep trim by 1.5, so 0.5 becomes 0.35. Away
    // from the hit t = 1 - distance / band, and the weight is t x t x (3 - 2t). Results are held
    // between 0.05 and 1.
    const Row rows[] = {
        {PotteryTool::Push, 0.5, 0, false, 0.4},
        {PotteryTool::Push, 0.1, 0, false, 0.05},
        {PotteryTool::Pull, 0.5, 0, false, 0.6},
        {PotteryTool::Pull, 0.95, 0, false, 1.0},
        {PotteryTool::Flare, 0.5, 0, false, 0.57},
        {PotteryTool::Flare, 0.99, 0, false, 1.0},
        {PotteryTool::Pinch, 0.5, 0, false, 0.43},
        {PotteryTool::Trim, 0.5, 0, false, 0.4},
        {PotteryTool::Trim, 0.5, 0, true, 0.35},
        {PotteryTool::Smooth, 0.5, 0, false, 0.5},  // alone in the band: its own average
        // half-way: t = 0.5, w = 0.5
        {PotteryTool::Push, 0.5, 0.05, false, 0.45},
        {PotteryTool::Pull, 0.5, 0.05, true, 0.55},
        // at the edge of the band: weight 0, only the clamps act
        {PotteryTool::Push, 0.02, 0.1, false, 0.05},
        {PotteryTool::Pinch, 0.5, 0.1, false, 0.5},
        {PotteryTool::Pull, 1.2, 0.1, false, 1.0},
        // outside the band: untouched
        {PotteryTool::Push, 0.02, 0.11, false, 0.02},
        {PotteryTool::Press, 0.5, 0, false, 0.5},  // surface tools never push
    };
    for (const auto& r : rows) {
        // The second point at 0.52 lies so near the hit at 0.5 that no new point is inserted,
        // which keeps the tested point at index 0.
        std::vector<ProfilePoint> profile = {Pt(r.x, 0.5 + r.dist), Pt(0.8, 0.52)};
        PushProfile(profile, r.tool, 0.5, 0.1, 0.1, r.deep);
        // Smoothing averages the points in the band, and the neighbour would pull the result away
        // from 0.5. The tool is therefore run again on a single point.
        if (r.tool == PotteryTool::Smooth) profile = {Pt(r.x, 0.5)}, PushProfile(profile, r.tool, 0.5, 0.1, 0.1, false);
        EXPECT_NEAR(profile[0].X, r.expect, 1e-12) << static_cast<int>(r.tool) << " x=" << r.x << " d=" << r.dist;
        EXPECT_DOUBLE_EQ(profile[0].Y, 0.5 + r.dist);
    }
}

TEST(PotteryWorkTest, SmoothPullsTowardTheAverageUnclamped) {
    // Both points are 0.02 from the hit, so t = 1 - 0.02 / 0.1 = 0.8. Each moves half of its
    // distance to the average, times the weight: 0.4 becomes 0.6688 and 1.6 becomes 1.3312, still
    // above the limit of 1 that the other tools keep.
    std::vector<ProfilePoint> profile = {Pt(0.4, 0.48), Pt(1.6, 0.52)};
    PushProfile(profile, PotteryTool::Smooth, 0.5, 0.1, 0.1, false);
    // avg 1.0, t = 0.8, w = 0.896
    EXPECT_NEAR(profile[0].X, 0.4 + 0.6 * 0.5 * 0.896, 1e-12);
    EXPECT_NEAR(profile[1].X, 1.6 - 0.6 * 0.5 * 0.896, 1e-12);
    EXPECT_EQ(profile.size(), 2u);
}

TEST(PotteryWorkTest, ProfilePointInsertion) {
    // (hit height, index of the new point or none, its X) on points at 0.2, 0.5 and 0.8.
    struct Row { double hr; std::optional<std::size_t> index; double x; };
    const Row rows[] = {
        {0.0, 0, 0.6},             // below the lowest: the first point's X
        {1.0, 3, 0.9},             // above the highest: the last point's X
        {0.35, 1, 0.7},            // between: interpolated
        {0.54, 2, 0},  // 0.04 away from 0.5 does not prevent it
        {0.539, std::nullopt, 0},  // 0.039 away does
    };
    for (const auto& r : rows) {
        std::vector<ProfilePoint> profile = {Pt(0.6, 0.2), Pt(0.8, 0.5), Pt(0.9, 0.8)};
        // With a step of 0 the push moves nothing, so the X that is read back comes from the
        // insertion alone. For 0.35, half-way between 0.2 and 0.5, that is (0.6 + 0.8) / 2 = 0.7.
        PushProfile(profile, PotteryTool::Push, r.hr, 0.0, 0.005, false);
        if (!r.index) {
            EXPECT_EQ(profile.size(), 3u) << r.hr;
            continue;
        }
        ASSERT_EQ(profile.size(), 4u) << r.hr;
        const auto& p = profile[*r.index];
        EXPECT_DOUBLE_EQ(p.Y, r.hr);
        // That row tests only whether a point is inserted, so its X is not compared.
        if (r.hr != 0.54) {
            EXPECT_NEAR(p.X, r.x, 1e-12) << r.hr;
        }
        EXPECT_EQ(p.Interpolation, PointInterpolation::Smooth);
        EXPECT_FALSE(p.IsSelected);
    }
    std::vector<ProfilePoint> empty;
    PushProfile(empty, PotteryTool::Pull, 0.3, 0.1, 0.1, false);
    ASSERT_EQ(empty.size(), 1u);
    // An empty profile ends up with one point at X 0.5, even though the tool is a pull with step
    // 0.1.
    EXPECT_DOUBLE_EQ(empty[0].X, 0.5);
}

TEST(PotteryWorkTest, EffectiveMarkRadiusByShape) {
    // The factor turns the chosen mark radius into the one the shape really covers; spacing and
    // merge distance are based on that effective radius.
    const std::pair<int, double> rows[] = {{0, 0.55}, {1, 1.7}, {2, 0.85}, {3, 1.0}, {4, 0.3}, {8, 1.0}, {15, 1.0}};
    for (auto [shape, factor] : rows)
        EXPECT_DOUBLE_EQ(EffectiveMarkRadiusMm(10, static_cast<PotteryToolShape>(shape)), 10 * factor) << shape;
}

// Interpolated marks between two hits along the height (mark radius 1 mm, needle: r = 0.3 mm,
// spacing 0.3 mm; 4 mm mark radius, needle: r = 1.2, spacing 0.72).
TEST(PotteryWorkTest, StrokeInterpolationCounts) {
    // The count is the gap divided by the spacing, rounded up: 0.59 / 0.3 gives 2 and 0.61 / 0.3
    // gives 3. It includes the hit itself, so it is at least 1, and it stops at 25 (24 marks
    // between and the hit), as the 100 mm gap shows. Spacing is 0.6 x r but not less than 0.3 mm,
    // hence 0.72 for r = 1.2.
    struct Row { double markRadius; double gapMm; std::size_t placed; };
    const Row rows[] = {{1, 0.5, 2}, {1, 0.2, 1}, {1, 0.59, 2}, {1, 0.61, 3}, {1, 100, 25}, {4, 2.0, 3}, {4, 0.0, 1}};
    for (const auto& r : rows) {
        // A new model for each row, so that marks from earlier rows cannot take part in merging.
        CeramicModel m = Cylinder();
        ToolSettings s;
        s.Tool = PotteryTool::Press;
        s.Shape = PotteryToolShape::Needle;
        s.MarkRadiusMm = r.markRadius;
        StrokeState stroke;
        std::vector<double> batch;
        EXPECT_EQ(ApplySurfaceHit(m, s, stroke, 0.1, 0.0, false, batch).Placed, 1u);  // first hit of a stroke
        // Emptied so that the size checked below counts the second hit only.
        batch.clear();
        // The model is 100 mm high, so dividing by 100 turns the gap into a fraction of the
        // height.
        auto hit = ApplySurfaceHit(m, s, stroke, 0.1 + r.gapMm / 100.0, 0.0, false, batch);
        EXPECT_EQ(hit.Placed, r.placed) << r.gapMm;
        EXPECT_EQ(batch.size(), r.placed * BatchStride);
        // The stroke remembers where this hit was, and the next one is joined to that place.
        EXPECT_DOUBLE_EQ(stroke.PrevHr, 0.1 + r.gapMm / 100.0);
    }
}

TEST(PotteryWorkTest, RollerHitsAndBatchLayout) {
    CeramicModel m = Cylinder();
    ToolSettings s;
    s.Tool = PotteryTool::Roller;
    s.Roller = RollerPattern::Star;
    s.MarkRadiusMm = 5;
    s.Falloff = 0.25;
    s.Strength = 3;
    s.Influence = 2;
    s.RotationDeg = 30;
    s.Orientation = BladeOrientation::Narrow;
    StrokeState stroke;
    std::vector<double> batch;
    ApplySurfaceHit(m, s, stroke, 0.2, 0.0, false, batch);
    batch.clear();
    auto hit = ApplySurfaceHit(m, s, stroke, 0.8, 2.0, true, batch);  // far away, but rollers never fill gaps
    EXPECT_EQ(hit.Placed, 1u);
    EXPECT_DOUBLE_EQ(hit.Depth, 12);
    // One mark takes one row of numbers: the raised flag, angle, height, radius, depth and falloff
    // come first, influence and rotation last. The renderer of the marks depends on this order.
    const std::vector<double> expect = {0, 2.0, 0.8, 5, 12, 0.25, 24, 2, 30};
    EXPECT_EQ(batch, expect);
    ASSERT_EQ(m.PotteryMarks.size(), 2u);
    // Shape was left unset in the settings: for the roller tool the mark's shape comes from the
    // roller pattern.
    EXPECT_EQ(m.PotteryMarks[1].Shape, PotteryToolShape::RollerStar);
}

TEST(PotteryWorkTest, StrokeJoinsAcrossTheSeamTheShortWay) {
    CeramicModel m = Cylinder();
    ToolSettings s;
    s.Tool = PotteryTool::Raise;
    s.Shape = PotteryToolShape::Needle;
    s.MarkRadiusMm = 1;
    StrokeState stroke;
    std::vector<double> batch;
    // 3.1 and -3.1 lie just on either side of the seam at pi. A plain subtraction would see 6.2
    // rad, or 310 mm, between them and fill the stroke up to its limit.
    ApplySurfaceHit(m, s, stroke, 0.5, 3.1, false, batch);
    batch.clear();
    auto hit = ApplySurfaceHit(m, s, stroke, 0.5, -3.1, false, batch);
    // 2pi - 6.2 = 0.083 rad at 50 mm = 4.16 mm: 13 intermediate marks, not 24
    EXPECT_EQ(hit.Placed, 14u);
    // The last mark is the hit itself, at -3.1, so it is left out. The marks between continue
    // upwards from 3.1 and may pass pi without being wrapped.
    for (std::size_t i = 0; i + 1 < hit.Placed; ++i) {
        double theta = batch[i * BatchStride + 1];
        EXPECT_GT(theta, 3.1);
        EXPECT_LT(theta, 3.1 + 0.0832);
        EXPECT_EQ(batch[i * BatchStride], 1.0);  // raised flag
    }
}

TEST(PotteryWorkTest, MarkMerges) {
    // Radius, height and wall thickness in millimetres, used to turn angles and height fractions
    // into distances.
    const MarkFrame f{50, 100, 2.5};
    ToolSettings s;
    s.MarkRadiusMm = 8;
    s.Shape = PotteryToolShape::Paddle;

    // A second punch at the same place merges; its depth stays 0.
    std::vector<PotteryMark> marks;
    // The return value is true when the mark was merged into an existing one, and false when it
    // was added as a new one.
    EXPECT_FALSE(AddMarkAt(marks, s, f, 1, 0.5, PotteryMarkType::Punched, 3, s.Shape));
    EXPECT_TRUE(AddMarkAt(marks, s, f, 1, 0.5, PotteryMarkType::Punched, 3, s.Shape));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Depth, 0);

    // A pressed mark deepens up to max(0.5, 0.8 x wall) = 2; a fresh one may start deeper.
    marks.clear();
    AddMarkAt(marks, s, f, 1, 0.5, PotteryMarkType::Pressed, 5, s.Shape);
    EXPECT_EQ(marks[0].Depth, 5);
    AddMarkAt(marks, s, f, 1, 0.5, PotteryMarkType::Pressed, 5, s.Shape);
    // The merge limits the sum to 2, so a mark that started at 5 becomes shallower. Below the
    // limit the depths simply add up: 0.5 + 0.5 = 1.0 in the next case.
    EXPECT_EQ(marks[0].Depth, 2);
    marks.clear();
    AddMarkAt(marks, s, f, 1, 0.5, PotteryMarkType::Pressed, 0.5, s.Shape);
    AddMarkAt(marks, s, f, 1, 0.5, PotteryMarkType::Pressed, 0.5, s.Shape);
    EXPECT_EQ(marks[0].Depth, 1.0);

    // Each row that must not merge differs in a single respect from a mark at angle 1 and height
    // 0.5. 1.017 is 0.85 mm away and 0.509 is 0.9 mm, both just past 0.8.
    struct Row { const char* what; double theta; double hr; PotteryMarkType type; double radius; PotteryToolShape shape; bool merges; };
    // Merge distance max(0.3, 0.1 x 8) = 0.8 mm: 0.015 rad at 50 mm = 0.75 mm; 0.0075 of 100 mm = 0.75 mm.
    const Row rows[] = {
        {"close around", 1.015, 0.5, PotteryMarkType::Pressed, 8, PotteryToolShape::Paddle, true},
        {"far around", 1.017, 0.5, PotteryMarkType::Pressed, 8, PotteryToolShape::Paddle, false},
        {"close up", 1, 0.5075, PotteryMarkType::Pressed, 8, PotteryToolShape::Paddle, true},
        {"far up", 1, 0.509, PotteryMarkType::Pressed, 8, PotteryToolShape::Paddle, false},
        {"other type", 1, 0.5, PotteryMarkType::Raised, 8, PotteryToolShape::Paddle, false},
        {"other radius", 1, 0.5, PotteryMarkType::Pressed, 8.02, PotteryToolShape::Paddle, false},
        {"stamp shape differs from the setting", 1, 0.5, PotteryMarkType::Pressed, 8, PotteryToolShape::StampStar, false},
    };
    for (const auto& r : rows) {
        std::vector<PotteryMark> list;
        ToolSettings first = s;
        // The shape is passed separately from the settings. In the last row both calls pass the
        // same star while the settings say paddle, and the two marks stay apart.
        AddMarkAt(list, first, f, 1, 0.5, PotteryMarkType::Pressed, 1, r.shape);
        ToolSettings second = s;
        second.MarkRadiusMm = r.radius;
        EXPECT_EQ(AddMarkAt(list, second, f, r.theta, r.hr, r.type, 1, r.shape), r.merges) << r.what;
        EXPECT_EQ(list.size(), r.merges ? 1u : 2u) << r.what;
    }

    // Needle with 2 mm: r 0.6, merge distance 0.3 mm (the floor).
    ToolSettings needle = s;
    needle.Shape = PotteryToolShape::Needle;
    needle.MarkRadiusMm = 2;
    std::vector<PotteryMark> list;
    AddMarkAt(list, needle, f, 0, 0.5, PotteryMarkType::Pressed, 1, needle.Shape);
    // 0.0029 of 100 mm is 0.29 mm, inside the limit. The next call is 0.61 mm from the first mark
    // and 0.32 mm from this one, so it lies outside whichever of the two places the merged mark
    // has.
    EXPECT_TRUE(AddMarkAt(list, needle, f, 0, 0.5029, PotteryMarkType::Pressed, 1, needle.Shape));
    EXPECT_FALSE(AddMarkAt(list, needle, f, 0, 0.5061, PotteryMarkType::Pressed, 1, needle.Shape));
}

TEST(PotteryWorkTest, MarksStayCappedAt4000) {
    CeramicModel m = Cylinder();
    ToolSettings s;
    s.Tool = PotteryTool::Press;
    m.PotteryMarks.resize(MaxMarks);
    // These angles serve as labels, to show which mark is dropped when one more arrives: the
    // oldest, at the front.
    m.PotteryMarks[0].Theta = 42;
    m.PotteryMarks[1].Theta = 43;
    StrokeState stroke;
    std::vector<double> batch;
    auto hit = ApplySurfaceHit(m, s, stroke, 0.9, 2.0, false, batch);
    EXPECT_EQ(hit.Dropped, 1u);
    ASSERT_EQ(m.PotteryMarks.size(), MaxMarks);
    EXPECT_EQ(m.PotteryMarks.front().Theta, 43);
    EXPECT_EQ(m.PotteryMarks.back().Theta, 2.0);

    std::vector<PotteryMark> loaded(4100);
    loaded[100].Theta = 7;
    // Returns how many were removed: 4100 - 4000 = 100, so the mark at index 100 becomes the
    // first.
    EXPECT_EQ(CapMarks(loaded), 100u);
    EXPECT_EQ(loaded.front().Theta, 7);
}

TEST(PotteryWorkTest, UndoHistory) {
    CeramicModel m = Cylinder();
    UndoHistory history;
    for (int i = 0; i < 51; ++i) {
        // Taken before the change, so the snapshot of round i holds i marks. Of the 51 snapshots
        // only the newest 50 are kept, and the one without marks is lost.
        history.Push(m);
        m.Height = i;  // not part of a snapshot
        PotteryMark mark;
        mark.Theta = i;
        mark.RotationDeg = 15;
        mark.Orientation = BladeOrientation::Wide;
        mark.Punch = PunchPattern::Triangle;
        m.PotteryMarks.push_back(mark);
        m.RevolutionProfile[1].X = i / 100.0;
    }
    EXPECT_EQ(history.Size(), 50u);
    for (int i = 50; i >= 1; --i) {
        ASSERT_TRUE(history.Undo(m));
        ASSERT_EQ(m.PotteryMarks.size(), static_cast<std::size_t>(i));
        // These fields are set to values worth checking because a snapshot that left one out would
        // lose it without any other sign.
        EXPECT_EQ(m.PotteryMarks.back().RotationDeg, 15);
        EXPECT_EQ(m.PotteryMarks.back().Orientation, BladeOrientation::Wide);
        EXPECT_EQ(m.PotteryMarks.back().Punch, PunchPattern::Triangle);
        // The profile goes back to what the previous round wrote, since this round's value was set
        // after its snapshot.
        EXPECT_DOUBLE_EQ(m.RevolutionProfile[1].X, (i - 1) / 100.0);
    }
    EXPECT_FALSE(history.Undo(m));  // the 51st: the state before the first stroke is gone
    EXPECT_EQ(m.PotteryMarks.size(), 1u);
}

TEST(PotteryWorkTest, ClearAndUndo) {
    // The profile as it was on entering the work mode, which clearing puts back.
    const auto entry = std::optional(std::vector<ProfilePoint>{Pt(0.7, 0), Pt(0.7, 1)});
    {  // nothing to clear
        CeramicModel m = Cylinder();
        UndoHistory history;
        // With no marks and an empty history there is no work to clear. The entry profile is not
        // applied, although it differs from the current one.
        EXPECT_FALSE(ClearMarks(m, history, entry));
        EXPECT_EQ(m.RevolutionProfile.size(), 3u);
        EXPECT_TRUE(history.Empty());
    }
    {  // marks and a pushed profile: both come back with undo
        CeramicModel m = Cylinder();
        m.PotteryMarks.resize(3);
        m.RevolutionProfile[1].IsSelected = true;
        UndoHistory history;
        EXPECT_TRUE(ClearMarks(m, history, entry));
        EXPECT_TRUE(m.PotteryMarks.empty());
        ASSERT_EQ(m.RevolutionProfile.size(), 2u);
        EXPECT_EQ(m.RevolutionProfile[0].X, 0.7);
        ASSERT_TRUE(history.Undo(m));
        EXPECT_EQ(m.PotteryMarks.size(), 3u);
        ASSERT_EQ(m.RevolutionProfile.size(), 3u);
        EXPECT_FALSE(m.RevolutionProfile[1].IsSelected);  // copies are not selected
    }
    {  // only profile pushes: history not empty, so the profile goes back and a snapshot is pushed
        CeramicModel m = Cylinder();
        UndoHistory history;
        // Stands for an earlier profile push, which leaves a snapshot but no mark. That is how
        // ClearMarks can tell that the profile was changed.
        history.Push(m);
        EXPECT_TRUE(ClearMarks(m, history, entry));
        EXPECT_EQ(history.Size(), 2u);
        EXPECT_EQ(m.RevolutionProfile.size(), 2u);
    }
    {  // never entered: marks go, the profile stays
        CeramicModel m = Cylinder();
        m.PotteryMarks.resize(2);
        UndoHistory history;
        EXPECT_TRUE(ClearMarks(m, history, std::nullopt));
        EXPECT_TRUE(m.PotteryMarks.empty());
        EXPECT_EQ(m.RevolutionProfile.size(), 3u);
    }
}

TEST(PotteryWorkTest, PressAndHoldGrowth) {
    // No next value means that growth has ended. A value above the maximum is brought back to it,
    // and 299.97 is close enough to count as having arrived.
    struct Row { double value; double max; std::optional<double> next; };
    const Row rows[] = {{298, 300, 299}, {299, 300, 300}, {300, 300, std::nullopt}, {350, 300, 300},
                        {5, 300, 10}, {299.97, 300, std::nullopt}};
    for (const auto& r : rows) EXPECT_EQ(HoldTickValue(r.value, r.max), r.next) << r.value;

    CeramicModel m = Cylinder();
    m.Height = 298;
    UndoHistory history;
    ScaleHold hold;
    hold.Start(HoldHeight);
    // The height goes from 298 to 299 to 300, and the third tick reports that nothing changed.
    EXPECT_TRUE(hold.Tick(m, history, 300, 300));
    EXPECT_TRUE(hold.Tick(m, history, 300, 300));
    EXPECT_FALSE(hold.Tick(m, history, 300, 300));
    EXPECT_EQ(m.Height, 300);
    EXPECT_EQ(history.Size(), 1u);  // one snapshot for the whole hold
    hold.End();
    // The limits are raised to 400 so that only the missing direction can stop the growth.
    EXPECT_FALSE(hold.Tick(m, history, 400, 400));  // after the end: no direction

    hold.Start("sideways");
    EXPECT_FALSE(hold.Tick(m, history, 400, 400));
    // An unknown direction changes nothing, so no snapshot is taken that would make a later undo
    // appear to do nothing.
    EXPECT_FALSE(hold.UndoPushed);

    m.Diameter = 5;
    hold.Start(HoldDiameter);
    EXPECT_TRUE(hold.Tick(m, history, 300, 300));
    EXPECT_EQ(m.Diameter, 10);
    // Starting again allows one new snapshot, so each hold can be undone separately.
    EXPECT_EQ(history.Size(), 2u);
}
