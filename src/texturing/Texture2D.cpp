// Two-dimensional cell patterns and the hashing and noise they share. Integer
// arithmetic wraps at 32 bits; cell indices come from floor() saturated to int.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/Numeric.h"
#include "texturing/EffectMath.h"
#include "texturing/TextureMapCoding.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

namespace {

using EffectMath::Clamp;
inline int FloorInt(double x) { return TruncToInt(std::floor(x)); }
// Testing the low bit of the unsigned value also works for negative rows, where a signed remainder
// of -3 by 2 would be -1 and not 1.
inline bool IsOdd(int r) { return (AsUInt32(r) & 1u) != 0; }

inline double HashBits(uint32_t bits) { return TextureService::Hash(AsInt32(bits)); }
// Three hashes of the same cell with different multipliers, so that one cell can draw separate
// values for its two offsets and its size. The products are unsigned because signed overflow would
// be undefined.
inline double H1(int i, int j) { return HashBits((AsUInt32(i) * 73856093u) ^ (AsUInt32(j) * 19349663u)); }
inline double H2(int i, int j) { return HashBits((AsUInt32(i) * 83492791u) ^ (AsUInt32(j) * 12582917u)); }
inline double H3(int i, int j) { return HashBits((AsUInt32(i) * 23491057u) ^ (AsUInt32(j) * 47189221u)); }

// Hexagon geometry shared by the hexagon and honeycomb cells.
inline double HexDistance(double u, double w) {
    // Row pitch of a hexagonal grid whose columns are 1 apart, half the square root of 3; odd rows
    // are shifted by half a column.
    double q = w / 0.8660254037844386;
    double off = IsOdd(FloorInt(q)) ? 0.5 : 0.0;
    double a = TextureService::Frac(u + off) - 0.5;
    double b = TextureService::Frac(q) - 0.5;
    // 0 at the centre of the cell and growing outward; HexCell places its edge at 0.5,
    // HoneycombCellCell starts its walls at 0.36.
    return std::max(std::fabs(b), 0.5 * std::fabs(a) + 0.866 * std::fabs(b));
}

}  // namespace

// ---- shared operations ---------------------------------------------------------------------

double TextureService::Frac(double x) { return EffectMath::Wrap01(x); }

double TextureService::SmoothStep(double x) { return EffectMath::SmoothStep(x); }

double TextureService::Hash(int n) { return EffectMath::Hash01(n); }

double TextureService::HashTo01(int a, int b) { return H1(a, b); }

// Brings an index into 0..m-1, so -1 with m = 8 gives 7. A period of zero or less means no
// wrapping and returns the index unchanged.
int TextureService::WrapMod(int a, int m) {
    if (m <= 0) return a;
    int r = Remainder(a, m);
    return r < 0 ? r + m : r;
}

// Blends the values at the four surrounding lattice points. The noise repeats in x after period
// cells but has no period in y.
double TextureService::ValueNoise2D(double x, double y, int period) {
    int ix = FloorInt(x), iy = FloorInt(y);
    double fx = x - ix, fy = y - iy;
    // These weights have zero slope at 0 and 1, so no crease shows where two lattice cells meet.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // The neighbour is wrapped after the step: with period 8, x = 7.5 blends columns 7 and 0,
    // which joins the ends of the turn.
    int x0 = WrapMod(ix, period), x1 = WrapMod(WrapAdd(ix, 1), period);
    int iy1 = WrapAdd(iy, 1);
    // Maps a hash h to 2h - 1, so that 0.5 becomes 0 and the noise can go both ways.
    double c00 = 2 * HashTo01(x0, iy) - 1, c10 = 2 * HashTo01(x1, iy) - 1;
    double c01 = 2 * HashTo01(x0, iy1) - 1, c11 = 2 * HashTo01(x1, iy1) - 1;
    double top = c00 + (c10 - c00) * sx;
    double bottom = c01 + (c11 - c01) * sx;
    return top + (bottom - top) * sy;
}

// ---- cells ---------------------------------------------------------------------------------

