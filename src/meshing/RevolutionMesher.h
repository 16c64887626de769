#pragma once
// The body of revolution: outer wall swept from the side profile and, for a
// closed solid, an inner wall, bottom disk, inside floor and top rim. Every
// triangle faces out of the clay (counter-clockwise seen from outside).
#include <cstdint>
#include <vector>

#include "meshing/MeshResult.h"
#include "meshing/RevolutionLayout.h"
#include "model/CeramicModel.h"
#include "model/Enums.h"

namespace Kelmora::Services {

// The whole mesh; OuterVertexCount = (S + 1) N, or 0 for a profile of fewer
// than two points (empty arrays, no error). A mesh over the vertex budget is
// refused with an error. draft skips the edge refinement of openings only.
// uncrossed: where rounding the rims of openings folds them through one another,
// it is taken back there (for files that go to a slicer; it costs a search).
MeshResult GenerateRevolutionMeshInternal(const Models::CeramicModel& model, Models::MeshQuality quality, bool draft,
                                          bool uncrossed = false);
// The same mesh built into `mesh`, whose arrays keep their storage: a caller
// that rebuilds on every edit writes into memory that is already mapped.
void RebuildRevolutionMesh(const Models::CeramicModel& model, Models::MeshQuality quality, bool draft,
                           MeshResult& mesh, bool uncrossed = false);

// The steps below append to the arrays of a mesh under construction.

// Two triangles per quad of the outer (inner) grid, ring by ring, bottom up,
// leaving out the quads the layout's mask removes.
void AddOuterWall(const RevolutionLayout& layout, std::vector<uint32_t>& indices);
void AddInnerWall(const RevolutionLayout& layout, std::vector<uint32_t>& indices);

inline constexpr uint32_t NoWallRing = 0xFFFFFFFFu;

// Underside at y = 0: a centre vertex and a ring of S + 1 vertices at the
// radius of the first sample, facing down. Given the wall's bottom ring (vertex
// wallBase + k wallStride for ring k), the triangles close on that ring instead
// of their own, which then stays unused. A first sample on the axis adds the
// vertices but no triangle.
void AddBottomDisk(std::vector<double>& vertices, std::vector<uint32_t>& indices, int segments,
                   const Models::ProfilePoint& first, double radius, double scaleX, double scaleZ,
                   const RingTrig& trig, uint32_t wallBase = NoWallRing, uint32_t wallStride = 0);

// Floor inside the vessel at the lowest inner ring (radius, height in mm),
// facing up into the cavity; scaleX and scaleZ are the inner scales.
void AddInsideFloorCap(std::vector<double>& vertices, std::vector<uint32_t>& indices, int segments, double radius,
                       double height, double scaleX, double scaleZ, const RingTrig& trig);

// Flat rim from the top outer ring to the top inner ring, facing up; a column
// whose topmost quad the mask removes is left to the opening's side wall.
// A top ring on the axis drops the triangle of each pair that would have no area.
void AddTopRing(std::vector<uint32_t>& indices, int segments, int outerBase, int outerStride, int innerBase,
                int innerStride, const RemovalMask& mask, bool outerTopOnAxis = false, bool innerTopOnAxis = false);

}  // namespace Kelmora::Services
