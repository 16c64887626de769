// The nine tessellation cell patterns, their cache and the two signed distances
// of the cut-through outlines.
#include <array>
#include <cmath>

#include "model/Numeric.h"
#include "texturing/EffectMath.h"
#include "texturing/SurfaceEffectService.h"

namespace Kelmora::Services {

using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;

namespace {

// Width of a pointy-top hexagon of circumradius 1, which is why HexLatticeCell measures its
// columns in this unit.
constexpr double Sqrt3 = 1.7320508075688772935274463415059;

// Square cells: N around one turn and N rows over the height; the column wraps so
// that every pattern closes around the vessel.
struct SquareCell {
    // Doubles as the divisor that turns distances in cell units back into units of u and v.
    int32_t N;
    // Position inside the cell, measured from its low corner; 0.5, 0.5 is the centre.
    double Fx, Fy;
    // The row stays unwrapped and may be negative, while the column is reduced to 0..N-1.
    int32_t Iy, Cx;
};

// Splits a point into cell and offset. With n = 8, u = 1.03 gives x = 8.24, so Fx = 0.24 and Cx =
// 0, the same as u = 0.03; u = -0.1 gives x = -0.8, floor -1, Fx = 0.2 and Cx = 7. n must not be
// zero, since the column is a remainder by n.
SquareCell Preamble(double u, double v, int32_t n) {
    SquareCell c{};
    c.N = n;
    double x = u * n, y = v * n;
    int32_t ix = EffectMath::FloorToInt(x);
    c.Iy = EffectMath::FloorToInt(y);
    c.Fx = x - ix;
    c.Fy = y - c.Iy;
    // The inner remainder can be negative for u below 0; adding n and reducing again brings it
    // into 0..n-1.
    c.Cx = Remainder(Remainder(ix, n) + n, n);
    return c;
}

// Distances to the two quarter arcs of a Truchet tile, flipped by a hash of the tile.
void TruchetArcs(const SquareCell& c, int32_t randomSeed, double& d1, double& d2) {
    // Hashing the wrapped column gives a tile the same flip at u and u + 1. The seed is added to
    // the row, so raising it by 1 gives a row the flips that the next row had before.
    int32_t h = EffectMath::HashCell(c.Cx, WrapAdd(c.Iy, randomSeed));
    double fx = c.Fx, fy = c.Fy;
    // An odd hash centres the arcs on the corners (1,0) and (0,1), an even one on (0,0) and (1,1).
    // Both have radius 0.5 and so end at the midpoints of the tile sides, which lets neighbours
    // join whatever their flips are.
    if ((h & 1) == 1) {
        d1 = std::fabs(std::sqrt((fx - 1) * (fx - 1) + fy * fy) - 0.5);
        d2 = std::fabs(std::sqrt(fx * fx + (fy - 1) * (fy - 1)) - 0.5);
    } else {
        d1 = std::fabs(std::sqrt(fx * fx + fy * fy) - 0.5);
        d2 = std::fabs(std::sqrt((fx - 1) * (fx - 1) + (fy - 1) * (fy - 1)) - 0.5);
    }
}

// Limits the radius to 0.01..0.5 of a cell; the lower bound also keeps the division in
// TruchetTubeCell away from zero.
double TubeRadius(const SurfaceEffectSettings& s) { return std::max(0.01, std::min(s.TruchetTubeRadius, 0.5)); }

// Radial distance to a four-lobed rosette at angle theta.
double RosetteDistance(double rho, double theta) { return std::fabs(rho - 0.5 * std::fabs(std::cos(2 * theta))); }

}  // namespace

// The lines are the two diagonals of the cell. The value is 0 on them and peaks at 0.25 / N in the
// middle of a side, for example at Fx = 0.5, Fy = 0. It is proportional to the perpendicular
// distance, not equal to it, and EvalDiagonalLatticeSignedDist uses the same scale.
CellSample SurfaceEffectService::DiagonalLatticeCell(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double e = std::min(std::fabs(c.Fx - c.Fy), std::fabs(c.Fx + c.Fy - 1)) * 0.5 / c.N;
    return {e, HashCell(c.Cx, c.Iy)};
}

CellSample SurfaceEffectService::TruchetCell(double u, double v, const SurfaceEffectSettings& s) {
    // The tube variant reverses the sense of the value: it is largest on an arc's centre line,
    // whereas the plain variant below is 0 there.
    if (s.TruchetCut == Models::TruchetCutShape::Tube && s.CutThrough) return TruchetTubeCell(u, v, s);
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double d1, d2;
    TruchetArcs(c, s.RandomSeed, d1, d2);
    return {std::min(d1, d2) * 0.5 / c.N, HashCell(c.Cx, c.Iy)};
}

// With a tube radius of 0.2 and a point 0.05 from the nearer arc, the value is (1 - 0.25) * 0.5 =
// 0.375.
CellSample SurfaceEffectService::TruchetTubeCell(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double d1, d2;
    TruchetArcs(c, s.RandomSeed, d1, d2);
    // Not divided by N: 0.5 on an arc's centre line, 0 from the tube radius on.
    double e = std::max(0.0, 1.0 - std::min(d1, d2) / TubeRadius(s)) * 0.5;
    return {e, HashCell(c.Cx, c.Iy)};
}

// Cuts the square along the diagonal Fx + Fy = 1 and takes the smallest distance to the three
// sides of the half that holds the point. Dividing by the root of 2 turns the diagonal's line
// equation into a perpendicular distance, comparable with the other two.
CellSample SurfaceEffectService::TriangulatedCell(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double fx = c.Fx, fy = c.Fy;
    if (fx + fy < 1) {
        double e = std::min(std::min(fx, fy), (1 - fx - fy) / std::sqrt(2.0)) * 0.5 / c.N;
        // Doubling the column keeps the halves apart: column 3 hashes as 6 for this half and 7 for
        // the other.
        return {e, HashCell(WrapMul(2, c.Cx), c.Iy)};
    }
    double e = std::min(std::min(1 - fx, 1 - fy), (fx + fy - 1) / std::sqrt(2.0)) * 0.5 / c.N;
    return {e, HashCell(WrapAdd(WrapMul(2, c.Cx), 1), c.Iy)};
}

// Takes polar coordinates about the cell centre and measures the radial gap to the rosette. The
// lobes reach radius 0.5 along the axes, so they touch the midpoints of the cell sides, and shrink
// to the centre on the diagonals.
CellSample SurfaceEffectService::PinwheelCell(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double dx = c.Fx - 0.5, dy = c.Fy - 0.5;
    double rho = std::sqrt(dx * dx + dy * dy);
    double theta = std::atan2(dy, dx);
    return {RosetteDistance(rho, theta) / c.N, HashCell(c.Cx, c.Iy)};
}

CellSample SurfaceEffectService::CurlCushionCell(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double dx = c.Fx - 0.5, dy = c.Fy - 0.5;
    double rho = std::sqrt(dx * dx + dy * dy);
    // The angle advances by 4 radians per unit of radius, so at the side of the cell, rho = 0.5,
    // the rosette is turned by 2 radians. That bends the straight lobes of PinwheelCell into
    // curls.
    double theta = std::atan2(dy, dx) + 4 * rho;
    return {RosetteDistance(rho, theta) / c.N, HashCell(c.Cx, c.Iy)};
}

CellSample SurfaceEffectService::StarLatticeCell(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double dx = c.Fx - 0.5, dy = c.Fy - 0.5;
    double rho = std::sqrt(dx * dx + dy * dy);
    double theta = std::atan2(dy, dx);
    const double sector = Pi / 3;
    // Folds the angle into one of six equal sectors, then mirrors it about the sector's middle. An
    // angle of -10 degrees becomes 50 and then 10, which gives a radius of 0.45 - 0.2 * 10 / 30,
    // about 0.383.
    double alpha = Remainder(Remainder(theta, sector) + sector, sector);
    alpha = std::min(alpha, sector - alpha);
    double radius = 0.45 - 0.2 * alpha / (Pi / 6);  // 0.45 at the points, 0.25 between them
    return {std::fabs(rho - radius) / c.N, HashCell(c.Cx, c.Iy)};
}

CellSample SurfaceEffectService::GyroidCell(double u, double v, const SurfaceEffectSettings& s) {
    int32_t n = CellsFromDensity(s);
    int32_t np = (n % 2 == 0) ? n : n + 1;  // even, so that u and u + 1 agree
    // Z advances by np half turns when u grows by 1, so an odd count would flip the sign of its
    // sine and cosine and break the seam. n = 7 is therefore raised to 8, and the scaling and
    // column index below use 8 too.
    double X = u * np * TwoPi, Y = v * np * TwoPi, Z = (u + v) * np * Pi;
    double g = std::sin(X) * std::cos(Y) + std::sin(Y) * std::cos(Z) + std::sin(Z) * std::cos(X);
    // The value is the size of the field scaled to the cell, 0 on the surface itself; it is not an
    // exact distance.
    double e = std::fabs(g) * 0.16 / np;
    int32_t col = Remainder(Remainder(EffectMath::FloorToInt(u * np), np) + np, np);
    return {e, HashCell(col, EffectMath::FloorToInt(v * np))};
}

CellSample SurfaceEffectService::PenroseCell(double u, double v, const SurfaceEffectSettings& s) {
    // The directions of the five waves, 72 degrees apart.
    struct Directions {
        double Cos[5], Sin[5];
    };
    static const Directions dir = [] {
        Directions d{};
        for (int i = 0; i < 5; ++i) {
            d.Cos[i] = std::cos(i * TwoPi / 5);
            d.Sin[i] = std::sin(i * TwoPi / 5);
        }
        return d;
    }();
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        // With N = 10 the five counts are 10, 3, -8, -8 and 3. The v term is left unrounded
        // because the pattern need not close over the height.
        int32_t k = RoundToInt(c.N * dir.Cos[i]);  // whole, so that u and u + 1 agree
        sum += std::cos(TwoPi * (u * k + v * c.N * dir.Sin[i]));
    }
    // Five cosines sum to at most 5 in size, so the value stays within 0.5 / N. The hash comes
    // from the square grid, not from the shapes the waves draw.
    return {std::fabs(sum) * 0.1 / c.N, HashCell(c.Cx, c.Iy)};
}

