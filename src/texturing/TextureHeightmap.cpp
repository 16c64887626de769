// The mesh path of the surface texture: the texture rendered into a grey height map
// (rows in parallel), and the outer wall moved along its radius by that map.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/Numeric.h"
#include "texturing/EffectMath.h"
#include "texturing/HeightmapRows.h"
#include "model/Parallel.h"
#include "texturing/TextureGraphLink.h"
#include "texturing/TextureMapCoding.h"
#include "texturing/TextureScope.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

namespace {

using EffectMath::Clamp;

// The grey written to rows outside the scope, where the surface is to stay as it is.
constexpr uint8_t NoRelief = 128;
// Fewest vertices worth a thread of their own in the displacement.
constexpr size_t DisplacementChunk = 16384;

// Returns the main scope as ordered fractions of the height; a start of 0.8 and an end of 0.2 are
// swapped to 0.2 and 0.8.
void ClampedScope(const Models::TextureSettings& t, double& a0, double& a1) {
    a0 = Clamp(t.TextureScopeStart, 0, 1);
    a1 = Clamp(t.TextureScopeEnd, 0, 1);
    if (a1 < a0) std::swap(a0, a1);
}

// Smooth ramp from 0 at the edge to 1 at distance fw, level at both ends. A quarter of the way in,
// x = 0.25 gives 0.156. fw must be above zero, which BandFactor checks first.
double FadeWith(double d, double fw) {
    double x = Clamp(d / fw, 0, 1);
    return x * x * (3 - 2 * x);
}

// Strength of the relief at height v for one band: 0 outside, 1 in the middle, ramped at the edges
// that fade. With hf = 100 and a 10 mm fade, fw is 0.1, and a point 0.05 inside a fading edge gets
// 0.5.
double BandFactor(double v, double lo, double hi, double fadeMm, bool fadeLow, bool fadeHigh, double hf) {
    if (v < lo || v > hi) return 0;
    if (fadeMm < 0.01 || (!fadeLow && !fadeHigh)) return 1;
    if (hi - lo < 0.000001) return 0;
    // Half the band is the widest fade, so in a narrow band the two ramps meet in the middle and
    // still reach 1 there.
    double fw = std::min(fadeMm / hf, (hi - lo) * 0.5);
    if (fw < 0.000001) return 1;
    double low = fadeLow ? FadeWith(v - lo, fw) : 1.0;
    double high = fadeHigh ? FadeWith(hi - v, fw) : 1.0;
    return std::min(low, high);
}

}  // namespace

void BlendHeightmapSeam(uint8_t* row, int width) {
    if (width < 2) return;
    // Both end texels are taken before the loop, because its first pass overwrites them.
    const SeamBlend seam(width, row[0], row[width - 1]);
    for (int i = 0; i < seam.Zone(); ++i) {
        row[i] = seam.Apply(i, row[i]);
        row[width - 1 - i] = seam.Apply(width - 1 - i, row[width - 1 - i]);
    }
}

