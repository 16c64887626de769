#pragma once
// The outline loft: the wall skinned through the drawn layers, with a bottom
// cap and, for a closed solid, an inner wall, an inside floor and a rim (or a
// closed top). Every triangle faces out of the clay, whatever the direction
// in which the outlines were drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "model/CeramicModel.h"
#include "model/Enums.h"

namespace Kelmora::Services::Loft {

// The same vertex budget as the revolution mesh.
inline constexpr int64_t kMaxLoftVertices = 40'000'000;

struct LoftMeshResult {
    std::vector<double> Vertices;   // x, y, z per vertex, mm
    std::vector<uint32_t> Indices;  // three per triangle
    int OuterVertexCount = 0;       // the outer wall rings come first
    std::string Error;              // empty on success; the arrays are then empty
};

// Fewer than two layers give empty arrays and no error. A loft whose vertex
// count would pass kMaxLoftVertices gives empty arrays and an error text.
LoftMeshResult GenerateLoftedMesh(const Models::CeramicModel& model, Models::MeshQuality quality);

// Points per ring and rings per gap between two layers, by quality.
int LoftPointsPerRing(Models::MeshQuality quality);
int LoftRingsPerGap(Models::MeshQuality quality);

}  // namespace Kelmora::Services::Loft
