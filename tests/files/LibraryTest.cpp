/*
 * Runs the model library against real files in a temporary home folder: saving, listing, loading
 * and deleting projects with their thumbnails, plus the two static helpers that clean file stems
 * and read the start of a project file. A model's name becomes a stem shared by its .kel project
 * and .png thumbnail, and a listing entry carries both paths on to load and delete. Much of the
 * code covers damaged, oversized or misplaced files, where listing must carry on while load, save
 * and delete refuse with a definite error kind.
 */
#include "files/FileNames.h"
#include "files/LibrarySettings.h"
#include "files/ModelLibrary.h"
#include "files/ProjectFile.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Kelmora::Models;
using namespace Kelmora::Services;
using Kelmora::ErrorKind;
namespace fs = std::filesystem;

class LibraryTest : public TempHomeTest {
protected:
    // Must stay declared before library: members are built in declaration order, and library is
    // built from settings.
    MemoryLibrarySettings settings;
    LibraryService library{settings};

    CeramicModel Design(std::string name, ModelingMode mode = ModelingMode::Revolution) {
        CeramicModel m;
        m.Name = std::move(name);
        m.Mode = mode;
        m.RevolutionProfile = {{0.5, 0, false, {}}, {1, 1, false, {}}};
        return m;
    }
    // Sets file times explicitly, since two saves in quick succession may be too close to order. A
    // larger secondsAgo means an older file.
    static void SetTime(const fs::path& p, int secondsAgo) {
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
};

TEST_F(LibraryTest, FolderDefaultsToTheUserLibraryAndIsCreated) {
    fs::path folder = library.FolderPath();
    EXPECT_EQ(folder, (home / "Documents" / "Kelmora" / "Library").lexically_normal());
    EXPECT_TRUE(fs::is_directory(folder));
    // A relative or blank setting never moves the library outside the user folders.
    for (const std::string& odd : {std::string("relative/dir"), std::string("   "), std::string("a\0b", 3)}) {
        // The third value is given a length of 3 so that its NUL byte survives; from the bare
        // literal the string would end at "a".
        settings.SetStoredLibraryFolder(odd);
        EXPECT_EQ(library.FolderPath(), folder) << odd;
    }
    // Blanks around the path are trimmed, and the new folder exists once FolderPath has been
    // called.
    settings.SetLibraryFolderPath("  " + (home / "Shelf").string() + "  ");
    EXPECT_EQ(library.FolderPath(), home / "Shelf");
    EXPECT_TRUE(fs::is_directory(home / "Shelf"));
}

TEST_F(LibraryTest, SaveListLoadDelete) {
    CeramicModel vase = Design("Tall Vase");
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    LibrarySaveResult saved = library.SaveAsync(vase, std::span<const uint8_t>(png));
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    EXPECT_EQ(saved->Name, "Tall Vase");
    EXPECT_EQ(saved->Category, "Revolution");
    EXPECT_EQ(fs::path(saved->ProjectPath), library.FolderPath() / "Tall Vase.kel");
    // Seven bytes encode as two groups of three, "iVBO" and "RwEC", and one left over, "Aw==".
    EXPECT_EQ(saved->ThumbnailDataUrl, "data:image/png;base64,iVBORwECAw==");
    EXPECT_EQ(ReadAll(*saved->ThumbnailPath), std::string(png.begin(), png.end()));

    CeramicModel bowl = Design("Bowl", ModelingMode::Loft);
    ASSERT_TRUE(library.SaveAsync(bowl, std::nullopt).Ok());
    // The vase was saved first and is dated 100 seconds back against 50 for the bowl, so newest
    // first puts the bowl at index 0.
    SetTime(library.FolderPath() / "Tall Vase.kel", 100);
    SetTime(library.FolderPath() / "Bowl.kel", 50);

    LibraryListing list = library.LoadAllAsync();
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_TRUE(list.Skipped.empty());
    EXPECT_EQ(list.Entries[0].Name, "Bowl");  // newest first
    EXPECT_EQ(list.Entries[0].Category, "Loft");
    EXPECT_FALSE(list.Entries[0].ThumbnailPath);
    EXPECT_FALSE(list.Entries[0].ThumbnailDataUrl);
    EXPECT_EQ(list.Entries[1].Name, "Tall Vase");
    EXPECT_EQ(list.Entries[1].ThumbnailDataUrl, saved->ThumbnailDataUrl);
    EXPECT_GT(list.Entries[0].ModifiedAt.Time, list.Entries[1].ModifiedAt.Time);

    LibraryLoadResult loaded = library.LoadAsync(list.Entries[1]);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message();
    EXPECT_EQ(loaded->Model.Name, "Tall Vase");
    EXPECT_EQ(loaded->Model.Id, vase.Id);
    EXPECT_EQ(loaded->Model.ModifiedAt, vase.ModifiedAt);  // the save stamped the caller's model

    // Deleting removes project and thumbnail together. A repeat finds no project and returns
    // false, and loading the stale entry reports NotFound, not a general I/O failure.
    EXPECT_TRUE(library.DeleteAsync(list.Entries[1]));
    EXPECT_FALSE(fs::exists(list.Entries[1].ProjectPath));
    EXPECT_FALSE(fs::exists(*list.Entries[1].ThumbnailPath));
    EXPECT_FALSE(library.DeleteAsync(list.Entries[1]));
    EXPECT_TRUE(library.LoadAsync(list.Entries[1]).Is(ErrorKind::NotFound));
    EXPECT_EQ(library.LoadAllAsync().Entries.size(), 1u);
}

// "a/b" and "a_b" both become the stem a_b, so the second save meets the first one's file. The
// error message carries the name stored in that file, "a/b", which the stem alone could not give
// back.
TEST_F(LibraryTest, NameCollisionIsReportedNotReplaced) {
    CeramicModel first = Design("a/b");
    ASSERT_TRUE(library.SaveAsync(first, std::nullopt).Ok());
    const std::string before = ReadAll(library.FolderPath() / "a_b.kel");

    CeramicModel second = Design("a_b");
    // A refused save must leave the caller's model as it was. A successful one stamps ModifiedAt,
    // so the old stamp is kept here for comparison.
    const DateTime stamp = second.ModifiedAt;
    LibrarySaveResult clash = library.SaveAsync(second, std::nullopt);
    EXPECT_FALSE(clash.Ok());
    EXPECT_TRUE(clash.Is(ErrorKind::AlreadyExists));
    EXPECT_EQ(clash.Message(), "a/b");
    EXPECT_EQ(second.ModifiedAt, stamp);
    EXPECT_EQ(ReadAll(library.FolderPath() / "a_b.kel"), before);

    // The caller decided to replace it.
    LibrarySaveResult replaced = library.SaveAsync(second, std::nullopt, true);
    ASSERT_TRUE(replaced.Ok());
    // Replacing reuses the same file, so there is still one entry, now under the second model's
    // name.
    auto list = library.LoadAllAsync().Entries;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, "a_b");

