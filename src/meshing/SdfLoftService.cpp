#include "meshing/SdfLoftService.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "meshing/MeshCrossings.h"
#include "model/Numeric.h"
#include "model/OutputBuffers.h"
#include "model/Parallel.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

using Models::DrawnCrossSection;
using Models::LoftPrimitive;
using Models::LoftPrimitiveShape;
using Models::MeshQuality;

namespace {

// Cube corner c sits at (c & 1, (c >> 1) & 1, (c >> 2) & 1) relative to the
// cell's lowest corner, so a lower corner number never has a larger coordinate
// along a tetrahedron edge.
struct Tables {
    // Six tetrahedra around the diagonal 0-7, each a monotone corner chain; the
    // last two corners are swapped where needed so every tetrahedron has
    // positive orientation and one triangle table serves all six.
    std::array<std::array<int, 4>, 6> Tetra{{{0, 1, 3, 7}, {0, 1, 7, 5}, {0, 2, 7, 3},
                                             {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 7, 6}}};
    // Tetrahedron edges as pairs of corner positions.
    std::array<std::array<int, 2>, 6> Edge{{{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}}};
    // Per inside mask, edge triples wound to face away from the inside corners;
    // row 15 - m is row m reversed.
    std::array<std::vector<int>, 16> Tri{{
        {},                    // 0
        {0, 2, 3},             // 1
        {0, 4, 1},             // 2
        {2, 3, 4, 2, 4, 1},    // 3
        {2, 1, 5},             // 4
        {0, 1, 5, 0, 5, 3},    // 5
        {0, 4, 5, 0, 5, 2},    // 6
        {3, 4, 5},             // 7
        {3, 5, 4},             // 8
        {0, 5, 4, 0, 2, 5},    // 9
        {0, 5, 1, 0, 3, 5},    // 10
        {2, 5, 1},             // 11
        {2, 4, 3, 2, 1, 4},    // 12
        {0, 1, 4},             // 13
        {0, 3, 2},             // 14
        {},                    // 15
    }};
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// A correspondence morphed to one row's t, with its rotation prepared.
struct RowPrimitive {
    bool Ellipse;
    double Cx, Cz, W, H;
    bool Rotate;
    double Cos, Sin;
    // For bounds only, where rounding does not matter.
    double InvW, InvH, InvW2, InvH2, ShortAxis, LongAxis;
};

RowPrimitive Prepare(LoftPrimitiveShape shape, double cx, double cz, double width, double height, double rotationDeg,
                     double radiusMm) {
    RowPrimitive p{};
    p.Ellipse = shape == LoftPrimitiveShape::Ellipse;
    p.Cx = cx;
    p.Cz = cz;
    p.W = std::max(std::fabs(width), 0.001) * radiusMm;
    p.H = std::max(std::fabs(height), 0.001) * radiusMm;
    p.Rotate = std::fabs(rotationDeg) > 1e-6;
    double a = -rotationDeg * Pi / 180.0;
    p.Cos = std::cos(a);
    p.Sin = std::sin(a);
    p.InvW = 1 / p.W;
    p.InvH = 1 / p.H;
    p.InvW2 = 1 / (p.W * p.W);
    p.InvH2 = 1 / (p.H * p.H);
    p.ShortAxis = std::min(p.W, p.H);
    p.LongAxis = std::max(p.W, p.H);
    return p;
}

// Inlined into the field's inner loop, where it is called for every sample.
[[gnu::always_inline]] inline double Evaluate(const RowPrimitive& pr, double x, double z, double radiusMm) {
    double p = (x - pr.Cx) * radiusMm;
    double q = (z - pr.Cz) * radiusMm;
    if (pr.Rotate) {
        double rp = p * pr.Cos - q * pr.Sin;
        double rq = p * pr.Sin + q * pr.Cos;
        p = rp;
        q = rq;
    }
    double w = pr.W, h = pr.H;
    if (!pr.Ellipse) {
        double ex = std::fabs(p) - w, ez = std::fabs(q) - h;
        double ox = std::max(ex, 0.0), oz = std::max(ez, 0.0);
        return std::sqrt(ox * ox + oz * oz) + std::min(std::max(ex, ez), 0.0);
    }
    double s = (p / w) * (p / w) + (q / h) * (q / h);
    if (s < 1e-12) return -std::min(w, h);
    double k0 = std::sqrt(s);
    double gx = p / (w * w), gz = q / (h * h);
    double k1 = std::sqrt(gx * gx + gz * gz);
    if (k1 < 1e-12) return -std::min(w, h);
    return k0 * (k0 - 1.0) / k1;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

RowPrimitive PrepareMorphed(const SdfLoftService::PrimitiveCorrespondence& c, double t, double radiusMm) {
    const LoftPrimitive& a = *c.A;
    const LoftPrimitive& b = *c.B;
    return Prepare(t < 0.5 ? a.Shape : b.Shape, Lerp(a.CenterX, b.CenterX, t), Lerp(a.CenterZ, b.CenterZ, t),
                   Lerp(a.Width, b.Width, t), Lerp(a.Height, b.Height, t), Lerp(a.RotationDeg, b.RotationDeg, t),
                   radiusMm);
}

[[gnu::always_inline]] inline double SmoothMinInline(double a, double b, double k) {
    if (!(k > 0)) return std::min(a, b);
    double g = std::max(k - std::fabs(a - b), 0.0) / k;
    return std::min(a, b) - g * g * k * 0.25;
}

// One primitive over a row of samples at xn[ix] = (x0 + ix * dx) / radiusMm
// (the same for every row and primitive, so divided once), folded into d[ix]
// with the smooth minimum: the operations of Evaluate and SmoothMinInline,
// sample for sample, two samples at a time in SSE2 (the same IEEE operations;
// each min/max below is the instruction whose operand order gives exactly the
// comparison written beside it, so the values are those of the scalar code).
template <bool Rotate, bool Ellipse, bool Smooth>
void FoldRow(const RowPrimitive& pr, double* d, int n, const double* xnRow, double zn, double radiusMm, double k) {
    const double q0 = (zn - pr.Cz) * radiusMm;
    const double w = pr.W, h = pr.H, inside = -std::min(w, h);
    auto scalar = [&](int ix) {
        double p = (xnRow[ix] - pr.Cx) * radiusMm;
        double q = q0;
        if constexpr (Rotate) {
            const double rp = p * pr.Cos - q * pr.Sin;
            const double rq = p * pr.Sin + q * pr.Cos;
            p = rp;
            q = rq;
        }
        double v;
        if constexpr (!Ellipse) {
            const double ex = std::fabs(p) - w, ez = std::fabs(q) - h;
            const double ox = std::max(ex, 0.0), oz = std::max(ez, 0.0);
            v = std::sqrt(ox * ox + oz * oz) + std::min(std::max(ex, ez), 0.0);
        } else {
            const double s = (p / w) * (p / w) + (q / h) * (q / h);
            if (s < 1e-12) {
                v = inside;
            } else {
                const double k0 = std::sqrt(s);
                const double gx = p / (w * w), gz = q / (h * h);
                const double k1 = std::sqrt(gx * gx + gz * gz);
                v = k1 < 1e-12 ? inside : k0 * (k0 - 1.0) / k1;
            }
        }
        d[ix] = Smooth ? SmoothMinInline(d[ix], v, k) : std::min(d[ix], v);
    };
    int ix = 0;
#ifdef __SSE2__
    const __m128d vR = _mm_set1_pd(radiusMm), vCx = _mm_set1_pd(pr.Cx);
    const __m128d vq0 = _mm_set1_pd(q0), vw = _mm_set1_pd(w), vh = _mm_set1_pd(h), zero = _mm_setzero_pd();
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    for (; ix + 1 < n; ix += 2) {
        const __m128d xn = _mm_loadu_pd(xnRow + ix);
        __m128d p = _mm_mul_pd(_mm_sub_pd(xn, vCx), vR);
        __m128d q = vq0;
        if constexpr (Rotate) {
            const __m128d c = _mm_set1_pd(pr.Cos), sn = _mm_set1_pd(pr.Sin);
            const __m128d rp = _mm_sub_pd(_mm_mul_pd(p, c), _mm_mul_pd(q, sn));
            const __m128d rq = _mm_add_pd(_mm_mul_pd(p, sn), _mm_mul_pd(q, c));
            p = rp;
            q = rq;
        }
        __m128d v;
        if constexpr (!Ellipse) {
            const __m128d ex = _mm_sub_pd(_mm_and_pd(p, absMask), vw), ez = _mm_sub_pd(_mm_and_pd(q, absMask), vh);
            const __m128d ox = _mm_max_pd(zero, ex), oz = _mm_max_pd(zero, ez);  // max(e, 0): e < 0 ? 0 : e
            const __m128d e = _mm_max_pd(ez, ex);                                 // max(ex, ez): ex < ez ? ez : ex
            v = _mm_add_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(ox, ox), _mm_mul_pd(oz, oz))),
                           _mm_min_pd(zero, e));  // min(e, 0): 0 < e ? 0 : e
        } else {
            const __m128d pw = _mm_div_pd(p, vw), qh = _mm_div_pd(q, vh);
            const __m128d s = _mm_add_pd(_mm_mul_pd(pw, pw), _mm_mul_pd(qh, qh));
            const __m128d k0 = _mm_sqrt_pd(s);
            const __m128d gx = _mm_div_pd(p, _mm_mul_pd(vw, vw)), gz = _mm_div_pd(q, _mm_mul_pd(vh, vh));
            const __m128d k1 = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(gx, gx), _mm_mul_pd(gz, gz)));
            const __m128d r = _mm_div_pd(_mm_mul_pd(k0, _mm_sub_pd(k0, _mm_set1_pd(1.0))), k1);
            const __m128d eps = _mm_set1_pd(1e-12);
            const __m128d in = _mm_or_pd(_mm_cmplt_pd(s, eps), _mm_cmplt_pd(k1, eps));
            v = _mm_or_pd(_mm_and_pd(in, _mm_set1_pd(inside)), _mm_andnot_pd(in, r));
        }
        const __m128d a = _mm_loadu_pd(d + ix);
        __m128d out = _mm_min_pd(v, a);  // min(a, v): v < a ? v : a
        if constexpr (Smooth) {
            const __m128d vk = _mm_set1_pd(k);
            const __m128d gap = _mm_sub_pd(vk, _mm_and_pd(_mm_sub_pd(a, v), absMask));
            // No gap below the width: g is zero and out stays (out - 0 is out, even -0).
            if (_mm_movemask_pd(_mm_cmple_pd(gap, zero)) != 3) {
                const __m128d g = _mm_div_pd(_mm_max_pd(zero, gap), vk);
                out = _mm_sub_pd(out, _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(g, g), vk), _mm_set1_pd(0.25)));
            }
        }
        _mm_storeu_pd(d + ix, out);
    }
