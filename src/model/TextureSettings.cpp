/*
 * Reads a mask by bilinear blending: u wraps round, v is clamped, and two columns are mixed in
 * each of two rows before the rows are mixed.
 */
#include "model/TextureSettings.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Models {

double TextureMask::Sample(double u, double v) const {
    if (Width <= 0 || Height <= 0) return 1;
    if (static_cast<int64_t>(Data.size()) != static_cast<int64_t>(Width) * static_cast<int64_t>(Height)) return 1;
    if (!std::isfinite(u) || !std::isfinite(v)) return 1;

    u -= std::floor(u);
    v = std::clamp(v, 0.0, 1.0);
    double fx = u * (Width - 1);
    double fy = (1 - v) * (Height - 1);
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    // Rounding can bring a tiny negative u to exactly 1, making x0 the last column; the modulo
    // keeps x1 inside the row.
    int x1 = (x0 + 1) % Width;
    int y1 = std::min(y0 + 1, Height - 1);
    double tx = fx - x0;
    double ty = fy - y0;

    auto p = [&](int x, int y) {
        return Data[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] / 255.0;
    };
    double top = p(x0, y0) + (p(x1, y0) - p(x0, y0)) * tx;
    double bottom = p(x0, y1) + (p(x1, y1) - p(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace Kelmora::Models
