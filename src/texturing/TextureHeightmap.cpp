// The mesh path of the surface texture: the texture rendered into a grey height map
// (rows in parallel), and the outer wall moved along its radius by that map.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/Numeric.h"
#include "texturing/EffectMath.h"
#include "model/Parallel.h"
#include "texturing/TextureGraphLink.h"
#include "texturing/TextureMapCoding.h"
#include "texturing/TextureScope.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

namespace {

using EffectMath::Clamp;

constexpr uint8_t NoRelief = 128;
// Fewest vertices worth a thread of their own in the displacement.
constexpr size_t DisplacementChunk = 16384;

// The scope record of the map: scope ends clamped and ordered, bands, gap and stripes.
struct MapScope {
    double A0 = 0, A1 = 1, Gap = 0;
    bool Stripes = false;
    double Period = 0, Spacing = 0;
    const std::vector<Models::TextureBand>* Bands = nullptr;

    bool InScope(double v) const {
        bool inMain = A0 <= v && v <= A1;
        bool inBand = false;
        for (const auto& b : *Bands)
            if (TextureScope::BandLo(b) <= v && v <= TextureScope::BandHi(b)) { inBand = true; break; }
        if (!inMain && !inBand) return false;
        if (Gap > 0) {
            bool inner = inMain && A0 + Gap <= v && v <= A1 - Gap;
            if (!inner && inBand)
                for (const auto& b : *Bands)
                    if (TextureScope::BandLo(b) + Gap <= v && v <= TextureScope::BandHi(b) - Gap) { inner = true; break; }
            if (!inner) return false;
        }
        if (Stripes && std::fmod(v * 100, Period) < Spacing) return false;
        return true;
    }
};

void ClampedScope(const Models::TextureSettings& t, double& a0, double& a1) {
    a0 = Clamp(t.TextureScopeStart, 0, 1);
    a1 = Clamp(t.TextureScopeEnd, 0, 1);
    if (a1 < a0) std::swap(a0, a1);
}

double FadeWith(double d, double fw) {
    double x = Clamp(d / fw, 0, 1);
    return x * x * (3 - 2 * x);
}

double BandFactor(double v, double lo, double hi, double fadeMm, bool fadeLow, bool fadeHigh, double hf) {
    if (v < lo || v > hi) return 0;
    if (fadeMm < 0.01 || (!fadeLow && !fadeHigh)) return 1;
    if (hi - lo < 0.000001) return 0;
    double fw = std::min(fadeMm / hf, (hi - lo) * 0.5);
    if (fw < 0.000001) return 1;
    double low = fadeLow ? FadeWith(v - lo, fw) : 1.0;
    double high = fadeHigh ? FadeWith(hi - v, fw) : 1.0;
    return std::min(low, high);
}

}  // namespace

void BlendHeightmapSeam(uint8_t* row, int width) {
    if (width < 2) return;
    int blend = std::max(width / 16, 4);
    blend = std::min(blend, width / 2);  // narrow maps: the two blend zones must not overlap
    double a = row[0], b = row[width - 1];
    double half = (b - a) * 0.5;
    if (std::fabs(half) < 0.5) return;
    for (int i = 0; i < blend; ++i) {
        double p = static_cast<double>(i) / blend;
        double weight = 1 - p * p * (3 - 2 * p);
        double left = row[i], right = row[width - 1 - i];
        int L = RoundToInt(left + half * weight);
        int R = RoundToInt(right - half * weight);
        row[i] = static_cast<uint8_t>(std::clamp(L, 0, 255));
        row[width - 1 - i] = static_cast<uint8_t>(std::clamp(R, 0, 255));
    }
}

