#pragma once
// Shapes the edges of the openings of a revolution mesh after its walls and
// side walls exist: Newton steps that pull every edge vertex onto the level
// line of a field, then a bevel and a local smoothing. Only positions change.
//
// Ring S is the seam twin of ring 0: every step leaves the two rings identical,
// so the body stays closed across the seam.
#include <cstdint>
#include <vector>

#include "meshing/OpeningFields.h"
#include "meshing/RevolutionLayout.h"

namespace Kelmora::Services {

struct EdgePassSettings {
    int Iterations = 3;
    double Level = 0;
    double MaxAngleStep = 0;   // radians
    double MaxHeightStep = 1;  // in units of the vertex's height step hv
};

// The three rows of pass settings.
EdgePassSettings CutEdgePassSettings(const RevolutionLayout& layout, const CutField& field);
EdgePassSettings PunchEdgePassSettings(const RevolutionLayout& layout);

// Grid vertices (r, j), r < S, that touch a removed and a kept quad; packed as
// r * N + j in scan order.
std::vector<uint32_t> FindEdgeVertices(const RevolutionLayout& layout);

// One edge pass over the given edge vertices. A vertex's steps read only its own
// position and the field, so each vertex runs all its iterations at once and the
// vertices are spread over threads; threads == 1 runs the literal scan (every
// iteration over every edge vertex, ring S included) and gives the same numbers.
void RunCutEdgePass(const RevolutionLayout& layout, std::vector<double>& vertices, const CutField& field,
                    const std::vector<uint32_t>& edgeVertices, unsigned threads = 0);
void RunPunchEdgePass(const RevolutionLayout& layout, std::vector<double>& vertices, const PunchField& field,
                      const std::vector<uint32_t>& edgeVertices, unsigned threads = 0);

// Bevel of rr = min(rounding, max(0, wall / 2 - 0.05)) mm on the rims of the
// openings, then 12 smoothing rounds of the vertices within two grid steps.
void RoundAndSmoothEdges(const RevolutionLayout& layout, std::vector<double>& vertices, double rounding);

// Outer ring-0 positions (sample 0) and inner positions of sample j0, per ring,
// taken before shaping: the closures were built at these points.
struct ClosureRings {
    std::vector<double> Bottom;  // 3 (S + 1) values
    std::vector<double> Floor;   // 3 (S + 1) values, empty without an inner wall
};
ClosureRings CaptureClosureRings(const RevolutionLayout& layout, const std::vector<double>& vertices);

// Moves each ring vertex of the bottom disk and the inside floor (fans with the
// centre at diskCentre / floorCentre and ring vertex k at centre + 1 + k) that sat
// on its wall vertex before shaping onto that vertex's new position, so both stay
// joined to the walls. A centre past the vertex array is ignored.
void FollowClosureRings(const RevolutionLayout& layout, std::vector<double>& vertices, const ClosureRings& before,
                        uint32_t diskCentre, uint32_t floorCentre);

}  // namespace Kelmora::Services