double TextureService::DiamondCell(double u, double w) {
    // Two diamond grids of period 2, offset by one unit in both directions, fill the plane
    // together. The value is 1 at the centres, such as (0,0) and (1,1), and 0 where diamonds
    // touch, such as (1,0).
    double u2 = u / 2, w2 = w / 2;
    double d1 = std::fabs(Frac(u2) - 0.5) + std::fabs(Frac(w2) - 0.5);
    double d2 = std::fabs(Frac(u2 + 0.5) - 0.5) + std::fabs(Frac(w2 + 0.5) - 0.5);
    return std::max(0.0, 1 - 2 * std::min(d1, d2));
}

// 1 at the centre of the hexagon, falling to 0 at a HexDistance of 0.5 and staying there beyond
// it.
double TextureService::HexCell(double u, double w) {
    double h = 2 * HexDistance(u, w);
    return h >= 1 ? 0.0 : 1 - h;
}

// Nested sines with unrelated frequencies instead of a grid. The weights 0.7 and 0.5 * 0.6 add up
// to 1, so the clamp only catches rounding.
double TextureService::OrganicCell(double u, double w) {
    double s = std::sin(u + std::sin(1.3 * w)) * std::cos(w + std::cos(1.7 * u));
    return Clamp(0.7 * s + 0.5 * (0.6 * std::sin(2.1 * u + 0.7 * w)), -1, 1);
}

// Tests just the cell that holds the point. The offset is jittered first and rotated second, so
// the rotation also turns the jitter about the cell centre.
double TextureService::StudCell(double u, double w, const Models::TextureSettings& settings, ShapeKind kind,
                                double rotation) {
    const int k = static_cast<int>(kind);
    int r = FloorInt(w);
    double off = (k == 0 || k == 1) && IsOdd(r) ? 0.5 : 0.0;
    double a = Frac(u + off) - 0.5;
    double b = Frac(w) - 0.5;
    // At full Jitter the centre moves by up to 0.45 of a cell either way; below the threshold the
    // hashing is skipped.
    double j = Clamp(settings.Jitter, 0, 1) * 0.45;
    if (j > 0.001) {
        // The column must come from the same shifted coordinate as a, otherwise the jitter would
        // change in the middle of a stud on the staggered rows.
        int c = FloorInt(u + off);
        a += (H1(c, r) - 0.5) * 2 * j;
        b += (H2(c, r) - 0.5) * 2 * j;
    }
    if (std::fabs(rotation) > 0.001) {
        double cr = std::cos(rotation), sr = std::sin(rotation);
        double ra = a * cr - b * sr;
        double rb = a * sr + b * cr;
        a = ra;
        b = rb;
    }
    // The larger of the two offsets gives a square outline, the root of their squares a round one.
    // The factor 2 puts d = 1 at the midpoints of the cell sides.
    double d = (k == 2 || k == 3) ? 2 * std::max(std::fabs(a), std::fabs(b)) : 2 * std::sqrt(a * a + b * b);
    if (d >= 1) return 0;
    // The footprint shrinks from 1.0 at Smoothing 0 to 0.55 at Smoothing 1. With Smoothing 0.5, R
    // is 0.775, and a point at d = 0.31 gets kk = 0.6.
    double R = 0.55 + (1 - Clamp(settings.Smoothing, 0, 1)) * 0.45;
    if (d > R) return 0;
    double kk = 1 - d / R;
    double s = Clamp(settings.Sharpness, 0, 1);
    switch (k) {
        // Exponents below 1 give a full dome and larger ones a pointed peak; here Sharpness moves
        // the exponent from 0.5 to 3.
        case 0: return std::pow(kk, 0.5 + 2.5 * s);
        case 1: return std::pow(kk, 0.4 + 3.6 * s);
        case 2: return kk < 0.7 ? 1.0 : SmoothStep((kk - 0.7) / 0.3);
        case 3: return std::pow(kk, 1 + 1.5 * s);
        default: return kk;
    }
}

