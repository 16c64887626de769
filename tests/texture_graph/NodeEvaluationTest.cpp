// Values of single nodes at chosen surface points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "model/TextureSettings.h"
#include "texture_graph/CombiningNodes.h"
#include "texture_graph/SourceNodes.h"

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

// Contexts keep only a pointer to their settings, so the object is static and outlives each row of
// the table.
const Models::TextureSettings& Defaults() {
    static const Models::TextureSettings settings{};
    return settings;
}

// Pattern size 0.5 at scale 1 doubles the wave count of a whole-period sine, which makes the
// influence of the settings visible. The lambda fills in the values once, before the object
// becomes const.
const Models::TextureSettings& HalfRowSize() {
    static const Models::TextureSettings settings = [] {
        Models::TextureSettings s;
        s.UvScale = 1;
        s.RowPatternSize = 0.5;
        return s;
    }();
    return settings;
}

// Differs from HalfRowSize only in the scale. The sine row that uses it expects the same value, so
// 0 must act as 1 and not wipe out the waves.
const Models::TextureSettings& ZeroUvScale() {
    static const Models::TextureSettings settings = [] {
        Models::TextureSettings s;
        s.UvScale = 0;
        s.RowPatternSize = 0.5;
        return s;
    }();
    return settings;
}

// A point given as a fraction of a turn and a height fraction.
SurfaceContext At(double u, double v, const Models::TextureSettings* settings = &Defaults()) {
    SurfaceContext c;
    c.Settings = settings;
    // A quarter turn, u = 0.25, becomes pi / 2. Neither coordinate is limited here, so rows can
    // ask for points outside the surface, such as height 1.2 or -0.1.
    c.Theta = u * TwoPi;
    c.HeightRatio = v;
    return c;
}

// Feeds a chosen number into a node's input, so that a row tests the one node alone.
TextureNodePtr Const(double value) { return std::make_shared<ConstantNode>(value); }

// Returns a recipe and not a node: each call of the result builds a new T and lets setUp change
// its defaults. setUp is kept by copy because it runs only when the row is evaluated.
template <class T, class F>
std::function<TextureNodePtr()> Node(F setUp) {
    return [setUp] {
        auto node = std::make_shared<T>();
        setUp(*node);
        return TextureNodePtr(node);
    };
}

// Also serves as a probe for height. From -10 to 10 with the linear curve it reads (v + 10) / 20,
// so height 1 shows as 0.55 and a height slightly outside the surface would still show.
TextureNodePtr Gradient(double start, double end, GradientCurve curve) {
    auto g = std::make_shared<GradientNode>();
    g->Start = start;
    g->End = end;
    g->Curve = curve;
    return g;
}

// With frequency 1 this is a probe for the angle: it returns sin(theta), so a warp placed above it
// reveals how far it turned the point. It relies on the default axis and phase.
TextureNodePtr SineAround(double frequency) {
    auto s = std::make_shared<SineNode>();
    s->Frequency = frequency;
    return s;
}

// Make builds the node only when the row is run. The tolerance absorbs rounding in sines and
// powers and is far below the differences that the rows look for.
struct Case {
    const char* Name;
    std::function<TextureNodePtr()> Make;
    SurfaceContext Context;
    double Expected;
    double Tolerance = 1e-12;
};