#endif
    for (; ix < n; ++ix) scalar(ix);
}

#ifdef __SSE2__
// FoldRow four samples at a time where the processor has AVX: the same operations in
// the same order, line for line (no fused multiply-add, which would round differently).
template <bool Rotate, bool Ellipse, bool Smooth>
[[gnu::target("avx")]] void FoldRowWide(const RowPrimitive& pr, double* d, int n, const double* xnRow, double zn,
                                        double radiusMm, double k) {
    const double q0 = (zn - pr.Cz) * radiusMm;
    const double w = pr.W, h = pr.H, inside = -std::min(w, h);
    const __m256d vR = _mm256_set1_pd(radiusMm), vCx = _mm256_set1_pd(pr.Cx);
    const __m256d vq0 = _mm256_set1_pd(q0), vw = _mm256_set1_pd(w), vh = _mm256_set1_pd(h), zero = _mm256_setzero_pd();
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    int ix = 0;
    for (; ix + 3 < n; ix += 4) {
        const __m256d xn = _mm256_loadu_pd(xnRow + ix);
        __m256d p = _mm256_mul_pd(_mm256_sub_pd(xn, vCx), vR);
        __m256d q = vq0;
        if constexpr (Rotate) {
            const __m256d c = _mm256_set1_pd(pr.Cos), sn = _mm256_set1_pd(pr.Sin);
            const __m256d rp = _mm256_sub_pd(_mm256_mul_pd(p, c), _mm256_mul_pd(q, sn));
            const __m256d rq = _mm256_add_pd(_mm256_mul_pd(p, sn), _mm256_mul_pd(q, c));
            p = rp;
            q = rq;
        }
        __m256d v;
        if constexpr (!Ellipse) {
            const __m256d ex = _mm256_sub_pd(_mm256_and_pd(p, absMask), vw);
            const __m256d ez = _mm256_sub_pd(_mm256_and_pd(q, absMask), vh);
            const __m256d ox = _mm256_max_pd(zero, ex), oz = _mm256_max_pd(zero, ez);
            const __m256d e = _mm256_max_pd(ez, ex);
            v = _mm256_add_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(ox, ox), _mm256_mul_pd(oz, oz))),
                              _mm256_min_pd(zero, e));
        } else {
            const __m256d pw = _mm256_div_pd(p, vw), qh = _mm256_div_pd(q, vh);
            const __m256d s = _mm256_add_pd(_mm256_mul_pd(pw, pw), _mm256_mul_pd(qh, qh));
            const __m256d k0 = _mm256_sqrt_pd(s);
            const __m256d gx = _mm256_div_pd(p, _mm256_mul_pd(vw, vw)), gz = _mm256_div_pd(q, _mm256_mul_pd(vh, vh));
            const __m256d k1 = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(gx, gx), _mm256_mul_pd(gz, gz)));
            const __m256d r = _mm256_div_pd(_mm256_mul_pd(k0, _mm256_sub_pd(k0, _mm256_set1_pd(1.0))), k1);
            const __m256d eps = _mm256_set1_pd(1e-12);
            const __m256d in = _mm256_or_pd(_mm256_cmp_pd(s, eps, _CMP_LT_OQ), _mm256_cmp_pd(k1, eps, _CMP_LT_OQ));
            v = _mm256_or_pd(_mm256_and_pd(in, _mm256_set1_pd(inside)), _mm256_andnot_pd(in, r));
        }
        const __m256d a = _mm256_loadu_pd(d + ix);
        __m256d out = _mm256_min_pd(v, a);
        if constexpr (Smooth) {
            const __m256d vk = _mm256_set1_pd(k);
            const __m256d gap = _mm256_sub_pd(vk, _mm256_and_pd(_mm256_sub_pd(a, v), absMask));
            if (_mm256_movemask_pd(_mm256_cmp_pd(gap, zero, _CMP_LE_OQ)) != 0xF) {
                const __m256d g = _mm256_div_pd(_mm256_max_pd(zero, gap), vk);
                out = _mm256_sub_pd(out, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(g, g), vk), _mm256_set1_pd(0.25)));
            }
        }
        _mm256_storeu_pd(d + ix, out);
    }
    if (ix < n) FoldRow<Rotate, Ellipse, Smooth>(pr, d + ix, n - ix, xnRow + ix, zn, radiusMm, k);
}

const bool HasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));

// Samples of a row looked at together for a primitive's reach.
constexpr int ReachPiece = 16;

// The largest of a full piece's 16 samples, four at a time; a piece with a NaN goes to
// std::max_element, whose answer then depends on the order.
static_assert(ReachPiece == 16, "MostOfPieceWide reads four groups of four");
[[gnu::target("avx")]] double MostOfPieceWide(const double* d) {
    const __m256d a = _mm256_loadu_pd(d), b = _mm256_loadu_pd(d + 4), c = _mm256_loadu_pd(d + 8),
                  e = _mm256_loadu_pd(d + 12);
    const __m256d nan = _mm256_or_pd(_mm256_cmp_pd(a, b, _CMP_UNORD_Q), _mm256_cmp_pd(c, e, _CMP_UNORD_Q));
    if (_mm256_movemask_pd(nan) != 0) return *std::max_element(d, d + 16);
    const __m256d m = _mm256_max_pd(_mm256_max_pd(a, b), _mm256_max_pd(c, e));
    const __m128d h = _mm_max_pd(_mm256_castpd256_pd128(m), _mm256_extractf128_pd(m, 1));
    return _mm_cvtsd_f64(_mm_max_sd(h, _mm_unpackhi_pd(h, h)));
}
#endif

// The largest sample of a piece (the same value as std::max_element; which of +0 and -0
// comes back does not matter where it is used).
double MostOfPiece(const double* d, int m) {
#ifdef __SSE2__
    if (HasAvx && m == ReachPiece) return MostOfPieceWide(d);
#endif
    return *std::max_element(d, d + m);
}

template <bool Rotate, bool Ellipse, bool Smooth>
void FoldRowBest(const RowPrimitive& pr, double* d, int n, const double* xnRow, double zn, double radiusMm, double k) {
#ifdef __SSE2__
    if (HasAvx) return FoldRowWide<Rotate, Ellipse, Smooth>(pr, d, n, xnRow, zn, radiusMm, k);
#endif
    FoldRow<Rotate, Ellipse, Smooth>(pr, d, n, xnRow, zn, radiusMm, k);
}

