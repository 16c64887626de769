#include "files/FileService.h"

#include "meshing/MeshEncoders.h"


namespace Kelmora::Services {
namespace {

FolderResult Under(FolderResult base, std::initializer_list<std::string_view> parts) {
    if (!base) return base;
    std::filesystem::path p = base.Path;
    for (auto part : parts) p /= std::filesystem::path(std::string(part));
    return UserFolders::Ensure(p);
}

WriteResult Failure(std::string text) {
    WriteResult r;
    r.Error = std::move(text);
    return r;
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

WriteResult FileService::SaveProjectAsync(Models::CeramicModel& model, const std::filesystem::path& path) const {
    model.ModifiedAt = Models::DateTime::Now();
    ProjectFile::WriteOutcome text = ProjectFile::Serialize(model);
    if (!text.Ok) return Failure(std::move(text.Error));
    return WriteFileAtomic(path, text.Text);
}

ProjectFileLoad FileService::LoadProjectAsync(const std::filesystem::path& path) const {
    ProjectFileLoad out;
    ReadResult file = ReadFileBounded(path, ProjectFile::MaxFileBytes);
    if (file.NotFound) {
        out.Ok = true;
        return out;
    }
    if (!file.Ok) {
        out.Error = std::move(file.Error);
        return out;
    }
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.Data.data()), file.Data.size());
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    ProjectFile::ReadOutcome read = ProjectFile::Parse(DecodeUtf8Lossy(bytes));
    if (!read.Ok) {
        out.Error = std::move(read.Error);
        return out;
    }
    out.Ok = true;
    out.Model = std::move(read.Model);
    return out;
}

WriteResult FileService::ExportStlAsync(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                        const std::filesystem::path& path) const {
    BytesResult bytes = StlFile::BuildStlBinary(positions, indices, path.stem().string());
    if (!bytes.Ok) return Failure(std::move(bytes.Error));
    return WriteFileAtomic(path, bytes.Bytes);
}

WriteResult FileService::ExportObjAsync(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                        const std::filesystem::path& path) const {
    TextResult text = ObjFile::BuildObjAscii(positions, indices, path.stem().string());
    if (!text.Ok) return Failure(std::move(text.Error));
    return WriteFileAtomic(path, text.Text);
}

WriteResult FileService::ExportGCodeAsync(std::string_view gcode, const std::filesystem::path& path) const {
    return WriteFileAtomic(path, gcode);
}

}  // namespace Kelmora::Services
