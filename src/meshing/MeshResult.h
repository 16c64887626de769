#pragma once
// The result of a mesh build, shared by every mesher, and the size budget that
// keeps a build from allocating without bound.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Result.h"

namespace Kelmora::Services {

// Vertices are flat x, y, z triples in millimetres (y up); indices are flat
// triples of vertex numbers, every triangle counter-clockwise seen from outside
// the clay. OuterVertexCount is the prefix of vertices on the outer surface.
// A refused build has empty arrays and its Failure says why (TooLarge for a
// mesh over the budget, InvalidData for sizes that are not numbers). The mesh
// is a plain value rather than a Result so that a rebuild can reuse its storage.
struct MeshResult {
    std::vector<double> Vertices;
    std::vector<uint32_t> Indices;
    int OuterVertexCount = 0;
    Kelmora::Error Failure;  // Kind None for a built mesh

    bool Ok() const { return Failure.Kind == ErrorKind::None; }
    ErrorKind Kind() const { return Failure.Kind; }
    const std::string& Message() const { return Failure.Message; }
    // Refuses the build: the arrays are emptied (their storage kept) and the failure set.
    void Refuse(ErrorKind kind, std::string message) {
        Vertices.clear();
        Indices.clear();
        OuterVertexCount = 0;
        Failure = Fail(kind, std::move(message));
    }
    size_t VertexCount() const { return Vertices.size() / 3; }
    size_t TriangleCount() const { return Indices.size() / 3; }
};

// No mesh may hold more vertices than this; it stays far below the 2^31 that
// 32-bit indices and int counts can address.
inline constexpr int64_t MaxMeshVertices = 40'000'000;

// The error text of a mesh refused for its size.
std::string MeshTooLargeError(int64_t vertexCount);

// True when a mesh of that many vertices may be built.
inline bool WithinMeshBudget(int64_t vertexCount) {
    return vertexCount >= 0 && vertexCount <= MaxMeshVertices;
}

}  // namespace Kelmora::Services
