// One-dimensional relief profiles: ribs and flutes around the vessel, or rings along its height.
#include <algorithm>
#include <cmath>

#include "model/Numeric.h"
#include "texturing/EffectMath.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

namespace {

// Position within one repeat, in [0, 1) (1 is added to a negative remainder).
inline double Rep(double x) {
    // fmod keeps the sign of its argument, so -0.25 comes back as -0.25 and is shifted to 0.75;
    // the repeat then continues unbroken through zero.
    double r = std::fmod(x, 1.0);
    return r < 0 ? r + 1.0 : r;
}

using EffectMath::Clamp;

}  // namespace

// A half circle fills the middle 92 percent of a repeat, with a flat gap at -1 on both sides. x =
// 0.27 maps to u = -0.5 and a height of 2 * 0.866 - 1 = 0.732.
double TextureService::SampleCoilWrap(double t, double f) {
    double x = Rep(8 * t * f);
    if (x < 0.04 || x > 0.96) return -1;
    double u = ((x - 0.04) / 0.92 - 0.5) * 2;
    // Keeps the square root's argument positive if rounding pushes u to the end of its range.
    if (std::fabs(u) >= 1) return -1;
    return 2 * std::sqrt(1 - u * u) - 1;
}

// Cuts inward: 0 at the edges of a repeat and -1 in the middle, with no part above the surface.
double TextureService::SampleVerticalFlute(double t, double f) {
    double x = Rep(16 * t * f);
    double u = (x - 0.5) * 2;
    if (std::fabs(u) >= 1) return 0;
    return -std::sqrt(1 - u * u);
}

// The same arc as the flute but raised and stretched to -1..1, with neighbouring ribs meeting at
// -1.
double TextureService::SampleSemiCircle(double t, double f) {
    double x = Rep(12 * t * f);
    double u = (x - 0.5) * 2;
    if (std::fabs(u) >= 1) return -1;
    return 2 * std::sqrt(1 - u * u) - 1;
}

// A single ripple centred on t = 0.5 rather than a repeat; f squeezes it. At f = 1 the zeros lie
// at multiples of 1/16 away from the centre.
double TextureService::SampleSinc(double t, double f) {
    double x = (t - 0.5) * 16 * f;
    // Avoids 0 / 0 at the centre, where the limit is 1.
    if (std::fabs(x) < 1e-6) return 1;
    return Clamp(std::sin(Pi * x) / (Pi * x), -1, 1);
}

// Climbs along a logistic curve over 80 percent of the repeat, with s running from -6 to 6, then
// falls in a straight line from 1 to -1. The curve ends at about 0.995, so it almost meets the
// start of the fall.
double TextureService::SampleSigmoid(double t, double f) {
    double x = Rep(10 * t * f);
    if (x < 0.8) {
        double s = x / 0.8 * 12 - 6;
        return 2 * (1 / (1 + std::exp(-s))) - 1;
    }
    return 1 - 2 * (x - 0.8) / 0.2;
}

double TextureService::SampleGaussian(double t, double f) {
    double x = Rep(12 * t * f);
    double g = (x - 0.5) / 0.18;
    return 2 * std::exp(-0.5 * g * g) - 1;
}

double TextureService::SampleBamboo(double t, double f) {
    double x = Rep(3 * t * f);
    double m = std::min(x, 1 - x);  // distance to the nearest node
    // The stretch between nodes is flat; within 0.1 of a node a smooth groove deepens to -1. At m
    // = 0.05, k is 0.5 and the depth is -0.5.
    if (m > 0.1) return 0.05;
    double k = 1 - m / 0.1;
    return -k * k * (3 - 2 * k);
}

// A symmetric fold: -1 at the ends of a repeat and 1 at its middle.
double TextureService::SamplePleated(double t, double f) {
    double x = Rep(4 * t * f);
    return -1 + 4 * std::min(x, 1 - x);
}

// Rises over 70 percent of the repeat and drops over the other 30; both pieces equal 1 at x = 0.7.
double TextureService::SampleSawTeeth(double t, double f) {
    double x = Rep(4 * t * f);
    if (x < 0.7) return -1 + 2 * x / 0.7;
    return 1 - 2 * (x - 0.7) / 0.3;
}

double TextureService::SampleDoubleSine(double t, double f) {
    // 1.6 is the sum of the two amplitudes, so the quotient already stays within -1..1 apart from
    // rounding.
    return Clamp((std::sin(TwoPi * t * f) + 0.6 * std::sin(5 * Pi * t * f + 0.7)) / 1.6, -1, 1);
}

