/*
 * Pins down how arbitrary text becomes a file name, which paths count as inside a folder, and how
 * the write, read and folder helpers behave when they succeed and when they fail. The name tests
 * work on strings and paths alone and touch no disk. The other tests use fixtures built on
 * TempHomeTest and put their files under its home folder, which lets them count directory entries
 * to find leftovers. Failures are checked by their ErrorKind, and in several places by a message
 * that must not be empty.
 */
#include "files/AtomicWrite.h"
#include "files/FileNames.h"
#include "files/UserFolders.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kelmora;
using namespace Kelmora::Services;

// Each bad character, control byte or broken UTF-8 byte becomes an underscore, and a run of them
// becomes just one. Runs of dots shrink to one dot, and dots and blanks at the ends are dropped.
// So "../../etc/passwd" first gives "._._etc_passwd" and then loses its leading dot. A name with
// nothing left but underscores, such as "///", takes the fallback.
TEST(FileNames, SanitizerTable) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Tall Vase", "Tall Vase"},
        {"a/b\\c", "a_b_c"},
        {"../../etc/passwd", "_._etc_passwd"},
        {"..", "Untitled"},
        {"", "Untitled"},
        {"///", "Untitled"},
        {"  .hidden. ", "hidden"},
        {"line\nbreak\ttab\x7f", "line_break_tab_"},
        {"Crème brûlée (2)", "Crème brûlée (2)"},
        {"bad\xff\xfe utf", "bad_ utf"},
        {"zero\xe2\x80\x8bwidth", "zero_width"},
        {"a...b", "a.b"},
        {"x:y*z?<>|\"", "x_y_z_"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeFileStem(c.in, "Untitled"), c.out) << c.in;
    // With an empty fallback as well there is still a usable name, a single underscore.
    EXPECT_EQ(SanitizeFileStem("", ""), "_");
    // Long names are cut on a character boundary.
    std::string longName;
    // Each round adds one character of two bytes, giving 200 bytes for 100 characters.
    for (int i = 0; i < 100; ++i) longName += "\xC3\xA9";
    std::string cut = SanitizeFileStem(longName, "x");
    EXPECT_LE(cut.size(), MaxFileStemBytes);
    // An odd size would mean that half of a two-byte character was left at the end.
    EXPECT_EQ(cut.size() % 2, 0u);
}

// The stem is cleaned and cut, while a plain extension is kept whole. With ".kel" taking 4 bytes,
// 5000 letters are cut to 251, for 255 bytes in total; 250 letters make 254 bytes and pass
// unchanged.
TEST(FileNames, ChosenFileNamesKeepTheirExtensionAndTheFileNameLimit) {
    // These are std::string, not const char*, because one input holds a NUL byte and needs its
    // explicit length of 12 to get past it.
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"Tall jug.kel", "Tall jug.kel"},
        {"bell\x07 and \x1b[31mred.kel", "bell_ and _31mred.kel"},
        {"../up.stl", "_up.stl"},
        {"a/b\\c.obj", "a_b_c.obj"},
        {std::string("nul\0byte.kel", 12), "nul_byte.kel"},
        {".kel", "Untitled.kel"},
        {"no extension", "no extension"},
        {"odd.ext with space", "odd.ext with space"},
        {std::string(250, 'a') + ".kel", std::string(250, 'a') + ".kel"},
        {std::string(5000, 'z') + ".kel", std::string(251, 'z') + ".kel"},
    };
    // The failure text shows 40 bytes at most, since one input is over 5000 bytes long.
    for (const auto& c : cases) EXPECT_EQ(SanitizeFileName(c.in, "Untitled"), c.out) << c.in.substr(0, 40);
    // The rule gives back what it made.
    for (const auto& c : cases) EXPECT_EQ(SanitizeFileName(c.out, "Untitled"), c.out);
}

// PathInsideFolder refuses a name that is not a single plain component, while SafeFilePath repairs
// the name and so has a path to return for each of these inputs.
TEST(FileNames, PathsStayInsideTheirFolder) {
    const std::filesystem::path folder = "/tmp/kelmora-folder";
    EXPECT_EQ(PathInsideFolder(folder, "a.json").value(), folder / "a.json");
    // The backslash is refused too, although POSIX allows it in a file name.
    for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b"}) EXPECT_FALSE(PathInsideFolder(folder, bad)) << bad;
    for (const char* name : {"../../etc/passwd", "/abs/path", "..", "a/../../b", "\x01"}) {
        auto p = SafeFilePath(folder, name, ".kel", "Untitled");
        EXPECT_EQ(p.parent_path(), folder) << name;
        EXPECT_TRUE(IsInsideFolder(p, folder)) << name;
    }
    EXPECT_EQ(SafeFilePath(folder, "Bowl", ".kel", "x"), folder / "Bowl.kel");
    EXPECT_TRUE(IsInsideFolder(folder / "x" / "y", folder));
    // The path starts with the folder's own components, so the ".." has to be resolved before
    // comparing.
    EXPECT_FALSE(IsInsideFolder(folder / ".." / "y", folder));
    // This sibling shares the folder's text as a prefix, so the comparison must go by whole
    // components, not by characters.
    EXPECT_FALSE(IsInsideFolder("/tmp/kelmora-folder-other/y", folder));
}