    // Names that differ only beyond the stem length share one stem.
    std::string longName(100, 'x');
    // Both names, of 100 and 102 characters, are cut to the same 80.
    EXPECT_EQ(LibraryService::SanitizeStem(longName), LibraryService::SanitizeStem(longName + "yz"));
}

// Opening a FIFO for reading normally waits until a writer appears. The save therefore runs on its
// own thread, and a hang turns into a failure after five seconds instead of stalling the whole
// test run.
TEST_F(LibraryTest, CollisionWithAFifoDoesNotBlock) {
    const fs::path fifo = library.FolderPath() / "Cup.kel";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CeramicModel m = Design("Cup");
    auto save = std::async(std::launch::async, [&] { return library.SaveAsync(m, std::nullopt); });
    if (save.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A nonblocking open for writing succeeds only while a reader has the FIFO open or is
        // waiting to open it, and closing it again gives that reader end of file. The save can
        // then finish; otherwise save.wait(), or the destructor of the future, would wait forever.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // release the blocked reader
        if (fd >= 0) ::close(fd);
        save.wait();
        FAIL() << "the collision check blocked on a FIFO";
    }
    // The FIFO counts as an existing project although no name can be read from it, and the message
    // still has a name to show.
    LibrarySaveResult r = save.get();
    EXPECT_TRUE(r.Is(ErrorKind::AlreadyExists));
    EXPECT_EQ(r.Message(), "Cup");
}

TEST_F(LibraryTest, SavingWithoutImageRemovesOldThumbnail) {
    CeramicModel m = Design("Cup");
    std::vector<uint8_t> png = {1, 2, 3};
    ASSERT_TRUE(library.SaveAsync(m, std::span<const uint8_t>(png)).Ok());
    ASSERT_TRUE(fs::exists(library.FolderPath() / "Cup.png"));
    std::vector<uint8_t> none;
    // An empty image counts as no image, just like nullopt, so the earlier Cup.png has to go or it
    // would show a picture of the old state. The final true is needed because Cup.kel already
    // exists.
    LibrarySaveResult r = library.SaveAsync(m, std::span<const uint8_t>(none), true);
    ASSERT_TRUE(r.Ok());
    EXPECT_FALSE(r->ThumbnailPath);
    EXPECT_FALSE(fs::exists(library.FolderPath() / "Cup.png"));
}

