#pragma once
// The key of the texture height map: one 64-bit hash of every input that shapes the map. A
// refresh keeps the last map with its key and reuses it while the key stays the same, so edits
// of size-independent settings (amplitude, fades, mask, effect, pottery) rebuild no map.
#include "model/CeramicModel.h"

#include <cstdint>

namespace Kelmora::Services {

// 0 without a texture record. Pure; the arithmetic wraps in 64 bits.
int64_t ComputeHeightmapKey(const Models::CeramicModel& model);

}  // namespace Kelmora::Services
