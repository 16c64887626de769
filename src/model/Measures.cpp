#include "model/Measures.h"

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

double EffectiveRadiusBaseMm(const CeramicModel& m) {
    double diameter = m.Diameter > 0 ? m.Diameter : 150.0;
    double maxX = 0;
    for (const auto& p : m.RevolutionProfile)
        if (p.X > maxX) maxX = p.X;
    if (!(maxX > 0.001)) maxX = 1;
    return diameter * 0.5 / maxX;
}

double SampleProfileX(const CeramicModel& m, double hr) {
    const auto& p = m.RevolutionProfile;
    if (p.empty()) return 0.5;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[i + 1];
        if (a.Y <= hr && hr <= b.Y) return a.X + (b.X - a.X) * (hr - a.Y) / std::max(b.Y - a.Y, 0.0001);
    }
    return hr <= p.front().Y ? p.front().X : p.back().X;
}

double SampleProfileXAtHr(const CeramicModel& m, double hr) {
    const auto& p = m.RevolutionProfile;
    if (p.empty()) return 1.0;
    if (p.size() == 1) return p.front().X;
    hr = std::clamp(hr, 0.0, 1.0);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[i + 1];
        if (a.Y <= hr && hr <= b.Y) {
            if (b.Y - a.Y < 0.000001) return a.X;
            return a.X + (b.X - a.X) * (hr - a.Y) / (b.Y - a.Y);
        }
    }
    return p.front().Y >= hr ? p.front().X : p.back().X;
}

Diameters DiametersAt(const CeramicModel& m, double hr) {
    double r = EffectiveRadiusBaseMm(m) * SampleProfileX(m, std::clamp(hr, 0.0, 1.0));
    return {r * m.ScaleX * m.ScaleUniform * 2, r * m.ScaleZ * m.ScaleUniform * 2};
}

WidestDiameter MaxDiameter(const CeramicModel& m) {
    double base = EffectiveRadiusBaseMm(m);
    double maxX = 0, y = 0;
    for (const auto& p : m.RevolutionProfile) {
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
    double a = p[w].Y;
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
    double base = EffectiveRadiusBaseMm(m);
    double h = ScaledHeightMm(m);
    double k = m.ScaleX * m.ScaleZ * m.ScaleUniform * m.ScaleUniform;
    double sum = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        double r1 = base * p[i].X, r2 = base * p[i + 1].X;
        double dh = h * (p[i + 1].Y - p[i].Y);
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
