#pragma once
// Mesh buffers as the viewer receives them: standard Base64 (with padding, no
// line breaks) of 4-byte little-endian values, one per array element.
#include <cstdint>
#include <span>
#include <string>

namespace Kelmora::Services {

// Each double as an IEEE single, rounded to nearest (overflow gives infinity,
// NaN stays NaN). Empty input gives "".
std::string Float64ToFloat32Base64(std::span<const double> values);

// Each index as a 32-bit unsigned integer. Empty input gives "".
std::string Int32ToUint32Base64(std::span<const uint32_t> values);

}  // namespace Kelmora::Services
