#pragma once
// Flat caps of the loft: a closed outline (a floor, a lid) or the ring between
// an outline and the one inside it (a rim), cut into triangles that never
// overlap, whatever the outline's shape. Points are (x, z) pairs; every
// outline runs counter-clockwise (from +x towards +z); triangles come back as
// numbers into the given lists, counter-clockwise in the same sense.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kelmora::Services::Triangulation {

using Point = std::pair<double, double>;
using Triangle = std::array<uint32_t, 3>;

// Twice the signed area; positive when the outline runs counter-clockwise.
double SignedArea2(const std::vector<Point>& outline);

// Whether the fan from centre over the outline covers it once: every fan
// triangle turns counter-clockwise (the outline is star-shaped about centre).
bool FanCovers(const std::vector<Point>& outline, Point centre);

// n - 2 triangles over the outline's own points (ear clipping); corner k is outline[k].
std::vector<Triangle> Polygon(const std::vector<Point>& outline);

// The ring between outer and inner (inside it): corners k < outer.size() are
// outer[k], the others inner[k - outer.size()].
std::vector<Triangle> Ring(const std::vector<Point>& outer, const std::vector<Point>& inner);

// Whether the strip of quads joining point p of outer to point p of inner
// (two lists of one length) covers the ring without folding over.
bool StripCovers(const std::vector<Point>& outer, const std::vector<Point>& inner);

}  // namespace Kelmora::Services::Triangulation
