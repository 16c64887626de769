#pragma once
// Pressed-in and raised pottery marks as geometry: the outer surface moves
// towards or away from the axis by the marks' depth profiles, after nearby
// vertices have been slid onto the outlines of pattern stamps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/CeramicModel.h"

namespace Kelmora::Services::PotteryMarks {

// The pottery mode keeps at most this many marks, dropping the oldest; a
// document from elsewhere is held to the same bound so the work stays capped.
inline constexpr size_t MaxMarks = 4000;

// Changes `vertices` IN PLACE (only the first outerVertexCount vertices) and
// hands the same buffer back without copying. A caller that keeps a cached
// base mesh must pass a copy of it. Punched-through marks are ignored here.
// Only the newest 4000 marks count, the most the pottery mode keeps.
// indices, when given, are the mesh's triangles: a slide onto a stamp's outline that would
// fold a triangle over or collapse it is then taken back.
std::vector<double> ApplyPotteryVertexMarks(std::vector<double> vertices, const Models::CeramicModel& model,
                                            int outerVertexCount, std::span<const uint32_t> indices = {});

// The same on a buffer the caller keeps.
void ApplyPotteryVertexMarksInPlace(std::vector<double>& vertices, const Models::CeramicModel& model,
                                    int outerVertexCount, std::span<const uint32_t> indices = {});

}  // namespace Kelmora::Services::PotteryMarks