// Works out once what the rows share, then picks the cheapest way to render them. The early
// returns come before empty_ is cleared, so callers must ask Empty() before rendering.
HeightmapRows::HeightmapRows(const Models::TextureSettings& texture, const Models::CeramicModel& model, int width,
                             int height)
    : texture_(texture), width_(width), height_(height) {
    is1D_ = TextureService::Is1DActive(texture);
    is2D_ = TextureService::Is2DActive(texture);
    if ((!is1D_ && !is2D_) || width < 2 || height < 2) return;
    // Multiplied in 64 bits, so a huge size is refused instead of overflowing past the limit.
    if (int64_t{width} * int64_t{height} > TextureService::MaxHeightmapTexels) return;
    empty_ = false;

    s_ = std::max(texture.PatternSparse, 0.05);
    const double D = model.Diameter > 0 ? model.Diameter : 80.0;
    R0_ = D / 2;
    const double k = (model.ScaleX + model.ScaleZ) / 2 * model.ScaleUniform;
    Re_ = std::max(R0_ * 0.55 * k, 1.0);
    const double C = std::max(TwoPi * Re_, 1.0);
    H_ = std::max(model.Height * model.ScaleY * model.ScaleUniform, 1.0);
    double N = texture.SpacingMmX > 0.05 ? C / texture.SpacingMmX
                                         : C / (22 * std::max(texture.RowPatternSize, 0.05) / s_);
    N = std::max(N, 2.0);
    // The 6.28 cells of an 80 mm model at default size become 6. A fraction of a cell would break
    // the pattern where the last column meets the first.
    N_ = std::max(RoundHalfEven(N), 2.0);  // whole cells around, so they meet at the seam
    double M = texture.SpacingMmY > 0.05 ? H_ / texture.SpacingMmY
                                         : H_ / (22 * std::max(texture.ColumnPatternSize, 0.05) / s_);
    M_ = std::max(M, 2.0);
    rho_ = texture.CellRotationDeg * Pi / 180;
    sigma_ = texture.UvScale > 0.001 ? texture.UvScale : 1.0;
    const double beta = texture.UvRotationDeg * Pi / 180;
    cosB_ = std::cos(beta);
    sinB_ = std::sin(beta);
    offU_ = texture.UvOffsetU;
    offV_ = texture.UvOffsetV;
    inverted_ = texture.Inverted;
    // Divisors for the column and row fractions. Using size minus one puts the first and last
    // column at -0.5 and +0.5 of a turn, the same line on the wall; the minimum size of 2 keeps
    // them above zero.
    lastCol_ = width - 1;
    lastRow_ = height - 1;

    ClampedScope(texture, a0_, a1_);
    // The gap is given in millimetres and kept as a fraction of the height: 2 mm on a 100 mm model
    // is 0.02.
    gap_ = texture.ContourGap > 0 ? texture.ContourGap / H_ : 0.0;
    stripes_ = TextureScope::StripesOn(texture);
    period_ = static_cast<double>(TextureScope::StripePeriod(texture));
    spacing_ = texture.SpacingLayer;

    if (is2D_ && TextureService::IsGraphPreset(texture.Type2D)) graph_ = ResolveTextureGraph(texture);

    // Unrotated one-dimensional profiles of one coordinate: with Direction 0 every textured row is
    // the same row, with any other Direction every row holds one value. Same texels, far fewer samples.
    const bool unrotated = sinB_ == 0 && cosB_ == 1;
    const int type1D = static_cast<int>(texture.Type1D);
    // These profiles are kept off both shortcuts, since they depend on the angle and the height
    // together.
    const bool readsBoth = type1D == 2 || type1D == 8 || type1D == 9 || type1D == 11;
    aroundOnly_ = is1D_ && unrotated && !readsBoth && static_cast<int>(texture.Direction) == 0;
    heightOnly_ = is1D_ && unrotated && !readsBoth && static_cast<int>(texture.Direction) != 0;
    if (aroundOnly_) {
        aroundRow_.resize(static_cast<size_t>(width));
        // Texel reads the fields set above, so this must stay after them. The height passed is
        // arbitrary, as these profiles ignore it.
        for (int x = 0; x < width; ++x) aroundRow_[static_cast<size_t>(x)] = Texel(x, 0);
    }

    // Unrotated cells: the cell coordinate around depends on the column alone and the one up on the row
    // alone (Texel's arithmetic with the rotation's zero terms dropped, which is exact).
    cellRows_ = is2D_ && !graph_ && unrotated;
    if (cellRows_) {
        cellU_.resize(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) {
            double phi = (x / lastCol_ - 0.5 + offU_) * TwoPi;
            // With N_ = 6, no offset and sigma_ = 1 this runs from -3 to 3, six cells around.
            // Cancelling the two TwoPi factors could alter the last bits of the result.
            cellU_[static_cast<size_t>(x)] = phi / TwoPi * (N_ * sigma_);
        }
    }
}

// Decides whether the row at height v carries relief: it must lie in the main scope or a band,
// clear the contour gap and miss the stripes.
bool HeightmapRows::InScope(double v) const {
    const auto& bands = TextureScope::Bands(texture_);
    bool inMain = a0_ <= v && v <= a1_;
    bool inBand = false;
    for (const auto& b : bands)
        if (TextureScope::BandLo(b) <= v && v <= TextureScope::BandHi(b)) { inBand = true; break; }
    if (!inMain && !inBand) return false;
    // The gap trims both ends of the main scope and of each band: 0.2 to 0.8 with a gap of 0.02
    // keeps 0.22 to 0.78. A row trimmed from one range still counts if it lies well inside
    // another.
    if (gap_ > 0) {
        bool inner = inMain && a0_ + gap_ <= v && v <= a1_ - gap_;
        if (!inner && inBand)
            for (const auto& b : bands)
                if (TextureScope::BandLo(b) + gap_ <= v && v <= TextureScope::BandHi(b) - gap_) { inner = true; break; }
        if (!inner) return false;
    }
    // Stripes are measured in percent of the height. With a period of 10 and a spacing of 3, v =
    // 0.42 leaves 2 and stays flat, while 0.45 leaves 5 and is textured.
    if (stripes_ && std::fmod(v * 100, period_) < spacing_) return false;
    return true;
}

