#pragma once
// Where a file writer puts its bytes: in order, a piece at a time, so a large
// file streams through one small reused buffer instead of being built whole.
#include <cstdint>
#include <functional>
#include <span>

#include "model/Result.h"

namespace Kelmora::Services {

// Takes the next piece; a failure it returns stops the writer, which passes it on.
using ByteSink = std::function<Status(std::span<const uint8_t>)>;

// Bytes a writer hands to its sink at a time, at most.
inline constexpr size_t StreamPieceBytes = size_t{2} << 20;

}  // namespace Kelmora::Services