template <bool Rotate, bool Ellipse>
void FoldRowSmooth(const RowPrimitive& pr, double* d, int n, const double* xnRow, double zn, double radiusMm,
                   double k) {
    if (k > 0) FoldRowBest<Rotate, Ellipse, true>(pr, d, n, xnRow, zn, radiusMm, k);
    else FoldRowBest<Rotate, Ellipse, false>(pr, d, n, xnRow, zn, radiusMm, k);
}

void FoldPrimitive(const RowPrimitive& pr, double* d, int n, const double* xnRow, double zn, double radiusMm,
                   double k) {
    if (pr.Rotate) {
        if (pr.Ellipse) FoldRowSmooth<true, true>(pr, d, n, xnRow, zn, radiusMm, k);
        else FoldRowSmooth<true, false>(pr, d, n, xnRow, zn, radiusMm, k);
    } else {
        if (pr.Ellipse) FoldRowSmooth<false, true>(pr, d, n, xnRow, zn, radiusMm, k);
        else FoldRowSmooth<false, false>(pr, d, n, xnRow, zn, radiusMm, k);
    }
}

// Bounds of values over a box of samples.
struct Range {
    double Lo, Hi;
};

// Range of |u| for u in [lo, hi].
Range MagnitudeRange(double lo, double hi) {
    const double a = std::fabs(lo), b = std::fabs(hi);
    return {lo <= 0 && hi >= 0 ? 0.0 : std::min(a, b), std::max(a, b)};
}

// The ranges of |p| and |q| (mm, turned with the primitive) over the samples with x in
// [xa, xb] and z in [za, zb], divided by the radius (xa <= xb, za <= zb). Rounding is
// monotone, so the samples' own p and q lie within those taken at the box's corners.
[[gnu::always_inline]] inline std::pair<Range, Range> MagnitudesOver(const RowPrimitive& pr, double xa, double xb,
                                                                     double za, double zb, double radiusMm) {
    double pa = (xa - pr.Cx) * radiusMm, pb = (xb - pr.Cx) * radiusMm;
    double qa = (za - pr.Cz) * radiusMm, qb = (zb - pr.Cz) * radiusMm;
    if (pr.Rotate) {
        const double c = pr.Cos, s = pr.Sin;
        const double pc0 = pa * c, pc1 = pb * c, qs0 = qa * s, qs1 = qb * s;
        const double ps0 = pa * s, ps1 = pb * s, qc0 = qa * c, qc1 = qb * c;
        const double ra = std::min(pc0, pc1) - std::max(qs0, qs1), rb = std::max(pc0, pc1) - std::min(qs0, qs1);
        const double ta = std::min(ps0, ps1) + std::min(qc0, qc1), tb = std::max(ps0, ps1) + std::max(qc0, qc1);
        pa = ra;
        pb = rb;
        qa = ta;
        qb = tb;
    }
    return {MagnitudeRange(pa, pb), MagnitudeRange(qa, qb)};
}

// No more than the primitive's distance (mm) where |p| and |q| are at least p and q: a
// rectangle's distance is at least the larger of |p| - w and |q| - h; an ellipse's, once
// outside it, at least its short axis times (k0 - 1), where k0, the length of
// (p / w, q / h), is at least the larger of |p| / w and |q| / h.
[[gnu::always_inline]] inline double LeastDistanceFrom(const RowPrimitive& pr, double p, double q) {
    if (!pr.Ellipse) return std::max(p - pr.W, q - pr.H);
    const double k0 = std::max(p * pr.InvW, q * pr.InvH);
    return k0 > 1 ? pr.ShortAxis * (k0 - 1) : -std::numeric_limits<double>::infinity();
}

// The same at any sample of row zn with x in [xa, xb] (divided by the radius, xa <= xb).
double LeastDistance(const RowPrimitive& pr, double xa, double xb, double zn, double radiusMm) {
    const auto [p, q] = MagnitudesOver(pr, xa, xb, zn, zn, radiusMm);
    return LeastDistanceFrom(pr, p.Lo, q.Lo);
}

// Bounds of the values FoldRow takes for a primitive at the samples with x in [xa, xb] and z
// in [za, zb] (divided by the radius), or false where even its least value there stays
// skipFrom or more. Rounding is monotone, so the steps that only rise or only fall with
// their inputs keep exact bounds; the widening covers the rest (a few units in the last
// place of the samples' own steps, and products taken for their quotients).
bool PrimitiveRange(const RowPrimitive& pr, double xa, double xb, double za, double zb, double radiusMm,
                    double skipFrom, Range& out) {
    const auto [p, q] = MagnitudesOver(pr, xa, xb, za, zb, radiusMm);
    if (LeastDistanceFrom(pr, p.Lo, q.Lo) >= skipFrom) return false;
    const double w = pr.W, h = pr.H;
    double scale = 1 + w + h;
    Range v;
    if (!pr.Ellipse) {
        auto at = [&](double ex, double ez) {
            const double ox = std::max(ex, 0.0), oz = std::max(ez, 0.0);
            return std::sqrt(ox * ox + oz * oz) + std::min(std::max(ex, ez), 0.0);
        };
        v = {at(p.Lo - w, q.Lo - h), at(p.Hi - w, q.Hi - h)};
    } else {
        // k0 / k1 lies between the axes, so the value is that ratio times k0 - 1.
        const double shortAxis = pr.ShortAxis, longAxis = pr.LongAxis;
        const double xLo = p.Lo * pr.InvW, zLo = q.Lo * pr.InvH, xHi = p.Hi * pr.InvW, zHi = q.Hi * pr.InvH;
        const double sLo = xLo * xLo + zLo * zLo, sHi = xHi * xHi + zHi * zHi;
        const double k0Lo = std::sqrt(sLo), k0Hi = std::sqrt(sHi);
        const double gxLo = p.Lo * pr.InvW2, gzLo = q.Lo * pr.InvH2, gxHi = p.Hi * pr.InvW2, gzHi = q.Hi * pr.InvH2;
        const double k1Lo = std::sqrt(gxLo * gxLo + gzLo * gzLo), k1Hi = std::sqrt(gxHi * gxHi + gzHi * gzHi);
        v.Lo = (k0Lo >= 1 ? shortAxis : longAxis) * (k0Lo - 1);
        v.Hi = (k0Hi >= 1 ? longAxis : shortAxis) * (k0Hi - 1);
        if (k1Lo >= 1e-12) {
            // k0 (k0 - 1) is least at k0 = 1/2, most at an end.
            const double nA = k0Lo * (k0Lo - 1), nB = k0Hi * (k0Hi - 1);
            const double nLo = k0Lo <= 0.5 && k0Hi >= 0.5 ? -0.25 : std::min(nA, nB), nHi = std::max(nA, nB);
            const double rLo = 1 / k1Lo, rHi = 1 / k1Hi;
            v.Lo = std::max(v.Lo, std::min(nLo * rLo, nLo * rHi));
            v.Hi = std::min(v.Hi, std::max(nHi * rLo, nHi * rHi));
        }
        if (sLo < 1e-12 || k1Lo < 1e-12) {
            v.Lo = std::min(v.Lo, -shortAxis);
            v.Hi = std::max(v.Hi, -shortAxis);
        }
        scale += longAxis * k0Hi;
    }
    const double e = 1e-9 * (scale + std::fabs(v.Lo) + std::fabs(v.Hi));
    out = {v.Lo - e, v.Hi + e};
    return true;
}

// Bounds of the field over such a box before the row's cuts, folded as the samples are (the
// smooth minimum rises with each input); false where they would not be finite and moderate.
bool FieldRange(const std::vector<RowPrimitive>& prims, double xa, double xb, double za, double zb,
                double radiusMm, double k, Range& out) {
    constexpr double Moderate = 1e8;
    const double width = k > 0 ? k : 0;
    // SmoothMinInline with a product for its quotient, as bounds need not round alike.
    const double inverse = k > 0 ? 1 / k : 0;
    auto smoothMin = [&](double a, double b) {
        if (!(k > 0)) return std::min(a, b);
        const double g = std::max(k - std::fabs(a - b), 0.0) * inverse;
        return std::min(a, b) - g * g * k * 0.25;
    };
    // The field starts at 1e9, which the first primitive replaces (it lies farther than k below).
    Range f;
    if (prims.empty() || !PrimitiveRange(prims[0], xa, xb, za, zb, radiusMm, Moderate, f)) return false;
    if (!(f.Lo > -Moderate && f.Hi < Moderate)) return false;
    for (size_t i = 1; i < prims.size(); ++i) {
        // A primitive past the field's upper bound by the width (and the rounding) leaves every
        // sample as it is.
        const double skipFrom = f.Hi + width + 1e-6 * (1 + std::fabs(f.Hi) + width);
        Range v;
        if (!PrimitiveRange(prims[i], xa, xb, za, zb, radiusMm, skipFrom, v)) continue;
        if (!(v.Lo > -Moderate && v.Hi < Moderate)) return false;
        f.Lo = smoothMin(f.Lo, v.Lo);
        f.Hi = smoothMin(f.Hi, v.Hi);
        const double e = 1e-9 * (1 + std::fabs(f.Lo) + std::fabs(f.Hi) + width);
        f.Lo -= e;
        f.Hi += e;
    }
    out = f;
    return true;
}

