// The editors' undo lists: steps keep their names across undo and redo, a new step ends the way
// forward, the oldest step goes past the limit, and an empty list gives nothing back.
#include "model/SnapshotHistory.h"

#include <gtest/gtest.h>

namespace Kelmora {
namespace {

TEST(SnapshotHistory, UndoAndRedoCarryTheStepAndItsName) {
    SnapshotHistory<int> h(10);
    int current = 1;
    auto take = [&] { return current; };
    h.Push(current, "one to two");
    current = 2;
    h.Push(current, "two to three");
    current = 3;

    ASSERT_EQ(h.Undo(take), 2);
    current = 2;
    ASSERT_EQ(h.RedoList().size(), 1u);
    EXPECT_EQ(h.RedoList().back(), (HistoryStep<int>{"two to three", 3}));
    ASSERT_EQ(h.Redo(take), 3);
    current = 3;
    EXPECT_EQ(h.UndoList().back(), (HistoryStep<int>{"two to three", 2}));
    EXPECT_TRUE(h.RedoList().empty());

    // A new step after an undo: the undone one cannot come back.
    ASSERT_EQ(h.Undo(take), 2);
    current = 2;
    h.Push(current, "two to five");
    EXPECT_TRUE(h.RedoList().empty());
    EXPECT_EQ(h.UndoList().size(), 2u);
}

TEST(SnapshotHistory, LimitDropAndEmptyLists) {
    SnapshotHistory<int> h(3);
    int taken = 0;
    auto take = [&] { return ++taken; };
    EXPECT_EQ(h.Undo(take), std::nullopt);
    EXPECT_EQ(h.Redo(take), std::nullopt);
    EXPECT_EQ(h.Drop(), std::nullopt);
    EXPECT_EQ(taken, 0) << "nothing to step to takes no snapshot";

    for (int i = 1; i <= 5; ++i) h.Push(i);
    ASSERT_EQ(h.UndoList().size(), 3u);
    EXPECT_EQ(h.UndoList().front().State, 3) << "the oldest steps went";

    // Drop steps back and keeps no way forward.
    EXPECT_EQ(h.Drop(), 5);
    EXPECT_TRUE(h.RedoList().empty());
    h.Clear();
    EXPECT_TRUE(h.UndoList().empty());
}

}  // namespace
}  // namespace Kelmora