// Marks inputs that must not count: NaN passes through arithmetic, and EXPECT_NEAR fails on it, so
// a stray use cannot go unnoticed.
const double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<Case> Cases() {
    auto bumps = [](BumpPacking packing, BumpShape shape, double size) {
        // Captures by value, because the inner lambda runs long after this call has returned.
        return Node<BumpGridNode>([=](BumpGridNode& b) {
            // Four columns and two rows make cells a quarter turn wide and half the height tall.
            // The first centre is therefore at 0.125, 0.25, and an odd row shifted by half a
            // column has one at 0.25, 0.75.
            b.Cols = 4;
            b.Rows = 2;
            b.Packing = packing;
            b.Shape = shape;
            // Sets how far a bump reaches, where 1 is the distance from a centre to the edge of
            // its cell. Size 0 reaches 1 and size 1 reaches 2. With -0.2 the reach ends before the
            // edge, so the point between two neighbours gets 0.
            b.Size = size;
        });
    };
    std::vector<Case> cases = {
        {"constant", [] { return Const(0.25); }, At(0.3, 0.3), 0.25},

        // A band of no width: its one point gives t = 0 for every curve, others lie outside.
        {"gradient empty band linear", [] { return Gradient(0.5, 0.5, GradientCurve::Linear); }, At(0, 0.5), 0},
        {"gradient empty band smooth", [] { return Gradient(0.5, 0.5, GradientCurve::Smooth); }, At(0, 0.5), 0},
        {"gradient empty band arch", [] { return Gradient(0.5, 0.5, GradientCurve::Arch); }, At(0, 0.5), 0},
        {"gradient empty band tent", [] { return Gradient(0.5, 0.5, GradientCurve::Tent); }, At(0, 0.5), 0},
        {"gradient empty band elsewhere", [] { return Gradient(0.5, 0.5, GradientCurve::Linear); }, At(0, 0.6), 0},
        {"gradient unknown curve is linear", [] { return Gradient(0, 1, static_cast<GradientCurve>(7)); },
         At(0, 0.25), 0.25},
        {"gradient smooth", [] { return Gradient(0, 1, GradientCurve::Smooth); }, At(0, 0.25), 0.15625},
        {"gradient tent", [] { return Gradient(0, 1, GradientCurve::Tent); }, At(0, 0.25), 0.5},
        {"gradient below band", [] { return Gradient(0.2, 0.8, GradientCurve::Arch); }, At(0, 0.1), 0},

        // Whole periods: 12 x 1 / 0.5 = 24 waves, so a 96th of a turn is a quarter wave.
        {"sine whole periods scaled", Node<SineNode>([](SineNode& s) { s.WholePeriods = true; }),
         At(1.0 / 96, 0, &HalfRowSize()), 1},
        {"sine without whole periods ignores settings", Node<SineNode>([](SineNode&) {}),
         At(1.0 / 96, 0, &HalfRowSize()), std::sqrt(0.5)},
        {"sine whole periods never below one wave", Node<SineNode>([](SineNode& s) {
             // 0.1 x 1 / 0.5 is 0.2 waves, which would round to none and leave a flat zero. At
             // least one wave is kept, and a quarter turn is its peak.
             s.WholePeriods = true;
             s.Frequency = 0.1;
         }),
         At(0.25, 0, &HalfRowSize()), 1},
        {"sine uv scale 0 counts as 1", Node<SineNode>([](SineNode& s) { s.WholePeriods = true; }),
         At(1.0 / 96, 0, &ZeroUvScale()), 1},
        {"sine whole periods without settings", Node<SineNode>([](SineNode& s) { s.WholePeriods = true; }),
         At(1.0 / 48, 0, nullptr), 1},
        {"sine height axis with phase", Node<SineNode>([](SineNode& s) {
             // At height 0 only the phase is left, sin(pi / 2) = 1. Had the angle been used by
             // mistake, 0.3 of a turn would give about -0.31.
             s.Axis = SurfaceAxis::Height;
             s.Frequency = 1;
             s.Phase = Pi / 2;
         }),
         At(0.3, 0, nullptr), 1},

        // Bump centres (jitter 0) are exactly 1 for every shape, even rows and odd rows.
        {"bump centre round", bumps(BumpPacking::Staggered, BumpShape::Round, 0.1), At(0.125, 0.25), 1},
        {"bump centre pointed", bumps(BumpPacking::Staggered, BumpShape::Pointed, 0.1), At(0.125, 0.25), 1},
        {"bump centre square ring", bumps(BumpPacking::Staggered, BumpShape::SquareRing, 0.1), At(0.125, 0.25), 1},
        {"bump centre pyramid", bumps(BumpPacking::Staggered, BumpShape::Pyramid, 0.1), At(0.125, 0.25), 1},
        {"bump centre bead", bumps(BumpPacking::Staggered, BumpShape::RoundAlt, 0.1), At(0.125, 0.25), 1},
        {"bump centre unknown shape", bumps(BumpPacking::Staggered, static_cast<BumpShape>(9), 0.1),
         At(0.125, 0.25), 1},
        {"bump centre odd staggered row", bumps(BumpPacking::Staggered, BumpShape::Pointed, 0.1), At(0.25, 0.75), 1},
        {"bump odd row alternate packing", bumps(BumpPacking::Alternate, BumpShape::Round, 0.1), At(0.25, 0.75), 1},
        {"bump between square neighbours", bumps(BumpPacking::Square, BumpShape::Round, -0.2), At(0.25, 0.25), 0},
        // Unknown shape: a cone (exponent 1) with the round distance.
        {"bump unknown shape is a round cone", bumps(BumpPacking::Square, static_cast<BumpShape>(9), 1),
         At(0.1875, 0.375), 1 - std::sqrt(2.0) / 4},
        // Pyramid: box distance 0.5 of reach 2, exponent 1 + 1.5 x 0.5 from the settings' sharpness.
        {"bump pyramid uses box distance", bumps(BumpPacking::Square, BumpShape::Pyramid, 1), At(0.1875, 0.375),
         std::pow(0.75, 1.75)},
        // Round with the settings' sharpness 0.5: exponent 1.35.
        {"bump round takes settings sharpness", bumps(BumpPacking::Square, BumpShape::Round, 1), At(0.25, 0.25),
         std::pow(0.5, 1.35)},
        {"bump own sharpness", Node<BumpGridNode>([](BumpGridNode& b) {
             // Same point as the row before, with distance 1 of reach 2 and so a base of 0.5. The
             // node's own sharpness 1 takes the place of the 0.5 from the settings and raises the
             // exponent from 1.35 to 2.15.
             b.Cols = 4;
             b.Rows = 2;
             b.Packing = BumpPacking::Square;
             b.Size = 1;
             b.Sharpness = 1;
         }),
         At(0.25, 0.25), std::pow(0.5, 2.15)},
        // Sag strengthens the lower half: w = 0.5 + 0.25 x 1 x 0.5 (cone, dy = -0.25).
        {"bump sag below the centre", Node<BumpGridNode>([](BumpGridNode& b) {
             // The lower row is centred at height 0.25 and is 0.5 tall, so height 0.125 lies a
             // quarter of a cell below the centre. That is distance 0.5 of reach 1: the cone gives
             // 0.5, and the sag adds 0.125.
             b.Cols = 4;
             b.Rows = 2;
             b.Packing = BumpPacking::Square;
             b.Shape = static_cast<BumpShape>(9);
             b.Size = 0;
             b.Sag = 1;
         }),
         At(0.125, 0.125), 0.625},
        // Square ring: 1 over its outer part (t < 0.7), rising smoothly back to 1 inside.
        {"bump square ring outer part", bumps(BumpPacking::Square, BumpShape::SquareRing, 0), At(0.1875, 0.25), 1},
        {"bump square ring inner rise", bumps(BumpPacking::Square, BumpShape::SquareRing, 0), At(0.14375, 0.25), 0.5},

        {"noise without octaves", Node<NoiseNode>([](NoiseNode& n) { n.Octaves = 0; }), At(0.3, 0.7), 0},

        {"math unknown op", Node<MathNode>([](MathNode& m) {
             // An operation outside the enum gives 0 and does not fall back to the default
             // multiplication, which would give 0.21.
             m.Op = static_cast<MathOp>(9);
             m.A = Const(0.3);
             m.B = Const(0.7);
         }),
         At(0, 0), 0},
        {"math mix without a mix node is the mean", Node<MathNode>([](MathNode& m) {
             // Without a Mix input the weight is one half: 0.25 + 0.5 x 0.5 = 0.5.
             m.Op = MathOp::Mix;
             m.A = Const(0.25);
             m.B = Const(0.75);
         }),
         At(0, 0), 0.5},
        {"math mix of 2 gives b", Node<MathNode>([](MathNode& m) {
             // The weight is held at 1. Taken as it is, 2 would overshoot to 1.25.
             m.Op = MathOp::Mix;
             m.A = Const(0.25);
             m.B = Const(0.75);
             m.Mix = Const(2);
         }),
         At(0, 0), 0.75},
        {"math add", Node<MathNode>([](MathNode& m) {
             m.Op = MathOp::Add;
             m.A = Const(0.25);
             m.B = Const(0.5);
         }),
         At(0, 0), 0.75},
        {"math subtract", Node<MathNode>([](MathNode& m) {
             // The order of the operands matters, and the result may be negative: nothing limits
             // it to 0..1.
             m.Op = MathOp::Subtract;
             m.A = Const(0.25);
             m.B = Const(0.5);
         }),
         At(0, 0), -0.25},
        {"math min", Node<MathNode>([](MathNode& m) {
             m.Op = MathOp::Min;
             m.A = Const(0.25);
             m.B = Const(0.5);
         }),
         At(0, 0), 0.25},
        {"math max", Node<MathNode>([](MathNode& m) {
             m.Op = MathOp::Max;
             m.A = Const(0.25);
             m.B = Const(0.5);
         }),
         At(0, 0), 0.5},
        {"math default multiplies", Node<MathNode>([](MathNode& m) {
             // Op is left alone here. Two halves tell the operations apart: the product is 0.25,
             // while the sum is 1, the difference 0, and min, max and mean are 0.5.
             m.A = Const(0.5);
             m.B = Const(0.5);
         }),
         At(0, 0), 0.25},

        {"power negative keeps sign", Node<PowerNode>([](PowerNode& p) { p.Input = Const(-0.5); }), At(0, 0), -0.25},
        {"power positive", Node<PowerNode>([](PowerNode& p) { p.Input = Const(0.5); }), At(0, 0), 0.25},

        {"clamp", Node<ClampNode>([](ClampNode& c) { c.Input = Const(3); }), At(0, 0), 1},
        {"clamp with min above max gives min", Node<ClampNode>([](ClampNode& c) {
             // With crossed limits the order of the two steps decides: 0.5 is first brought down
             // to 0 and then raised to 1. std::clamp is undefined for such limits.
             c.Min = 1;
             c.Max = 0;
             c.Input = Const(0.5);
         }),
         At(0, 0), 1},

        {"remap -1", Node<RemapNode>([](RemapNode& r) { r.Input = Const(-1); }), At(0, 0), 0},
        {"remap 0", Node<RemapNode>([](RemapNode& r) { r.Input = Const(0); }), At(0, 0), 0.5},
        {"remap 3 clamped", Node<RemapNode>([](RemapNode& r) { r.Input = Const(3); }), At(0, 0), 1},
        {"remap 3 unclamped", Node<RemapNode>([](RemapNode& r) {
             // The default mapping takes -1..1 to 0..1, so 3 becomes (3 + 1) / 2 = 2. The row
             // above, with the clamp on, stops at 1.
             r.Input = Const(3);
             r.Clamped = false;
         }),
         At(0, 0), 2},

        {"threshold hard at level", Node<ThresholdNode>([](ThresholdNode& t) { t.Input = Const(0.5); }), At(0, 0), 1},
        {"threshold hard below", Node<ThresholdNode>([](ThresholdNode& t) { t.Input = Const(0.49); }), At(0, 0), 0},
        {"threshold hard NaN", Node<ThresholdNode>([](ThresholdNode& t) { t.Input = Const(NaN); }), At(0, 0), 0},
        {"threshold soft low", Node<ThresholdNode>([](ThresholdNode& t) {
             // The default level is 0.5. Softness turns the step into a ramp centred on that
             // level, and 0.3 is low enough to give a full 0.
             t.Softness = 0.2;
             t.Input = Const(0.3);
         }),
         At(0, 0), 0},
        {"threshold soft middle", Node<ThresholdNode>([](ThresholdNode& t) {
             // Exactly at the level the ramp is half way up, where the hard threshold already
             // gives 1.
             t.Softness = 0.2;
             t.Input = Const(0.5);
         }),
         At(0, 0), 0.5},
        {"threshold soft high", Node<ThresholdNode>([](ThresholdNode& t) {
             t.Softness = 0.2;
             t.Input = Const(0.7);
         }),
         At(0, 0), 1},

        {"mask band passes the middle", Node<MaskBandNode>([](MaskBandNode& m) { m.Input = Const(0.8); }),
         At(0, 0.5), 0.8},
        {"mask band start of lower fade", Node<MaskBandNode>([](MaskBandNode& m) { m.Input = Const(0.8); }),
         At(0, 0), 0},
        // Outside the band the input (NaN here) is never evaluated.
        {"mask band above", Node<MaskBandNode>([](MaskBandNode& m) { m.Input = Const(NaN); }), At(0, 1.2), 0},
        {"mask band below", Node<MaskBandNode>([](MaskBandNode& m) { m.Input = Const(NaN); }), At(0, -0.1), 0},
        {"mask band half fade", Node<MaskBandNode>([](MaskBandNode& m) {
             // The band starts at height 0, so 0.1 is the middle of a fade that is 0.2 wide.
             m.Input = Const(1);
             m.FadeLow = 0.2;
         }),
         At(0, 0.1), 0.5},
        {"mask band without fades", Node<MaskBandNode>([](MaskBandNode& m) {
             // A fade of zero or negative width counts as no fade, so the edge passes the full
             // input. With the default fade the same point gives 0.
             m.Input = Const(1);
             m.FadeLow = 0;
             m.FadeHigh = -1;
         }),
         At(0, 0), 1},

        {"envelope middle", Node<PowerEnvelopeNode>([](PowerEnvelopeNode&) {}), At(0, 0.5), 1},
        {"envelope start", Node<PowerEnvelopeNode>([](PowerEnvelopeNode&) {}), At(0, 0), 0},
        {"envelope outside", Node<PowerEnvelopeNode>([](PowerEnvelopeNode&) {}), At(0, 1.5), 0},
        {"envelope power 2", Node<PowerEnvelopeNode>([](PowerEnvelopeNode&) {}), At(0, 0.25), 0.5},
        {"envelope power 1 unpowered", Node<PowerEnvelopeNode>([](PowerEnvelopeNode& e) { e.Power = 1; }),
         At(0, 0.25), std::sqrt(0.5)},
        {"envelope scales its input", Node<PowerEnvelopeNode>([](PowerEnvelopeNode& e) { e.Input = Const(0.5); }),
         At(0, 0.5), 0.5},

        // A sine of frequency 1 around reads sin(theta): 120 degrees with fold 6, 90 without.
        {"twist snapped to the fold", Node<TwistWarpNode>([](TwistWarpNode& t) {
             // A pattern with six-fold symmetry only meets itself again after steps of 60 degrees.
             // The default twist of 90 is 1.5 steps and is rounded to 2, which makes 120.
             t.Fold = 6;
             t.Input = SineAround(1);
         }),
         At(0, 1), std::sin(2 * Pi / 3)},
        {"twist fold 1 is exact", Node<TwistWarpNode>([](TwistWarpNode& t) {
             // Fold 1 would mean steps of 360 degrees, and 90 would round down to no twist at all.
             // The expected 1 shows that no snapping takes place.
             t.Fold = 1;
             t.Input = SineAround(1);
         }),
         At(0, 1), 1},
        {"twist scales with height", Node<TwistWarpNode>([](TwistWarpNode& t) {
             // Half way up only half of the 180 degrees applies, and sin(90 degrees) = 1. The full
             // twist would read 0.
             t.Degrees = 180;
             t.Input = SineAround(1);
         }),
         At(0, 0.5), 1},

        {"sine warp around", Node<SineWarpNode>([](SineWarpNode& w) {
             // A quarter of a wave over the full height puts the sway at its peak at height 1, so
             // the whole 90 degrees apply and the probe reads 1.
             w.Amount = 90;
             w.Frequency = 0.25;
             w.Input = SineAround(1);
         }),
         At(0, 1), 1},
        // Height mode: 0.9 + 1 x sin(0.45 pi) would leave the surface; it is held at 1.
        {"sine warp height stays on the surface", Node<SineWarpNode>([](SineWarpNode& w) {
             // Held at height 1 the probe reads (1 + 10) / 20 = 0.55; without the limit it would
             // read about 0.594.
             w.AngleMode = false;
             w.Amount = 100;
             w.Frequency = 0.25;
             w.Input = Gradient(-10, 10, GradientCurve::Linear);
         }),
         At(0, 0.9), 0.55},
        {"sine warp height stays above 0", Node<SineWarpNode>([](SineWarpNode& w) {
             // The phase of pi turns the shift downwards: 0.1 - sin(0.05 pi) is about -0.056, held
             // at 0. The probe then reads 10 / 20 = 0.5.
             w.AngleMode = false;
             w.Amount = 100;
             w.Frequency = 0.25;
             w.Phase = Pi;
             w.Input = Gradient(-10, 10, GradientCurve::Linear);
         }),
         At(0, 0.1), 0.5},

        {"offset warp angle", Node<OffsetWarpNode>([](OffsetWarpNode& o) {
             // This offset is in radians, unlike the twist and the sine warp, which take degrees.
             o.AngleOffset = Pi / 2;
             o.Input = SineAround(1);
         }),
         At(0, 0.5), 1},
        {"offset warp height held at 1", Node<OffsetWarpNode>([](OffsetWarpNode& o) {
             // 0.8 + 0.5 = 1.3 is held at 1, so the probe reads 0.55 and not 0.565.
             o.HeightOffset = 0.5;
             o.Input = Gradient(-10, 10, GradientCurve::Linear);
         }),
         At(0, 0.8), 0.55},
    };
    return cases;
}

}  // namespace

