#include "model/Measures.h"

#include "model/ProfileInterpolation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kelmora::Models {

namespace {

// Suffixes: three characters each, six for fluid ounces.
constexpr std::string_view MmSuffix = " mm";
constexpr std::string_view InchSuffix = " in";
constexpr std::string_view MlSuffix = " ml";
constexpr std::string_view FlOzSuffix = " fl oz";

// Number formats: millimetres "0.#", millilitres "0", inches and fluid ounces "0.##".
std::string FormatMm(double v, const NumberCulture& c) { return FormatFixed(v, 0, 1, c); }
std::string FormatMl(double v, const NumberCulture& c) { return FormatFixed(v, 0, 0, c); }
std::string FormatImperial(double v, const NumberCulture& c) { return FormatFixed(v, 0, 2, c); }

bool IsInch(std::string_view unit) { return unit == DimensionUnits::Inch; }

// Index of the smallest X among [from, to] (the lowest of equal minima), when it is a strict local minimum.
int StrictLocalMinimum(const std::vector<Models::ProfilePoint>& p, int from, int to) {
    if (from > to) return -1;
    int best = from;
    for (int j = from + 1; j <= to; ++j)
        if (p[j].X < p[best].X) best = j;
    if (best <= 0 || best + 1 >= static_cast<int>(p.size())) return -1;
    return (p[best].X < p[best - 1].X && p[best].X < p[best + 1].X) ? best : -1;
}
} // namespace

double ScaledHeightMm(const CeramicModel& m) { return m.Height * m.ScaleY * m.ScaleUniform; }

std::vector<Models::ProfilePoint> MeasuredProfile(const CeramicModel& m) {
    const auto& p = m.RevolutionProfile;
    if (p.size() < 2) return p;
    // At least 64 samples a stretch, and a whole number of them, so every control point is a sample:
    // the mesh's own samples lie on this curve, and its corners and extremes are within a hair of these.
    const size_t stretches = p.size() - 1;
    const size_t each = std::max<size_t>(64, (512 + stretches - 1) / stretches);
    const size_t count = std::min(stretches * each + 1, MaxMeasuredSamples);
    return Services::InterpolateProfile(p, static_cast<int>(count));
}

double EffectiveRadiusBaseMm(const CeramicModel& m) { return m.Diameter > 0 ? m.Diameter / 2.0 : 40.0; }

double VesselHeightMm(const CeramicModel& m) {
    if (m.Mode == Models::ModelingMode::Loft || m.RevolutionProfile.size() < 2) return ScaledHeightMm(m);
    const auto curve = MeasuredProfile(m);
    double lo = curve.front().Y, hi = lo;
    for (const auto& q : curve) {
        lo = std::min(lo, q.Y);
        hi = std::max(hi, q.Y);
    }
    // A closed body stands on its bottom disk at the profile's zero.
    if (m.ClosedSolid) lo = std::min(lo, 0.0);
    return std::fabs((hi - lo) * ScaledHeightMm(m));
}

namespace {
// The curve's widest X at height fraction hr (a profile may cross one height more than once); the
// nearer end's X when no stretch reaches hr.
double CurveXAt(const std::vector<Models::ProfilePoint>& c, double hr) {
    double best = -1;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const auto& a = c[i];
        const auto& b = c[i + 1];
        const double lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
        if (hr < lo || hr > hi) continue;
        const double span = b.Y - a.Y;
        const double x = std::fabs(span) < 1e-12 ? std::max(a.X, b.X) : a.X + (b.X - a.X) * (hr - a.Y) / span;
        best = std::max(best, x);
    }
    if (best >= 0) return best;
    return std::fabs(hr - c.front().Y) <= std::fabs(hr - c.back().Y) ? c.front().X : c.back().X;
}
} // namespace

double SampleProfileX(const CeramicModel& m, double hr) {
    const auto& p = m.RevolutionProfile;
    if (p.empty()) return 0.5;
    if (p.size() == 1) return p.front().X;
    return CurveXAt(MeasuredProfile(m), hr);
}

