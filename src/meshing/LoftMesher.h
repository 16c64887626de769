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

// The loft's flat top (a lid over the top ring, or the rim between the outer and inner top
// rings) is cut into triangles over the rings as built; a texture, relief or marks that then
// move the top ring's points can fold those triangles over one another. Where they do, the
// flat top (the triangles lying in the mesh's highest plane) is cut again over the moved
// points, facing the same way. A top that does not fold keeps its triangles.
void RecloseMovedTop(MeshResult& mesh);

// A texture moves the wall's points along the radius, each at its height; where the outline
// turns back round the axis (a crescent's horns), points moved unevenly can pass one another and
// fold the wall. Given the mesh as built (before), the moves of triangles that come to cross
// within a band (and of their neighbours, if need be) are taken back, half first, as
// UndoCrossingMoves does. Returns the number of vertices moved back (none where nothing crosses).
size_t TakeBackCrossingWallMoves(MeshResult& mesh, const std::vector<double>& before);

// Points per ring and rings per gap between two layers, by quality.
int LoftPointsPerRing(Models::MeshQuality quality);
int LoftRingsPerGap(Models::MeshQuality quality);

}  // namespace Kelmora::Services::Loft