TEST(NodeEvaluation, TableOfValues) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TextureNodePtr node = c.Make();
        // Evaluated through the base type, as a graph would do it. A NaN result fails the row,
        // since no comparison with it holds.
        EXPECT_NEAR(node->Evaluate(c.Context), c.Expected, c.Tolerance);
    }
}

// A graph to which nothing was added must evaluate without a crash and give exactly 0. The angles
// run up to three full turns.
TEST(NodeEvaluation, NewGraphIsZeroEverywhere) {
    TextureGraph graph;
    for (double v : {0.0, 0.3, 1.0}) EXPECT_EQ(graph.Evaluate(At(v * 3, v)), 0.0);
}

TEST(NodeEvaluation, HashAndWrap) {
    EXPECT_EQ(BumpGridNode::CellHash(0, 0, 0), 0.0);
    // An exact value on purpose: the hash places jitter and noise, so any change to it would alter
    // how existing textures look. The next line holds the noise node to the same function.
    EXPECT_EQ(BumpGridNode::CellHash(1, 2, 3), 0.9076703786849976);
    EXPECT_EQ(NoiseNode::Hash(1, 2, 3), 0.9076703786849976);
    // The ends of the 32-bit range stress the integer mixing. The lowest value is written as a
    // difference because 2147483648 does not fit an int before the minus is applied.
    for (int32_t x : {-2147483647 - 1, -1, 5, 2147483647})
        for (int32_t s : {-7, 0, 7919}) {
            double h = BumpGridNode::CellHash(x, x ^ 0x5A5A5A5A, s);
            EXPECT_GE(h, 0.0);
            // The result must stay strictly below 1, also for negative coordinates and seeds.
            EXPECT_LT(h, 1.0);
        }
    // The % operator would give -1 here, which is no valid column; wrapping gives the last one, 4.
    EXPECT_EQ(BumpGridNode::WrapMod(-1, 5), 4);
    // A modulus of 0 returns the value unchanged, because dividing by it would be undefined.
    EXPECT_EQ(BumpGridNode::WrapMod(7, 0), 7);
    EXPECT_EQ(NoiseNode::WrapMod(-10, 5), 0);
    // The input is limited to 0..1 first. The bare polynomial 3t² - 2t³ would give -4 at t = 2.
    EXPECT_EQ(BumpGridNode::SmoothStep(2), 1.0);
    EXPECT_EQ(NoiseNode::Lerp(1, 3, 0.25), 1.5);
}