int QualityRow(MeshQuality q) {
    int v = static_cast<int>(q);
    return v >= 0 && v <= 4 ? v : -1;
}

}  // namespace

const std::vector<int>& SdfLoftService::TriangleRow(int mask) {
    return GetTables().Tri.at(static_cast<size_t>(mask));
}

std::pair<int, int> SdfLoftService::TetraEdge(int edge) {
    const auto& e = GetTables().Edge.at(static_cast<size_t>(edge));
    return {e[0], e[1]};
}

int SdfLoftService::GridSizeFor(MeshQuality q) {
    static constexpr int rows[] = {48, 96, 144, 192, 256};
    int r = QualityRow(q);
    return r < 0 ? 96 : rows[r];
}

int SdfLoftService::VerticalFactorFor(MeshQuality q) {
    static constexpr int rows[] = {1, 1, 4, 5, 6};
    int r = QualityRow(q);
    return r < 0 ? 1 : rows[r];
}

int SdfLoftService::BaseSmoothingFor(MeshQuality q) {
    static constexpr int rows[] = {1, 2, 8, 10, 12};
    int r = QualityRow(q);
    return r < 0 ? 2 : rows[r];
}

int64_t SdfLoftService::SampleBudget(int n, int factor) {
    const double budget = 4.0 * n * static_cast<double>(n) * n * std::max(factor, 1);
    return static_cast<int64_t>(std::min(budget, static_cast<double>(MaxSamples)));
}

SdfLoftService::GridPlan SdfLoftService::PlanGrid(int n, int factor, double heightMm, double radiusMm) {
    GridPlan plan;
    if (n < 1 || n > MaxAxisSamples || !(heightMm > 0) || !(radiusMm > 0)) return plan;
    const double budget = static_cast<double>(SampleBudget(n, factor));
    const double f = std::max(factor, 1);
    auto rows = [&](int cols) { return std::max(8.0, RoundHalfEven(cols * (1.1 * heightMm / (2.3 * radiusMm)) * f)); };
    auto samples = [&](int cols) { return static_cast<double>(cols) * cols * rows(cols); };
    // Never coarser than 16 columns (or the size asked for, when smaller): past
    // that the shape is lost and the outline loft serves better.
    const int floor = std::min(n, 16);
    int cols = n;
    if (samples(cols) > budget) {
        // Samples grow with the cube of the columns once the rows pass their minimum.
        cols = std::max(floor, static_cast<int>(n * std::cbrt(budget / samples(n))));
        while (cols > floor && samples(cols) > budget) --cols;
    }
    const double ny = rows(cols);
    if (samples(cols) > budget || ny > static_cast<double>(MaxAxisSamples)) return plan;
    plan.N = cols;
    plan.Ny = static_cast<int>(ny);
    plan.Fits = true;
    return plan;
}

double SdfLoftService::SmoothMin(double a, double b, double k) { return SmoothMinInline(a, b, k); }

double SdfLoftService::PrimitiveSdfRaw(LoftPrimitiveShape shape, double centerX, double centerZ, double width,
                                       double height, double rotationDeg, double x, double z, double radiusMm) {
    return Evaluate(Prepare(shape, centerX, centerZ, width, height, rotationDeg, radiusMm), x, z, radiusMm);
}

double SdfLoftService::PrimitiveSdfMm(const LoftPrimitive& p, double x, double z, double radiusMm) {
    return PrimitiveSdfRaw(p.Shape, p.CenterX, p.CenterZ, p.Width, p.Height, p.RotationDeg, x, z, radiusMm);
}

double SdfLoftService::MorphedPrimitiveSdfMm(const PrimitiveCorrespondence& c, double x, double z, double t,
                                             double radiusMm) {
    return Evaluate(PrepareMorphed(c, t, radiusMm), x, z, radiusMm);
}

double SdfLoftService::LayerSdfMm(const DrawnCrossSection* layer, double x, double z, double radiusMm) {
    if (layer == nullptr || layer->Primitives.empty()) return 1e9;
    double d = std::numeric_limits<double>::infinity();
    for (const auto& p : layer->Primitives) d = std::min(d, PrimitiveSdfMm(p, x, z, radiusMm));
    return d;
}

double SdfLoftService::SquaredCentreDistance(const LoftPrimitive& a, const LoftPrimitive& b) {
    double dx = a.CenterX - b.CenterX, dz = a.CenterZ - b.CenterZ;
    return dx * dx + dz * dz;
}

const LoftPrimitive& SdfLoftService::NearestPrimitive(const std::vector<LoftPrimitive>& list,
                                                      const LoftPrimitive& target) {
    if (list.empty()) throw std::invalid_argument("NearestPrimitive needs a non-empty list");
    size_t best = 0;
    double bestD = SquaredCentreDistance(list[0], target);
    for (size_t i = 1; i < list.size(); ++i) {
        double d = SquaredCentreDistance(list[i], target);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return list[best];
}

std::vector<SdfLoftService::PrimitiveCorrespondence> SdfLoftService::BuildCorrespondences(
    const std::vector<LoftPrimitive>& lower, const std::vector<LoftPrimitive>& upper) {
    std::vector<PrimitiveCorrespondence> out;
    if (lower.empty() && upper.empty()) return out;
    if (lower.empty()) {
        for (const auto& u : upper) out.emplace_back(u, u);
        return out;
    }
    if (upper.empty()) {
        for (const auto& l : lower) out.emplace_back(l, l);
        return out;
    }
    std::vector<char> usedLower(lower.size(), 0), usedUpper(upper.size(), 0);
    auto indexIn = [](const std::vector<LoftPrimitive>& list, const LoftPrimitive& p) {
        return static_cast<size_t>(&p - list.data());
    };
    if (lower.size() > upper.size()) {
        for (size_t i = 0; i < lower.size(); ++i) {
            const LoftPrimitive& n = NearestPrimitive(upper, lower[i]);
            out.emplace_back(lower[i], n);
            usedLower[i] = 1;
            usedUpper[indexIn(upper, n)] = 1;
        }
        for (size_t j = 0; j < upper.size(); ++j)
            if (!usedUpper[j]) out.emplace_back(NearestPrimitive(lower, upper[j]), upper[j]);
    } else {
        for (size_t j = 0; j < upper.size(); ++j) {
            const LoftPrimitive& n = NearestPrimitive(lower, upper[j]);
            out.emplace_back(n, upper[j]);
            usedUpper[j] = 1;
            usedLower[indexIn(lower, n)] = 1;
        }
        for (size_t i = 0; i < lower.size(); ++i)
            if (!usedLower[i]) out.emplace_back(lower[i], NearestPrimitive(upper, lower[i]));
    }
    return out;
}

std::vector<SdfLoftService::LayerPair> SdfLoftService::BuildLayerPairs(
    const std::vector<const DrawnCrossSection*>& layers) {
    std::vector<LayerPair> pairs;
    for (size_t i = 0; i + 1 < layers.size(); ++i) {
        LayerPair p;
        p.Lower = layers[i];
        p.Upper = layers[i + 1];
        p.LowerHeight = layers[i]->HeightRatio;
        p.UpperHeight = layers[i + 1]->HeightRatio;
        p.Correspondences = BuildCorrespondences(layers[i]->Primitives, layers[i + 1]->Primitives);
        pairs.push_back(std::move(p));
    }
    return pairs;
}

void SdfLoftService::ResolvePairBracket(const std::vector<LayerPair>& pairs,
                                        const std::vector<const DrawnCrossSection*>& layers, double h,
                                        LayerPair& pair, double& t) {
    if (pairs.empty()) {
        pair = LayerPair{};
        pair.Lower = pair.Upper = layers.empty() ? nullptr : layers[0];
        t = 0;
        return;
    }
    if (h <= pairs.front().LowerHeight) {
        pair = pairs.front();
        t = 0;
        return;
    }
    if (h >= pairs.back().UpperHeight) {
        pair = pairs.back();
        t = 1;
        return;
    }
    for (const auto& p : pairs) {
        if (p.LowerHeight <= h && h <= p.UpperHeight) {
            pair = p;
            t = (h - p.LowerHeight) / std::max(p.UpperHeight - p.LowerHeight, 1e-9);
            return;
        }
    }
    pair = pairs.back();
    t = 1;
}

void SdfLoftService::ResolveLayerBracket(const std::vector<const DrawnCrossSection*>& layers, double h,
                                         const DrawnCrossSection*& lower, const DrawnCrossSection*& upper,
                                         double& t) {
    lower = upper = nullptr;
    t = 0;
    if (layers.empty()) return;
    if (h <= layers.front()->HeightRatio) {
        lower = upper = layers.front();
        return;
    }
    if (h >= layers.back()->HeightRatio) {
        lower = upper = layers.back();
        return;
    }
    for (size_t i = 0; i + 1 < layers.size(); ++i) {
        double lo = layers[i]->HeightRatio, hi = layers[i + 1]->HeightRatio;
        if (lo <= h && h <= hi) {
            lower = layers[i];
            upper = layers[i + 1];
            t = (h - lo) / std::max(hi - lo, 1e-9);
            return;
        }
    }
    lower = upper = layers.back();
}

namespace {

// One slab of cell rows [Row0, Row1) marched on its own. Its vertices are
// numbered in the order a serial march creates them; the edges in the slab's
// bottom grid layer belong to the slab below (its cells meet them first), so
// an index naming one carries ForeignBit and the edge's place in that layer.
struct Slab {
    int Row0 = 0, Row1 = 0;
    std::vector<double> Vertices;
    std::vector<uint32_t> Indices;
    // Vertex numbers of the edges within the top grid layer, by
    // (cz * nx + cx) * 3 + k for the in-layer directions x, z and x + z.
    std::vector<uint32_t> Top;
};

constexpr uint32_t ForeignBit = 0x80000000u;
constexpr uint32_t NoVertex = 0xFFFFFFFFu;

// In-layer place of an edge direction (x: 1, z: 4, x + z: 5); -1 for the rest.
constexpr int InLayerSlot(int code) { return code == 1 ? 0 : code == 4 ? 1 : code == 5 ? 2 : -1; }

struct Grid {
    const float* Values;
    int Nx, Ny, Nz;
    double X0, Y0, Z0, Dx, Dy, Dz;
};

// Bit ix of row iz set where the sample is inside (negative). Wide: eight samples at a
// time with the comparison `< 0` itself (-0 and NaN are not inside).
template <bool Wide>
#ifdef __SSE2__
[[gnu::target("avx")]]
#endif
void InsideBitsOf(const Grid& g, int iy, std::vector<uint64_t>& bits, size_t words) {
    const size_t nx = static_cast<size_t>(g.Nx);
    for (int iz = 0; iz < g.Nz; ++iz) {
        const float* row = g.Values + (static_cast<size_t>(iy) * static_cast<size_t>(g.Nz) + static_cast<size_t>(iz)) * nx;
        uint64_t* out = bits.data() + static_cast<size_t>(iz) * words;
        for (size_t w = 0; w < words; ++w) {
            const size_t b = w * 64, e = std::min(nx, b + 64);
            uint64_t word = 0;
            size_t ix = b;
#ifdef __SSE2__
            if constexpr (Wide)
                for (; ix + 8 <= e; ix += 8) {
                    const __m256 less = _mm256_cmp_ps(_mm256_loadu_ps(row + ix), _mm256_setzero_ps(), _CMP_LT_OQ);
                    word |= static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_ps(less))) << (ix - b);
                }
#endif
            for (; ix < e; ++ix) word |= static_cast<uint64_t>(row[ix] < 0) << (ix - b);
            out[w] = word;
        }
    }
}

