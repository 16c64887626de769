#pragma once
// The outline loft: the wall skinned through the drawn layers, with a bottom
// cap and, for a closed solid, an inner wall, an inside floor and a rim (or a
// closed top). Every triangle faces out of the clay, whatever the direction
// in which the outlines were drawn.
#include "meshing/MeshResult.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"

namespace Kelmora::Services::Loft {

// The outer wall rings come first (OuterVertexCount of them). Fewer than two
// layers give empty arrays and no error; a loft whose vertex count would pass
// MaxMeshVertices, the budget of every mesh, gives empty arrays and an error.
MeshResult GenerateLoftedMesh(const Models::CeramicModel& model, Models::MeshQuality quality);

// Points per ring and rings per gap between two layers, by quality.
int LoftPointsPerRing(Models::MeshQuality quality);
int LoftRingsPerGap(Models::MeshQuality quality);

}  // namespace Kelmora::Services::Loft