TEST_F(LibraryTest, ProjectTooLargeToListIsNotSaved) {
    // The library opens projects up to its own limit; a larger one is refused
    // before anything is written.
    CeramicModel m = Design("Huge");
    m.Name.assign(4u << 20, '\x01');  // written as 24 MB
    LibrarySaveResult r = library.SaveAsync(m, std::nullopt);
    EXPECT_TRUE(r.Is(ErrorKind::TooLarge));
    EXPECT_NE(r.Message().find("can be opened again"), std::string::npos) << r.Message();
    EXPECT_TRUE(library.LoadAllAsync().Entries.empty());
}

// A name of blanks leaves nothing to build a stem from, so both the file and the reported name
// fall back to DefaultModelName.
TEST_F(LibraryTest, BlankNameUsesTheDefaultStem) {
    CeramicModel m = Design("   ");
    LibrarySaveResult r = library.SaveAsync(m, std::nullopt);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(fs::path(r->ProjectPath).filename(), std::string(DefaultModelName) + ".kel");
    EXPECT_EQ(r->Name, DefaultModelName);
}

// Slashes and NUL bytes become underscores, and dots and blanks at the ends are dropped. In
// "../../etc/passwd" the leading dots go, the slashes turn into underscores and the inner pair of
// dots shrinks to one, giving "_._etc_passwd", which can no longer climb out of a folder.
TEST(LibraryStem, Sanitizing) {
    struct Case {
        std::string name, stem;
    } cases[] = {
        {"Vase", "Vase"},
        {"a/b", "a_b"},
        {"  .. . ", std::string(DefaultModelName)},
        {"../../etc/passwd", "_._etc_passwd"},
        {"..hidden..", "hidden"},
        {std::string("nul\0here", 8), "nul_here"},
    };
    for (const auto& c : cases) {
        std::string stem = LibraryService::SanitizeStem(c.name);
        // Cleaning a clean stem must change nothing, or a stem taken from an existing file could
        // lead to a different file.
        EXPECT_EQ(stem, SanitizeFileStem(stem, DefaultModelName)) << c.name;  // already clean
        EXPECT_EQ(stem.find('/'), std::string::npos);
        EXPECT_NE(stem, "..");
        EXPECT_EQ(stem, c.stem) << c.name;
    }
    // At most 80 UTF-16 units and the sanitizer's byte limit, cut between characters.
    std::string astral = "ab";
    for (int i = 0; i < 50; ++i) astral += "\xF0\x9F\x8F\xBA";  // amphora
    // An amphora takes two UTF-16 units and four bytes. 80 units would have room for 39 after
    // "ab", so here the byte limit decides: 29 of them make 2 + 29 * 4 = 118 bytes, and a
    // thirtieth would make 122.
    EXPECT_EQ(LibraryService::SanitizeStem(astral), astral.substr(0, 2 + 29 * 4));
    EXPECT_EQ(LibraryService::SanitizeStem(std::string(200, 'q')).size(), 80u);
}

