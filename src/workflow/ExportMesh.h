#pragma once
// The mesh of an export: built from a copy of the design at the export quality, with the texture
// (a fresh 1024 x 1024 height map), the surface effect and the pottery marks, never sent to the
// viewer. Pure: runs on a worker.
#include "meshing/MeshResult.h"
#include "model/CeramicModel.h"

#include <cstddef>

namespace Kelmora::Services {

struct ExportMeshOptions {
    bool SdfLoftAvailable = true;
};

// What the build changed beyond the design's own shape.
struct ExportMeshReport {
    size_t LoosePiecesLeftOut = 0;  // pieces the openings cut free of the body (see LooseShells.h)
};

MeshResult BuildExportMesh(const Models::CeramicModel& model, Models::MeshQuality quality, ExportMeshOptions options = {},
                           ExportMeshReport* report = nullptr);

}  // namespace Kelmora::Services