CellSample SurfaceEffectService::HexLatticeCell(double u, double v, const SurfaceEffectSettings& s) {
    int32_t n = CellsFromDensity(s);
    double fu = Wrap01(u);
    // A whole number of hexagons must fit around the turn. For n = 12, 12 / 1.732 = 6.93 gives 7
    // columns and W of about 12.12.
    int32_t cols = std::max(2, RoundToInt(n / Sqrt3));
    double W = cols * Sqrt3;
    double X = fu * W, Y = v * n;
    // Axial coordinates of pointy-top hexagons of circumradius 1, rounded to a cell.
    double q = (Sqrt3 / 3) * X - (1.0 / 3) * Y;
    double r = (2.0 / 3) * Y;
    double sc = -q - r;
    // Rounding the three coordinates separately can break the rule that they sum to zero, so the
    // one with the largest error is rebuilt from the others. For 0.45, 0.35, -0.8 the rounded
    // values are 0, 0, -1; the first has the largest error and becomes 1.
    double qh = RoundHalfEven(q), rh = RoundHalfEven(r), sh = RoundHalfEven(sc);
    double dq = std::fabs(qh - q), dr = std::fabs(rh - r), ds = std::fabs(sh - sc);
    if (dq > ds && dq > dr) qh = -sh - rh;
    else if (ds > dr) sh = -qh - rh;
    else rh = -qh - sh;
    double cxh = Sqrt3 * qh + (Sqrt3 / 2) * rh, cyh = 1.5 * rh;
    double dx = std::fabs(X - cxh), dy = std::fabs(Y - cyh);
    // Hexagon norm of a pointy-top cell of circumradius 1: 1 on its outline, so
    // the lines between neighbouring cells (the struts of a cut-through) have e = 0.
    double m = std::max(2 * dx / Sqrt3, dx / Sqrt3 + dy);
    // One unit of u spans W and one of v spans n, so the geometric mean of the two serves as a
    // common scale. The clamp absorbs rounding on the outline.
    double e = std::max(0.0, 1 - m) * 0.5 / std::sqrt(W * n);
    int32_t qi = TruncToInt(qh), ri = TruncToInt(rh);
    // One full turn raises the first axial coordinate by cols and leaves the second alone, so
    // wrapping the first gives a hexagon cut by the seam one hash.
    return {e, HashCell(Remainder(Remainder(qi, cols) + cols, cols), ri)};
}

