#pragma once
// Texel coding of the texture height map. Internal to the texture code.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Numeric.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

// A texture value (clamped to [-1, 1]) as a texel: round((t + 1) / 2 * 255), halves to even.
// The rounding is RoundHalfEven's, written without branches: the fraction is random from texel to texel.
inline uint8_t EncodeTexel(double t) {
    if (std::isnan(t)) t = 0;  // a broken graph value carries no relief
    double x = (t + 1) * 0.5;
    x = x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
    const double y = x * 255;
    const int whole = static_cast<int>(y);
    const double rest = y - whole;
    return static_cast<uint8_t>(whole + ((rest > 0.5) | ((rest == 0.5) & (whole & 1))));
}

// Decoding as the displacement reads it: 128 gives 1/255, not 0.
inline double DecodeTexel(double texel) { return texel / 255 * 2 - 1; }

// ---- where the displacement reads the map (shared with the on-demand map, so both read the same rows) ----

// The vertices the displacement moves: the outer wall when its count is sensible, else all of them.
inline size_t MapVertexCount(size_t total, int outerVertexCount) {
    return outerVertexCount >= 1 && static_cast<size_t>(outerVertexCount) <= total ? static_cast<size_t>(outerVertexCount)
                                                                                 : total;
}

// Lowest height and height range of the first `count` vertices (count >= 1); false when the range is too
// small to texture.
inline bool MapHeightRange(const std::vector<double>& vertices, size_t count, double& ymin, double& yrange) {
    ymin = vertices[1];
    double ymax = vertices[1];
    for (size_t i = 1; i < count; ++i) {
        double y = vertices[3 * i + 1];
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    yrange = ymax - ymin;
    return yrange > 0.001;
}

// Row position of the height fraction v in a map with rows 0..lastRow, and the row at or below it.
inline double MapRowPosition(double v, double lastRow) { return (v < 0 ? 0.0 : (v > 1 ? 1.0 : v)) * lastRow; }
inline int MapRowAt(double rowPosition, int height) { return std::clamp(TruncToInt(rowPosition), 0, height - 1); }
inline int MapRowBelow(double y, double ymin, double yrange, double lastRow, int height) {
    return MapRowAt(MapRowPosition((y - ymin) / yrange, lastRow), height);
}

// Blends the ends of one row of `width` texels so the seam at +-pi shows no step.
void BlendHeightmapSeam(uint8_t* row, int width);

// Encodes one height-map row of the two-dimensional cell type of `settings` (inversion included, no seam
// blend): u[x] is the cell coordinate around of column x, w the row's cell coordinate up, as Sample2D
// forms them. Gives the texels Sample2D would, without its per-sample dispatch.
void RenderCellRow(const Models::TextureSettings& settings, const double* u, double w, double cellsAround,
                   double cellRotation, uint8_t* out, int width);

}  // namespace Kelmora::Services