double SampleProfileXAtHr(const CeramicModel& m, double hr) {
    const auto& p = m.RevolutionProfile;
    if (p.empty()) return 1.0;
    if (p.size() == 1) return p.front().X;
    return CurveXAt(MeasuredProfile(m), std::clamp(hr, 0.0, 1.0));
}

Diameters DiametersAt(const CeramicModel& m, double hr) {
    double r = EffectiveRadiusBaseMm(m) * SampleProfileX(m, std::clamp(hr, 0.0, 1.0));
    return {r * m.ScaleX * m.ScaleUniform * 2, r * m.ScaleZ * m.ScaleUniform * 2};
}

WidestDiameter MaxDiameter(const CeramicModel& m) {
    double base = EffectiveRadiusBaseMm(m);
    double maxX = 0, y = 0;
    for (const auto& p : MeasuredProfile(m)) {
        if (p.X > maxX) {
            maxX = p.X;
            y = p.Y;
        }
    }
    return {base * maxX * m.ScaleX * m.ScaleUniform * 2, base * maxX * m.ScaleZ * m.ScaleUniform * 2, y};
}

AnatomyPoint MakeAnatomy(const CeramicModel& m, std::string_view letter, std::string_view name, double hr) {
    Diameters d = DiametersAt(m, hr);
    return {std::string(letter), std::string(name), std::clamp(hr, 0.0, 1.0), d.XMm, d.ZMm};
}

std::vector<AnatomyPoint> ComputeAnatomy(const CeramicModel& m) {
    const auto& p = m.RevolutionProfile;
    int n = static_cast<int>(p.size());
    if (n <= 1) return {};
    int w = 0;
    for (int j = 1; j < n; ++j)
        if (p[j].X > p[w].X) w = j;
    // The widest marker sits where the curve itself is widest, which may lie between control points.
    double a = MaxDiameter(m).Hr;
    int waist = StrictLocalMinimum(p, 1, w - 1);
    int neck = StrictLocalMinimum(p, w + 1, n - 2);
    using namespace AnatomyTexts;
    std::vector<AnatomyPoint> out;
    out.reserve(5);
    out.push_back(MakeAnatomy(m, BaseLetter, BaseName, 0));
    out.push_back(MakeAnatomy(m, WaistLetter, WaistName, waist >= 0 ? p[waist].Y : a * 0.5));
    out.push_back(MakeAnatomy(m, WidestLetter, WidestName, a));
    out.push_back(MakeAnatomy(m, NeckLetter, NeckName, neck >= 0 ? p[neck].Y : a + (1 - a) * 0.5));
    out.push_back(MakeAnatomy(m, RimLetter, RimName, 1));
    return out;
}

double ApproxVolumeMl(const CeramicModel& m) {
    const auto& p = m.RevolutionProfile;
    if (p.size() <= 1) return 0;
    const auto c = MeasuredProfile(m);
    double base = EffectiveRadiusBaseMm(m);
    double h = ScaledHeightMm(m);
    double k = m.ScaleX * m.ScaleZ * m.ScaleUniform * m.ScaleUniform;
    double sum = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        double r1 = base * c[i].X, r2 = base * c[i + 1].X;
        double dh = h * (c[i + 1].Y - c[i].Y);
        sum += std::numbers::pi * dh / 3 * (r1 * r1 + r1 * r2 + r2 * r2) * k;
    }
    return std::fabs(sum) / 1000;
}

std::string FormatDim(double mm, std::string_view unit, const NumberCulture& culture) {
    if (IsInch(unit)) return FormatImperial(mm / 25.4, culture) + std::string(InchSuffix);
    return FormatMm(mm, culture) + std::string(MmSuffix);
}

std::string FormatVolume(const CeramicModel& model, std::string_view unit, const NumberCulture& culture) {
    double v = ApproxVolumeMl(model);
    if (IsInch(unit)) return FormatImperial(v / 29.5735, culture) + std::string(FlOzSuffix);
    return FormatMl(v, culture) + std::string(MlSuffix);
}

} // namespace Kelmora::Models
