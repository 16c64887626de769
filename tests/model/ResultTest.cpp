/*
 * Shows how Result and Status carry either a value or an error kind with a message. Small helper
 * functions return through them by plain return statements, and the tests read the outcome through
 * the accessors. A failure made in an inner call has to reach the outer caller with its kind and
 * message intact.
 */
#include "model/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kelmora;

namespace {
// Both returns convert implicitly to Result<int>: Fail(...) to a failure, the int to a success.
Result<int> Half(int n) {
    if (n % 2 != 0) return Fail(ErrorKind::InvalidData, "odd");
    return n / 2;
}

Status Check(bool fine) {
    if (!fine) return Fail(ErrorKind::IoFailure, "disk said no");
    // An empty Status means success.
    return {};
}

// Passes a failure on unchanged.
Result<int> Quarter(int n) {
    auto half = Half(n);
    if (!half) return half.TakeError();
    // Halving twice: 8 gives 4, then 2. With 6 the first half is 3, so this second call is the one
    // that fails.
    return Half(*half);
}
}  // namespace

TEST(Result, HoldsAValueOrAKindAndAMessage) {
    auto ok = Half(8);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 4);
    // A success answers Kind and Message as well, with None and an empty text, so callers may read
    // them without testing first.
    EXPECT_EQ(ok.Kind(), ErrorKind::None);
    EXPECT_TRUE(ok.Message().empty());

    auto bad = Half(3);
    EXPECT_FALSE(bad.Ok());
    EXPECT_TRUE(bad.Is(ErrorKind::InvalidData));
    EXPECT_EQ(bad.Message(), "odd");
    EXPECT_EQ(bad.ValueOr(-1), -1);

    auto passed = Quarter(6);  // 3 is odd
    EXPECT_TRUE(passed.Is(ErrorKind::InvalidData));
    EXPECT_EQ(passed.Message(), "odd");
    EXPECT_EQ(*Quarter(8), 2);
}

TEST(Result, WorksForVoid) {
    EXPECT_TRUE(Check(true));
    auto bad = Check(false);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.Kind(), ErrorKind::IoFailure);
    EXPECT_EQ(bad.Message(), "disk said no");
}

TEST(Result, MovesItsValueOut) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
    // A unique_ptr can't be copied, so Value has to be called on an rvalue to hand over ownership.
    std::unique_ptr<int> p = std::move(r).Value();
    EXPECT_EQ(*p, 5);
    Result<std::vector<int>> v = std::vector<int>{1, 2, 3};
    EXPECT_EQ(v->size(), 3u);
    Result<std::vector<int>> empty;  // a default value is a success
    EXPECT_TRUE(empty.Ok());
}

// The names are compared letter for letter, so rewording one breaks this test.
TEST(Result, NamesEveryKind) {
    struct Case { ErrorKind kind; const char* name; };
    const Case cases[] = {{ErrorKind::Cancelled, "cancelled"}, {ErrorKind::TooLarge, "too large"},
                          {ErrorKind::NotFound, "not found"}, {ErrorKind::InvalidData, "invalid data"},
                          {ErrorKind::IoFailure, "I/O failure"}, {ErrorKind::OutOfRange, "out of range"},
                          {ErrorKind::AlreadyExists, "already exists"}};
    for (const auto& c : cases) EXPECT_EQ(ErrorKindName(c.kind), c.name);
}