// Scales reach past their own cell, so the nine around the point are tried and the highest wins,
// which makes them overlap.
double TextureService::ScaleCell(double u, double w, const Models::TextureSettings& settings) {
    double w2 = 0.5 * w;
    double s = Clamp(settings.Sharpness, 0, 1);
    double m = Clamp(settings.Smoothing, 0, 1);
    // d is a doubled distance, so a scale reaches 0.55 to 0.775 units from its centre, depending
    // on Smoothing.
    double R = 1.1 + 0.45 * m;
    const double sx = 0.8695652173913044;
    double p = 0.55 + 1.6 * s;
    // Held in 64 bits so that the steps to r0 - 1 and r0 + 1 cannot overflow even if the rounded
    // value sits at the limit of int.
    int64_t r0 = RoundToInt(w2 - 0.5);
    int64_t c0 = RoundToInt(u);
    double best = 0;
    for (int64_t r = r0 - 1; r <= r0 + 1; ++r) {
        for (int64_t c = c0 - 1; c <= c0 + 1; ++c) {
            double cy = static_cast<double>(r) + 0.5;
            // Even rows are shifted by half a scale; the low-bit test also holds for negative
            // rows.
            double cx = static_cast<double>(c) + ((r & 1) == 0 ? 0.5 : 0.0);
            double dx = (u - cx) * sx;
            double dy = w2 - cy;
            double d = 2 * std::sqrt(dx * dx + dy * dy);
            if (d < R) {
                double q = std::pow(1 - d / R, p);
                // Raises the side where w2 is below the centre, which tilts the scale. With q =
                // 0.5 and dy = -0.4 the height becomes 0.5 + 0.4 * 0.25 * 0.5 = 0.55.
                double candidate = std::min(1.0, q + std::max(0.0, -dy) * 0.25 * q);
                if (candidate > best) best = candidate;
            }
        }
    }
    return best;
}

double TextureService::BrickCell(double u, double w, const Models::TextureSettings&) {
    // A course is two units of w high, and odd courses are shifted by half a brick.
    double q = w / 2;
    double off = IsOdd(FloorInt(q)) ? 0.5 : 0.0;
    double a = Frac(u + off) - 0.5;
    double b = Frac(q) - 0.5;
    double e = 0.5 - std::max(std::fabs(a), 2 * std::fabs(b));
    if (e < 0.08) return -1 + e / 0.08;
    return std::min(1.0, 2 * e);
}

double TextureService::ChevronCell(double u, double w) {
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    // Mirroring the odd rows makes the slanted ridges meet at the row borders: a ridge leaves one
    // row at a = 0 and enters the next at the same place.
    if (IsOdd(FloorInt(w))) b = -b;
    double d = std::fabs(b - 0.5 + 2 * std::fabs(a));
    // The ridge falls from 1 on its line to 0 at a distance of 0.4; beyond that lies the floor at
    // -1.
    return d <= 0.4 ? 1 - d / 0.4 : -1.0;
}

double TextureService::QuiltedCell(double u, double w, const Models::TextureSettings&) {
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    // Peaks on the diamond where |a| + |b| = 0.25 and is 0 at the centre, where the tuft adds 0.6.
    // Towards the corners it would reach -2, so the clamp below sets the floor.
    double pillow = 1 - 4 * std::fabs(std::fabs(a) + std::fabs(b) - 0.25);
    double r = std::sqrt(a * a + b * b);
    double tuft = r < 0.07 ? 0.6 * (1 - r / 0.07) : 0.0;
    return Clamp(pillow + tuft, -1, 1);
}

double TextureService::CobblestoneCell(double u, double w, const Models::TextureSettings&) {
    int i = FloorInt(u), j = FloorInt(w);
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    // The three hashes give a stone its own shift of up to 0.25 each way and a size between 0.85
    // and 1.1.
    double ox = (H1(i, j) - 0.5) * 0.5;
    double oy = (H2(i, j) - 0.5) * 0.5;
    double size = 0.85 + 0.25 * H3(i, j);
    double d = 2 * std::sqrt((a - ox) * (a - ox) + (b - oy) * (b - oy)) / size;
    // A rounded dome, 1 at the stone's centre and near 0 at its rim, set in joints at -0.4.
    return d >= 1 ? -0.4 : 1 - d * d;
}