void InsideBits(const Grid& g, int iy, std::vector<uint64_t>& bits, size_t words) {
#ifdef __SSE2__
    if (HasAvx) return InsideBitsOf<true>(g, iy, bits, words);
#endif
    InsideBitsOf<false>(g, iy, bits, words);
}

void MarchSlab(const Grid& g, Slab& slab, bool foreignBottom) {
    const Tables& tab = GetTables();
    const int nx = g.Nx, nz = g.Nz;
    const size_t sx = 1, sz = static_cast<size_t>(nx), sy = static_cast<size_t>(nx) * static_cast<size_t>(nz);
    std::vector<double>& verts = slab.Vertices;
    std::vector<uint32_t>& idx = slab.Indices;
    verts.reserve(65536);
    idx.reserve(65536);
    // Room for more output: past the first rows, what they made scaled to the whole slab and
    // a quarter more, so that the arrays move once or twice instead of at every doubling
    // (each move also fills fresh pages).
    int rowsDone = 0;
    const int rows = slab.Row1 - slab.Row0;
    auto Grow = [&](auto& v, size_t more) {
        size_t want = 2 * v.capacity() + more;
        if (rowsDone > 0)
            want = std::max(want, static_cast<size_t>(static_cast<double>(v.size()) * rows / rowsDone * 1.25) + more);
        ReserveOutput(v, want);
    };

    // The edge cache: an edge is named by its start corner and the axes it
    // crosses. Edges start on the cell row's lower or upper grid layer, so two
    // layers of slots (by layer parity) suffice; a slot is valid when its tag
    // names the layer it was written for.
    struct Slot {
        uint32_t Vertex;
        uint32_t Tag;  // layer + 1; 0 = never written
    };
    const size_t layerSlots = static_cast<size_t>(nx) * static_cast<size_t>(nz) * 8;
    std::vector<Slot> slots(layerSlots * 2, Slot{0, 0});

    std::array<double, 8> val{};
    // The cell's lowest corner; corner c lies (c & 1, (c >> 1) & 1, (c >> 2) & 1) from it.
    int cellX = 0, cellY = 0, cellZ = 0;
    const uint32_t bottom = static_cast<uint32_t>(slab.Row0);

    auto edgeVertex = [&](int lo, int hi) -> uint32_t {
        if (lo > hi) std::swap(lo, hi);
        // The axes the edge crosses are the corner bits that differ; lo is the start corner.
        const int code = lo ^ hi;
        const int lx = cellX + (lo & 1), ly = cellY + ((lo >> 1) & 1), lz = cellZ + ((lo >> 2) & 1);
        const uint32_t layer = static_cast<uint32_t>(ly);
        const size_t place = static_cast<size_t>(lz) * static_cast<size_t>(nx) + static_cast<size_t>(lx);
        if (foreignBottom && layer == bottom && (code & 2) == 0)
            return ForeignBit | static_cast<uint32_t>(place * 3 + static_cast<size_t>(InLayerSlot(code)));
        Slot& s = slots[(layer & 1u) * layerSlots + place * 8 + static_cast<size_t>(code)];
        if (s.Tag == layer + 1) return s.Vertex;
        double vlo = val[lo], vhi = val[hi];
        double t = std::fabs(vhi - vlo) < 1e-12 ? 0.5 : -vlo / (vhi - vlo);
        t = std::clamp(t, 0.0, 1.0);
        const int hx = cellX + (hi & 1), hy = cellY + ((hi >> 1) & 1), hz = cellZ + ((hi >> 2) & 1);
        double px = g.X0 + lx * g.Dx, py = g.Y0 + ly * g.Dy, pz = g.Z0 + lz * g.Dz;
        double qx = g.X0 + hx * g.Dx, qy = g.Y0 + hy * g.Dy, qz = g.Z0 + hz * g.Dz;
        uint32_t number = static_cast<uint32_t>(verts.size() / 3);
        if (verts.size() + 3 > verts.capacity()) Grow(verts, 3);
        verts.push_back(px + (qx - px) * t);
        verts.push_back(py + (qy - py) * t);
        verts.push_back(pz + (qz - pz) * t);
        s.Vertex = number;
        s.Tag = layer + 1;
        return number;
    };

    // Inside bits of the row's two grid layers: a cell whose eight corners
    // agree is skipped from the bits alone, a word of 64 cells at a time.
    const size_t words = (static_cast<size_t>(nx) + 63) / 64;
    std::vector<uint64_t> lowerBits(words * static_cast<size_t>(nz)), upperBits(words * static_cast<size_t>(nz));
    InsideBits(g, slab.Row0, upperBits, words);
    // Cells of word w: ix = 64 w + bit, for ix < nx - 1 only.
    auto cellsOf = [&](size_t w) {
        const int64_t left = int64_t{nx - 1} - static_cast<int64_t>(w * 64);
        return left >= 64 ? ~uint64_t{0} : left <= 0 ? uint64_t{0} : (uint64_t{1} << left) - 1;
    };

    for (int iy = slab.Row0; iy < slab.Row1; ++iy, ++rowsDone) {
        std::swap(lowerBits, upperBits);
        InsideBits(g, iy + 1, upperBits, words);
        for (int iz = 0; iz + 1 < nz; ++iz) {
            const uint64_t* r0 = lowerBits.data() + static_cast<size_t>(iz) * words;
            const uint64_t* r1 = r0 + words;
            const uint64_t* r2 = upperBits.data() + static_cast<size_t>(iz) * words;
            const uint64_t* r3 = r2 + words;
            for (size_t w = 0; w < words; ++w) {
                const uint64_t any = r0[w] | r1[w] | r2[w] | r3[w];
                const uint64_t all = r0[w] & r1[w] & r2[w] & r3[w];
                const bool more = w + 1 < words;
                const uint64_t anyNext = (any >> 1) | (more ? (r0[w + 1] | r1[w + 1] | r2[w + 1] | r3[w + 1]) << 63 : 0);
                const uint64_t allNext = (all >> 1) | (more ? (r0[w + 1] & r1[w + 1] & r2[w + 1] & r3[w + 1]) << 63 : 0);
                // A cell straddles the level unless all its corners are inside or all outside.
                uint64_t active = (any | anyNext) & ~(all & allNext) & cellsOf(w);
                while (active != 0) {
                    const int ix = static_cast<int>(w * 64) + std::countr_zero(active);
                    active &= active - 1;
                    const size_t base = static_cast<size_t>(ix) * sx + static_cast<size_t>(iz) * sz +
                                        static_cast<size_t>(iy) * sy;
                    cellX = ix;
                    cellY = iy;
                    cellZ = iz;
                    for (int c = 0; c < 8; ++c) {
                        int ox = c & 1, oy = (c >> 1) & 1, oz = (c >> 2) & 1;
                        val[c] = static_cast<double>(g.Values[base + ox * sx + oz * sz + oy * sy]);
                    }
                    for (const auto& tet : tab.Tetra) {
                        int mask = (val[tet[0]] < 0 ? 1 : 0) | (val[tet[1]] < 0 ? 2 : 0) |
                                   (val[tet[2]] < 0 ? 4 : 0) | (val[tet[3]] < 0 ? 8 : 0);
                        if (mask == 0 || mask == 15) continue;
                        const auto& row = tab.Tri[static_cast<size_t>(mask)];
                        if (idx.size() + 6 > idx.capacity()) Grow(idx, 6);
                        for (size_t k = 0; k + 2 < row.size(); k += 3) {
                            for (size_t m = 0; m < 3; ++m) {
                                const auto& e = tab.Edge[static_cast<size_t>(row[k + m])];
                                idx.push_back(
                                    edgeVertex(tet[static_cast<size_t>(e[0])], tet[static_cast<size_t>(e[1])]));
                            }
                        }
                    }
                }
            }
        }
    }

    // The top layer's in-layer edges, for the slab above.
    const uint32_t top = static_cast<uint32_t>(slab.Row1);
    slab.Top.assign(static_cast<size_t>(nx) * static_cast<size_t>(nz) * 3, NoVertex);
    const Slot* layer = slots.data() + (top & 1u) * layerSlots;
    for (size_t place = 0; place < static_cast<size_t>(nx) * static_cast<size_t>(nz); ++place)
        for (int code : {1, 4, 5}) {
            const Slot& s = layer[place * 8 + static_cast<size_t>(code)];
            if (s.Tag == top + 1) slab.Top[place * 3 + static_cast<size_t>(InLayerSlot(code))] = s.Vertex;
        }
}

