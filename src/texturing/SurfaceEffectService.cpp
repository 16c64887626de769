/*
 * Moves outer-wall vertices toward or away from the vertical axis to form the selected effect,
 * leaving their angle and height alone. Both entry points go through Run, which picks one effect;
 * that effect prepares its tables once and hands a per-vertex body to a shared parallel loop. The
 * cell reliefs turn angle and height into pattern coordinates, get an edge distance and a cell
 * depth there, and let ReliefShaping turn the two into millimetres. Random layouts and depths come
 * from the settings' seed, so equal settings give equal results.
 */
#include "texturing/SurfaceEffectService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Numeric.h"
#include "model/Parallel.h"
#include "model/SeededRandom.h"
#include "texturing/EffectMath.h"
#include "texturing/SurfaceEffectSampler.h"
#include "model/WallRules.h"

namespace Kelmora::Services {

using Models::CeramicModel;
using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;
using EffectMath::Clamp;

namespace {

// Vertices per parallel chunk: below this, threads cost more than they save.
constexpr size_t MinVerticesPerChunk = 8192;
// Vertices per piece of an effect loop (tens of microseconds of work).
constexpr size_t VerticesPerPiece = 2048;

// Divides a vertex's y to give the height fraction v, so it has to include the same scales as the
// mesh.
double ModelHeight(const CeramicModel& model) { return model.Height * model.ScaleY * model.ScaleUniform; }

// The angle must come from atan2(z, x); p[1], the height, is left as it is.
void MoveToRadius(double* p, double angle, double radius) {
    p[0] = radius * std::cos(angle);
    p[2] = radius * std::sin(angle);
}

// body(p) for the first vertexCount vertices, in parallel; each vertex is
// independent. Reading from a source, the chunks copy every vertex first.
template <class Pass, class Body>
void ForEachVertex(std::vector<double>& vertices, Pass& pass, size_t vertexCount, Body&& body) {
    double* data = vertices.data();
    const double* source = pass.Source;
    // With a source the loop has to cover the whole buffer, since inner vertices need copying too;
    // in place it can stop after the outer ones.
    const size_t all = source ? vertices.size() / 3 : vertexCount;
    // Small pieces taken as threads come free: only the outer vertices carry
    // the effect (about half of a closed mesh), and their cost varies, so one
    // even chunk per thread left most threads idle behind the first ones.
    ParallelForPieces(all, VerticesPerPiece, [&](size_t b, size_t e) {
        // The copy comes first because the body reads its vertex from the output and then
        // overwrites it. A piece lying wholly beyond vertexCount is copied and nothing more.
        if (source) std::copy(source + 3 * b, source + 3 * e, data + 3 * b);
        for (size_t i = b; i < std::min(e, vertexCount); ++i) body(data + 3 * i);
    });
    // Up to two doubles can follow the last whole triple; no piece covers them.
    if (source) std::copy(source + 3 * all, source + vertices.size(), data + 3 * all);
    // Tells ApplyInto that the output is filled. An effect that returns before reaching this loop
    // leaves it false.
    pass.Copied = source != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shaping of a cell relief.

ReliefShaping ReliefShaping::Prepare(const SurfaceEffectSettings& s, const CeramicModel& model) {
    ReliefShaping p;
    // The floor keeps Inv finite. U is multiplied by Sa and V by 1 / Sa, so anisotropy 4 gives U a
    // period of 2 while V spans 0.5 over the height, and pattern area stays the same.
    p.Sa = std::sqrt(std::max(s.Anisotropy, 0.05));
    p.Inv = 1.0 / p.Sa;
    p.Twist = s.Twist * Pi / 180.0;
    // Width is a percentage: 2.5 becomes 0.025. The floor keeps e / W from dividing by zero.
    p.W = std::max(s.Width / 100.0, 0.001);
    p.Soft = Clamp(s.EdgeSoftness, 0.0, 1.0);
    p.Noise = Clamp(s.BorderNoise, 0.0, 1.0);
    p.MaxIn = Models::MaxInwardCarveMm(model);
    return p;
}

double ReliefShaping::Displacement(const SurfaceEffectSettings& s, double e, double f, double v) const {
    // t is 0 on a cell edge and reaches 1 at distance W from it; everything further inside counts
    // as full depth.
    double t = Clamp(e / W, 0.0, 1.0);
    if (s.CellShape == Models::VoronoiCellShape::Hard) {
        // The step below leaves two levels only, so softness shifts where the step falls and does
        // not slope it. Soft 0 gives exponent 5 and a step at t of about 0.87; Soft 1 gives 1.8
        // and a step near 0.68, which makes the full-depth area larger.
        t = std::pow(t, (1.0 - 0.8 * Soft) * 4.0 + 1.0);
        t = t > 0.5 ? 1.0 : 0.0;
    } else {
        switch (s.CarveCurve) {
            case Models::VoronoiCarveCurve::Linear: break;
            case Models::VoronoiCarveCurve::Quadratic: t = t * t; break;
            // Full depth is reached at 70 % of the band, leaving a flat floor beyond.
            case Models::VoronoiCarveCurve::Plateau: t = EffectMath::SmoothStep(std::min(t / 0.7, 1.0)); break;
            default: t = EffectMath::SmoothStep(t); break;
        }
        if (Soft > 0.001) t = t * (1.0 - Soft) + EffectMath::SmoothStep(t) * Soft;
    }
    if (s.Invert) t = 1.0 - t;
    // Inward is negative. The gradient runs linearly from the bottom factor at v = 0 to the top
    // factor at v = 1: with t = 1, Depth 2, f 0.8 and factors 0.5 and 1, the middle height gets -2
    // * 0.8 * 0.75 = -1.2.
    double d = -t * s.Depth * f * (s.DepthGradientBottom + (s.DepthGradientTop - s.DepthGradientBottom) * v);
    // Uses t after inversion, so the raise goes to whatever is carved least: the edges normally,
    // the cell interiors with Invert set.
    if (s.RaiseEdges) d = d + (1.0 - t) * std::max(s.RaiseHeight, 0.0);
    // Limits inward moves only; a raised edge passes unchanged, and an infinite MaxIn limits
    // nothing.
    return std::max(d, -MaxIn);
}

// ---------------------------------------------------------------------------
// Entry points.

std::vector<double> SurfaceEffectService::Apply(std::vector<double> vertices, const SurfaceEffectSettings* settings,
                                                const CeramicModel& model, int outerVertexCount) const {
    if (settings == nullptr || settings->Type == SurfaceEffectType::None) return vertices;
    // The buffer was taken by value: changing it never touches the caller's array.
    EffectPass pass;
    Run(vertices, pass, *settings, model, outerVertexCount);
    return vertices;
}

void SurfaceEffectService::ApplyInto(std::span<const double> vertices, const SurfaceEffectSettings* settings,
                                     const CeramicModel& model, int outerVertexCount,
                                     std::vector<double>& out) const {
    // Must come before the effect runs: the loop writes through the output's data pointer and
    // takes its length from the vector.
    out.resize(vertices.size());
    EffectPass pass{vertices.data(), false};
    if (settings != nullptr && settings->Type != SurfaceEffectType::None)
        Run(out, pass, *settings, model, outerVertexCount);
    // Covers no effect, an unhandled type and an effect that gave up early, for example on zero
    // height; the output would otherwise not hold the input.
    if (!pass.Copied)
        ParallelForChunks(vertices.size(), [&](size_t b, size_t e) {
            std::copy(vertices.data() + b, vertices.data() + e, out.data() + b);
        }, 0, 3 * MinVerticesPerChunk);
}

void SurfaceEffectService::Run(std::vector<double>& vertices, EffectPass& pass, const SurfaceEffectSettings& settings,
                               const CeramicModel& model, int outerVertexCount) const {
    size_t length = vertices.size();
    // Widened before use, because three times a large int count would overflow an int.
    int64_t outer = 3 * static_cast<int64_t>(outerVertexCount);
    // Zero, negative or too large a count falls back to the whole buffer.
    size_t n = (outerVertexCount > 0 && static_cast<uint64_t>(outer) <= length) ? static_cast<size_t>(outer) : length;
    int type = static_cast<int>(settings.Type);
    // A type that matches no branch changes nothing and leaves the pass uncopied.
    if (type == static_cast<int>(SurfaceEffectType::Strip)) ApplyStrip(vertices, pass, settings, model, n);
    else if (type == static_cast<int>(SurfaceEffectType::Voronoi)) ApplyVoronoi(vertices, pass, settings, model, n);
    else if (type == static_cast<int>(SurfaceEffectType::LowPoly)) ApplyLowPoly(vertices, pass, settings, model, n);
    else if (IsTessellation(settings.Type)) ApplyTessellation(vertices, pass, settings, model, n);
}

std::unique_ptr<SurfaceEffectSampler> SurfaceEffectService::CreateSampler(const SurfaceEffectSettings* settings,
                                                                          const CeramicModel& model) const {
    if (settings == nullptr || settings->Type == SurfaceEffectType::None) return nullptr;
    bool voronoi = settings->Type == SurfaceEffectType::Voronoi;
    // Strips and facets have no cell relief to sample.
    if (!voronoi && !IsTessellation(settings->Type)) return nullptr;
    return std::make_unique<SurfaceEffectSampler>(*settings, model, voronoi);
}

std::unique_ptr<SurfaceEffectSampler> SurfaceEffectService::CreateSampler(
    const std::optional<SurfaceEffectSettings>& settings, const CeramicModel& model) const {
    return CreateSampler(settings ? &*settings : nullptr, model);
}

// ---------------------------------------------------------------------------
// The effects. `count` is the number of doubles to visit; only whole triples are read.

void SurfaceEffectService::ApplyVoronoi(std::vector<double>& vertices, EffectPass& pass,
                                        const SurfaceEffectSettings& s,
                                        const CeramicModel& model, size_t count) const {
    double H = ModelHeight(model);
    // Written negated so that a NaN height stops here as well.
    if (!(H > 0)) return;
    std::vector<double> seeds = GenerateSeeds(s);
    if (seeds.empty()) return;
    std::vector<double> depth = DepthTable(s, seeds.size() / 2);
    ReliefShaping shape = ReliefShaping::Prepare(s, model);
    // The index must get the same Sa that PatternU multiplies by, or distances would not wrap
    // where the pattern closes around the wall.
    SeedSpatialIndex index = BuildSeedIndex(seeds, shape.Sa, shape.Noise, s.RandomSeed);

    ForEachVertex(vertices, pass, count / 3, [&](double* p) {
        double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        // A vertex on the axis has no direction to move in.
        if (r < 0.001) return;
        double v = p[1] / H;
        if (IsInUnhollowArea(v, s)) return;
        double a = std::atan2(p[2], p[0]);
        double d1, d2;
        int nearest;
        index.FindNearestTwo(shape.PatternU(a, v), shape.PatternV(v), d1, d2, nearest);
        // Half the difference of the two seed distances is 0 on the border between two cells and
        // grows inward: distances 0.03 and 0.05 give 0.01.
        double e = std::max((d2 - d1) * 0.5, 0.0);
        double f = (nearest >= 0 && static_cast<size_t>(nearest) < depth.size()) ? depth[nearest] : 1.0;
        MoveToRadius(p, a, std::max(r + shape.Displacement(s, e, f, v), 0.1));
    });
}

void SurfaceEffectService::ApplyTessellation(std::vector<double>& vertices, EffectPass& pass,
                                             const SurfaceEffectSettings& s,
                                             const CeramicModel& model, size_t count) const {
    double H = ModelHeight(model);
    if (!(H > 0)) return;
    CellClassifier classify = GetCellClassifier(s.Type);
    // The sampler uses the same table length; with a different one, a cell id could pick another
    // depth there than on the mesh.
    std::vector<double> depth = DepthTable(s, 1024);
    ReliefShaping shape = ReliefShaping::Prepare(s, model);

    ForEachVertex(vertices, pass, count / 3, [&](double* p) {
        double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        if (r < 0.001) return;
        double v = p[1] / H;
        if (IsInUnhollowArea(v, s)) return;
        double a = std::atan2(p[2], p[0]);
        CellSample cell = classify(shape.PatternU(a, v), shape.PatternV(v), s);
        // Cell ids may be negative or beyond the table; both are wrapped into 0..1023, so distant
        // cells can share a depth.
        double f = depth[static_cast<size_t>(Remainder(Remainder(cell.CellId, 1024) + 1024, 1024))];
        MoveToRadius(p, a, std::max(r + shape.Displacement(s, cell.EdgeDistance, f, v), 0.1));
    });
}

void SurfaceEffectService::ApplyStrip(std::vector<double>& vertices, EffectPass& pass,
                                      const SurfaceEffectSettings& s,
                                      const CeramicModel& model, size_t count) const {
    if (!(ModelHeight(model) > 0)) return;
    // The lower bound keeps the remainder's divisor above zero. With width 3 and gap 5 the period
    // is 8: y = 10 has phase 2 and is cut, y = 13 has phase 5 and is not.
    double period = std::max(s.StripWidth + s.StripGap, 0.5);
    double depth = std::min(s.StripDepth, Models::MaxInwardCarveMm(model));
    double width = s.StripWidth;
    bool diagonal = s.StripDiagonal;

    ForEachVertex(vertices, pass, count / 3, [&](double* p) {
        double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        if (r < 0.001) return;
        double a = std::atan2(p[2], p[0]);
        double pos = p[1];
        if (diagonal) pos = pos + a / TwoPi * 30.0;  // a helix rising 30 mm per turn
        // Taken twice so that negative positions, which the diagonal shift can produce near the
        // base, also land in 0..period: -1 with period 8 becomes 7.
        double phase = Remainder(Remainder(pos, period) + period, period);
        if (phase <= width) MoveToRadius(p, a, std::max(r - depth, 0.1));
    });
}

void SurfaceEffectService::ApplyLowPoly(std::vector<double>& vertices, EffectPass& pass,
                                        const SurfaceEffectSettings& s,
                                        const CeramicModel& model, size_t count) const {
    double H = ModelHeight(model);
    if (!(H > 0)) return;
    // At least three facets around and two rings, which also keeps the divisions below valid.
    double segs = static_cast<double>(std::max(s.FacetSegmentsAround, 3));
    double rings = static_cast<double>(std::max(s.FacetRingsTall, 2));
    double flat = Clamp(s.FacetFlatness, 0.0, 1.0);
    // Like the grooves, the dimples never carve deeper than the wall allows:
    // 6 % of a wide radius would cut through the inner wall.
    const double maxIn = Models::MaxInwardCarveMm(model);

    ForEachVertex(vertices, pass, count / 3, [&](double* p) {
        double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        if (r < 0.001) return;
        double v = p[1] / H;
        double a = std::atan2(p[2], p[0]);
        // ka and kv name the nearest point of a lattice of angles and heights; each dimple is
        // centred on one.
        double ka = RoundHalfEven(a / TwoPi * segs);
        double kv = RoundHalfEven(v * rings);
        // Distance from that lattice point. The angular part reaches 1 halfway to the next point,
        // the vertical part 0.5, and the sum is capped at 1. With 12 segments, 7.5 degrees off
        // centre on a ring height gives 0.5.
        double e = std::fabs(a - ka / segs * TwoPi) * segs / Pi + std::fabs(v - kv / rings) * rings;
        e = std::min(e, 1.0);
        // Deepest at e = 0 and nothing at e = 1. Flatness counts twice, so 0.5 leaves a quarter of
        // the depth: at most 1.5 % of the radius instead of 6 %. Taking no more than 6 %, the move
        // needs no radius floor.
        MoveToRadius(p, a, r - std::min(r * 0.06 * flat * (1.0 - e) * flat, maxIn));
    });
}

// ---------------------------------------------------------------------------
// Building blocks.

bool SurfaceEffectService::IsInUnhollowArea(double v, const SurfaceEffectSettings& s) {
    double range = Clamp(s.UnhollowRange, 0.0, 0.5);
    // A side's own value wins when positive; zero or less falls back to the shared range. Range
    // 0.1 with bottom 0.2 and top 0 under Both leaves v < 0.2 and v > 0.9 uncarved.
    double bottom = s.UnhollowRangeBottom > 0 ? Clamp(s.UnhollowRangeBottom, 0.0, 0.5) : range;
    double top = s.UnhollowRangeTop > 0 ? Clamp(s.UnhollowRangeTop, 0.0, 0.5) : range;
    switch (s.UnhollowArea) {
        case Models::VoronoiUnhollowArea::Both: return v < bottom || v > 1.0 - top;
        case Models::VoronoiUnhollowArea::Top: return v > 1.0 - top;
        case Models::VoronoiUnhollowArea::Bottom: return v < bottom;
        default: return false;
    }
}

int32_t SurfaceEffectService::EffectiveDensity(const SurfaceEffectSettings& s) {
    return std::clamp<int32_t>(s.Density, 4, MaxDensity);
}

std::vector<double> SurfaceEffectService::GenerateSeeds(const SurfaceEffectSettings& s) {
    const int32_t n = EffectiveDensity(s);
    // The layout depends on the order of draws from this generator, so adding, dropping or
    // swapping a draw below changes existing designs.
    SeededRandom rng(s.RandomSeed);
    const double jit = Clamp(s.Jitter, 0.0, 1.0);
    std::vector<double> seeds;
    seeds.reserve(2 * static_cast<size_t>(n));
    auto placed = [&] { return static_cast<int32_t>(seeds.size() / 2); };

    if (s.Pattern == Models::VoronoiSeedPattern::Grid) {
        int32_t cols = RoundToInt(std::sqrt(static_cast<double>(n)));
        // Rounded up so the grid has room for n seeds; the placed() tests then stop at exactly n.
        // For n = 10 there are 3 columns and 4 rows, the last holding one seed.
        int32_t rows = static_cast<int32_t>(std::ceil(static_cast<double>(n) / cols));
        for (int32_t j = 0; j < rows && placed() < n; ++j) {
            for (int32_t k = 0; k < cols && placed() < n; ++k) {
                double a = rng.NextDouble();
                double b = rng.NextDouble();
                // Full jitter moves a seed by at most half a cell. u wraps because it runs around
                // the wall, while v is clamped because the height has ends.
                seeds.push_back(Wrap01((k + 0.5) / cols + (a - 0.5) * jit / cols));
                seeds.push_back(Clamp((j + 0.5) / rows + (b - 0.5) * jit / rows, 0.0, 1.0));
            }
        }
    } else if (s.Pattern == Models::VoronoiSeedPattern::Hex) {
        int32_t rows = RoundToInt(std::sqrt(n * 0.866));
        int32_t per = static_cast<int32_t>(std::ceil(static_cast<double>(n) / rows));
        for (int32_t j = 0; j < rows && placed() < n; ++j) {
            // Odd rows shift by half a pitch; the last seed of such a row may pass 1 and is
            // wrapped to the start.
            double off = (j % 2 == 1) ? 0.5 : 0.0;
            for (int32_t k = 0; k < per && placed() < n; ++k) {
                double a = rng.NextDouble();
                double b = rng.NextDouble();
                seeds.push_back(Wrap01((k + 0.5 + off) / per + (a - 0.5) * jit / per));
                seeds.push_back(Clamp((j + 0.5) / rows + (b - 0.5) * jit / rows, 0.0, 1.0));
            }
        }
    } else {
        // Random with a minimum spacing; whatever the spacing rule has not placed within
        // 40 n attempts is placed without it.
        const double minD = 0.55 / std::sqrt(static_cast<double>(n));
        const double minD2 = minD * minD;
        const int64_t maxAttempts = 40 * static_cast<int64_t>(n);
        int64_t attempts = 0;
        while (placed() < n && attempts < maxAttempts) {
            ++attempts;
            double u = rng.NextDouble();
            double v = rng.NextDouble();
            bool tooClose = false;
            for (size_t i = 0; i < seeds.size(); i += 2) {
                double du = u - seeds[i];
                // Takes the shorter way around: u = 0.98 against a seed at 0.03 differs by 0.95,
                // which becomes -0.05.
                if (du > 0.5) du -= 1.0;
                else if (du < -0.5) du += 1.0;
                double dv = v - seeds[i + 1];
                if (du * du + dv * dv < minD2) {
                    tooClose = true;
                    break;
                }
            }
            if (tooClose) continue;
            seeds.push_back(u);
            seeds.push_back(v);
        }
        // Every pattern thus yields exactly n seeds, which callers rely on when sizing the depth
        // table.
        while (placed() < n) {
            double u = rng.NextDouble();
            double v = rng.NextDouble();
            seeds.push_back(u);
            seeds.push_back(v);
        }
    }
    return seeds;
}

void SurfaceEffectService::FindNearestTwo(double u, double v, std::span<const double> seeds, double periodU,
                                          double borderNoise, int seed, double& nearest, double& second,
                                          int& nearestIndex) {
    EffectMath::NearestTwo acc;
    // Seed indices are reported as int, so the scan stops at what an int32 can number.
    size_t count = std::min<size_t>(seeds.size() / 2, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    for (size_t i = 0; i < count; ++i) {
        double su, sv;
        EffectMath::SeedPosition(seeds.data(), static_cast<int32_t>(i), periodU, borderNoise, seed, su, sv);
        acc.Offer(EffectMath::SeedDistance(u, v, su, sv, periodU), static_cast<int32_t>(i));
    }
    nearest = acc.Nearest;
    second = acc.Second;
    nearestIndex = acc.Index;
}

SeedSpatialIndex SurfaceEffectService::BuildSeedIndex(std::span<const double> seeds, double periodU,
                                                      double borderNoise, int seed) {
    return SeedSpatialIndex(seeds, periodU, borderNoise, seed);
}

double SurfaceEffectService::SmoothStep(double x) { return EffectMath::SmoothStep(x); }
double SurfaceEffectService::Wrap01(double x) { return EffectMath::Wrap01(x); }
double SurfaceEffectService::Hash01(int32_t n) { return EffectMath::Hash01(n); }
int32_t SurfaceEffectService::HashCell(int32_t x, int32_t y) { return EffectMath::HashCell(x, y); }

int32_t SurfaceEffectService::CellsFromDensity(const SurfaceEffectSettings& s) {
    // Rounded to a whole number of cells: density 200 gives 10, and the cap of 800 gives 20.
    return std::max(2, RoundToInt(std::sqrt(EffectiveDensity(s) * 0.5)));
}

bool SurfaceEffectService::IsTessellation(SurfaceEffectType type) {
    int t = static_cast<int>(type);
    // Depends on the numeric values of the enum, so inserting or reordering types there changes
    // which ones count as tessellations.
    return t >= 4 && t <= 12;
}

std::vector<double> SurfaceEffectService::DepthTable(const SurfaceEffectSettings& s, size_t entries) {
    // A seed derived from the layout's gives depths a generator of their own: 5 becomes 116. The
    // wrapping helpers keep large seeds from overflowing.
    SeededRandom rng(WrapAdd(WrapMul(s.RandomSeed, 17), 31));
    double rd = Clamp(s.RandomDepth, 0.0, 1.0);
    std::vector<double> table(entries);
    // Factors only reduce the depth: RandomDepth 0 makes each entry 1, and 0.4 spreads them
    // between 0.6 and 1.
    for (double& entry : table) entry = 1.0 - rd * rng.NextDouble();
    return table;
}

}  // namespace Kelmora::Services
