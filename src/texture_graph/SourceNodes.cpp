/*
 * Computes the values of the gradient, sine, bump grid and noise nodes at one surface point. Each
 * evaluation turns the point into one or two coordinates, through AxisValue or the context's own U
 * and V, then shapes them by the node's fields. Sine and bumps may also read the context's texture
 * settings. Nothing is written to a node, so evaluations need no order. Bumps and noise share one
 * integer hash, so equal cells and seeds repeat the same pattern.
 */
#include "texture_graph/SourceNodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Numeric.h"
#include "model/TextureSettings.h"
#include "texture_graph/GraphLimits.h"

namespace Kelmora::Services {

namespace {

// Stands in for the settings of a context that carries none.
const Models::TextureSettings& DefaultSettings() {
    // Built on the first call; the language runs this construction once even when several threads
    // arrive together.
    static const Models::TextureSettings defaults{};
    return defaults;
}

}  // namespace

double GradientNode::AxisValue(const SurfaceContext& context, SurfaceAxis axis) {
    switch (axis) {
        case SurfaceAxis::U: return context.U();
        case SurfaceAxis::V: return context.V();
        case SurfaceAxis::Around: return context.Theta / TwoPi;
        default: return context.HeightRatio;
    }
}

double GradientNode::Evaluate(const SurfaceContext& context) const {
    double a = AxisValue(context, Axis);
    // Both limits are inclusive. Linear and Smooth reach 1 at End and drop straight to 0 beyond
    // it.
    if (Start > a || a > End) return 0;
    // The floor avoids 0 / 0 when Start equals End. From 0.1 to 0.92, a height of 0.51 gives t =
    // 0.41 / 0.82 = 0.5, where Arch and Tent peak at 1.
    double t = (a - Start) / GraphMax(End - Start, 0.000001);
    switch (Curve) {
        case GradientCurve::Smooth: return t * t * (3 - 2 * t);
        case GradientCurve::Arch: return std::sin(Pi * t);
        case GradientCurve::Tent: return 1 - std::fabs(2 * t - 1);
        default: return t;
    }
}

double SineNode::Evaluate(const SurfaceContext& context) const {
    double a = GradientNode::AxisValue(context, Axis);
    double f = Frequency;
    if (WholePeriods && context.Settings) {
        const Models::TextureSettings& settings = *context.Settings;
        double s = settings.UvScale > 0.001 ? settings.UvScale : 1.0;
        double p = GraphMax(0.05, settings.RowPatternSize);
        // Only a whole number of periods meets itself after a full turn. Frequency 6 with UvScale
        // 1 and RowPatternSize 0.5 gives 12.
        f = GraphMax(1.0, Kelmora::RoundHalfEven(Frequency * s / p));
    }
    return std::sin(a * f * TwoPi + Phase);
}

double BumpGridNode::SmoothStep(double x) {
    x = GraphClamp(x, 0, 1);
    return x * x * (3 - 2 * x);
}

// Brings a into 0..n-1, negative values included: -1 with n = 22 gives 21. Without a positive n, a
// is returned as it is.
int32_t BumpGridNode::WrapMod(int32_t a, int32_t n) {
    if (n <= 0) return a;
    int32_t r = Remainder(a, n);
    return r < 0 ? r + n : r;
}

double BumpGridNode::CellHash(int32_t x, int32_t y, int32_t s) {
    uint32_t h = (AsUInt32(x) * 0x0466F45Du) ^ (AsUInt32(y) * 0x0127409Fu) ^ (AsUInt32(s) * 0x04F9FFB7u);
    h = ((h >> 16) ^ h) * 0x045D9F3Bu;
    h = ((h >> 16) ^ h) * 0x045D9F3Bu;
    h = (h >> 16) ^ h;
    // The low 24 bits over 2^24 give a fraction from 0 up to but not including 1.
    return static_cast<double>(h & 0xFFFFFFu) / 16777216.0;
}

double BumpGridNode::Evaluate(const SurfaceContext& context) const {
    double settingsSharpness =
        (context.Settings ? context.Settings : &DefaultSettings())->Sharpness;
    double s = Sharpness < 0 ? GraphClamp(settingsSharpness, 0, 1) : GraphClamp(Sharpness, 0, 1);

    double gu = context.U() * Cols;
    double gv = context.V() * Rows;
    double reach = 1 + Size;
    double k = Scale > 0 ? Scale : 1.0;

    double e;
    switch (Shape) {
        case BumpShape::Round: e = 0.55 + 1.6 * s; break;
        case BumpShape::Pointed: e = 0.4 + 3.6 * s; break;
        case BumpShape::SquareRing: e = 0; break;
        case BumpShape::Pyramid: e = 1 + 1.5 * s; break;
        case BumpShape::RoundAlt: e = 0.55 + 1.6 * s; break;
        default: e = 1; break;
    }
    bool boxDistance = Shape == BumpShape::SquareRing || Shape == BumpShape::Pyramid;
    bool staggered = Packing == BumpPacking::Staggered || Packing == BumpPacking::Alternate;

    // Row centres lie at row + 0.5, so this is the nearest row; the loops below also try its
    // neighbours, whose bumps can reach into this cell.
    int32_t row0 = Kelmora::RoundToInt(gv - 0.5);
    int32_t col0 = Kelmora::RoundToInt(gu);
    double j = GraphClamp(Jitter, 0, 1);
    int32_t n = j > 0 ? std::max(1, Kelmora::RoundToInt(Cols)) : 1;  // only the jitter reads it
    double best = 0;

    for (int32_t dr = -1; dr <= 1; ++dr) {
        int32_t row = WrapAdd(row0, dr);
        double o = (staggered && (AsUInt32(row) & 1u) == 1u) ? 0.0 : 0.5;
        for (int32_t dc = -1; dc <= 1; ++dc) {
            int32_t col = WrapAdd(col0, dc);
            double cy = row + 0.5;
            double cx = col + o;
            if (j > 0) {
                // Wrapping the column gives the cells on both sides of the seam the same jitter.
                // Each offset stays within 0.3 of a cell.
                int32_t c = WrapMod(col, n);
                cx += (CellHash(c, row, Seed) - 0.5) * 0.6 * j;
                cy += (CellHash(c, row, WrapAdd(Seed, 7919)) - 0.5) * 0.6 * j;
            }
            double dx = (gu - cx) * k;
            double dy = gv - cy;
            double d = boxDistance ? 2 * GraphMax(std::fabs(dx), std::fabs(dy)) : 2 * std::sqrt(dx * dx + dy * dy);
            // Written as a negation so that a NaN distance is skipped too. Past this line t is
            // above 0 and at most 1.
            if (!(d < reach)) continue;
            double t = 1 - d / reach;
            double w;
            if (Shape == BumpShape::SquareRing) w = t < 0.7 ? 1.0 : SmoothStep((t - 0.7) / 0.3);
            else w = std::pow(t, e);
            if (Sag > 0 && dy < 0) w = GraphMin(1, w + GraphMin(1, -dy) * Sag * w);
            // Overlapping bumps merge by their highest value, not by their sum.
            if (w > best) best = w;
        }
    }
    return best;
}

double NoiseNode::ValueNoise2D(double x, double y, int32_t seed, int32_t periodX, int32_t periodY) {
    int32_t ix = TruncToInt(std::floor(x));
    int32_t iy = TruncToInt(std::floor(y));
    double fx = x - ix;
    double fy = y - iy;
    int32_t x0 = ix, x1 = WrapAdd(ix, 1);
    // Wrapped only after fx is taken from the unwrapped cell. With period 4, x = 3.25 blends
    // lattice columns 3 and 0.
    if (periodX > 0) {
        x0 = WrapMod(x0, periodX);
        x1 = WrapMod(x1, periodX);
    }
    int32_t y0 = iy, y1 = WrapAdd(iy, 1);
    if (periodY > 0) {
        y0 = WrapMod(y0, periodY);
        y1 = WrapMod(y1, periodY);
    }
    double a = Hash(x0, y0, seed);
    double b = Hash(x1, y0, seed);
    double c = Hash(x0, y1, seed);
    double d = Hash(x1, y1, seed);
    double sx = Smooth(fx);
    double sy = Smooth(fy);
    double value = Lerp(Lerp(a, b, sx), Lerp(c, d, sx), sy);
    return value * 2 - 1;
}

double NoiseNode::Evaluate(const SurfaceContext& context) const {
    double x = GradientNode::AxisValue(context, AxisU) * Scale;
    double y = GradientNode::AxisValue(context, AxisV) * Scale;
    int32_t pu = PeriodicU ? std::max(1, Kelmora::RoundToInt(Scale)) : 0;
    int32_t pv = PeriodicV ? std::max(1, Kelmora::RoundToInt(Scale)) : 0;
    double sum = 0, amplitude = 1, frequency = 1, norm = 0;
    // The octave count comes from outside input; past the cap octaves only cost time.
    int32_t octaves = std::min(Octaves, MaxNoiseOctaves);
    for (int32_t o = 0; o < octaves; ++o) {
        uint32_t shift = static_cast<uint32_t>(o) & 31u;
        // Each octave doubles the coordinates, so its period doubles as well: 4, 8, 16. The mask
        // keeps the shift count below 32, as C++ requires.
        int32_t px = pu != 0 ? AsInt32(AsUInt32(pu) << shift) : 0;
        int32_t py = pv != 0 ? AsInt32(AsUInt32(pv) << shift) : 0;
        double n = ValueNoise2D(x * frequency, y * frequency, WrapAdd(Seed, o), px, py);
        sum += n * amplitude;
        norm += amplitude;
        amplitude *= Persistence;
        frequency *= 2;
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count; with no
    // octaves the result is 0.
    return sum / GraphMax(norm, 0.000001);
}

}  // namespace Kelmora::Services
