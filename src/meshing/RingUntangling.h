#pragma once
// A loft ring that runs through itself. Rings between two very different
// outlines (a crescent and a circle, say) are blended point for point, and the
// blend can loop over itself where the two outlines' points do not match; the
// wall through such a ring crosses itself. Each loop is cut off where the ring
// crosses itself: its points are spread along the short way round instead.
#include <cstdint>

namespace Kelmora::Services {

// ring: count points of x, y, z (stride 3), read in the (x, z) plane. Returns
// whether any point moved; a ring that does not cross itself stays as it is.
bool UntangleRing(double* ring, int64_t count);

}  // namespace Kelmora::Services
