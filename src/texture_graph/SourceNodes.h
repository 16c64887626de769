/*
 * Declares four node types that turn a surface point into a number, with the NaN-aware minimum,
 * maximum and clamp they share. A caller sets the public fields first and then calls Evaluate,
 * which only reads them. The static helpers tie the types together: sine and noise pick their
 * coordinates through GradientNode, and noise borrows the wrapping and hashing of the bump grid.
 */
#pragma once
// Source nodes: computed from the surface point alone, no inputs.
#include <cmath>
#include <cstdint>
#include <limits>

#include "texture_graph/TextureNode.h"

namespace Kelmora::Services {

enum class SurfaceAxis : int32_t { U = 0, V = 1, Around = 2, Height = 3 };
enum class GradientCurve : int32_t { Linear = 0, Smooth = 1, Arch = 2, Tent = 3 };
enum class BumpPacking : int32_t { Square = 0, Staggered = 1, Alternate = 2 };
enum class BumpShape : int32_t { Round = 0, Pointed = 1, SquareRing = 2, Pyramid = 3, RoundAlt = 4 };

// IEEE maximum/minimum: a NaN operand gives NaN, and +0 is above -0.
inline double GraphMax(double a, double b) {
    if (a > b) return a;
    if (b > a) return b;
    // Equal operands differ only when they are zeros of opposite sign, which the sign bit decides.
    if (a == b) return std::signbit(a) ? b : a;
    return std::numeric_limits<double>::quiet_NaN();
}
inline double GraphMin(double a, double b) {
    if (a < b) return a;
    if (b < a) return b;
    if (a == b) return std::signbit(a) ? a : b;
    return std::numeric_limits<double>::quiet_NaN();
}
// max(lo, min(hi, x)): passes a NaN through and gives lo when lo exceeds hi.
inline double GraphClamp(double x, double lo, double hi) { return GraphMax(lo, GraphMin(hi, x)); }

class GradientNode : public TextureNode {
public:
    SurfaceAxis Axis = SurfaceAxis::Height;
    double Start = 0;
    double End = 1;
    GradientCurve Curve = GradientCurve::Smooth;

    double Evaluate(const SurfaceContext& context) const override;

    // The coordinate a SurfaceAxis selects; any value but U, V and Around reads the height.
    static double AxisValue(const SurfaceContext& context, SurfaceAxis axis);
};

class SineNode : public TextureNode {
public:
    SurfaceAxis Axis = SurfaceAxis::Around;
    double Frequency = 12;
    double Phase = 0;
    // When set and the context has settings, Frequency is rescaled by them and rounded to at least
    // 1.
    bool WholePeriods = false;

    double Evaluate(const SurfaceContext& context) const override;
};

class BumpGridNode : public TextureNode {
public:
    // Cells per full turn; Rows counts them over the full height.
    double Cols = 24;
    double Rows = 16;
    BumpPacking Packing = BumpPacking::Staggered;
    BumpShape Shape = BumpShape::Round;
    // Added to a reach of 1, which is half a cell from the centre; 0.1 makes it 0.55 of a cell.
    double Size = 0.1;
    // Multiplies the horizontal distance, so values above 1 narrow a bump. Zero or less counts as
    // 1.
    double Scale = 1;
    // A negative value takes the sharpness from the texture settings; other values are clamped to
    // 0..1.
    double Sharpness = -1;
    // Above 0, raises the part of a bump below its centre, up to a value of 1.
    double Sag = 0;
    double Jitter = 0;
    int32_t Seed = 0;

    double Evaluate(const SurfaceContext& context) const override;

    static double SmoothStep(double x);
    static int32_t WrapMod(int32_t a, int32_t n);
    static double CellHash(int32_t x, int32_t y, int32_t s);
};

class NoiseNode : public TextureNode {
public:
    double Scale = 8;
    int32_t Octaves = 3;
    // Amplitude factor from one octave to the next.
    double Persistence = 0.5;
    int32_t Seed = 1;
    SurfaceAxis AxisU = SurfaceAxis::U;
    SurfaceAxis AxisV = SurfaceAxis::V;
    // Wraps the lattice after Scale cells, rounded, so a whole Scale closes the noise over one
    // turn.
    bool PeriodicU = true;
    bool PeriodicV = false;

    double Evaluate(const SurfaceContext& context) const override;

    static double ValueNoise2D(double x, double y, int32_t seed, int32_t periodX, int32_t periodY);
    static double Smooth(double x) { return x * x * (3 - 2 * x); }
    static double Lerp(double a, double b, double t) { return a + (b - a) * t; }
    static int32_t WrapMod(int32_t a, int32_t n) { return BumpGridNode::WrapMod(a, n); }
    static double Hash(int32_t x, int32_t y, int32_t s) { return BumpGridNode::CellHash(x, y, s); }
};

}  // namespace Kelmora::Services
