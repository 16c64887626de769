/*
 * Checks that a folder's lock has one holder at a time, and that the result tells a held lock from
 * an unusable folder. TryAcquire gives a Lock, or HeldByOther with the holder's pid, or an Error,
 * and the lock lasts as long as its Lock object.
 */
#include "app/InstanceLock.h"
#include "app/AppTestHome.h"

#include <unistd.h>

namespace Kelmora::Testing {
namespace {

using Services::InstanceLock;

class InstanceLockTest : public AppHomeTest {};

TEST_F(InstanceLockTest, TheSecondTakerFindsTheFirstUntilItLetsGo) {
    const auto folder = InstanceLock::DefaultFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, home / "data" / "Kelmora");

    auto first = InstanceLock::TryAcquire(*folder);
    ASSERT_TRUE(first.Lock) << first.Error;
    EXPECT_FALSE(first.HeldByOther);
    EXPECT_EQ(Read(*folder / std::string(InstanceLock::FileName)), std::to_string(::getpid()) + "\n");

    // The lock belongs to the open file, so a second taking in this process is refused like one in another.
    auto second = InstanceLock::TryAcquire(*folder);
    EXPECT_FALSE(second.Lock);
    EXPECT_TRUE(second.HeldByOther);
    EXPECT_EQ(second.OtherPid, std::to_string(::getpid()));

    // Destroying the object releases the lock, so the third attempt succeeds within the same
    // process.
    first.Lock.reset();
    auto third = InstanceLock::TryAcquire(*folder);
    EXPECT_TRUE(third.Lock);
}

TEST_F(InstanceLockTest, AnUnusableFolderLetsTheProgramGoOnWithoutALock) {
    // A regular file in the parent's place makes the folder impossible to create.
    Write(home / "blocked", "a file where the folder should be");
    auto out = InstanceLock::TryAcquire(home / "blocked" / "Kelmora");
    EXPECT_FALSE(out.Lock);
    EXPECT_FALSE(out.HeldByOther);
    EXPECT_FALSE(out.Error.empty());
}

}  // namespace
}  // namespace Kelmora::Testing