std::vector<uint8_t> TextureService::GenerateHeightmap(const Models::TextureSettings& texture,
                                                       const Models::CeramicModel& model, int width, int height,
                                                       unsigned threads) const {
    const bool is1D = Is1DActive(texture);
    const bool is2D = Is2DActive(texture);
    if ((!is1D && !is2D) || width < 2 || height < 2) return {};
    const int64_t texels = int64_t{width} * int64_t{height};
    if (texels > MaxHeightmapTexels) return {};

    // Derived quantities.
    const double s = std::max(texture.PatternSparse, 0.05);
    const double D = model.Diameter > 0 ? model.Diameter : 80.0;
    const double R0 = D / 2;
    const double k = (model.ScaleX + model.ScaleZ) / 2 * model.ScaleUniform;
    const double Re = std::max(R0 * 0.55 * k, 1.0);
    const double C = std::max(TwoPi * Re, 1.0);
    const double H = std::max(model.Height * model.ScaleY * model.ScaleUniform, 1.0);
    double N = texture.SpacingMmX > 0.05 ? C / texture.SpacingMmX
                                         : C / (22 * std::max(texture.RowPatternSize, 0.05) / s);
    N = std::max(N, 2.0);
    N = std::max(RoundHalfEven(N), 2.0);  // whole cells around, so they meet at the seam
    double M = texture.SpacingMmY > 0.05 ? H / texture.SpacingMmY
                                         : H / (22 * std::max(texture.ColumnPatternSize, 0.05) / s);
    M = std::max(M, 2.0);
    const double rho = texture.CellRotationDeg * Pi / 180;
    const double sigma = texture.UvScale > 0.001 ? texture.UvScale : 1.0;
    const double beta = texture.UvRotationDeg * Pi / 180;
    const double cosB = std::cos(beta), sinB = std::sin(beta);
    const double offU = texture.UvOffsetU, offV = texture.UvOffsetV;
    const bool inverted = texture.Inverted;

    MapScope scope;
    ClampedScope(texture, scope.A0, scope.A1);
    scope.Bands = &TextureScope::Bands(texture);
    scope.Gap = texture.ContourGap > 0 ? texture.ContourGap / H : 0.0;
    scope.Stripes = TextureScope::StripesOn(texture);
    scope.Period = static_cast<double>(TextureScope::StripePeriod(texture));
    scope.Spacing = texture.SpacingLayer;

    std::shared_ptr<const TextureGraph> graph;
    if (is2D && IsGraphPreset(texture.Type2D)) graph = ResolveTextureGraph(texture);

    std::vector<uint8_t> map(static_cast<size_t>(texels), 0);
    const double lastCol = width - 1, lastRow = height - 1;

    auto texel = [&](int x, double dv) -> uint8_t {
        double du = x / lastCol - 0.5;
        double ru = du * cosB - dv * sinB;
        double rv = du * sinB + dv * cosB;
        double phi = (ru + offU) * TwoPi;
        double w = Clamp(rv + offV + 0.5, 0, 1);
        double t;
        if (is1D) t = Sample1D(texture, phi * sigma, w, s);
        else if (graph) t = EvaluateTextureGraph(*graph, texture, phi, w, Re, H, R0);
        else t = Sample2D(texture, phi, w, N * sigma, M * sigma, rho);
        if (inverted) t = -t;
        return EncodeTexel(t);
    };

    // Unrotated one-dimensional profiles of one coordinate: with Direction 0 every textured row is
    // the same row, with any other Direction every row holds one value. Same texels, far fewer samples.
    const bool unrotated = sinB == 0 && cosB == 1;
    const int type1D = static_cast<int>(texture.Type1D);
    const bool readsBoth = type1D == 2 || type1D == 8 || type1D == 9 || type1D == 11;
    const bool aroundOnly = is1D && unrotated && !readsBoth && static_cast<int>(texture.Direction) == 0;
    const bool heightOnly = is1D && unrotated && !readsBoth && static_cast<int>(texture.Direction) != 0;
    std::vector<uint8_t> aroundRow;
    if (aroundOnly) {
        aroundRow.resize(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) aroundRow[static_cast<size_t>(x)] = texel(x, 0);
    }

    auto renderRow = [&](int y) {
        uint8_t* row = map.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        const double v = y / lastRow;
        if (!scope.InScope(v)) {
            std::memset(row, NoRelief, static_cast<size_t>(width));
            return;
        }
        const double dv = v - 0.5;
        if (aroundOnly) {
            std::memcpy(row, aroundRow.data(), static_cast<size_t>(width));
        } else if (heightOnly) {
            std::memset(row, texel(0, dv), static_cast<size_t>(width));
        } else {
            for (int x = 0; x < width; ++x) row[x] = texel(x, dv);
        }
        if (is2D) BlendHeightmapSeam(row, width);
    };

    // Rows are independent; each worker takes every n-th row so scoped rows spread evenly.
    // Copying ready rows is quicker than starting threads.
    if (aroundOnly || heightOnly) threads = 1;
    if (threads == 0) threads = DefaultThreadCount();
    const size_t workers = std::min<size_t>(threads, static_cast<size_t>(height));
    ParallelFor(workers, [&](size_t k) {
        for (size_t y = k; y < static_cast<size_t>(height); y += workers) renderRow(static_cast<int>(y));
    }, static_cast<unsigned>(workers));
    return map;
}