// A head may end anywhere, so a value counts only once its end has been seen: "mode": 1 at the
// very end could be the start of 12, while a newline after it settles the 1. Only members of the
// root object count. Modes 0 and 1 give their names, another whole number such as 7 gives its
// digits, and a fraction, a string or a number too large gives nothing.
TEST(LibraryHead, NameAndMode) {
    struct Case {
        std::string head;
        std::optional<std::string> name, category;
    } cases[] = {
        {R"({"id": "x", "name": "Pot", "createdAt": "2025", "modifiedAt": "2025", "mode": 1, "x": 2})", "Pot", "Loft"},
        {R"({"name": "Pot", "mode": 0})", "Pot", "Revolution"},
        {R"({"name": "Esc \"q\" \u00e9", "mode": 7})", "Esc \"q\" \xC3\xA9", "7"},
        {R"({"name": 5, "mode": "1"})", std::nullopt, std::nullopt},
        {R"({"name": null, "mode": 1.5, "x": 1})", std::nullopt, std::nullopt},
        {R"({"name": "Kept", "mode": 1.5, "x": 1})", "Kept", std::nullopt},
        {R"({"name": "Kept", "mode": 99999999999})", "Kept", std::nullopt},
        {R"({"nested": {"name": "inner", "mode": 1}, "name": "Outer"})", "Outer", std::nullopt},
        {R"({"name": "Trailing", "mode": 1,})", "Trailing", "Loft"},
        {R"({"name": "Cut in the mid)", std::nullopt, std::nullopt},
        {R"({"name": "Pot", "mode": 1)", "Pot", std::nullopt},  // the number may go on
        {R"({"name": "Pot", "mode": 1
)", "Pot", "Loft"},
        {R"([{"name": "array root"}])", std::nullopt, std::nullopt},
        {"\xEF\xBB\xBF{\"name\": \"bom\"}", "bom", std::nullopt},
        {R"({"name": "A", /* comment */ "mode": 1})", "A", std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // A syntax fault ends the reading but keeps what came before it: the comment after "A" costs
    // the category, not the name.
    for (const auto& c : cases) {
        auto info = LibraryService::ReadHead(c.head);
        EXPECT_EQ(info.Name, c.name) << c.head;
        EXPECT_EQ(info.Category, c.category) << c.head;
    }
}

TEST_F(LibraryTest, ListingReadsOnlyTheHeadAndSurvivesBrokenFiles) {
    fs::path folder = library.FolderPath();
    // A valid project whose name lies in the head, however long the file.
    CeramicModel big = Design("Big One");
    // The many marks push the file past 8192 bytes while the name stays near its start.
    big.PotteryMarks.resize(3000);
    ASSERT_TRUE(library.SaveAsync(big, std::nullopt).Ok());
    ASSERT_GT(fs::file_size(folder / "Big One.kel"), 8192u);
    // A name that begins within the head and ends beyond it.
    WriteAll(folder / "straddle.kel", "{\"id\": \"" + std::string(4080, 'i') + "\", \"name\": \"" +
                                          std::string(100, 'n') + "\", \"mode\": 1}");
    WriteAll(folder / "garbage.kel", "\x01\x02 not json at all");
    WriteAll(folder / "empty.kel", "");
    WriteAll(folder / "orphan.png", "png without project");
    // Neither a folder named like a project nor a project in a subfolder may be listed, since only
    // files directly in the library folder count.
    fs::create_directories(folder / "sub.kel");
    fs::create_directories(folder / "nested");
    WriteAll(folder / "nested" / "deep.kel", "{\"name\": \"deep\"}");
    // Over the size limits: a project is left out, a thumbnail left off.
    {
        std::ofstream(folder / "huge.kel").close();
        // One byte over the limit. resize_file needs an existing file, hence the empty one created
        // first, and it extends the file without the test having to write the contents.
        fs::resize_file(folder / "huge.kel", LibraryService::MaxProjectBytes + 1);
        WriteAll(folder / "fat.kel", "{\"name\": \"Fat thumb\"}");
        std::ofstream(folder / "fat.png").close();
        fs::resize_file(folder / "fat.png", LibraryService::MaxThumbnailBytes + 1);
    }

    LibraryListing list = library.LoadAllAsync();
    std::map<std::string, LibraryEntry> byStem;
    for (const auto& e : list.Entries) byStem[fs::path(e.ProjectPath).stem().string()] = e;
    // Checked before the lookups below, because operator[] on a map inserts a missing key. That is
    // also why huge is tested with count.
    EXPECT_EQ(byStem.size(), 5u);
    EXPECT_EQ(byStem["Big One"].Name, "Big One");
    // The name's text starts 8 + 4080 + 12 = 4100 bytes in. The entry must fall back to the file
    // stem rather than show a name cut short.
    EXPECT_EQ(byStem["straddle"].Name, "straddle");
    EXPECT_EQ(byStem["garbage"].Name, "garbage");
    EXPECT_EQ(byStem["garbage"].Category, "");
    EXPECT_EQ(byStem["empty"].Name, "empty");
    EXPECT_EQ(byStem["fat"].Name, "Fat thumb");
    EXPECT_FALSE(byStem["fat"].ThumbnailDataUrl);
    // The path stays set although the image is too large to embed, so deleting the entry can still
    // remove the file.
    EXPECT_TRUE(byStem["fat"].ThumbnailPath);
    EXPECT_EQ(byStem.count("huge"), 0u);
    // Skipped reports what was left out for its size: a whole project for huge.kel, just the
    // picture for fat.png, whose project is still listed. Unreadable projects, the folder and the
    // orphan image do not appear in it.
    ASSERT_EQ(list.Skipped.size(), 2u);
    std::set<std::string> skipped;
    for (const auto& s : list.Skipped) skipped.insert(s.FileName);
    EXPECT_EQ(skipped, (std::set<std::string>{"huge.kel", "fat.png"}));

    // Loading the broken ones fails cleanly.
    EXPECT_TRUE(library.LoadAsync(byStem["garbage"]).Is(ErrorKind::InvalidData));
    EXPECT_TRUE(library.LoadAsync(byStem["empty"]).Is(ErrorKind::InvalidData));
    // huge.kel was never listed, so its entry is made by hand. Loading has to apply the size limit
    // itself, as the file may have grown since it was listed.
    LibraryEntry huge;
    huge.ProjectPath = (folder / "huge.kel").string();
    LibraryLoadResult r = library.LoadAsync(huge);
    EXPECT_TRUE(r.Is(ErrorKind::TooLarge));
    EXPECT_FALSE(r.Message().empty());
    // Valid JSON, yet no project: parsing without an error is not enough to load.
    WriteAll(folder / "null.kel", "null");
    huge.ProjectPath = (folder / "null.kel").string();
    EXPECT_TRUE(library.LoadAsync(huge).Is(ErrorKind::InvalidData));
}

