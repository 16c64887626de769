/*
 * Exercises the profile's canvas mapping and the editing logic directly on point lists, with no
 * component or page. A ProfileEditing is attached to a list owned by the test and changes that
 * list in place, so results are read from the list itself. Edits put labelled steps on the undo
 * list, and undo and redo move steps between the two lists. Attaching again decides whether that
 * history still belongs to the points.
 */
#include "editors/ProfileEditing.h"

#include <gtest/gtest.h>

namespace Kelmora::Components {
namespace {

using Models::PointInterpolation;
using Models::ProfilePoint;

std::vector<ProfilePoint> Profile(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<ProfilePoint> out;
    for (auto [x, y] : xy) {
        ProfilePoint p;
        p.X = x;
        p.Y = y;
        out.push_back(p);
    }
    return out;
}

// Reduces points to their positions so that whole lists can be compared; interpolation is left out
// of the comparison.
std::vector<std::pair<double, double>> Xy(const std::vector<ProfilePoint>& pts) {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : pts) out.emplace_back(p.X, p.Y);
    return out;
}

// The axis is at x 192, with 152 units to x 1 and 312 units of height above 328. So 0.5, 0 is
// drawn at 192 + 76 = 268, 328.
TEST(ProfileEditing, CanvasMappingClampsToTheRightHalf) {
    ProfilePoint p;
    p.X = 1;
    p.Y = 1;
    EXPECT_EQ(ProfileCanvas::ToScreen(p), (std::pair<double, double>{344, 16}));
    EXPECT_EQ(ProfileCanvas::FromScreen(344, 16), (std::pair<double, double>{1, 1}));
    EXPECT_EQ(ProfileCanvas::FromScreen(10, 500), (std::pair<double, double>{0, 0}));  // left of the axis, below
    auto pts = Profile({{0.5, 0}, {1, 1}});
    EXPECT_EQ(ProfileCanvas::CurvePath(pts), "M 268 328 L 344 16 ");
    // The outline follows the points on the right and comes back through their mirror images in
    // reverse order: 384 - 344 = 40, then 384 - 268 = 116. A single point encloses nothing and
    // gives an empty path.
    EXPECT_EQ(ProfileCanvas::SilhouettePath(pts), "M 268 328 L 344 16 L 40 16 L 116 328 Z");
    EXPECT_EQ(ProfileCanvas::SilhouettePath(Profile({{0.5, 0}})), "");
}

// Height 0.7 lies between the points at 0.5 and 1, indices 1 and 2, so the new point becomes index
// 2. Outside the list's range the direction of the list decides: below the lowest is the front of
// an upwards list but the end of a downwards one.
TEST(ProfileEditing, InsertionFindsTheEnclosingPairOrTheNearerEnd) {
    struct Case {
        const char* name;
        std::vector<ProfilePoint> list;
        double y;
        int index;
    } cases[] = {
        {"empty list", {}, 0.5, 0},
        {"between a pair", Profile({{0.5, 0}, {0.5, 0.5}, {0.5, 1}}), 0.7, 2},
        {"at a point's height: the first pair", Profile({{0.5, 0}, {0.5, 0.5}, {0.5, 1}}), 0.5, 1},
        {"upwards list, below the lowest", Profile({{0.5, 0.2}, {0.5, 0.8}}), 0.1, 0},
        {"upwards list, above the highest", Profile({{0.5, 0.2}, {0.5, 0.8}}), 0.9, 2},
        {"downwards list, below the lowest", Profile({{0.5, 0.8}, {0.5, 0.2}}), 0.1, 2},
        {"downwards list, above the highest", Profile({{0.5, 0.8}, {0.5, 0.2}}), 0.9, 0},
    };
    // The reference is not const because the insertion changes the case's own list.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileEditing e;
        e.Attach(&c.list);
        EXPECT_EQ(e.InsertIndex(c.y), c.index);
        e.InsertPointAt(0.3, c.y);
        EXPECT_EQ(e.SelectedIndex, c.index);
        EXPECT_EQ(c.list[c.index].Y, c.y);
        EXPECT_EQ(e.UndoList().size(), 1u);
    }
}

// The 101 edits set X to 0, 0.005 and so on up to 0.5. The history drops the oldest step, so
// undoing everything stops at the first edit's result, X 0, and cannot reach the original 0.5.
TEST(ProfileEditing, HistoryKeepsTheNewestHundredAndRoundTrips) {
    auto list = Profile({{0.5, 0}, {0.5, 1}});
    ProfileEditing e;
    e.Attach(&list);
    for (int i = 0; i < 101; ++i) e.UpdatePoint(0, i / 200.0, std::nullopt, std::nullopt);
    EXPECT_EQ(e.UndoList().size(), 100u);
    // The front is the oldest step kept and the back the newest. Labels count points from 1, so
    // index 0 reads as point 1.
    EXPECT_EQ(e.UndoList().front().Label, "Edit point 1");
    auto edited = Xy(list);
    // Undo returns false once no step is left, which ends the loop; Redo below does the same.
    while (e.Undo()) {
    }
    EXPECT_EQ(list[0].X, 0.0 / 200);  // back to after the first edit, not before it
    EXPECT_EQ(e.RedoList().size(), 100u);
    while (e.Redo()) {
    }
    EXPECT_EQ(Xy(list), edited);
    // A new edit after undoing empties the redo list.
    e.Undo();
    // The undo just before left one step to redo, so the empty list afterwards is the work of the
    // reset.
    e.ResetProfile();
    EXPECT_TRUE(e.RedoList().empty());
    EXPECT_EQ(e.UndoList().back().Label, "Reset profile");
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(e.SelectedIndex, -1);
}