TEST(NodeEvaluation, PeriodicNoiseClosesAroundTheVessel) {
    NoiseNode noise;
    noise.Scale = 4;
    // Angles 0 and one full turn are the same line on the surface. The values must be equal to the
    // last bit, so the cell column after the last has to use the hash of the first; otherwise a
    // seam would show.
    for (double v : {0.1, 0.37, 0.9}) EXPECT_EQ(noise.Evaluate(At(0, v)), noise.Evaluate(At(1, v)));
    // The step does not divide the quarter-turn cells evenly, so after the first sample the points
    // fall inside cells and not on their borders.
    for (double u = 0; u < 1; u += 0.037) {
        double value = noise.Evaluate(At(u, 0.4));
        EXPECT_GE(value, -1.0);
        EXPECT_LT(value, 1.0);
    }
}

TEST(NodeEvaluation, JitterWrapsOnOneColumnWhenColsRoundToZero) {
    // With Cols 0.3 the column count is 1, so every column shares one displacement
    // and the pattern repeats after one column.
    BumpGridNode bumps;
    bumps.Cols = 0.3;
    bumps.Rows = 2;
    bumps.Jitter = 1;
    bumps.Packing = BumpPacking::Square;
    // A cell is 1 / 0.3 turns wide, about 3.33, so moving by that much lands on the same spot in
    // the next column.
    double oneColumn = 1 / 0.3;
    // Compared with a tolerance because adding 3.33 to the angle costs some digits.
    for (double u : {0.2, 0.5, 1.1}) EXPECT_NEAR(bumps.Evaluate(At(u, 0.3)), bumps.Evaluate(At(u + oneColumn, 0.3)), 1e-9);
}

