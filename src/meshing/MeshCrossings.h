#pragma once
// Triangles of a mesh that pass through one another, and a way back from a
// smoothing that made some: the marched surface of the distance-field loft
// has none, but smoothing a thin wall's sharp rim can fold it through itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Kelmora::Services {

// Triangles (by number) that cross another triangle with which they share no
// vertex. Touching within a hair does not count. Candidates are found through a
// grid of cells about two triangles wide, so the work grows with the triangles.
std::vector<uint32_t> FindCrossingTriangles(const std::vector<double>& vertices, const std::vector<uint32_t>& indices);

// Among the given triangles (offsets of their first index in `indices`), those that cross
// another of them. The cells are hashed, so the work follows the triangles given, not the mesh.
// changed, when given (one flag per triangle given), limits the search to pairs with a changed
// triangle: the others were searched before and have not moved since.
std::vector<uint32_t> FindCrossingsAmong(const std::vector<double>& vertices, std::span<const uint32_t> indices,
                                         std::span<const uint32_t> triangles, std::span<const uint8_t> changed = {});

// Triangles that lie in stacked slabs (the loft's bands between two ring heights): group[t] names
// triangle t's slab, and only triangles of one slab are searched together, or of a slab and the
// next one where withNext says so (group >= groups: not searched). The search runs on a grid over
// x and z, the slabs' triangles all spanning their heights. For each slab, the number of crossing pairs
// with a triangle in it. changed, when given (one flag per triangle of the mesh), limits the search
// to pairs with a changed triangle; flags, when given (one per triangle), are set for the crossing ones.
std::vector<uint32_t> FindCrossingsInGroups(const std::vector<double>& vertices, const std::vector<uint32_t>& indices,
                                           std::span<const uint32_t> group, size_t groups,
                                           std::span<const uint8_t> withNext = {}, std::span<const uint8_t> changed = {},
                                           std::span<uint8_t> flags = {});

// Slabs (grouped as for FindCrossingsInGroups) proven to hold no crossing pair without a search,
// for walls skinned between rings round the y axis: vertices below split on the outer wall, the
// others on the inner one. A wall whose triangles all face the same way from the axis, each with
// one edge along a ring, those edges running one way once round each ring, maps onto its turns
// and heights one to one, so it does not cross itself; and where, turn by turn, the inner wall
// lies nearer the axis than the outer one, the two do not meet. 1: nothing in the slab crosses;
// 2: the outer wall crosses neither itself nor the inner one (whose triangles may still cross one
// another); 0: not proven (a flat triangle on the outer wall, one spanning much of a turn, one
// with corners on both walls).
std::vector<uint8_t> SlabsApart(const std::vector<double>& vertices, const std::vector<uint32_t>& indices,
                                std::span<const uint32_t> group, size_t groups, uint32_t split);

// vertices were moved from before (the same mesh without crossings, say before
// smoothing). Every vertex of a crossing triangle goes halfway back, round after
// round; from the third round on, those and their neighbours go all the way back.
// Returns the number of vertices that moved back at all.
size_t UndoCrossingMoves(std::vector<double>& vertices, const std::vector<double>& before,
                         const std::vector<uint32_t>& indices);

// The same for moves that keep every vertex at its height, searched slab by slab as
// FindCrossingsInGroups does: only triangles in the slabs are looked at.
size_t UndoCrossingMovesInGroups(std::vector<double>& vertices, const std::vector<double>& before,
                                 const std::vector<uint32_t>& indices, std::span<const uint32_t> group, size_t groups,
                                 std::span<const uint8_t> withNext = {});

}  // namespace Kelmora::Services
