#pragma once
// Texel coding of the texture height map. Internal to the texture code.
#include <cmath>
#include <cstdint>

namespace Kelmora::Services {

// A texture value (clamped to [-1, 1]) as a texel: round((t + 1) / 2 * 255), halves to even.
// Inline and free of the floating-point environment: it runs once per texel. On 0..255 it
// rounds exactly as RoundHalfEven does (x - trunc(x) is exact there).
inline uint8_t EncodeTexel(double t) {
    if (std::isnan(t)) t = 0;  // a broken graph value carries no relief
    double x = (t + 1) * 0.5;
    x = x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
    x *= 255;
    int i = static_cast<int>(x);  // x >= 0: truncation is floor
    double frac = x - i;
    if (frac > 0.5 || (frac == 0.5 && (i & 1) != 0)) ++i;
    return static_cast<uint8_t>(i);
}

// Decoding as the displacement reads it: 128 gives 1/255, not 0.
inline double DecodeTexel(double texel) { return texel / 255 * 2 - 1; }

// Blends the ends of one row of `width` texels so the seam at +-pi shows no step.
void BlendHeightmapSeam(uint8_t* row, int width);

}  // namespace Kelmora::Services
