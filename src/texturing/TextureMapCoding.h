#pragma once
// Texel coding of the texture height map. Internal to the texture code.
#include <cmath>
#include <cstdint>

#include "model/Numeric.h"

namespace Kelmora::Services {

// A texture value (clamped to [-1, 1]) as a texel: round((t + 1) / 2 * 255), halves to even.
inline uint8_t EncodeTexel(double t) {
    if (std::isnan(t)) t = 0;  // a broken graph value carries no relief
    double x = (t + 1) * 0.5;
    x = x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
    return static_cast<uint8_t>(RoundHalfEven(x * 255));
}

// Decoding as the displacement reads it: 128 gives 1/255, not 0.
inline double DecodeTexel(double texel) { return texel / 255 * 2 - 1; }

// Blends the ends of one row of `width` texels so the seam at +-pi shows no step.
void BlendHeightmapSeam(uint8_t* row, int width);

}  // namespace Kelmora::Services
