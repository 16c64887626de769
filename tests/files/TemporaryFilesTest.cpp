#include "files/TemporaryFiles.h"

#include "files/AtomicWrite.h"
#include "files/UserFolders.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Kelmora;
using namespace Kelmora::Services;
namespace fs = std::filesystem;

namespace {

class TemporaryFilesTest : public TempHomeTest {
protected:
    // A leftover of a killed save, written a minute ago.
    fs::path Leftover(const fs::path& target, const char* suffix = "0123456789ab") {
        fs::create_directories(target.parent_path());
        const fs::path p = target.parent_path() / TemporaryNameFor(target.filename().string(), suffix);
        WriteAll(p, "half a file");
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(1));
        return p;
    }
};

}  // namespace

TEST(TemporaryNames, OnlyTheSavesOwnNamesCount) {
    EXPECT_EQ(TemporaryNameFor("pot.kel", "0123456789ab"), ".pot.kel.tmp-0123456789ab");
    struct Case { const char* name; const char* target; };
    const Case cases[] = {
        {".pot.kel.tmp-0123456789ab", "pot.kel"},
        {"..hidden.tmp-ffffffffffff", ".hidden"},
        {".a.tmp-b.tmp-000000000000", "a.tmp-b"},
        {"pot.kel.tmp-0123456789ab", ""},    // not hidden
        {".pot.kel.tmp-0123456789AB", ""},   // not our digits
        {".pot.kel.tmp-0123456789a", ""},    // one digit short
        {".pot.kel.tmp-0123456789abc", ""},  // one too many: the marker is not where it belongs
        {"..tmp-0123456789ab", ""},          // no target name
        {".pot.kel", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetOfTemporary(c.name), c.target) << c.name;
        EXPECT_EQ(IsTemporaryName(c.name), *c.target != '\0') << c.name;
    }
}

TEST_F(TemporaryFilesTest, NamesUpToTheFileNameLimitSaveAndTheirLeftoversAreFound) {
    // Every length a file name may have, the longest among them, and one of two-byte characters.
    std::string accented;
    while (accented.size() + 2 <= 251) accented += "\xC3\xA9";
    for (const std::string& name : {std::string(200, 'a') + ".kel", std::string(234, 'b') + ".kel",
                                    std::string(251, 'c') + ".kel", accented + ".kel"}) {
        ASSERT_LE(name.size(), 255u);
        const std::string temp = TemporaryNameFor(name, "0123456789ab");
        EXPECT_LE(temp.size(), 255u) << name.size();
        EXPECT_EQ(TargetOfTemporary(temp), TemporaryTargetPart(name));
        const fs::path target = home / name;
        const Status w = WriteFileAtomic(target, std::string_view("content"));
        ASSERT_TRUE(w) << name.size() << ": " << w.Message();
        EXPECT_EQ(ReadAll(target), "content");
        const fs::path left = Leftover(target);
        EXPECT_EQ(RemoveStaleTemporariesOf(target), 1u) << name.size();
        EXPECT_FALSE(fs::exists(left));
    }
    // Two long names alike in their first 200 bytes keep apart.
    const std::string a = std::string(240, 'x') + "1.kel", b = std::string(240, 'x') + "2.kel";
    EXPECT_NE(TemporaryTargetPart(a), TemporaryTargetPart(b));
    const fs::path leftB = Leftover(home / b);
    EXPECT_EQ(RemoveStaleTemporariesOf(home / a), 0u);
    EXPECT_TRUE(fs::exists(leftB));
}

TEST_F(TemporaryFilesTest, NextSaveRemovesTheTargetsLeftovers) {
    const fs::path target = home / "pot.kel";
    const fs::path a = Leftover(target), b = Leftover(target, "ba9876543210");
    const fs::path other = Leftover(home / "bowl.kel");
    // One that a save has only just created, and one that a running save holds.
    const fs::path young = home / TemporaryNameFor("pot.kel", "aaaaaaaaaaaa");
    WriteAll(young, "new");
    const fs::path held = Leftover(target, "bbbbbbbbbbbb");
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // A save killed while it held its lock: the lock goes with the process.
    const fs::path killed = Leftover(target, "cccccccccccc");
    const pid_t child = fork();
    if (child == 0) {
        const int k = ::open(killed.c_str(), O_RDONLY);
        ::flock(k, LOCK_EX);
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    usleep(50'000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("whole")));
    EXPECT_EQ(ReadAll(target), "whole");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(other));  // another target's: its own next save
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(held));
    ::close(fd);
    EXPECT_EQ(RemoveStaleTemporariesOf(target), 1u);  // the released one; the young one stays
    EXPECT_FALSE(fs::exists(held));
}

TEST_F(TemporaryFilesTest, StartUpSweepCleansTheProgramsFolders) {
    const fs::path documents = *UserFolders::DocumentsFolder() / "Kelmora";
    const fs::path inProjects = Leftover(documents / "Projects" / "pot.kel");
    const fs::path inPatterns = Leftover(documents / "Library" / "Patterns" / "star.svg");
    const fs::path inPrinters = Leftover(*UserFolders::DataFolder() / "Kelmora" / "Printers" / "delta.json");
    const fs::path inConfig = Leftover(*UserFolders::ConfigFolder() / "Kelmora" / "settings.json");
    const fs::path inCache = Leftover(*UserFolders::CacheFolder() / "Kelmora" / "thumb.png");
    const fs::path movedLibrary = home / "elsewhere" / "library";
    const fs::path inMoved = Leftover(movedLibrary / "vase.kel");
    // The program writes only the library's own files there, not into the user's subfolders.
    const fs::path belowMoved = Leftover(movedLibrary / "old" / "cup.kel");
    // Not the program's: a folder of the user's own, and one reached through a link.
    const fs::path usersOwn = Leftover(*UserFolders::DocumentsFolder() / "letters" / "note.txt");
    const fs::path linked = Leftover(home / "linked" / "x.kel");
    fs::create_directory_symlink(home / "linked", documents / "link");
    const fs::path keptFile = documents / "Projects" / "pot.kel";
    WriteAll(keptFile, "{}");

    EXPECT_EQ(SweepUserFolders({movedLibrary, home / "missing"}), 6u);
    for (const auto& p : {inProjects, inPatterns, inPrinters, inConfig, inCache, inMoved})
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : {usersOwn, linked, keptFile, belowMoved}) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(SweepUserFolders(), 0u);
}