// One texel by the general path. dv is the height fraction minus 0.5, so the rotation turns about
// the middle of the map.
uint8_t HeightmapRows::Texel(int x, double dv) const {
    double du = x / lastCol_ - 0.5;
    double ru = du * cosB_ - dv * sinB_;
    double rv = du * sinB_ + dv * cosB_;
    double phi = (ru + offU_) * TwoPi;
    // Height does not wrap as the angle does: an offset or rotation that leads past an end repeats
    // the value at that end.
    double w = Clamp(rv + offV_ + 0.5, 0, 1);
    double t;
    if (is1D_) t = TextureService::Sample1D(texture_, phi * sigma_, w, s_);
    else if (graph_) t = EvaluateTextureGraph(*graph_, texture_, phi, w, Re_, H_, R0_);
    else t = TextureService::Sample2D(texture_, phi, w, N_ * sigma_, M_ * sigma_, rho_);
    // The sign is flipped before encoding, so relief turns over about the undisturbed surface.
    if (inverted_) t = -t;
    return EncodeTexel(t);
}

// Fills one whole row by the path the constructor chose. It only reads the object, so several
// threads may render different rows at once.
void HeightmapRows::Render(int y, uint8_t* row) const {
    const size_t width = static_cast<size_t>(width_);
    const double v = y / lastRow_;
    if (!InScope(v)) {
        std::memset(row, NoRelief, width);
        return;
    }
    const double dv = v - 0.5;
    if (aroundOnly_) {
        std::memcpy(row, aroundRow_.data(), width);
    } else if (heightOnly_) {
        // Column 0 stands for the row, as these profiles do not vary around the wall.
        std::memset(row, Texel(0, dv), width);
    } else if (cellRows_) {
        const double w = Clamp(dv + offV_ + 0.5, 0, 1);
        RenderCellRow(texture_, cellU_.data(), w * (M_ * sigma_), N_ * sigma_, rho_, row, width_);
    } else {
        for (int x = 0; x < width_; ++x) row[x] = Texel(x, dv);
    }
    // Runs last, on finished texels. One-dimensional rows are left unblended, and rows outside the
    // scope have already returned flat.
    if (is2D_) BlendHeightmapSeam(row, width_);
}

// Renders only the n columns listed in xs, by the same choice of paths as Render, and leaves the
// other bytes of row untouched. Each entry of xs must lie within the width. The scratch vectors
// belong to the caller and only grow, so they can be reused from row to row, but threads must not
// share them.
void HeightmapRows::RenderColumns(int y, const int* xs, int n, uint8_t* row, std::vector<double>& scratchU,
                                  std::vector<uint8_t>& scratchTexels) const {
    if (n <= 0) return;
    const double v = y / lastRow_;
    if (!InScope(v)) {
        for (int k = 0; k < n; ++k) row[xs[k]] = NoRelief;
        return;
    }
    const double dv = v - 0.5;
    if (aroundOnly_) {
        for (int k = 0; k < n; ++k) row[xs[k]] = aroundRow_[static_cast<size_t>(xs[k])];
        return;
    }
    if (heightOnly_) {
        const uint8_t t = Texel(0, dv);
        for (int k = 0; k < n; ++k) row[xs[k]] = t;
        return;
    }
    // Raw texels of the two end columns first (the seam blend needs them), then the wanted ones.
    const int ends = is2D_ ? 2 : 0;
    // For cells and graphs, slots 0 and 1 hold the end columns and wanted column k sits at 2 + k.
    // One-dimensional textures need no ends and start at slot 0.
    const size_t m = static_cast<size_t>(n + ends);
    if (scratchTexels.size() < m) scratchTexels.resize(m);
    uint8_t* raw = scratchTexels.data();
    if (cellRows_) {
        if (scratchU.size() < m) scratchU.resize(m);
        double* u = scratchU.data();
        if (ends) {
            u[0] = cellU_.front();
            u[1] = cellU_.back();
        }
        for (int k = 0; k < n; ++k) u[ends + k] = cellU_[static_cast<size_t>(xs[k])];
        const double w = Clamp(dv + offV_ + 0.5, 0, 1);
        RenderCellRow(texture_, u, w * (M_ * sigma_), N_ * sigma_, rho_, raw, static_cast<int>(m));
    } else {
        if (ends) {
            raw[0] = Texel(0, dv);
            raw[1] = Texel(width_ - 1, dv);
        }
        for (int k = 0; k < n; ++k) raw[ends + k] = Texel(xs[k], dv);
    }
    if (!ends) {
        for (int k = 0; k < n; ++k) row[xs[k]] = raw[k];
        return;
    }
    // Built from the raw end texels, as in Render; blended values here would shift the seam.
    const SeamBlend seam(width_, raw[0], raw[1]);
    for (int k = 0; k < n; ++k) row[xs[k]] = seam.Apply(xs[k], raw[2 + k]);
}

