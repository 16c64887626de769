#pragma once
// Wavefront OBJ meshes: vertex positions and faces only. Reading keeps the
// file's vertex sharing; writing turns the mesh to Z-up. Stateless.
#include "files/StlFile.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

using TextResult = Result<std::string>;

struct ObjFile {
    // The first line of every OBJ file we write: a comment with the name.
    static constexpr std::string_view HeaderPrefix = "# Kelmora OBJ export: ";

    // Never fails on content; lines and references it cannot use are skipped.
    // Vertices with a coordinate that is not finite keep their number but are
    // left out, and face corners naming them are dropped. With a cap, reading
    // stops (TooLarge) as soon as the faces give more than maxTriangles.
    static MeshReadResult ParseObj(std::span<const uint8_t> data, size_t maxTriangles = NoTriangleCap);

    // The used vertices with one number per distinct position (0 and -0 equal),
    // numbered in the order the triangles first name them. False, with the
    // outputs untouched, when an index names no vertex or a position is not finite.
    static bool WeldPositions(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                              std::vector<double>& weldedPositions, std::vector<uint32_t>& weldedIndices);

    // OBJ text turned to Z-up: the header line, one "v x y z" per vertex (shortest
    // round-trip numbers, invariant), one "f a b c" per triangle (1-based).
    // Vertices at the same position are written once and vertices no triangle
    // uses are left out (see WeldPositions); when welding is not possible the
    // arrays are written as given.
    // Fails (InvalidData) when the position count is not a multiple of three.
    // The same text handed to sink piece by piece, formatted in parallel into
    // one reused buffer of a few megabytes.
    static Status WriteObjAscii(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                std::string_view name, const ByteSink& sink);
    static TextResult BuildObjAscii(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                    std::string_view name);
};

// The lenient number style of OBJ files: surrounding white space, a leading or
// trailing sign, parentheses for a negative value, the point as decimal
// separator, commas as (ignored) thousands separators in the whole part, an
// exponent, and the currency sign U+00A4; "Infinity" and "NaN" too.
bool ParseLenientDouble(std::string_view text, double& value);
// The same style for a whole number: a fraction must be only zeros, the value a 32-bit integer.
bool ParseLenientInt(std::string_view text, int32_t& value);

}  // namespace Kelmora::Services