CellSample SurfaceEffectService::FallbackCell(double, double, const SurfaceEffectSettings&) { return {0.0, 0}; }

CellClassifier SurfaceEffectService::GetCellClassifier(SurfaceEffectType type) {
    // Built once on first use; read-only afterwards, so any thread may ask.
    static const std::array<CellClassifier, 13> table = [] {
        // The table is indexed by the enum's numeric value, so the entries set below must have
        // values under 13. Filling it first leaves the unassigned slots pointing at a callable
        // function.
        std::array<CellClassifier, 13> t{};
        t.fill(&FallbackCell);
        t[static_cast<int>(SurfaceEffectType::HexLattice)] = &HexLatticeCell;
        t[static_cast<int>(SurfaceEffectType::Triangulated)] = &TriangulatedCell;
        t[static_cast<int>(SurfaceEffectType::Truchet)] = &TruchetCell;
        t[static_cast<int>(SurfaceEffectType::Pinwheel)] = &PinwheelCell;
        t[static_cast<int>(SurfaceEffectType::CurlCushion)] = &CurlCushionCell;
        t[static_cast<int>(SurfaceEffectType::StarLattice)] = &StarLatticeCell;
        t[static_cast<int>(SurfaceEffectType::DiagonalLattice)] = &DiagonalLatticeCell;
        t[static_cast<int>(SurfaceEffectType::Gyroid)] = &GyroidCell;
        t[static_cast<int>(SurfaceEffectType::Penrose)] = &PenroseCell;
        return t;
    }();
    int t = static_cast<int>(type);
    // The index is not range-checked here, so a type that IsTessellation accepts must have a value
    // within 0..12.
    if (IsTessellation(type)) return table[static_cast<size_t>(t)];
    return &FallbackCell;
}

// Negative on the lines, positive in the openings. The half width shrinks as CutAmount grows: with
// Width = 2 and CutAmount = 0.25 it is 0.75 * 0.02 = 0.015, and at CutAmount = 1 it is zero.
double SurfaceEffectService::EvalDiagonalLatticeSignedDist(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double lines = std::min(std::fabs(c.Fx - c.Fy), std::fabs(c.Fx + c.Fy - 1)) * 0.5 / c.N;
    return lines - (1 - EffectMath::Clamp(s.CutAmount, 0.0, 1.0)) * std::max(s.Width / 100, 0.001);
}

double SurfaceEffectService::EvalTruchetTubeSignedDist(double u, double v, const SurfaceEffectSettings& s) {
    SquareCell c = Preamble(u, v, CellsFromDensity(s));
    double d1, d2;
    TruchetArcs(c, s.RandomSeed, d1, d2);
    return (std::min(d1, d2) - TubeRadius(s)) / c.N;
}

}  // namespace Kelmora::Services
