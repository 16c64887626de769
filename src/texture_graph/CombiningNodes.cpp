/*
 * Computes one number for a surface point by asking input nodes for theirs, down to the sources.
 * Shaping nodes evaluate their input at the same point and change the value; warp nodes evaluate
 * it at a moved copy of the point and return the value unchanged. An empty input counts as 0
 * unless the node has its own fallback.
 */
#include "texture_graph/CombiningNodes.h"

#include <cmath>

#include "model/Numeric.h"

namespace Kelmora::Services {

std::vector<TextureNodePtr> MathNode::Children() const {
    std::vector<TextureNodePtr> children{A, B};
    // Listed whenever it is set, whatever Op is, so a cost counted over Children can exceed the
    // evaluations really made.
    if (Mix) children.push_back(Mix);
    return children;
}

double MathNode::Evaluate(const SurfaceContext& context) const {
    double a = A ? A->Evaluate(context) : 0.0;
    double b = B ? B->Evaluate(context) : 0.0;
    switch (Op) {
        case MathOp::Add: return a + b;
        case MathOp::Subtract: return a - b;
        case MathOp::Multiply: return a * b;
        case MathOp::Min: return GraphMin(a, b);
        case MathOp::Max: return GraphMax(a, b);
        case MathOp::Mix: {
            double m = Mix ? Mix->Evaluate(context) : 0.5;
            m = GraphClamp(m, 0, 1);
            return a + (b - a) * m;
        }
        default: return 0;
    }
}

std::vector<TextureNodePtr> SingleInputNode::Children() const {
    if (!Input) return {};
    return {Input};
}

double PowerNode::Evaluate(const SurfaceContext& context) const {
    double x = EvaluateInput(context);
    if (x >= 0) return std::pow(x, Exponent);
    // Works on the magnitude and puts the sign back, since pow of a negative base with a
    // fractional exponent is NaN; -0.5 with Exponent 2 gives -0.25.
    return -std::pow(-x, Exponent);
}

double ClampNode::Evaluate(const SurfaceContext& context) const {
    return GraphClamp(EvaluateInput(context), Min, Max);
}

double RemapNode::Evaluate(const SurfaceContext& context) const {
    // The floor on the width prevents a division by zero when InMin equals InMax.
    double t = (EvaluateInput(context) - InMin) / GraphMax(InMax - InMin, 0.000001);
    if (Clamped) t = GraphClamp(t, 0, 1);
    return OutMin + (OutMax - OutMin) * t;
}

double ThresholdNode::Evaluate(const SurfaceContext& context) const {
    double x = EvaluateInput(context);
    if (Softness < 0.0001) return x >= Level ? 1.0 : 0.0;
    // The ramp is Softness wide and centred on Level: Level 0.5, Softness 0.2 and input 0.55 give
    // t = 0.75, smoothed to 0.84375.
    double t = GraphClamp((x - Level + Softness * 0.5) / Softness, 0, 1);
    return t * t * (3 - 2 * t);
}

double MaskBandNode::Evaluate(const SurfaceContext& context) const {
    double v = context.HeightRatio;
    if (Start > v || v > End) return 0;  // the input is not evaluated outside the band
    double lo = FadeLow > 0.0001 ? GraphClamp((v - Start) / FadeLow, 0, 1) : 1.0;
    double hi = FadeHigh > 0.0001 ? GraphClamp((End - v) / FadeHigh, 0, 1) : 1.0;
    double m = GraphMin(lo, hi);
    m = m * m * (3 - 2 * m);
    return EvaluateInput(context) * m;
}

double PowerEnvelopeNode::Evaluate(const SurfaceContext& context) const {
    double a = GradientNode::AxisValue(context, Axis);
    if (Start > a || a > End) return 0;
    double t = (a - Start) / GraphMax(End - Start, 0.000001);
    double e = std::sin(Pi * t);
    if (e <= 0) return 0;
    if (std::fabs(Power - 1) > 0.000001) e = std::pow(e, Power);
    return Input ? Input->Evaluate(context) * e : e;
}

double TwistWarpNode::Evaluate(const SurfaceContext& context) const {
    double d = Degrees;
    if (Fold > 1) {
        // Fold 4 gives steps of 90 degrees, so 100 becomes 90 and a pattern that repeats four
        // times around has the same alignment at top and base.
        double step = 360 / Fold;
        d = Kelmora::RoundHalfEven(d / step) * step;
    }
    SurfaceContext c = context.Clone();
    c.Theta = context.Theta + context.HeightRatio * d * Pi / 180;
    return EvaluateInput(c);
}

double SineWarpNode::Evaluate(const SurfaceContext& context) const {
    double s = std::sin(TwoPi * Frequency * context.HeightRatio + Phase);
    SurfaceContext c = context.Clone();
    // Amount is in degrees here, but in percent of the height in the other mode, where 20 moves
    // the ratio by up to 0.2.
    if (AngleMode) c.Theta = context.Theta + Amount * Pi / 180 * s;
    else c.HeightRatio = GraphClamp(context.HeightRatio + Amount * 0.01 * s, 0, 1);
    return EvaluateInput(c);
}

double OffsetWarpNode::Evaluate(const SurfaceContext& context) const {
    SurfaceContext c = context.Clone();
    c.Theta = context.Theta + AngleOffset;
    c.HeightRatio = GraphClamp(context.HeightRatio + HeightOffset, 0, 1);
    return EvaluateInput(c);
}

}  // namespace Kelmora::Services