SdfLoftMeshResult MarchGrid(const Grid& g);

}  // namespace

SdfLoftMeshResult SdfLoftService::MarchingTetrahedra(const std::vector<float>& grid, int nx, int ny, int nz,
                                                     double x0, double y0, double z0, double dx, double dy,
                                                     double dz) {
    if (nx < 0 || ny < 0 || nz < 0 ||
        static_cast<int64_t>(grid.size()) != int64_t{nx} * int64_t{ny} * int64_t{nz}) {
        SdfLoftMeshResult result;
        result.Refuse(ErrorKind::InvalidData, "The distance grid does not hold nx * ny * nz samples.");
        return result;
    }
    return MarchGrid(Grid{grid.data(), nx, ny, nz, x0, y0, z0, dx, dy, dz});
}

namespace {

// The grid holds nx * ny * nz samples.
SdfLoftMeshResult MarchGrid(const Grid& g) {
    SdfLoftMeshResult result;
    const int nx = g.Nx, ny = g.Ny, nz = g.Nz;
    if (nx < 2 || ny < 2 || nz < 2) return result;
    if (nx > SdfLoftService::MaxAxisSamples || ny > SdfLoftService::MaxAxisSamples ||
        nz > SdfLoftService::MaxAxisSamples) {
        result.Refuse(ErrorKind::TooLarge, "The distance grid is too large.");
        return result;
    }

    // Slabs of cell rows march in parallel; the vertices are then numbered slab
    // after slab, which is the serial order, so the mesh does not depend on the
    // number of slabs. A layer too large to name its edges in 31 bits is one slab.
    const size_t layerEdges = static_cast<size_t>(nx) * static_cast<size_t>(nz) * 3;
    const size_t rows = static_cast<size_t>(ny - 1);
    // Several slabs per thread, taken as threads come free: the cells with
    // work (those the surface passes) are not spread evenly over the rows. At
    // most 32 (or one per thread), as each keeps a layer of edge numbers.
    const size_t threads = DefaultThreadCount();
    const size_t wanted = threads == 1 ? 1 : std::max<size_t>(threads, std::min<size_t>(4 * threads, 32));
    const size_t slabCount = layerEdges < ForeignBit ? std::min(wanted, rows) : 1;
    std::vector<Slab> slabs(slabCount);
    for (size_t k = 0; k < slabCount; ++k) {
        slabs[k].Row0 = static_cast<int>(k * rows / slabCount);
        slabs[k].Row1 = static_cast<int>((k + 1) * rows / slabCount);
    }
    ParallelFor(slabCount, [&](size_t k) { MarchSlab(g, slabs[k], k > 0); }, static_cast<unsigned>(slabCount));

    size_t vertexCount = 0, indexCount = 0;
    std::vector<uint32_t> first(slabCount);
    for (size_t k = 0; k < slabCount; ++k) {
        first[k] = static_cast<uint32_t>(vertexCount);
        vertexCount += slabs[k].Vertices.size() / 3;
        indexCount += slabs[k].Indices.size();
    }
    // The first slab's numbers are final already: its arrays become the mesh's.
    result.Vertices = std::move(slabs[0].Vertices);
    result.Indices = std::move(slabs[0].Indices);
    ReserveOutput(result.Vertices, vertexCount * 3);
    ReserveOutput(result.Indices, indexCount);
    std::vector<uint32_t> block;
    for (size_t k = 1; k < slabCount; ++k) {
        Slab& slab = slabs[k];
        result.Vertices.insert(result.Vertices.end(), slab.Vertices.begin(), slab.Vertices.end());
        std::vector<double>().swap(slab.Vertices);
        const uint32_t own = first[k];
        const uint32_t below = k > 0 ? first[k - 1] : 0;
        const std::vector<uint32_t>* top = k > 0 ? &slabs[k - 1].Top : nullptr;
        constexpr size_t Block = 8192;
        for (size_t b = 0; b < slab.Indices.size(); b += Block) {
            const size_t n = std::min(Block, slab.Indices.size() - b);
            AppendRow(result.Indices, block, n, [&](uint32_t* out) {
                for (size_t i = 0; i < n; ++i) {
                    const uint32_t v = slab.Indices[b + i];
                    if ((v & ForeignBit) == 0) {
                        out[i] = v + own;
                    } else {
                        const uint32_t shared = (*top)[v & ~ForeignBit];
                        assert(shared != NoVertex);
                        out[i] = shared + below;
                    }
                }
            });
        }
    }
    return result;
}

}  // namespace