// Two sets of diagonal ridges, repeating every half unit along u or w, joined by taking the higher
// one. The result lies in 0..1.
double TextureService::KnurlCell(double u, double w) {
    double t1 = 1 - 2 * std::fabs(Frac(2 * (u + w)) - 0.5);
    double t2 = 1 - 2 * std::fabs(Frac(2 * (u - w)) - 0.5);
    return std::max(t1, t2);
}

double TextureService::HoneycombCellCell(double u, double w, const Models::TextureSettings&) {
    double d = HexDistance(u, w);
    // Walls stand at 1, the floor lies at -0.6, and the band between them is a ramp: d = 0.39
    // gives 0.5.
    if (d > 0.42) return 1;
    if (d > 0.36) return (d - 0.36) / 0.06;
    return -0.6;
}

double TextureService::WaffleGridCell(double u, double w, const Models::TextureSettings&) {
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    // m is 0 in the middle of the cell and 1 on its border. The three pieces join without a step:
    // the floor rises to -0.6 at m = 0.55, and the ramp reaches the rib height 0.6 at m = 0.85.
    double m = 2 * std::max(std::fabs(a), std::fabs(b));
    if (m < 0.55) return -1 + 0.4 * m / 0.55;
    if (m > 0.85) return 0.6;
    return -0.6 + 1.2 * (m - 0.55) / 0.3;
}

double TextureService::DragonScaleCell(double u, double w, const Models::TextureSettings&) {
    double q = 0.6 * w;
    double off = IsOdd(FloorInt(q)) ? 0.0 : 0.5;  // staggered on even rows
    double a = (Frac(u + off) - 0.5) * 0.9090909090909091;
    double b = Frac(q) - 0.5;
    // Unequal stretching moves the outline: the scale ends sooner on the side of negative b and
    // extends further on the other.
    double by = b < 0 ? 1.7 * b : 0.7 * b;
    double d = 2 * std::sqrt(a * a + by * by);
    if (d >= 1.05) return 0;
    double k = 1 - d / 1.05;
    // Adds a lip on the long side, starting at b = 0.2. It is multiplied by k below, so it still
    // fades out at the outline.
    double rim = b > 0.2 ? 2 * (b - 0.2) : 0.0;
    return std::min(1.0, std::pow(k, 1.5) + rim * k);
}

double TextureService::RhombusCell(double u, double w) {
    double s = std::fabs(Frac(u) - 0.5) + std::fabs(Frac(w) - 0.5);
    // A curved peak: 1 at the centre, 0 at s = 0.5 and -1 from about s = 0.71 on, where the floor
    // takes over.
    return std::max(-1.0, 1 - 4 * s * s);
}

double TextureService::HemisphereCell(double u, double w) {
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    double r2 = a * a + b * b;
    // A half sphere of radius 0.5 stretched to -1..1; at the centre 4 * 0.5 - 1 = 1, and the rim
    // meets the floor at -1.
    return r2 >= 0.25 ? -1.0 : 4 * std::sqrt(0.25 - r2) - 1;
}

double TextureService::TrenchCell(double u, double w) {
    // The trenches follow the centre lines of the cell in both directions, at -1, and the surface
    // rises to 1 at the cell corners.
    return 4 * std::min(std::fabs(Frac(u) - 0.5), std::fabs(Frac(w) - 0.5)) - 1;
}