std::vector<double> TextureService::ApplyTextureFromHeightmap(std::vector<double> vertices,
                                                              const std::vector<uint8_t>& map, int width, int height,
                                                              double amplitude, int outerVertexCount,
                                                              const Models::TextureSettings* texture, double heightMm,
                                                              double wallThickness, bool closedSolid,
                                                              unsigned threads) const {
    if (map.empty() || width < 1 || height < 1) return vertices;
    if (static_cast<int64_t>(map.size()) != int64_t{width} * int64_t{height}) return vertices;
    if (!(amplitude > 0)) return vertices;

    const double inwardLimit = closedSolid && wallThickness > 0 ? std::max(wallThickness * 0.8, 0.4)
                                                                 : std::numeric_limits<double>::infinity();
    const size_t total = vertices.size() / 3;
    const size_t count = outerVertexCount >= 1 && static_cast<size_t>(outerVertexCount) <= total
                             ? static_cast<size_t>(outerVertexCount)
                             : total;
    if (count == 0) return vertices;

    double ymin = vertices[1], ymax = vertices[1];
    for (size_t i = 1; i < count; ++i) {
        double y = vertices[3 * i + 1];
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const double yrange = ymax - ymin;
    if (!(yrange > 0.001)) return vertices;

    const bool is1D = texture && Is1DActive(*texture);
    const bool is2D = texture && Is2DActive(*texture);
    const double Hh = std::max(heightMm, 1.0);
    const double tau = is2D ? texture->RotateEffect / 100 * TwoPi : 0.0;
    const bool turn1D = is1D && std::fabs(texture->RotateAngle) > 0.0001;
    const int group = texture ? texture->RotateGroup : 0;
    const double rotateRad = texture ? texture->RotateAngle * Pi / 180 : 0.0;
    const bool fades = texture && heightMm > 0.5 && AnyFadeEnabled(*texture);
    const bool symmetric = !texture || texture->SymmetricDisplacement;
    const double lastRow = height - 1;
    const uint8_t* T = map.data();

    auto displace = [&](size_t i) {
        double* p = vertices.data() + 3 * i;
        const double x = p[0], y = p[1], z = p[2];
        const double r = std::sqrt(x * x + z * z);
        if (!(r >= 0.001)) return;  // on the axis
        const double theta = std::atan2(z, x);
        const double v = (y - ymin) / yrange;

        double gamma = 0;
        if (turn1D) {
            if (group >= 1) {
                int q = TruncToInt(v * Hh) / group;
                gamma = q * rotateRad;
            } else {
                gamma = v * texture->RotateAngle * (Hh / 20) * Pi / 180;
            }
        } else if (is2D) {
            gamma = v * tau;
        }

        double f = (theta - gamma) / TwoPi + 0.5;
        f -= std::floor(f);
        const double fu = f * width;
        const double fv = Clamp(v, 0, 1) * lastRow;
        int x0 = TruncToInt(fu);
        if (x0 < 0 || x0 >= width) {  // f = 1 after rounding; NaN has become 0
            x0 %= width;
            if (x0 < 0) x0 += width;
        }
        const int x1 = x0 + 1 == width ? 0 : x0 + 1;  // wraps across the seam
        const int r0 = std::clamp(TruncToInt(fv), 0, height - 1);
        const int r1 = std::min(r0 + 1, height - 1);
        const double tx = fu - std::floor(fu);
        const double ty = fv - r0;
        const size_t row0 = static_cast<size_t>(r0) * static_cast<size_t>(width);
        const size_t row1 = static_cast<size_t>(r1) * static_cast<size_t>(width);
        const double sum = (1 - tx) * (1 - ty) * T[row0 + x0] + tx * (1 - ty) * T[row0 + x1] +
                           (1 - tx) * ty * T[row1 + x0] + tx * ty * T[row1 + x1];
        const double s = DecodeTexel(sum);

        const double fade = fades ? ComputeScopeFade(v, *texture, heightMm) : 1.0;
        double d = symmetric || s > 0 ? s * amplitude * fade : 0.0;
        d = std::max(d, -inwardLimit);
        const double rNew = std::max(r + d, 0.0);
        p[0] = rNew * x / r;
        p[2] = rNew * z / r;
    };
    // Vertices are independent; large meshes are split over the cores.
    ParallelFor(count, displace, threads, DisplacementChunk);
    return vertices;
}

bool TextureService::AnyFadeEnabled(const Models::TextureSettings& texture) {
    if (texture.ScopeFadeStart || texture.ScopeFadeEnd) return true;
    for (const auto& b : TextureScope::Bands(texture))
        if (b.FadeStart || b.FadeEnd) return true;
    return false;
}

double TextureService::ComputeScopeFade(double v, const Models::TextureSettings& texture, double heightMm) {
    const double f0 = std::max(texture.ScopeFadeMm, 0.0);
    const double hf = std::max(heightMm, 1.0);
    double a0, a1;
    ClampedScope(texture, a0, a1);
    double result = BandFactor(v, a0, a1, f0, texture.ScopeFadeStart, texture.ScopeFadeEnd, hf);
    for (const auto& b : TextureScope::Bands(texture)) {
        double fb = b.FadeMm > 0.001 ? b.FadeMm : f0;
        result = std::max(result, BandFactor(v, TextureScope::BandLo(b), TextureScope::BandHi(b), fb, b.FadeStart,
                                             b.FadeEnd, hf));
    }
    return result;
}

}  // namespace Kelmora::Services