TEST(FileNames, StripControlCharacters) {
    // Unlike the sanitizer, this deletes characters and puts nothing in their place. Besides ASCII
    // controls it drops U+0085, U+2028 and the invalid byte FF. The escape byte goes but the
    // printable "[2J" after it stays. The literal is split before "e" and "f" because a hex escape
    // would otherwise swallow them as further digits.
    EXPECT_EQ(StripControlCharacters("a\r\nb\tc\x1b[2Jd\xc2\x85" "e\xe2\x80\xa8" "f\xff"), "abc[2Jdef");
    EXPECT_EQ(StripControlCharacters("Gefäß"), "Gefäß");
}

class AtomicWriteTest : public TempHomeTest {};

TEST_F(AtomicWriteTest, WritesAndReplacesWithoutLeftovers) {
    auto path = home / "file.txt";
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view("first")));
    // The second write meets an existing file, so this covers replacement as well as creation.
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view("second, longer")));
    EXPECT_EQ(ReadAll(path), "second, longer");
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(home)) (void)e, ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST_F(AtomicWriteTest, FailedWriteKeepsTheOldFile) {
    // A file-size limit makes the write fail part way (also for root).
    auto path = home / "keep.txt";
    WriteAll(path, "old");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write that crosses the limit
    // returns an error instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard limit again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Status r = WriteFileAtomic(path, std::string(5000, 'n'));
    // The limit holds for the whole process, so it is lifted before the checks, which may print or
    // end the test early.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(r.Is(ErrorKind::IoFailure));
    EXPECT_FALSE(r.Message().empty());
    EXPECT_EQ(ReadAll(path), "old");
    // One entry means that the partly written data was removed after the failure.
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(home)) (void)e, ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(AtomicWriteTest, FailuresAreReported) {
    // A missing folder, and a folder standing where the file should be.
    EXPECT_TRUE(WriteFileAtomic(home / "missing" / "x.txt", std::string_view("x")).Is(ErrorKind::IoFailure));
    std::filesystem::create_directories(home / "dir");
    Status r = WriteFileAtomic(home / "dir", std::string_view("x"));
    EXPECT_TRUE(r.Is(ErrorKind::IoFailure));
    // An empty path is a bad argument, reported apart from failures of the file system.
    EXPECT_TRUE(WriteFileAtomic(std::filesystem::path(), std::string_view("x")).Is(ErrorKind::InvalidData));
    EXPECT_TRUE(std::filesystem::is_directory(home / "dir"));
}

// The limit is inclusive: 100 bytes pass a limit of 100 and fail a limit of 99. An oversized file
// is an error, not a shortened text.
TEST_F(AtomicWriteTest, BoundedRead) {
    WriteAll(home / "big", std::string(100, 'x'));
    EXPECT_EQ(ReadFileBounded(home / "big", 100).ValueOr(""), std::string(100, 'x'));
    Result<std::string> tooBig = ReadFileBounded(home / "big", 99);
    EXPECT_TRUE(tooBig.Is(ErrorKind::TooLarge));
    Result<std::string> missing = ReadFileBounded(home / "none", 10);
    EXPECT_FALSE(missing.Ok());
    EXPECT_TRUE(missing.Is(ErrorKind::NotFound));
}

TEST_F(AtomicWriteTest, BoundedReadRefusesAFifoWithoutWaiting) {
    const auto fifo = home / "pipe.kel";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits until a writer appears, so the call runs on its
    // own thread where the test can time it. The future's destructor waits for that thread, so a
    // stuck reader must be released before the test can return.
    auto read = std::async(std::launch::async, [&] { return ReadFileBounded(fifo, 100); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Release the blocked reader before failing.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails at once if no reader is waiting, so there may be no
        // descriptor to close.
        if (fd >= 0) ::close(fd);
        read.wait();
        FAIL() << "reading a FIFO blocked";
    }
    Result<std::string> r = read.get();
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.Is(ErrorKind::IoFailure));
    EXPECT_NE(r.Message().find("not a regular file"), std::string::npos) << r.Message();
}

class UserFoldersTest : public TempHomeTest {};

TEST_F(UserFoldersTest, AllFoldersLieUnderKelmoraHome) {
    for (auto f : {UserFolders::DocumentsFolder, UserFolders::DataFolder, UserFolders::CacheFolder,
                   UserFolders::ConfigFolder}) {
        FolderResult r = f();
        ASSERT_TRUE(r.Ok()) << r.Message();
        EXPECT_TRUE(IsInsideFolder(*r, home)) << *r;
    }
    // Documents and application data must not share one folder.
    EXPECT_NE(*UserFolders::DocumentsFolder(), *UserFolders::DataFolder());
}

TEST_F(UserFoldersTest, EnsureCreatesAndReportsObstacles) {
    auto deep = home / "a" / "b" / "c";
    ASSERT_TRUE(UserFolders::Ensure(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(UserFolders::Ensure(deep));  // an existing folder is fine
    // A plain file stands where a parent folder is needed, so the folder below it cannot be
    // created.
    WriteAll(home / "file", "x");
    FolderResult blocked = UserFolders::Ensure(home / "file" / "sub");
    EXPECT_TRUE(blocked.Is(ErrorKind::IoFailure));
    EXPECT_FALSE(blocked.Message().empty());
}