double TextureService::ConcaveCell(double u, double w) {
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    double m = 2 * std::max(std::fabs(a), std::fabs(b));
    // Dividing by the root of 2 makes the round measure 1 at the corner, like the square one, so
    // the blend d also runs from 0 to 1 and gives the hollow rounded corners.
    double r = 2 * std::sqrt(a * a + b * b) / 1.4142135623730951;
    double d = 0.7 * m + 0.3 * r;
    // The bowl rises gently from -1 to -0.7, then steeply to the rim at 0.6; the pieces agree at
    // 0.65 and 0.9.
    if (d < 0.65) return -1 + 0.3 * d / 0.65;
    if (d > 0.9) return 0.6;
    return -0.7 + 1.3 * (d - 0.65) / 0.25;
}

namespace {

// Seeds of the 3 x 3 cells around (u, w); calls visit(d2) for each, in row-major order.
template <class Visit>
void VisitSeeds(double u, double w, double cellsAround, double jitter, Visit&& visit) {
    // Whole and at least 1, because the columns are wrapped by it below.
    int period = std::max(1, RoundToInt(cellsAround));
    int iu = FloorInt(u), iw = FloorInt(w);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = WrapAdd(iu, dx), cy = WrapAdd(iw, dy);
            // Only the hash uses the wrapped column; the position keeps the unwrapped one. With
            // period 8, column 8 takes the jitter of column 0 but its seed still lies near 8.5, so
            // distances across the seam stay correct.
            int hx = TextureService::WrapMod(cx, period);
            double sx = cx + 0.5 + (H1(hx, cy) - 0.5) * jitter;
            double sy = cy + 0.5 + (H2(hx, cy) - 0.5) * jitter;
            double ddx = u - sx, ddy = w - sy;
            visit(ddx * ddx + ddy * ddy);
        }
    }
}

}  // namespace

double TextureService::VoronoiCellsTex(double u, double w, const Models::TextureSettings& settings,
                                       double cellsAround) {
    double j = 0.45 + 0.45 * Clamp(settings.Jitter, 0, 1);
    // Larger than any squared distance to the seed of the point's own cell, which is below 2, so
    // the start value is always replaced.
    double best = 4;
    VisitSeeds(u, w, cellsAround, j, [&](double d2) {
        if (d2 < best) best = d2;
    });
    // 1 at a seed, falling in a straight line to -1 at a distance of about 0.83.
    return Clamp(1 - 2.4 * std::sqrt(best), -1, 1);
}

double TextureService::CrackleTex(double u, double w, const Models::TextureSettings& settings, double cellsAround) {
    double j = 0.6 + 0.4 * Clamp(settings.Jitter, 0, 1);
    double f1 = 4, f2 = 4;
    VisitSeeds(u, w, cellsAround, j, [&](double d2) {
        if (d2 < f1) {
            // The old nearest distance becomes the second nearest, so it has to be saved before f1
            // is overwritten.
            f2 = f1;
            f1 = d2;
        } else if (d2 < f2) {
            f2 = d2;
        }
    });
    // The two nearest seeds are equally far away on the border between cells, so this difference
    // is 0 there and grows inward.
    double e = std::sqrt(f2) - std::sqrt(f1);
    double width = 0.05 + 0.15 * (1 - Clamp(settings.Sharpness, 0, 1));
    // Sharpness narrows the crack from 0.2 to 0.05. With a width of 0.2, e = 0.1 gives -0.5; past
    // the width the surface is a plateau at 0.5.
    return e < width ? -1 + e / width : 0.5;
}

double TextureService::BasketWeaveCell(double u, double w) {
    int i = FloorInt(u), j = FloorInt(w);
    double a = Frac(u) - 0.5;
    double b = Frac(w) - 0.5;
    // A checkerboard: strands run along u on even squares and along w on odd ones. The unsigned
    // sum wraps instead of overflowing.
    bool even = ((AsUInt32(i) + AsUInt32(j)) & 1u) == 0;
    double across = even ? std::fabs(b) : std::fabs(a);
    double along = even ? std::fabs(a) : std::fabs(b);
    if (across > 0.45) return -0.6;
    // Fades the strand to nothing over the last 0.05 at either end, where it passes under its
    // neighbour.
    double edge = Clamp(along > 0.45 ? (0.5 - along) / 0.05 : 1.0, 0, 1);
    double k = 1 - across / 0.45;
    return k * k * (3 - 2 * k) * edge * 1.8 - 0.4;
}

