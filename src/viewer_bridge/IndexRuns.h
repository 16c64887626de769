#pragma once
// Triangle indices in the short form the viewer reads. A mesh of quad strips repeats every two
// triangles, so each index is written as its difference from the index two triangles (six
// indices) before it (from 0 for the first six), and a run of equal differences as the difference
// (zigzagged) and the run's length, both as LEB128 varints. A revolution body's 357,120 indices
// take about 6 KB this way instead of 1.4 MB.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Kelmora::Services {

inline constexpr std::size_t IndexRunStride = 6;

// Writes the runs of `indices` into out (replacing what it held).
void EncodeIndexRuns(std::span<const uint32_t> indices, std::vector<uint8_t>& out);

} // namespace Kelmora::Services