// Rows count from the newest step, so restoring row n undoes n + 1 steps. Undone steps go to the
// redo list and are not lost.
TEST(ProfileEditing, RestoreFromHistoryUndoesUpToTheRow) {
    auto list = Profile({{0.5, 0}, {0.5, 1}});
    ProfileEditing e;
    e.Attach(&list);
    auto start = Xy(list);
    e.InsertPointAt(0.2, 0.5);
    auto afterFirst = Xy(list);
    // The inserted point at height 0.5 went between 0 and 1, so index 1 is that same point.
    e.UpdatePoint(1, 0.9, std::nullopt, std::nullopt);
    e.RestoreFromHistory(0);  // the newest row: one undo
    EXPECT_EQ(Xy(list), afterFirst);
    e.Redo();
    e.RestoreFromHistory(50);  // more rows than steps: everything
    EXPECT_EQ(Xy(list), start);
    EXPECT_EQ(e.RedoList().size(), 2u);
    // The oldest edit was undone last, so it is at the back of the redo list and would be redone
    // first.
    EXPECT_EQ(e.RedoList().back().Label, "Add point (0.20, 0.50)");
}

// Values outside 0..1 are limited to it, and an empty optional leaves its field alone. A refused
// edit returns false and adds no step.
TEST(ProfileEditing, EditsKeepTheirRules) {
    auto list = Profile({{0.5, 0}, {0.6, 0.5}, {0.5, 1}});
    ProfileEditing e;
    e.Attach(&list);
    EXPECT_TRUE(e.UpdatePoint(1, 7, -2, PointInterpolation::Linear));
    EXPECT_EQ(list[1].X, 1);
    EXPECT_EQ(list[1].Y, 0);
    EXPECT_EQ(list[1].Interpolation, PointInterpolation::Linear);
    // Index 3 is one past the end of the three points.
    EXPECT_FALSE(e.UpdatePoint(3, 0.1, std::nullopt, std::nullopt));  // not a point: no step
    EXPECT_EQ(e.UndoList().size(), 1u);

    EXPECT_FALSE(e.RemoveSelected());  // nothing selected
    e.SelectedIndex = 2;
    EXPECT_TRUE(e.RemoveSelected());
    EXPECT_EQ(e.SelectedIndex, 1);  // the new last point
    EXPECT_FALSE(e.RemoveSelected());  // two points stay

    // Interpolation text counts as a name in its exact case or as the number of a defined value. A
    // wrong case, an undefined number or a null pointer gives no value.
    std::string smooth = "Smooth", sharp = "2", lower = "linear", undefined = "7";
    EXPECT_EQ(ProfileEditing::ParseInterpolation(&smooth), PointInterpolation::Smooth);
    EXPECT_EQ(ProfileEditing::ParseInterpolation(&sharp), PointInterpolation::Sharp);
    EXPECT_FALSE(ProfileEditing::ParseInterpolation(&lower));
    EXPECT_FALSE(ProfileEditing::ParseInterpolation(&undefined));
    EXPECT_FALSE(ProfileEditing::ParseInterpolation(nullptr));
}

// Two points share the greatest X of 0.8, and the earlier one, at height 0.2, is taken. A
// selection overrides the widest point, and an empty list falls back to 0, 0.5.
TEST(ProfileEditing, DimensionsReferToTheSelectedOrTheFirstWidestPoint) {
    auto list = Profile({{0.3, 0}, {0.8, 0.2}, {0.8, 0.9}, {0.1, 1}});
    ProfileEditing e;
    e.Attach(&list);
    EXPECT_EQ(e.DimensionReference(), (std::pair<double, double>{0.8, 0.2}));
    e.SelectedIndex = 3;
    EXPECT_EQ(e.DimensionReference(), (std::pair<double, double>{0.1, 1}));
    std::vector<ProfilePoint> empty;
    e.Attach(&empty);
    EXPECT_EQ(e.DimensionReference(), (std::pair<double, double>{0, 0.5}));
}

// Attach returns true when it takes the points as a new design, and then it clears the history and
// the selection. Attaching the same list after the editor's own edits returns false and keeps
// both.
TEST(ProfileEditing, AnotherListStartsWithAnEmptyHistory) {
    auto first = Profile({{0.5, 0}, {0.5, 1}});
    auto second = Profile({{0.2, 0}, {0.2, 1}});
    ProfileEditing e;
    e.Attach(&first);
    e.InsertPointAt(0.4, 0.5);
    EXPECT_FALSE(e.Attach(&first));
    EXPECT_TRUE(e.Attach(&second));
    EXPECT_TRUE(e.UndoList().empty());
    EXPECT_EQ(e.SelectedIndex, -1);
    EXPECT_FALSE(e.Undo());  // the first design's step never lands in the second
    EXPECT_EQ(Xy(second), Xy(Profile({{0.2, 0}, {0.2, 1}})));

    // A new design put in the same place: the list is the same object, its points are not.
    e.InsertPointAt(0.3, 0.5);
    e.Undo();
    EXPECT_FALSE(e.Attach(&second));  // the editor's own changes are not a hand-over
    // The undo above left a step to redo. If Attach went by the address alone, that step would
    // survive and Redo would write old points over the new design.
    second = Profile({{0.6, 0}, {0.6, 1}});
    EXPECT_TRUE(e.Attach(&second));
    EXPECT_TRUE(e.RedoList().empty());
    EXPECT_FALSE(e.Redo());
}

}  // namespace
}  // namespace Kelmora::Components