double TextureService::HerringboneCell(double u, double w) {
    double q = 2 * w;
    bool odd = IsOdd(FloorInt(q));
    double off = odd ? 0.5 : 0.0;
    double a = Frac(u + off) - 0.5;
    double b = Frac(q) - 0.5;
    // Swapping the offsets turns the block by a quarter on odd rows, which gives the alternating
    // directions.
    if (odd) std::swap(a, b);
    double m = std::max(std::fabs(a), 2 * std::fabs(b));
    // The outermost band is the joint at -1, followed by a narrow bevel and then a face that rises
    // gently to 1 at the centre.
    if (m > 0.95) return -1;
    if (m > 0.85) return -1 + (0.95 - m) / 0.1;
    return 1 - 0.4 * m;
}

double TextureService::LeatherGrainCell(double u, double w) {
    double amp = 1, freq = 1, sum = 0, norm = 0;
    for (int octave = 0; octave < 4; ++octave) {
        double x = u * freq, y = w * freq;
        int ix = FloorInt(x), iy = FloorInt(y);
        // The fraction is taken from the floating-point floor, not from ix, so it stays correct
        // even if the integer index is saturated.
        double fx = x - std::floor(x), fy = y - std::floor(y);
        double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        int ix1 = WrapAdd(ix, 1), iy1 = WrapAdd(iy, 1);
        double top = H1(ix, iy) + (H1(ix1, iy) - H1(ix, iy)) * sx;
        double bottom = H1(ix, iy1) + (H1(ix1, iy1) - H1(ix, iy1)) * sx;
        sum += amp * (top + (bottom - top) * sy);
        norm += amp;
        // Finer layers weigh less. The factor 2.3 is not whole, so the lattice lines of the four
        // layers do not coincide and show up as a grid.
        amp *= 0.55;
        freq *= 2.3;
    }
    // Dividing by the sum of the weights makes this an average of hashes, which the next line
    // centres on 0.5 and amplifies.
    double g = sum / norm;
    return Clamp((g - 0.5) * 2.2, -1, 1);
}

double TextureService::CrossHatchCell(double u, double w) {
    double fu = Frac(u), fw = Frac(w);
    // Distance measure to the two diagonals of the cell: 0 on them, giving -1, and at most 0.5 in
    // the middle of a side, giving 1.
    double m = std::min(std::fabs(fu - fw), std::fabs(fu + fw - 1));
    return Clamp(4 * m - 1, -1, 1);
}

double TextureService::ReactionDiffusionCell(double u, double w, double cellsAround) {
    double C = std::max(1.0, cellsAround);
    // u grows by cellsAround in one turn, so whole wave counts are needed for the three sines to
    // close. C = 10 gives 10, 2 and 15 waves, as 2.5 rounds to the even 2.
    double k1 = std::max(1.0, RoundHalfEven(C));
    double k2 = std::max(1.0, RoundHalfEven(0.25 * C));
    double k3 = std::max(1.0, RoundHalfEven(1.5 * C));
    double f1 = TwoPi * k1 / C, f2 = TwoPi * k2 / C, f3 = TwoPi * k3 / C;
    double s = std::sin(u * f1 + Pi * w) + std::sin(TwoPi * w - u * f2) + std::sin(u * f3 + 3 * Pi * w);
    // The mean of the three sines is raised by a fifth, so the strongest peaks are cut off by the
    // clamp.
    return Clamp((s * (1.0 / 3.0)) * 1.2, -1, 1);
}

double TextureService::PerlinCarveCell(double u, double w, double cellsAround) {
    int P = std::max(1, RoundToInt(cellsAround));
    // The second layer has twice the frequency, so its period must double as well to close at the
    // same place. The combined noise can reach 1.5, which 0.7 brings to 1.05 before the clamp.
    double n = ValueNoise2D(u, w, P) + 0.5 * ValueNoise2D(2 * u, 2 * w, WrapMul(2, P));
    return Clamp(n * 0.7, -1, 1);
}