TEST(NodeEvaluation, HugeOctaveCountsAndCoordinatesStayBounded) {
    NoiseNode noise;
    // Two billion passes would hold up the test run. Persistence 1 keeps each octave at full
    // weight, so the loop cannot end early because the weights have shrunk to nothing.
    noise.Octaves = 2000000000;
    noise.Persistence = 1;
    (void)noise.Evaluate(At(0.3, 0.6));  // finishes: octaves are capped
    BumpGridNode bumps;
    bumps.Jitter = 1;
    // The cell numbers here are far outside the 32-bit range, where a plain conversion from double
    // to int is undefined. The value still has to lie in 0..1.
    SurfaceContext far = At(1e15, -1e15);
    double value = bumps.Evaluate(far);
    EXPECT_GE(value, 0.0);
    EXPECT_LE(value, 1.0);
}

// Three warps are stacked so that both angle and height are changed on the way down. Each must
// work on its own copy: if one wrote to the caller's context, the next branch evaluated at this
// point would see it moved.
TEST(NodeEvaluation, WarpsLeaveTheCallersContextAlone) {
    auto twist = std::make_shared<TwistWarpNode>();
    twist->Input = SineAround(1);
    auto sway = std::make_shared<SineWarpNode>();
    sway->AngleMode = false;
    sway->Input = twist;
    OffsetWarpNode offset;
    offset.AngleOffset = 1;
    offset.HeightOffset = 0.2;
    offset.Input = sway;
    SurfaceContext c = At(0.3, 0.4);
    // A value that differs from the default shows that the remaining fields are left alone too.
    c.RadiusMm = 12;
    SurfaceContext before = c.Clone();
    (void)offset.Evaluate(c);
    EXPECT_EQ(c.Theta, before.Theta);
    EXPECT_EQ(c.HeightRatio, before.HeightRatio);
    EXPECT_EQ(c.RadiusMm, 12);
    EXPECT_EQ(c.Angle, c.Theta);  // the two names of one field
}

