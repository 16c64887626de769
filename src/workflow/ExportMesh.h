#pragma once
// The mesh of an export: built from a copy of the design at the export quality, with the texture
// (a fresh 1024 x 1024 height map), the surface effect and the pottery marks, never sent to the
// viewer. Pure: runs on a worker.
#include "meshing/MeshResult.h"
#include "model/CeramicModel.h"

namespace Kelmora::Services {

struct ExportMeshOptions {
    bool SdfLoftAvailable = true;
};

MeshResult BuildExportMesh(const Models::CeramicModel& model, Models::MeshQuality quality, ExportMeshOptions options = {});

}  // namespace Kelmora::Services
