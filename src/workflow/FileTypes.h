#pragma once
// The kinds of file the window reads and writes, and the limits on what the page hands over.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kelmora::Services {

// File types: extension, MIME type, description.
struct FileType {
    std::string_view Extension, MimeType, Description;
};
namespace FileTypes {
inline constexpr FileType Project{".kel", "application/json", "Kelmora project"};
inline constexpr FileType Stl{".stl", "model/stl", "STL mesh"};
inline constexpr FileType Obj{".obj", "model/obj", "OBJ mesh"};
inline constexpr FileType GCode{".gcode", "text/x-gcode", "G-code"};
inline constexpr std::string_view ForeignExtension = ".vantrel";
}  // namespace FileTypes

// Limits on bytes the page hands over, checked again on the decoded bytes.
inline constexpr uint64_t MaxReferenceMeshBytes = 80ull * 1024 * 1024;
inline constexpr uint64_t MaxImageBytes = 8ull * 1024 * 1024;
inline constexpr uint64_t MaxOpenBytes = 20ull * 1024 * 1024;
inline constexpr int64_t MaxReferenceTriangles = 1'500'000;
// The contour the page may return: at most this many points, an aspect within these bounds.
inline constexpr size_t MaxContourPoints = 512;
inline constexpr double MinContourAspect = 0.01, MaxContourAspect = 100;

}  // namespace Kelmora::Services