// Walk gives depth and node, parent first and then its children in order. A shared node appears
// once under each parent, so the listing can be longer than the number of nodes.
TEST(NodeEvaluation, WalkListsSharedNodesUnderEachParent) {
    auto leaf = std::make_shared<ConstantNode>(1.0);
    EXPECT_EQ(leaf->Walk(0).size(), 1u);
    // The extra brackets keep the macro from splitting the pair type at its comma.
    EXPECT_EQ(leaf->Walk(0)[0], (std::pair<int, const TextureNode*>{0, leaf.get()}));

    auto math = std::make_shared<MathNode>();
    auto power = std::make_shared<PowerNode>();
    power->Input = leaf;
    math->A = power;
    math->B = leaf;
    // The start depth is added to each level: the root is at 2, its inputs at 3 and the input of
    // the power node at 4. The leaf therefore appears twice, at 4 and at 3.
    auto listing = math->Walk(2);
    ASSERT_EQ(listing.size(), 4u);
    EXPECT_EQ(listing[0], (std::pair<int, const TextureNode*>{2, math.get()}));
    EXPECT_EQ(listing[1], (std::pair<int, const TextureNode*>{3, power.get()}));
    EXPECT_EQ(listing[2], (std::pair<int, const TextureNode*>{4, leaf.get()}));
    EXPECT_EQ(listing[3], (std::pair<int, const TextureNode*>{3, leaf.get()}));

    int seen = 0;
    // The visitor returns false on the second node, and that must end the whole walk and not just
    // the current branch; otherwise all four entries would be counted.
    math->Walk(0, [&](int, const TextureNode&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);  // stopped part way

    PowerEnvelopeNode envelope;
    // An input that is not set is left out of the list, so callers do not meet a null child. The
    // envelope can do without one and then returns its bare curve.
    EXPECT_TRUE(envelope.Children().empty());
}
