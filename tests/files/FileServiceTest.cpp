/*
 * Drives FileService through its folder tree, project files, mesh and G-code exports and the
 * encoding of mesh data. The directory getters create what they return, so tests ask for a folder
 * first and then write into it. Saving a project stamps the model passed in before the text is
 * written, and loading gives a result whose Model may be empty. The encoding and STL builders are
 * static and are tested without the fixture.
 */
#include "files/FileNames.h"
#include "files/FileService.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Kelmora::Models;
using namespace Kelmora::Services;

// GoogleTest builds a new fixture for each test, so no test sees a service used by another.
class FileServiceTest : public TempHomeTest {
protected:
    FileService svc;
};

TEST_F(FileServiceTest, FolderTreeUnderTheDocumentsFolder) {
    ASSERT_TRUE(svc.EnsureUserDirectoryExists());
    FolderResult user = svc.GetUserDirectory();
    ASSERT_TRUE(user);
    EXPECT_TRUE(IsInsideFolder(*user, home));
    for (const FolderResult& f : {svc.GetProjectDirectory(), svc.GetLibraryDirectory(), svc.GetExportDirectory()}) {
        ASSERT_TRUE(f) << f.Message();
        // The three folders are direct children of the user folder, not nested deeper.
        EXPECT_EQ(f->parent_path(), *user);
        EXPECT_TRUE(std::filesystem::is_directory(*f));
    }
    // The case library has no folder of its own; both getters give the same path.
    EXPECT_EQ(*svc.GetCaseLibraryDirectory(), *svc.GetLibraryDirectory());

    // A deleted export folder is made again, at the same path.
    auto exports = *svc.GetExportDirectory();
    std::filesystem::remove_all(exports);
    EXPECT_EQ(*svc.GetExportDirectory(), exports);
    EXPECT_TRUE(std::filesystem::is_directory(exports));
}

TEST_F(FileServiceTest, FolderFailuresAreReported) {
    auto docs = *UserFolders::DocumentsFolder();
    std::filesystem::create_directories(docs);
    // The application folder's name is taken by a plain file, so creating the folder must fail and
    // say so.
    WriteAll(docs / UserFolders::ApplicationFolderName, "a file in the way");
    FolderResult r = svc.EnsureUserDirectoryExists();
    EXPECT_TRUE(r.Is(Kelmora::ErrorKind::IoFailure));
    EXPECT_FALSE(r.Message().empty());
}

TEST(FileServiceEncoding, EncodeMeshForJs) {
    // Positions are narrowed to 32-bit floats and indices stay 32-bit integers; both are written
    // low byte first as Base64. 1.0 becomes the bytes 00 00 80 3F, which open the text as
    // "AACAPw". Twelve bytes give 16 characters without padding.
    auto [pos, idx] = FileService::EncodeMeshForJs({1, 2, 3}, {0, 1, 2});
    EXPECT_EQ(pos, "AACAPwAAAEAAAEBA");
    EXPECT_EQ(idx, "AAAAAAEAAAACAAAA");
    auto [p0, i0] = FileService::EncodeMeshForJs({}, {});
    EXPECT_EQ(p0, "");
    EXPECT_EQ(i0, "");
    // 0.1 goes as the nearest float, 0x3DCCCCCD.
    EXPECT_EQ(FileService::EncodeMeshForJs({0.1}, {}).first, "zczMPQ==");
}

TEST_F(FileServiceTest, ProjectSaveAndLoad) {
    auto path = *svc.GetProjectDirectory() / "pot.kel";
    // A file that does not exist is no error: the load succeeds with an empty Model, so callers
    // must check both.
    ProjectFileLoad missing = svc.LoadProjectAsync(path);
    EXPECT_TRUE(missing.Ok());
    EXPECT_FALSE(missing->Model);

    CeramicModel m;
    m.Name = "Pot";
    // A date far in the past makes the new stamp easy to tell apart.
    m.ModifiedAt = *DateTime::Parse("2000-01-01T00:00:00Z");
    ASSERT_TRUE(svc.SaveProjectAsync(m, path));
    EXPECT_NE(m.ModifiedAt, *DateTime::Parse("2000-01-01T00:00:00Z"));
    EXPECT_EQ(m.ModifiedAt.Kind, DateTimeKind::Local);
    const std::string text = ReadAll(path);
    // The file is written without a byte-order mark.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    ProjectFileLoad back = svc.LoadProjectAsync(path);
    ASSERT_TRUE(back.Ok()) << back.Message();
    ASSERT_TRUE(back->Model);
    EXPECT_EQ(back->Model->Name, "Pot");
    // The stamp must survive the trip through text with no loss of precision.
    EXPECT_EQ(back->Model->ModifiedAt, m.ModifiedAt);

    // A byte-order mark selects the encoding and is not part of the text.
    WriteAll(path, "\xEF\xBB\xBF" + text);
    EXPECT_TRUE(svc.LoadProjectAsync(path)->Model);
    WriteAll(path, "{\"mode\": \"Loft\"}");
    ProjectFileLoad bad = svc.LoadProjectAsync(path);
    // This text is valid JSON, but its content does not make a project, which is an error and not
    // an empty Model.
    EXPECT_TRUE(bad.Is(Kelmora::ErrorKind::InvalidData));
    EXPECT_FALSE(bad.Message().empty());
}