double TextureService::BeadedChevronCell(double u, double w, const Models::TextureSettings& settings) {
    double s = Clamp(settings.Sharpness, 0, 1);
    double amp = Clamp(0.5 * settings.PatternSparse, 0, 1);
    double p = w / 2;
    // A triangle wave over two rows: 1 at whole p and -1 halfway between. It slides the beads
    // sideways by up to amp cells, which draws the zigzag.
    double tri = 1 - 4 * std::fabs(p - std::floor(p + 0.5));
    double off = IsOdd(FloorInt(w)) ? 0.0 : 0.5;  // staggered on even rows
    double a = Frac(u + tri * amp + off) - 0.5;
    double b = Frac(w) - 0.5;
    double d = 2 * std::sqrt(a * a + b * b);
    if (d >= 1) return 0;
    return Clamp(2 * std::pow(1 - d, 0.55 + 1.6 * s) - 1, -1, 1);
}

// ---- rows of the height map -----------------------------------------------------------------

namespace {

// One row of cells with the cell function inlined: no dispatch and no coordinate set-up per texel.
// flatten: the cell function and what it calls are inlined into the loop.
template <class Cell>
[[gnu::flatten]] void CellRow(const double* u, double w, bool cross, bool inverted, uint8_t* out, int width, Cell&& cell) {
    // Cross arrangement shears both coordinates from the unsheared u[x] and w, as Sample2D does,
    // so that texels and single samples agree. Inversion comes before encoding because it negates
    // the signed height.
    for (int x = 0; x < width; ++x) {
        double uu = u[x], ww = w;
        if (cross) {
            uu = u[x] + 0.5 * w;
            ww = w + 0.5 * u[x];
        }
        double t = cell(uu, ww);
        if (inverted) t = -t;
        out[x] = EncodeTexel(t);
    }
}

}  // namespace

// Chooses the cell function once per row, and each case gets its own copy of the loop. u and out
// need at least width entries, and u and w must already be in cell units. The case numbers have to
// match those of Sample2D, which, unlike this function, does not apply Inverted.
void RenderCellRow(const Models::TextureSettings& s, const double* u, double w, double cellsAround,
                   double cellRotation, uint8_t* out, int width) {
    using TS = TextureService;
    const bool cross = s.CrossArrangement, inv = s.Inverted;
    auto row = [&](auto&& cell) { CellRow(u, w, cross, inv, out, width, cell); };
    switch (static_cast<int>(s.Type2D)) {
        case 1: return row([](double a, double b) { return TS::DiamondCell(a, b); });
        case 2: return row([](double a, double b) { return TS::HexCell(a, b); });
        case 3: return row([](double a, double b) { return TS::OrganicCell(a, b); });
        case 4: return row([&](double a, double b) { return TS::StudCell(a, b, s, TS::ShapeKind::RoundStud, cellRotation); });
        case 5: return row([&](double a, double b) { return TS::StudCell(a, b, s, TS::ShapeKind::SquareStud, cellRotation); });
        case 6: return row([&](double a, double b) { return TS::StudCell(a, b, s, TS::ShapeKind::RoundDot, cellRotation); });
        case 7: return row([&](double a, double b) { return TS::StudCell(a, b, s, TS::ShapeKind::SquareTile, cellRotation); });
        case 8: return row([&](double a, double b) { return TS::ScaleCell(a, b, s); });
        case 9: return row([&](double a, double b) { return TS::BrickCell(a, b, s); });
        case 10: return row([](double a, double b) { return TS::ChevronCell(a, b); });
        case 11: return row([&](double a, double b) { return TS::QuiltedCell(a, b, s); });
        case 12: return row([&](double a, double b) { return TS::CobblestoneCell(a, b, s); });
        case 13: return row([](double a, double b) { return TS::KnurlCell(a, b); });
        case 14: return row([&](double a, double b) { return TS::HoneycombCellCell(a, b, s); });
        case 15: return row([&](double a, double b) { return TS::WaffleGridCell(a, b, s); });
        case 16: return row([&](double a, double b) { return TS::DragonScaleCell(a, b, s); });
        case 17: return row([](double a, double b) { return TS::RhombusCell(a, b); });
        case 18: return row([](double a, double b) { return TS::HemisphereCell(a, b); });
        case 19: return row([](double a, double b) { return TS::TrenchCell(a, b); });
        case 20: return row([](double a, double b) { return TS::ConcaveCell(a, b); });
        case 21: return row([&](double a, double b) { return TS::VoronoiCellsTex(a, b, s, cellsAround); });
        case 22: return row([&](double a, double b) { return TS::CrackleTex(a, b, s, cellsAround); });
        case 23: return row([](double a, double b) { return TS::BasketWeaveCell(a, b); });
        case 24: return row([](double a, double b) { return TS::HerringboneCell(a, b); });
        case 25: return row([](double a, double b) { return TS::LeatherGrainCell(a, b); });
        case 26: return row([](double a, double b) { return TS::CrossHatchCell(a, b); });
        case 27: return row([&](double a, double b) { return TS::ReactionDiffusionCell(a, b, cellsAround); });
        case 28: return row([&](double a, double b) { return TS::PerlinCarveCell(a, b, cellsAround); });
        case 29: return row([&](double a, double b) { return TS::BeadedChevronCell(a, b, s); });
        // An unknown type still writes the whole row, as height 0.
        default: return row([](double, double) { return 0.0; });
    }
}