double TextureService::SampleKnurl1D(double t, double f) {
    // The amplitudes add up to 1.3, so here the clamp can flatten a peak.
    return Clamp(std::sin(5 * Pi * t * f) + 0.3 * std::sin(12 * Pi * t * f), -1, 1);
}

double TextureService::SampleCable(double angle, double v, double f) {
    // One turn adds 4 * Pi to p, two full periods, so the strands close around the vessel. The
    // product of sines peaks near 0.77, which is what the factor 1.4 makes up for.
    double p = 2 * angle + 4 * Pi * v * f;
    return std::fabs(std::sin(p / 2)) * std::sin(p) * 1.4;
}

double TextureService::SampleTSP(double angle, double v, double f) {
    double a = 5 * angle * f;
    double b = 15 * v * f;
    double value = std::sin(1.3 * a + 0.7 * b) * std::cos(0.9 * a - 1.1 * b) + 0.4 * std::sin(2.1 * a + 1.9 * b);
    // 1.4 is the largest sum the two terms can reach.
    return Clamp(value / 1.4, -1, 1);
}

double TextureService::SampleFlutedSwell(const Models::TextureSettings& settings, double angle, double v, double f) {
    double s = settings.TextureScopeStart;
    double e = settings.TextureScopeEnd;
    // An empty or reversed scope gives no relief, and the margin also keeps the division by e - s
    // below from blowing up.
    if (s + 0.0001 >= e || s > v || v > e) return 0;
    // Half a sine wave: 0 at both ends of the scope and 1 in its middle, so the grooves fade in
    // and out.
    double envelope = std::sin((v - s) / (e - s) * Pi);
    // The groove count must be whole for the cosine below to close after a turn. RowPatternSize =
    // 2 with f = 1 gives 16; the two limits prevent division by zero and fewer than 4 grooves.
    double grooves = std::max(4.0, RoundHalfEven(32 / std::max(0.05, settings.RowPatternSize) * f));
    int n = TruncToInt(grooves);
    double p = angle + v * (settings.RotateEffect * Pi / 180);
    // An exponent of 1..5 applied to a value of at most 1: the higher it is, the narrower the
    // grooves, while their depth stays the same.
    double k = 1 + 4 * Clamp(settings.Sharpness, 0, 1);
    return -std::pow(std::fabs(std::cos(p * n * 0.5)), k) * envelope;
}

double TextureService::Sample1D(const Models::TextureSettings& settings, double angle, double v, double frequency) {
    const double f = frequency;
    // Direction 0 runs the profile around the vessel, other values along its height. Cases 2, 8, 9
    // and 11 take angle and v directly, so Direction has no effect on them.
    const double t = static_cast<int>(settings.Direction) != 0 ? v : angle / TwoPi;
    switch (static_cast<int>(settings.Type1D)) {
        case 1: return std::sin(24 * Pi * t * f);                       // FineSine
        case 2: return std::sin(6 * angle + 14 * Pi * v * f);            // Helix
        case 3: return std::sin(20 * Pi * t * f);                       // Sine
        // Runs from 0 to 1, not from -1, since the distance from mid-repeat is at most 0.5.
        case 4: return 1 - 2 * std::fabs(Rep(12 * t * f) - 0.5);        // Triangle
        case 5: return 2 * std::fabs(std::sin(8 * Pi * t * f)) - 1;     // Scallop
        case 6: return 2 * Rep(12 * t * f) - 1;                         // Ramp
        case 7: return std::sin(16 * Pi * t * f) > 0 ? 1.0 : -1.0;      // Square
        case 8: return SampleTSP(angle, v, f);
        case 9: return SampleFlutedSwell(settings, angle, v, f);
        case 10: return SampleBamboo(t, f);
        case 11: return SampleCable(angle, v, f);
        case 12: return SamplePleated(t, f);
        case 13: return SampleSawTeeth(t, f);
        case 14: return SampleDoubleSine(t, f);
        case 15: return SampleKnurl1D(t, f);
        case 16: return SampleSemiCircle(t, f);
        case 17: return SampleSinc(t, f);
        case 18: return SampleSigmoid(t, f);
        case 19: return SampleGaussian(t, f);
        case 20: return SampleCoilWrap(t, f);
        case 21: return SampleVerticalFlute(t, f);
        default: return 0;
    }
}

}  // namespace Kelmora::Services