TEST_F(FileServiceTest, FailedSaveStillStampsTheModelAndKeepsTheOldFile) {
    CeramicModel m;
    m.ModifiedAt = *DateTime::Parse("2000-01-01T00:00:00Z");
    // Saving does not create the missing parent folder.
    Kelmora::Status r = svc.SaveProjectAsync(m, home / "no-such-folder" / "x.kel");
    EXPECT_TRUE(r.Is(Kelmora::ErrorKind::IoFailure));
    EXPECT_NE(m.ModifiedAt, *DateTime::Parse("2000-01-01T00:00:00Z"));

    auto path = home / "keep.kel";
    WriteAll(path, "old");
    // JSON has no form for NaN, so the save is refused before the existing file is touched.
    m.Height = std::nan("");
    EXPECT_TRUE(svc.SaveProjectAsync(m, path).Is(Kelmora::ErrorKind::InvalidData));
    EXPECT_EQ(ReadAll(path), "old");
}

TEST_F(FileServiceTest, MeshAndGCodeExports) {
    auto folder = *svc.GetExportDirectory();
    // Three corner points of one triangle, three numbers each.
    const std::vector<double> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(svc.ExportStlAsync(pos, {0, 1, 2}, folder / "vase.stl"));
    const std::string stl = ReadAll(folder / "vase.stl");
    // Binary STL takes an 80-byte header, a 4-byte count and 50 bytes per triangle: 80 + 4 + 50 =
    // 134.
    ASSERT_EQ(stl.size(), 134u);
    // The name in the header is the file name without its extension.
    EXPECT_EQ(stl.substr(0, StlFile::HeaderPrefix.size() + 4), std::string(StlFile::HeaderPrefix) + "vase");

    ASSERT_TRUE(svc.ExportObjAsync(pos, {0, 1, 2}, folder / "vase.obj"));
    EXPECT_EQ(ReadAll(folder / "vase.obj").substr(0, ObjFile::HeaderPrefix.size() + 5),
              std::string(ObjFile::HeaderPrefix) + "vase\n");
    ASSERT_TRUE(svc.ExportGCodeAsync("G28\n", folder / "vase.gcode"));
    EXPECT_EQ(ReadAll(folder / "vase.gcode"), "G28\n");

    // A broken mesh writes nothing.
    EXPECT_TRUE(svc.ExportStlAsync(pos, {0, 1, 5}, folder / "broken.stl").Is(Kelmora::ErrorKind::InvalidData));
    // Index 5 points past the three vertices. The mesh is checked before the file is created, so
    // not even an empty file remains.
    EXPECT_FALSE(std::filesystem::exists(folder / "broken.stl"));
}

TEST(FileServiceThreads, WritersRunOnSeveralThreadsAtOnce) {
    std::vector<double> pos;
    std::vector<uint32_t> idx;
    // Builds 3000 vertices and as many indices, which makes 1000 triangles.
    for (uint32_t i = 0; i < 3000; ++i) {
        pos.insert(pos.end(), {double(i), double(i % 7), 0.5});
        idx.push_back(i);
    }
    const auto reference = *FileService::BuildStlBinary(pos, idx, "t");
    std::vector<std::thread> threads;
    // Each thread writes its own int. A vector of bool packs its elements into shared bytes, so
    // writing them from several threads would be a data race.
    std::vector<int> same(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { same[t] = *FileService::BuildStlBinary(pos, idx, "t") == reference; });
    // The threads refer to local variables, so they must end before the results are read or the
    // locals go away.
    for (auto& th : threads) th.join();
    EXPECT_EQ(same, std::vector<int>(4, 1));
}