SdfLoftMeshResult SdfLoftService::Generate(const Models::CeramicModel& model, MeshQuality quality,
                                           int resolution, bool uncrossed) const {
    SdfLoftMeshResult empty;
    try {
        std::vector<const DrawnCrossSection*> layers;
        for (const auto& l : model.DrawnLayers)
            if (!l.Primitives.empty()) layers.push_back(&l);
        std::stable_sort(layers.begin(), layers.end(),
                         [](const DrawnCrossSection* a, const DrawnCrossSection* b) {
                             return a->HeightRatio < b->HeightRatio;
                         });
        if (layers.size() < 2) return empty;
        for (const auto* l : layers) {
            if (!std::isfinite(l->HeightRatio)) {
                empty.Refuse(ErrorKind::InvalidData, "A loft layer has no valid height.");
                return empty;
            }
        }

        int n = resolution >= 1 ? resolution : GridSizeFor(quality);
        const double scale = model.ScaleUniform;
        const double D = std::max(model.Diameter * model.ScaleX * scale, 1.0);
        const double Dz = std::max(model.Diameter * model.ScaleZ * scale, 1.0);
        const double H = std::max(model.Height * model.ScaleY * scale, 1.0);
        if (!std::isfinite(D) || !std::isfinite(H) || !std::isfinite(Dz)) {
            empty.Refuse(ErrorKind::InvalidData, "The vessel's size is not a finite number.");
            return empty;
        }
        const double R = D / 2;
        const int factor = VerticalFactorFor(quality);
        const GridPlan plan = PlanGrid(n, factor, H, R);
        if (!plan.Fits) {
            empty.Refuse(ErrorKind::TooLarge, "The distance-field grid for this design would be too large.");
            return empty;
        }
        const int ny = plan.Ny;
        const double samples = static_cast<double>(plan.N) * static_cast<double>(plan.N) * ny;
        n = plan.N;

        const double dx = 2.3 * R / std::max(1, n - 1);
        const double dz = dx;
        const double dy = 1.1 * H / std::max(1, ny - 1);
        const double x0 = -1.15 * R, y0 = -0.05 * H, z0 = -1.15 * R;

        double wall = Models::FieldWallMm(model);
        const double floorMm = std::max(model.BottomThickness, 0.0);
        if (model.ClosedSolid && wall < 1.5 * dx) wall = 1.5 * dx;
        if (!std::isfinite(wall) || !std::isfinite(floorMm)) {
            empty.Refuse(ErrorKind::InvalidData, "The wall or floor thickness is not a finite number.");
            return empty;
        }

        const std::vector<LayerPair> pairs = BuildLayerPairs(layers);
        size_t widest = 0;
        for (const auto& p : pairs) widest = std::max(widest, p.Correspondences.size());
        if (samples * static_cast<double>(widest) > MaxEvaluations) {
            empty.Refuse(ErrorKind::TooLarge, "This design has too many primitives in its layers for the distance-field loft.");
            return empty;
        }
        const double s = std::clamp(std::isfinite(model.LoftSmoothness) ? model.LoftSmoothness : 0.0, 0.0, 1.0);
        const double kMax = 0.3 * R;

        const size_t rowSize = static_cast<size_t>(n) * static_cast<size_t>(n);
        // Every sample is written below: the grid is not cleared first.
        const size_t gridSamples = rowSize * static_cast<size_t>(ny);
        // Bytes, as the smoothing's neighbour lists take the memory once the grid is marched.
        const size_t gridBytes = gridSamples * sizeof(float);
        std::unique_ptr<std::byte[]> gridBuffer(new std::byte[gridBytes]);
        AdviseHugePages(gridBuffer.get(), gridBytes);
        float* const grid = reinterpret_cast<float*>(gridBuffer.get());
        const bool closed = model.ClosedSolid, openTop = model.OpenTop;

        std::vector<double> xnRow(static_cast<size_t>(n));
        for (int ix = 0; ix < n; ++ix) xnRow[static_cast<size_t>(ix)] = (x0 + ix * dx) / R;

        // A row's primitives morphed to its height, and its smoothing width.
        auto prepareRow = [&](int iy, std::vector<RowPrimitive>& prims) {
            LayerPair pair;
            double t = 0;
            ResolvePairBracket(pairs, layers, (y0 + iy * dy) / H, pair, t);
            if (s > 0) t = t + (t * t * (3 - 2 * t) - t) * s;
            prims.clear();
            for (const auto& c : pair.Correspondences) prims.push_back(PrepareMorphed(c, t, R));
            return kMax * (1 - std::pow(2 * t - 1, 16));
        };
        auto zOf = [&](int iz) { return (z0 + iz * dz) / R; };
        // The floor, the top and a closed vessel's cavity cut into the primitives' field.
        auto cut = [&](double d, double y) {
            if (y > H) d = std::max(d, y - H);
            if (y < 0) d = std::max(d, -y);
            if (closed) {
                double c = d + wall;
                if (y < floorMm) c = std::max(c, floorMm - y);
                if (!openTop && y > H - wall) c = std::max(c, y - (H - wall));
                d = std::max(d, -c);
            }
            return d;
        };
        // Samples [b, e) of row iz, each with its exact value.
        auto exactRun = [&](const std::vector<RowPrimitive>& prims, double k, double y, int iz, int b, int e,
                            double* field, float* out) {
            const double zn = zOf(iz);
            std::fill(field + b, field + e, 1e9);
            // Piece by piece, a primitive that stays farther than the field so far by
            // the smoothing width leaves every sample as it is (the smooth minimum is
            // then the plain one), so it is skipped: the same values, far fewer
            // evaluations when the layer has many primitives.
            for (int pb = b; pb < e && !prims.empty(); pb += ReachPiece) {
                const int m = std::min(ReachPiece, e - pb);
                double* d = field + pb;
                FoldPrimitive(prims[0], d, m, xnRow.data() + pb, zn, R, k);
                double most = MostOfPiece(d, m);
                for (size_t i = 1; i < prims.size(); ++i) {
                    const RowPrimitive& p = prims[i];
                    const double least = LeastDistance(p, xnRow[static_cast<size_t>(pb)],
                                                       xnRow[static_cast<size_t>(pb + m - 1)], zn, R);
                    // Well past the rounding of both sides.
                    const double margin = 1e-6 * (1 + std::fabs(least) + std::fabs(most));
                    if (least - most >= (k > 0 ? k : 0) + margin) continue;
                    FoldPrimitive(p, d, m, xnRow.data() + pb, zn, R, k);
                    if (i + 1 < prims.size()) most = MostOfPiece(d, m);
                }
            }
            float* row = out + static_cast<size_t>(iz) * static_cast<size_t>(n);
            for (int ix = b; ix < e; ++ix) row[ix] = static_cast<float>(cut(field[ix], y));
        };
        // Which side of the surface every sample of a box lies on, from the bounds of the
        // field there: 1 outside, -1 inside, 0 not known.
        auto sideOf = [&](const Range& f, double y) {
            double lo = f.Lo, hi = f.Hi;
            if (y > H) lo = std::max(lo, y - H), hi = std::max(hi, y - H);
            if (y < 0) lo = std::max(lo, -y), hi = std::max(hi, -y);
            const double m = 1e-6 * (1 + std::fabs(lo) + std::fabs(hi) + std::fabs(y) + H + wall + floorMm);
            if (lo > m) return 1;
            if (!closed) return hi < -m ? -1 : 0;
            double a = -std::numeric_limits<double>::infinity();
            if (y < floorMm) a = floorMm - y;
            if (!openTop && y > H - wall) a = std::max(a, y - (H - wall));
            // Inside the shell: the field is below zero and the cavity's own, past the wall, above.
            if (hi < -m && std::max(lo + wall, a) > m) return -1;
            if (std::max(hi + wall, a) < -m) return 1;
            return 0;
        };

        // The marching reads a sample's value only where a cell through the surface has it as
        // a corner, and elsewhere only its side. So boxes of a row whose bounds settle their
        // side keep a stand-in of that side; the rest get their values, and afterwards the
        // settled samples next to one of the other side (in any direction, the rows above and
        // below included) get theirs too. Every value the marching reads is the one computed
        // sample by sample, so the mesh is the same.
        const size_t words = (static_cast<size_t>(n) + 63) / 64;
        const size_t rowWords = words * static_cast<size_t>(n);
        std::unique_ptr<uint64_t[]> settled(new uint64_t[rowWords * static_cast<size_t>(ny)]);
        std::unique_ptr<uint64_t[]> inside(new uint64_t[rowWords * static_cast<size_t>(ny)]);
        const Grid field{grid, n, ny, n, x0, y0, z0, dx, dy, dz};
        constexpr int Box = 16, SmallBox = 8;
        const int smallBoxes = (n + SmallBox - 1) / SmallBox;
        // Rows are taken one at a time as threads come free: rows above the
        // top or through the floor cost less than those through the wall.
        auto sampleRow = [&](size_t iyIndex) {
            const int iy = static_cast<int>(iyIndex);
            const double y = y0 + iy * dy;
            std::vector<RowPrimitive> prims;
            prims.reserve(widest);
            const double k = prepareRow(iy, prims);
            float* out = grid + rowSize * iyIndex;
            uint64_t* settledRow = settled.get() + rowWords * iyIndex;
            std::fill(settledRow, settledRow + rowWords, uint64_t{0});
            std::vector<double> values(static_cast<size_t>(n));
            std::vector<char> open(static_cast<size_t>(smallBoxes) * (Box / SmallBox));
            auto settle = [&](int xa, int xb, int za, int zb) {
                Range f;
                if (!FieldRange(prims, xnRow[static_cast<size_t>(xa)], xnRow[static_cast<size_t>(xb - 1)], zOf(za),
                                zOf(zb - 1), R, k, f))
                    return false;
                const int side = sideOf(f, y);
                if (side == 0) return false;
                const float standIn = side > 0 ? 1e9f : -1e9f;
                const uint64_t bits = (xb - xa == 64 ? ~uint64_t{0} : ((uint64_t{1} << (xb - xa)) - 1)) << (xa % 64);
                for (int iz = za; iz < zb; ++iz) {
                    std::fill(out + static_cast<size_t>(iz) * n + xa, out + static_cast<size_t>(iz) * n + xb, standIn);
                    settledRow[static_cast<size_t>(iz) * words + static_cast<size_t>(xa / 64)] |= bits;
                }
                return true;
            };
            // A box not settled is split in four, down to the small boxes.
            auto settleOrSplit = [&](auto& self, int xa, int za, int size, int zb) -> void {
                if (settle(xa, std::min(xa + size, n), za, std::min(za + size, n))) return;
                if (size == SmallBox) {
                    open[static_cast<size_t>((za - zb) / SmallBox * smallBoxes + xa / SmallBox)] = 1;
                    return;
                }
                const int half = size / 2;
                for (int sz = za; sz < std::min(za + size, n); sz += half)
                    for (int sx = xa; sx < std::min(xa + size, n); sx += half) self(self, sx, sz, half, zb);
            };
            static_assert(64 % Box == 0, "a box's samples lie in one word");
            for (int zb = 0; zb < n; zb += Box) {
                std::fill(open.begin(), open.end(), char{0});
                for (int xb = 0; xb < n; xb += Box) settleOrSplit(settleOrSplit, xb, zb, Box, zb);
                for (int iz = zb; iz < std::min(zb + Box, n); ++iz) {
                    const char* o = open.data() + static_cast<size_t>((iz - zb) / SmallBox * smallBoxes);
                    for (int j = 0; j < smallBoxes;) {
                        if (!o[j]) {
                            ++j;
                            continue;
                        }
                        int e = j;
                        while (e < smallBoxes && o[e]) ++e;
                        exactRun(prims, k, y, iz, j * SmallBox, std::min(e * SmallBox, n), values.data(), out);
                        j = e;
                    }
                }
            }
            std::vector<uint64_t> bits(rowWords);
            InsideBits(field, iy, bits, words);
            std::copy(bits.begin(), bits.end(), inside.get() + rowWords * iyIndex);
        };
        ParallelForPieces(static_cast<size_t>(ny), 1, [&](size_t b, size_t e) {
            for (size_t iy = b; iy < e; ++iy) sampleRow(iy);
        });

        // Settled samples with a neighbour on the other side get their values. A row reads the
        // sides of the rows next to it and writes only its own values.
        const uint64_t lastWord = n % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (n % 64)) - 1;
        // The samples of a row of words with one of a side at most one sample away along x.
        auto spread = [&](const uint64_t* r, size_t w, bool side) {
            auto word = [&](size_t v) { return side ? r[v] : ~r[v] & (v + 1 == words ? lastWord : ~uint64_t{0}); };
            const uint64_t b = word(w);
            return b | (b << 1) | (b >> 1) | (w > 0 ? word(w - 1) >> 63 : 0) | (w + 1 < words ? word(w + 1) << 63 : 0);
        };
        auto finishRow = [&](size_t iyIndex) {
            const int iy = static_cast<int>(iyIndex);
            const uint64_t* settledRow = settled.get() + rowWords * iyIndex;
            if (std::all_of(settledRow, settledRow + rowWords, [](uint64_t b) { return b == 0; })) return;
            // Per row of the layer, the samples with one inside (outside) next to them along x
            // in this layer or the ones above and below; then the same over the rows next to it.
            std::vector<uint64_t> in(rowWords, 0), outside(rowWords, 0), need(rowWords);
            for (int jy = std::max(iy - 1, 0); jy <= std::min(iy + 1, ny - 1); ++jy) {
                const uint64_t* layer = inside.get() + rowWords * static_cast<size_t>(jy);
                for (size_t at = 0; at < rowWords; ++at) {
                    const uint64_t* r = layer + at / words * words;
                    in[at] |= spread(r, at % words, true);
                    outside[at] |= spread(r, at % words, false);
                }
            }
            bool needed = false;
            const uint64_t* own = inside.get() + rowWords * iyIndex;
            for (size_t at = 0; at < rowWords; ++at) {
                const size_t iz = at / words;
                uint64_t anyIn = in[at], anyOut = outside[at];
                if (iz > 0) anyIn |= in[at - words], anyOut |= outside[at - words];
                if (iz + 1 < static_cast<size_t>(n)) anyIn |= in[at + words], anyOut |= outside[at + words];
                need[at] = settledRow[at] & ((own[at] & anyOut) | (~own[at] & anyIn));
                needed |= need[at] != 0;
            }
            if (!needed) return;
            std::vector<RowPrimitive> prims;
            prims.reserve(widest);
            const double k = prepareRow(iy, prims);
            const double y = y0 + iy * dy;
            std::vector<double> values(static_cast<size_t>(n));
            float* out = grid + rowSize * iyIndex;
            // Groups of four samples, as the primitives are folded.
            auto groupNeeded = [&](int iz, int j) {
                const size_t at = static_cast<size_t>(iz) * words + static_cast<size_t>(j * 4 / 64);
                return ((need[at] >> (j * 4 % 64)) & 0xF) != 0;
            };
            const int groups = (n + 3) / 4;
            for (int iz = 0; iz < n; ++iz)
                for (int j = 0; j < groups;) {
                    if (!groupNeeded(iz, j)) {
                        ++j;
                        continue;
                    }
                    int e = j;
                    while (e < groups && groupNeeded(iz, e)) ++e;
                    exactRun(prims, k, y, iz, j * 4, std::min(e * 4, n), values.data(), out);
                    j = e;
                }
        };
        ParallelForPieces(static_cast<size_t>(ny), 1, [&](size_t b, size_t e) {
            for (size_t iy = b; iy < e; ++iy) finishRow(iy);
        });

        SdfLoftMeshResult mesh = MarchGrid(field);
        if (!mesh.Ok()) return mesh;
        if (!WithinMeshBudget(static_cast<int64_t>(mesh.Vertices.size() / 3))) {
            empty.Refuse(ErrorKind::TooLarge, MeshTooLargeError(static_cast<int64_t>(mesh.Vertices.size() / 3)));
            return empty;
        }

        const int iterations = BaseSmoothingFor(quality) + RoundToInt(s * 4);
        if (mesh.Indices.size() >= 12 && iterations > 0) {
            std::vector<double> marched;
            if (uncrossed) marched = mesh.Vertices;
            mesh.Vertices = LaplacianSmooth(std::move(mesh.Vertices), mesh.Indices, iterations, 0.5,
                                            std::span<std::byte>(gridBuffer.get(), gridBytes));
            gridBuffer.reset();
            if (uncrossed) UndoCrossingMoves(mesh.Vertices, marched, mesh.Indices);
        }

        // The field is sampled with the X scale on both horizontal axes; the Z scale
        // stretches the result like every other body.
        if (Dz != D) {
            const double zScale = Dz / D;
            for (size_t i = 2; i < mesh.Vertices.size(); i += 3) mesh.Vertices[i] *= zScale;
        }
        return mesh;
    } catch (const std::bad_alloc&) {
        empty.Refuse(ErrorKind::TooLarge, "Not enough memory for the distance-field loft.");
    } catch (const std::exception& e) {
        empty.Refuse(ErrorKind::InvalidData, e.what());
    }
    return empty;
}

bool SdfLoftService::SelfTest() const {
    try {
        Models::CeramicModel model;
        model.Mode = Models::ModelingMode::Loft;
        model.LoftingMode = Models::LoftingMode::Primitives;
        model.Diameter = 100;
        model.Height = 100;
        Models::DrawnCrossSection bottom, top;
        bottom.HeightRatio = 0;
        bottom.Primitives.push_back(LoftPrimitive{LoftPrimitiveShape::Ellipse, 0, 0, 0.5, 0.5, 0});
        top.HeightRatio = 1;
        top.Primitives.push_back(LoftPrimitive{LoftPrimitiveShape::Ellipse, 0, 0, 0.4, 0.4, 0});
        model.DrawnLayers = {bottom, top};
        SdfLoftMeshResult r = Generate(model, MeshQuality::Low, 16);
        return r.Ok() && r.Indices.size() >= 12;
    } catch (...) {
        return false;
    }
}

}  // namespace Kelmora::Services
