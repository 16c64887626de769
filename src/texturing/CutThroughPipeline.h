#pragma once
// Records of the cut-through mesh operations of SurfaceEffectService (defined
// in CutThroughPipeline.cpp): per-vertex cut values and masks, clipping at a cut
// level, stitching the outer wall to the inner wall, sealing what stays open,
// splitting vertices along hard edges and removing fully cut triangles.
#include <cstdint>
#include <vector>

namespace Kelmora::Services {

// One flag per vertex, 1 where the effect cuts the wall away.
using CutMask = std::vector<uint8_t>;

// A mesh passed through an operation: the operation takes its arrays by value
// and hands them back as they came (same buffers) when it has nothing to do.
struct CutMesh {
    std::vector<double> Vertices;   // x, y, z per vertex, mm
    std::vector<uint32_t> Indices;  // three per triangle
};

// Both directions of an edge share one key: smaller vertex in the upper 32 bits.
inline uint64_t CutEdgeKey(uint32_t a, uint32_t b) {
    uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

}  // namespace Kelmora::Services
