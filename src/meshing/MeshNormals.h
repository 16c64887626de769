#pragma once
// Smooth normals of an undisplaced revolution body, taken from the side profile
// rather than the triangles, so the walls shade without facets or a seam.
#include <vector>

#include "model/CeramicModel.h"
#include "model/Enums.h"

namespace Kelmora::Services {

// 3 x vertexCount values, one unit vector per vertex in the revolution mesh's
// layout, pointing out of the clay; the end rows of each wall and the closure
// vertices keep (0, 0, 0). outerVertexCount <= 0 or a profile of fewer than two
// points gives all zeros; a vertexCount above the mesh budget gives no normals.
std::vector<double> ComputeAnalyticalNormals(const Models::CeramicModel& model, Models::MeshQuality quality,
                                             int vertexCount, int outerVertexCount);

}  // namespace Kelmora::Services