// ---- dispatcher ----------------------------------------------------------------------------

double TextureService::Sample2D(const Models::TextureSettings& settings, double angle, double v, double cellsAround,
                                double rows, double cellRotation) {
    // One turn spans cellsAround cells; the seam-closing cell functions rely on this same count.
    double u = angle / TwoPi * cellsAround;
    double w = v * rows;
    if (settings.CrossArrangement) {
        // Both results are computed from the old values before either is stored; updating u in
        // place would feed the first shear into the second.
        double u2 = u + 0.5 * w;
        double w2 = w + 0.5 * u;
        u = u2;
        w = w2;
    }
    const auto& s = settings;
    switch (static_cast<int>(settings.Type2D)) {
        case 1: return DiamondCell(u, w);
        case 2: return HexCell(u, w);
        case 3: return OrganicCell(u, w);
        case 4: return StudCell(u, w, s, ShapeKind::RoundStud, cellRotation);
        case 5: return StudCell(u, w, s, ShapeKind::SquareStud, cellRotation);
        case 6: return StudCell(u, w, s, ShapeKind::RoundDot, cellRotation);
        case 7: return StudCell(u, w, s, ShapeKind::SquareTile, cellRotation);
        case 8: return ScaleCell(u, w, s);
        case 9: return BrickCell(u, w, s);
        case 10: return ChevronCell(u, w);
        case 11: return QuiltedCell(u, w, s);
        case 12: return CobblestoneCell(u, w, s);
        case 13: return KnurlCell(u, w);
        case 14: return HoneycombCellCell(u, w, s);
        case 15: return WaffleGridCell(u, w, s);
        case 16: return DragonScaleCell(u, w, s);
        case 17: return RhombusCell(u, w);
        case 18: return HemisphereCell(u, w);
        case 19: return TrenchCell(u, w);
        case 20: return ConcaveCell(u, w);
        case 21: return VoronoiCellsTex(u, w, s, cellsAround);
        case 22: return CrackleTex(u, w, s, cellsAround);
        case 23: return BasketWeaveCell(u, w);
        case 24: return HerringboneCell(u, w);
        case 25: return LeatherGrainCell(u, w);
        case 26: return CrossHatchCell(u, w);
        case 27: return ReactionDiffusionCell(u, w, cellsAround);
        case 28: return PerlinCarveCell(u, w, cellsAround);
        case 29: return BeadedChevronCell(u, w, s);
        default: return 0;
    }
}

}  // namespace Kelmora::Services