TEST_F(LibraryTest, MissingFolderListsNothing) {
    settings.SetLibraryFolderPath((home / "blocked").string());
    // A plain file stands where the folder should be, so the folder can be neither created nor
    // read. Listing then gives an empty result, while saving must report the failure.
    WriteAll(home / "blocked", "a file, not a folder");
    EXPECT_TRUE(library.LoadAllAsync().Entries.empty());
    CeramicModel m = Design("x");
    LibrarySaveResult r = library.SaveAsync(m, std::nullopt);
    EXPECT_TRUE(r.Is(ErrorKind::IoFailure));
    EXPECT_FALSE(r.Message().empty());
}

// Entries are plain data that a caller can fill with any path, so DeleteAsync has to check the
// paths itself. A refused project path must also spare the thumbnail named beside it.
TEST_F(LibraryTest, DeleteStaysInsideTheFolder) {
    fs::path outside = home / "precious.kel";
    fs::path outsideThumb = home / "precious.png";
    WriteAll(outside, "{}");
    WriteAll(outsideThumb, "img");
    LibraryEntry forged;
    forged.ProjectPath = outside.string();
    forged.ThumbnailPath = outsideThumb.string();
    EXPECT_FALSE(library.DeleteAsync(forged));
    forged.ProjectPath = (library.FolderPath() / ".." / "precious.kel").string();
    EXPECT_FALSE(library.DeleteAsync(forged));
    forged.ProjectPath = (library.FolderPath() / "notes.txt").string();
    // The file exists when the delete is tried, so the false comes from its extension and not from
    // a missing file.
    WriteAll(library.FolderPath() / "notes.txt", "keep");
    EXPECT_FALSE(library.DeleteAsync(forged));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(outsideThumb));
    EXPECT_TRUE(fs::exists(library.FolderPath() / "notes.txt"));

    // An entry whose project file is already gone still loses its thumbnail.
    WriteAll(library.FolderPath() / "gone.png", "img");
    LibraryEntry gone;
    gone.ProjectPath = (library.FolderPath() / "gone.kel").string();
    gone.ThumbnailPath = (library.FolderPath() / "gone.png").string();
    // The result tells whether the project file was deleted, so it is false here although the
    // thumbnail is removed.
    EXPECT_FALSE(library.DeleteAsync(gone));
    EXPECT_FALSE(fs::exists(library.FolderPath() / "gone.png"));

    // A folder that happens to carry the thumbnail's name is no thumbnail.
    fs::create_directories(library.FolderPath() / "odd.png");
    WriteAll(library.FolderPath() / "odd.kel", "{\"name\": \"Odd\"}");
    auto list = library.LoadAllAsync().Entries;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].ThumbnailPath);
    // The listing gave no thumbnail, so the folder's path is set by hand. std::filesystem::remove
    // would delete an empty folder as readily as a file, so the delete has to look at what the
    // path is.
    gone.ThumbnailPath = (library.FolderPath() / "odd.png").string();
    gone.ProjectPath = list[0].ProjectPath;
    EXPECT_TRUE(library.DeleteAsync(gone));
    EXPECT_TRUE(fs::is_directory(library.FolderPath() / "odd.png"));
}
