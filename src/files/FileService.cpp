/*
 * Finds the user's folders and moves projects, meshes and G-code between memory and disk. The
 * folder getters differ only in the parts they pass to Under, which builds on the documents
 * folder. Saving stamps the model, serialises it and writes the text with WriteFileAtomic; loading
 * goes back through ReadFileBounded, UTF-8 decoding and ProjectFile::Parse. The mesh exports
 * stream their writer's output into WriteFileAtomicStreamed instead of building the file first.
 */
#include "files/FileService.h"

#include "meshing/MeshEncoders.h"


namespace Kelmora::Services {
namespace {

FolderResult Under(FolderResult base, std::initializer_list<std::string_view> parts) {
    // A failure to find the base folder is passed on unchanged, and no folder is created.
    if (!base) return base;
    std::filesystem::path p = *base;
    for (auto part : parts) p /= std::filesystem::path(std::string(part));
    return UserFolders::Ensure(p);
}

}  // namespace

FolderResult FileService::GetUserDirectory() const {
    return Under(UserFolders::DocumentsFolder(), {UserFolders::ApplicationFolderName});
}
FolderResult FileService::GetProjectDirectory() const {
    return Under(UserFolders::DocumentsFolder(), {UserFolders::ApplicationFolderName, UserFolders::ProjectFolderName});
}
FolderResult FileService::GetLibraryDirectory() const {
    return Under(UserFolders::DocumentsFolder(), {UserFolders::ApplicationFolderName, UserFolders::LibraryFolderName});
}
FolderResult FileService::GetExportDirectory() const {
    return Under(UserFolders::DocumentsFolder(), {UserFolders::ApplicationFolderName, UserFolders::ExportFolderName});
}
FolderResult FileService::GetCaseLibraryDirectory() const { return GetLibraryDirectory(); }

FolderResult FileService::EnsureUserDirectoryExists() const {
    // Each getter creates its own folder, so calling them is the whole job; after a failure the
    // remaining ones are not tried.
    for (auto get : {&FileService::GetUserDirectory, &FileService::GetProjectDirectory,
                     &FileService::GetLibraryDirectory, &FileService::GetExportDirectory}) {
        FolderResult r = (this->*get)();
        if (!r) return r;
    }
    return GetUserDirectory();
}

std::pair<std::string, std::string> FileService::EncodeMeshForJs(const std::vector<double>& positions,
                                                                 const std::vector<uint32_t>& indices) {
    return {Float64ToFloat32Base64(positions), Int32ToUint32Base64(indices)};
}

Status FileService::SaveProjectAsync(Models::CeramicModel& model, const std::filesystem::path& path) const {
    // Stamped before Serialize, so that the saved text carries the new time.
    model.ModifiedAt = Models::DateTime::Now();
    ProjectFile::WriteOutcome text = ProjectFile::Serialize(model);
    if (!text) return text.TakeError();
    return WriteFileAtomic(path, *text);
}

ProjectFileLoad FileService::LoadProjectAsync(const std::filesystem::path& path) const {
    Result<std::string> file = ReadFileBounded(path, ProjectFile::MaxFileBytes);
    // Kept apart from the other failures, so that a caller can tell a file that does not exist
    // from one that cannot be read.
    if (file.Is(ErrorKind::NotFound)) return ProjectFileRead{};
    if (!file) return file.TakeError();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file->data()), file->size());
    // A leading UTF-8 byte order mark is skipped, so that it does not reach the parser as a
    // character.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    ProjectFile::ReadOutcome read = ProjectFile::Parse(DecodeUtf8Lossy(bytes));
    if (!read) return read.TakeError();
    ProjectFileRead out;
    out.Notice = std::move(read->Notice);
    // BoundScales works on the model inside the read result, so it has to run before the model is
    // moved out below.
    if (read->Model) out.Notice = ProjectFile::JoinNotices(std::move(out.Notice), ProjectFile::BoundScales(*read->Model));
    out.Model = std::move(read->Model);
    return out;
}

Status FileService::ExportStlAsync(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                        const std::filesystem::path& path) const {
    // The lambda borrows the mesh and the path by reference, which holds because the writer runs
    // it before returning.
    return WriteFileAtomicStreamed(path, [&](const ByteSink& sink) {
        return StlFile::WriteStlBinary(positions, indices, path.stem().string(), sink);
    });
}

Status FileService::ExportObjAsync(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                        const std::filesystem::path& path) const {
    return WriteFileAtomicStreamed(path, [&](const ByteSink& sink) {
        return ObjFile::WriteObjAscii(positions, indices, path.stem().string(), sink);
    });
}

Status FileService::ExportGCodeAsync(std::string_view gcode, const std::filesystem::path& path) const {
    return WriteFileAtomic(path, gcode);
}

}  // namespace Kelmora::Services
