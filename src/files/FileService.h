#pragma once
// The file service: the user's folder tree under the documents folder, the mesh
// readers and writers, the viewer's mesh encoding, and plain savers and loaders.
// No state: every member may run on any thread. The savers and loaders block
// until the file operation is done; the interface layer runs them on a worker.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/AtomicWrite.h"
#include "files/ObjFile.h"
#include "files/ProjectFile.h"
#include "files/StlFile.h"
#include "files/UserFolders.h"
#include "model/CeramicModel.h"

namespace Kelmora::Services {

struct ProjectFileRead {
    std::optional<Models::CeramicModel> Model;  // none when no file exists at the path (still a success)
    std::string Notice;  // lists the reader cut to what the program can use, for the status
};
using ProjectFileLoad = Result<ProjectFileRead>;

class FileService {
public:
    // Each returns the full path and creates the folder (with missing parents) on every call.
    FolderResult GetUserDirectory() const;
    FolderResult GetProjectDirectory() const;
    FolderResult GetLibraryDirectory() const;
    FolderResult GetExportDirectory() const;
    FolderResult GetCaseLibraryDirectory() const;  // the library folder
    // User, project, library and export folder in this order; the first failure is returned.
    FolderResult EnsureUserDirectoryExists() const;

    // Base64 of the positions as little-endian 32-bit floats and of the indices
    // as little-endian 32-bit integers; empty arrays give empty texts.
    static std::pair<std::string, std::string> EncodeMeshForJs(const std::vector<double>& positions,
                                                               const std::vector<uint32_t>& indices);

    // The mesh formats (see StlFile and ObjFile).
    static MeshReadResult ParseStl(std::span<const uint8_t> data, size_t maxTriangles = NoTriangleCap) {
        return StlFile::ParseStl(data, maxTriangles);
    }
    static bool LooksLikeAsciiStl(std::span<const uint8_t> data) { return StlFile::LooksLikeAsciiStl(data); }
    static MeshReadResult ParseAsciiStl(std::string_view text, size_t maxTriangles = NoTriangleCap) {
        return StlFile::ParseAsciiStl(text, maxTriangles);
    }
    static MeshReadResult ParseBinaryStl(std::span<const uint8_t> data, size_t maxTriangles = NoTriangleCap) {
        return StlFile::ParseBinaryStl(data, maxTriangles);
    }
    static bool TriangleIsFinite(std::span<const double, 9> corners) { return StlFile::TriangleIsFinite(corners); }
    static BytesResult BuildStlBinary(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                      std::string_view name) {
        return StlFile::BuildStlBinary(positions, indices, name);
    }
    static std::vector<double> RotateForExport(const std::vector<double>& positions) {
        return StlFile::RotateForExport(positions);
    }
    static MeshReadResult ParseObj(std::span<const uint8_t> data, size_t maxTriangles = NoTriangleCap) {
        return ObjFile::ParseObj(data, maxTriangles);
    }
    static TextResult BuildObjAscii(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                    std::string_view name) {
        return ObjFile::BuildObjAscii(positions, indices, name);
    }

    // Sets the model's ModifiedAt to now (also when the write then fails) and
    // writes the project text to the path, replacing an existing file.
    Status SaveProjectAsync(Models::CeramicModel& model, const std::filesystem::path& path) const;
    // No model (and no failure) when no file exists at the path.
    ProjectFileLoad LoadProjectAsync(const std::filesystem::path& path) const;
    // Binary STL / OBJ named after the path's stem, and G-code text.
    Status ExportStlAsync(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                               const std::filesystem::path& path) const;
    Status ExportObjAsync(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                               const std::filesystem::path& path) const;
    Status ExportGCodeAsync(std::string_view gcode, const std::filesystem::path& path) const;
};

}  // namespace Kelmora::Services
