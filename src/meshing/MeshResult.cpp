/*
 * Builds the refusal text for an oversized mesh, quoting the requested vertex count beside the
 * fixed limit.
 */
#include "meshing/MeshResult.h"

namespace Kelmora::Services {

std::string MeshTooLargeError(int64_t vertexCount) {
    return "The mesh would have " + std::to_string(vertexCount) + " vertices, more than the limit of " +
           std::to_string(MaxMeshVertices) + ". Lower the mesh quality or use fewer profile points.";
}

}  // namespace Kelmora::Services
