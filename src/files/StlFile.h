#pragma once
// STL meshes: ASCII and binary reading into unshared triangles, binary writing
// turned from our Y-up frame to Z-up. Stateless; callable from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/ByteSink.h"
#include "model/Result.h"

namespace Kelmora::Services {

// Mesh buffers: x, y, z per vertex in file units; three vertex numbers per triangle.
struct MeshBuffers {
    std::vector<double> Positions;
    std::vector<uint32_t> Indices;
};

// A mesh read from a file; TooLarge when the file holds more triangles than the caller's cap.
using MeshReadResult = Result<MeshBuffers>;
using BytesResult = Result<std::vector<uint8_t>>;

inline constexpr size_t NoTriangleCap = std::numeric_limits<size_t>::max();

struct StlFile {
    // The prefix of the 80-byte header of every STL file we write.
    static constexpr std::string_view HeaderPrefix = "Kelmora STL export: ";
    static constexpr std::string_view TooShortMessage = "The data are too short to be a binary STL file.";
    static constexpr std::string_view TruncatedMessage =
        "The binary STL file is shorter than the triangle count in its header requires.";
    // Both mesh writers refuse a position array that is not whole triples with this text.
    static constexpr std::string_view NotTriplesMessage = "The vertex array does not hold whole x, y, z triples.";

    static bool LooksLikeAsciiStl(std::span<const uint8_t> data);

    // Reads ASCII or binary as LooksLikeAsciiStl decides. With a cap, reading
    // stops as soon as more than maxTriangles usable triangles are found.
    static MeshReadResult ParseStl(std::span<const uint8_t> data, size_t maxTriangles = NoTriangleCap);
    // Never fails on content: what it cannot use it skips.
    static MeshReadResult ParseAsciiStl(std::string_view text, size_t maxTriangles = NoTriangleCap);
    // Fails (InvalidData) when the data are shorter than 84 bytes or than the count requires;
    // the count is checked against the length before anything is reserved.
    static MeshReadResult ParseBinaryStl(std::span<const uint8_t> data, size_t maxTriangles = NoTriangleCap);

    static bool TriangleIsFinite(std::span<const double, 9> corners);

    // Binary STL of exactly 84 + 50 T bytes (T = indices / 3), turned to Z-up.
    // Fails (InvalidData, no output) when the position count is not a multiple of
    // three or an index names no vertex, TooLarge past 2^32 triangles.
    // The same bytes handed to sink in pieces of at most StreamPieceBytes,
    // formatted in parallel into one reused buffer. Checks the whole mesh
    // before the first byte, so a refused mesh writes nothing.
    static Status WriteStlBinary(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                 std::string_view name, const ByteSink& sink);
    static BytesResult BuildStlBinary(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                      std::string_view name);

    // (x, y, z) -> (x, -z, y): a quarter turn about X, so +Y (our up) becomes +Z.
    // A trailing incomplete triple is copied unchanged.
    static std::vector<double> RotateForExport(const std::vector<double>& positions);
    // The inverse, in place: (x, y, z) -> (x, z, -y), so a Z-up file stands upright in our Y-up frame.
    static void TurnToYUp(std::vector<double>& positions);
};

}  // namespace Kelmora::Services