// Renders the map row by row, starting at v = 0. The result is empty when no texture is active, a
// side is below 2 or the map exceeds the texel limit.
std::vector<uint8_t> TextureService::GenerateHeightmap(const Models::TextureSettings& texture,
                                                       const Models::CeramicModel& model, int width, int height,
                                                       unsigned threads) const {
    const HeightmapRows rows(texture, model, width, height);
    if (rows.Empty()) return {};
    std::vector<uint8_t> map(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows are independent; each worker takes every n-th row so scoped rows spread evenly.
    // Copying ready rows is quicker than starting threads.
    if (rows.CheapRows()) threads = 1;
    if (threads == 0) threads = DefaultThreadCount();
    // More workers than rows would leave some without work.
    const size_t workers = std::min<size_t>(threads, static_cast<size_t>(height));
    // With 4 workers and 10 rows, worker 1 renders rows 1, 5 and 9. No row has two writers, so the
    // map needs no lock.
    ParallelFor(workers, [&](size_t k) {
        for (size_t y = k; y < static_cast<size_t>(height); y += workers)
            rows.Render(static_cast<int>(y), map.data() + y * static_cast<size_t>(width));
    }, static_cast<unsigned>(workers));
    return map;
}

// Moves the outer wall by a finished map. A map whose size does not match, an amplitude that is
// not positive or a mesh without a usable height range leaves the vertices unchanged.
std::vector<double> TextureService::ApplyTextureFromHeightmap(std::vector<double> vertices,
                                                              const std::vector<uint8_t>& map, int width, int height,
                                                              double amplitude, int outerVertexCount,
                                                              const Models::TextureSettings* texture, double heightMm,
                                                              double wallThickness, bool closedSolid,
                                                              unsigned threads) const {
    if (map.empty() || width < 1 || height < 1) return vertices;
    if (static_cast<int64_t>(map.size()) != int64_t{width} * int64_t{height}) return vertices;
    if (!(amplitude > 0)) return vertices;

    const size_t total = vertices.size() / 3;
    const size_t count = MapVertexCount(total, outerVertexCount);
    if (count == 0) return vertices;

    double ymin, yrange;
    if (!MapHeightRange(vertices, count, ymin, yrange)) return vertices;

    // The reader finds the place in the map and the mover applies the relief there. Both are
    // constant and shared by the threads, while each call of displace writes only its own vertex.
    const MapReader reader(texture, heightMm, width, height, ymin, yrange);
    const MapDisplacement move(map.data(), width, height, amplitude, texture, heightMm, wallThickness, closedSolid);
    auto displace = [&](size_t i) {
        double* p = vertices.data() + 3 * i;
        const double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        if (!(r >= 0.001)) return;  // on the axis
        // The same height fraction serves the map lookup and the move, so both see the vertex at
        // one height.
        const double v = reader.HeightFraction(p[1]);
        move.Move(p, r, v, reader.Locate(std::atan2(p[2], p[0]), v));
    };
    // Vertices are independent; large meshes are split over the cores.
    ParallelFor(count, displace, threads, DisplacementChunk);
    return vertices;
}

// Tells whether the main scope or at least one band has a fading edge.
bool TextureService::AnyFadeEnabled(const Models::TextureSettings& texture) {
    if (texture.ScopeFadeStart || texture.ScopeFadeEnd) return true;
    for (const auto& b : TextureScope::Bands(texture))
        if (b.FadeStart || b.FadeEnd) return true;
    return false;
}

// Strength of the relief at height v over the main scope and the bands together. The strongest
// wins where they overlap: 0.3 and 0.8 give 0.8, so one band's fade can't weaken another. Outside
// them the result is 0.
double TextureService::ComputeScopeFade(double v, const Models::TextureSettings& texture, double heightMm) {
    const double f0 = std::max(texture.ScopeFadeMm, 0.0);
    const double hf = std::max(heightMm, 1.0);
    double a0, a1;
    ClampedScope(texture, a0, a1);
    double result = BandFactor(v, a0, a1, f0, texture.ScopeFadeStart, texture.ScopeFadeEnd, hf);
    for (const auto& b : TextureScope::Bands(texture)) {
        // A band without a fade length of its own takes that of the main scope; its own flags
        // still decide which edges fade.
        double fb = b.FadeMm > 0.001 ? b.FadeMm : f0;
        result = std::max(result, BandFactor(v, TextureScope::BandLo(b), TextureScope::BandHi(b), fb, b.FadeStart,
                                             b.FadeEnd, hf));
    }
    return result;
}

}  // namespace Kelmora::Services
