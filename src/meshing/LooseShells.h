#pragma once
// Openings through the wall (cut-through patterns, punched marks) can cut a piece of the wall free
// all round: a closed shell hanging in the air, which no printer can lay down and which falls out
// of the fired piece. The export leaves such pieces out.
#include <cstddef>

#include "meshing/MeshResult.h"

namespace Kelmora::Services {

// Drops the triangles of every connected piece (corners joined by position) that encloses clay
// but does not reach down to the mesh's lowest point (when no such piece reaches it, the
// largest stays). Pieces that enclose nothing or face inward (a sealed cavity's wall) stay.
// Vertices stay as they are.
// Returns the number of pieces dropped.
size_t DropLooseShells(MeshResult& mesh);

}  // namespace Kelmora::Services
