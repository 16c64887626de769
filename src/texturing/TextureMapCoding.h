#pragma once
// Texel coding of the texture height map. Internal to the texture code.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/Numeric.h"
#include "model/TextureSettings.h"
#include "texturing/TextureService.h"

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

// Where the displacement reads the map for one vertex: texels (X0 | X0 + 1, R0 | R0 + 1), the second
// column wrapping across the seam and the second row held at the top, and the weights between.
struct MapSpot {
    int X0 = 0, R0 = 0;
    double Tx = 0, Ty = 0;
};

// The map lookup of the displacement: the vertex's angle (less the texture's turn at its height) gives
// the column, its height fraction the row.
class MapReader {
public:
    MapReader(const Models::TextureSettings* texture, double heightMm, int width, int height, double ymin,
              double yrange)
        : width_(width), height_(height), lastRow_(height - 1), ymin_(ymin), yrange_(yrange),
          hh_(std::max(heightMm, 1.0)) {
        const bool is1D = texture && static_cast<int>(texture->Dimension) == 0 && static_cast<int>(texture->Type1D) != 0;
        is2D_ = texture && static_cast<int>(texture->Dimension) == 1 && static_cast<int>(texture->Type2D) != 0;
        tau_ = is2D_ ? texture->RotateEffect / 100 * TwoPi : 0.0;
        turn1D_ = is1D && std::fabs(texture->RotateAngle) > 0.0001;
        group_ = texture ? texture->RotateGroup : 0;
        rotateAngle_ = texture ? texture->RotateAngle : 0.0;
        rotateRad_ = rotateAngle_ * Pi / 180;
    }

    // The height fraction of a vertex height.
    double HeightFraction(double y) const { return (y - ymin_) / yrange_; }

    // The spot of a vertex off the axis at angle theta and height fraction v.
    MapSpot Locate(double theta, double v) const {
        double gamma = 0;
        if (turn1D_) {
            if (group_ >= 1) {
                int q = TruncToInt(v * hh_) / group_;
                gamma = q * rotateRad_;
            } else {
                gamma = v * rotateAngle_ * (hh_ / 20) * Pi / 180;
            }
        } else if (is2D_) {
            gamma = v * tau_;
        }
        double f = (theta - gamma) / TwoPi + 0.5;
        f -= std::floor(f);
        const double fu = f * width_;
        const double fv = MapRowPosition(v, lastRow_);
        MapSpot s;
        s.X0 = TruncToInt(fu);
        if (s.X0 < 0 || s.X0 >= width_) {  // f = 1 after rounding; NaN has become 0
            s.X0 %= width_;
            if (s.X0 < 0) s.X0 += width_;
        }
        s.R0 = MapRowAt(fv, height_);
        s.Tx = fu - std::floor(fu);
        s.Ty = fv - s.R0;
        return s;
    }

private:
    int width_, height_;
    double lastRow_, ymin_, yrange_, hh_;
    bool is2D_ = false, turn1D_ = false;
    int group_ = 0;
    double tau_ = 0, rotateAngle_ = 0, rotateRad_ = 0;
};

// The second column and row a spot reads.
inline int MapNextColumn(int x0, int width) { return x0 + 1 == width ? 0 : x0 + 1; }
inline int MapNextRow(int r0, int height) { return std::min(r0 + 1, height - 1); }

// The radial move of the displacement: a vertex off the axis goes out (or in, within the limit of a
// closed solid's wall) by the relief at its spot, faded near the scope's ends.
class MapDisplacement {
public:
    MapDisplacement(const uint8_t* texels, int width, int height, double amplitude,
                    const Models::TextureSettings* texture, double heightMm, double wallThickness, bool closedSolid)
        : t_(texels), width_(width), height_(height), amplitude_(amplitude), texture_(texture), heightMm_(heightMm),
          inwardLimit_(closedSolid && wallThickness > 0 ? std::max(wallThickness * 0.8, 0.4)
                                                        : std::numeric_limits<double>::infinity()),
          fades_(texture && heightMm > 0.5 && TextureService::AnyFadeEnabled(*texture)),
          symmetric_(!texture || texture->SymmetricDisplacement) {}

    // p: the vertex, r its radius (at least 0.001), v its height fraction.
    void Move(double* p, double r, double v, const MapSpot& spot) const {
        const int x0 = spot.X0, x1 = MapNextColumn(spot.X0, width_);
        const double tx = spot.Tx, ty = spot.Ty;
        const size_t row0 = static_cast<size_t>(spot.R0) * static_cast<size_t>(width_);
        const size_t row1 = static_cast<size_t>(MapNextRow(spot.R0, height_)) * static_cast<size_t>(width_);
        const double sum = (1 - tx) * (1 - ty) * t_[row0 + x0] + tx * (1 - ty) * t_[row0 + x1] +
                           (1 - tx) * ty * t_[row1 + x0] + tx * ty * t_[row1 + x1];
        const double s = DecodeTexel(sum);
        const double fade = fades_ ? TextureService::ComputeScopeFade(v, *texture_, heightMm_) : 1.0;
        double d = symmetric_ || s > 0 ? s * amplitude_ * fade : 0.0;
        d = std::max(d, -inwardLimit_);
        const double rNew = std::max(r + d, 0.0);
        p[0] = rNew * p[0] / r;
        p[2] = rNew * p[2] / r;
    }

private:
    const uint8_t* t_;
    int width_, height_;
    double amplitude_;
    const Models::TextureSettings* texture_;
    double heightMm_, inwardLimit_;
    bool fades_, symmetric_;
};

// The seam blend of one row whose raw end texels are a (column 0) and b (the last column): each texel
// of the two blend zones moves toward the ends' mean. BlendHeightmapSeam applies it to a whole row.
class SeamBlend {
public:
    SeamBlend(int width, double a, double b) : width_(width) {
        if (width < 2) return;
        blend_ = std::min(std::max(width / 16, 4), width / 2);  // narrow maps: the zones must not overlap
        half_ = (b - a) * 0.5;
        on_ = !(std::fabs(half_) < 0.5);
    }
    bool On() const { return on_; }
    int Zone() const { return on_ ? blend_ : 0; }
    // The blended texel of column x from its raw value.
    uint8_t Apply(int x, uint8_t raw) const {
        if (!on_) return raw;
        int i;
        double sign;
        if (x < blend_) {
            i = x;
            sign = 1;
        } else if (x >= width_ - blend_) {
            i = width_ - 1 - x;
            sign = -1;
        } else {
            return raw;
        }
        double p = static_cast<double>(i) / blend_;
        double weight = 1 - p * p * (3 - 2 * p);
        int t = RoundToInt(sign > 0 ? raw + half_ * weight : raw - half_ * weight);
        return static_cast<uint8_t>(std::clamp(t, 0, 255));
    }

private:
    int width_;
    int blend_ = 0;
    double half_ = 0;
    bool on_ = false;
};

// Blends the ends of one row of `width` texels so the seam at +-pi shows no step.
void BlendHeightmapSeam(uint8_t* row, int width);

// Encodes one height-map row of the two-dimensional cell type of `settings` (inversion included, no seam
// blend): u[x] is the cell coordinate around of column x, w the row's cell coordinate up, as Sample2D
// forms them. Gives the texels Sample2D would, without its per-sample dispatch.
void RenderCellRow(const Models::TextureSettings& settings, const double* u, double w, double cellsAround,
                   double cellRotation, uint8_t* out, int width);

}  // namespace Kelmora::Services
