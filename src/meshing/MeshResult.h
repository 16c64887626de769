#pragma once
// The result of a mesh build, shared by every mesher, and the size budget that
// keeps a build from allocating without bound.
#include <cstdint>
#include <string>
#include <vector>

namespace Kelmora::Services {

// Vertices are flat x, y, z triples in millimetres (y up); indices are flat
// triples of vertex numbers, every triangle counter-clockwise seen from outside
// the clay. OuterVertexCount is the prefix of vertices on the outer surface.
// A refused build has a non-empty Error and empty arrays.
struct MeshResult {
    std::vector<double> Vertices;
    std::vector<uint32_t> Indices;
    int OuterVertexCount = 0;
    std::string Error;

    bool Ok() const { return Error.empty(); }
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
