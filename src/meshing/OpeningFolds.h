#pragma once
// Keeps the rims of openings from folding once the edge steps have pulled them
// onto their level line. The steps move each rim vertex on its own, so two rims
// across a narrow opening can pass each other, or a vertex can be pulled over
// its kept neighbours; the wall then runs through itself. Checked in the grid's
// own plane (angle, height), where both walls and the side walls between them
// are laid out: every kept triangle must keep its turn and a share of its area,
// and no two rim edges may cross or touch.
#include <cstdint>
#include <functional>
#include <vector>

#include "meshing/RevolutionLayout.h"

namespace Kelmora::Services {

// Calls side(k) for each open side k (1: ring r, 2: ring r + 1, 3: sample j,
// 4: sample j + 1) of the removed quad [r, j]: the sides a side wall closes.
template <class Side>
void ForEachOpenSide(const RevolutionLayout& L, int r, int j, Side&& side) {
    const int S = L.Segments, N = L.Samples, j0 = L.InnerStart;
    const RemovalMask& m = L.Mask;
    if (!m.Get((r - 1 + S) % S, j)) side(1);
    if (!m.Get((r + 1) % S, j)) side(2);
    if (j == j0 || !m.Get(r, j - 1)) side(3);
    // An opening through the top row is a notch open to the top: a face across
    // it would be a lone sheet with open edges where the rim was left out.
    if (j + 1 < N - 1 && !m.Get(r, j + 1)) side(4);
}

// A rim vertex's new place: the angle (radians) and height (fraction of H).
struct RimMove {
    uint32_t Vertex;  // r * N + j
    double Theta;
    double V;
};

// field(theta, v) is the field minus its level: the rims belong where it is 0.
// edges are the rim vertices (FindEdgeVertices); heights stay within
// [lowest, highest]. Reads the outer wall's positions and returns the moves
// that undo every fold: each folded vertex goes to the nearest other point of
// the line where nothing folds, else partway or all the way back to its grid
// place. Same input, same moves, whatever ran the steps.
std::vector<RimMove> UnfoldRims(const RevolutionLayout& layout, const std::vector<double>& vertices,
                                const std::function<double(double, double)>& field,
                                const std::vector<uint32_t>& edges, double lowest, double highest);

}  // namespace Kelmora::Services
