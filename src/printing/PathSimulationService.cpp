/*
 * Walks a spiral print path up the model's surface and predicts how far each sample sags,
 * overhangs the turn beneath and lies inside a punched hole. Simulate bounds the settings, takes
 * the undisplaced radius from ShapeSource, adds texture and effect relief, then rests each sample
 * on the one a full turn earlier. Samples must therefore be computed in order, because sag
 * accumulates upwards through the stored radii and heights. Later passes over the finished
 * segments mark holes, smooth the droop and, when asked, relax the path as a damped spring net
 * that replaces positions and droop.
 */
#include "printing/PathSimulationService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "meshing/LayerResampling.h"
#include "meshing/ModelingService.h"
#include "model/Numeric.h"
#include "printing/PunchIndex.h"
#include "texturing/SurfaceEffectSampler.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureSampler.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

using Models::PathSegment;
using Models::PathSimulationResult;
using Models::PrintSimulationSettings;

namespace {

constexpr int TableSize = 512;
constexpr int OutlinePoints = 128;
// A fixed seed makes the jitter depend on the sample index alone, so repeated runs of one design
// agree.
constexpr int JitterSeed = 0x517FACE;

// A finite value or the fallback: settings come from project files.
double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The undisplaced surface: radius table of a revolution profile, or the sorted
// layers' outlines of a loft.
class ShapeSource {
public:
    // Precondition for a loft: at least one drawn layer, since Sample reads heights_.size() - 1.
    // Simulate chooses loft only with two or more.
    ShapeSource(const Models::CeramicModel& model, bool loft, double H, double Rb) : loft_(loft), H_(H), Rb_(Rb) {
        if (!loft) {
            auto pts = ModelingService::InterpolateProfile(model.RevolutionProfile, TableSize);
            table_.resize(TableSize, 0.0);
            // Profile X is a fraction of the base radius, so Rb turns it into mm. Entries the
            // profile does not fill stay at radius 0.
            for (int i = 0; i < TableSize && i < static_cast<int>(pts.size()); ++i)
                table_[static_cast<size_t>(i)] = Finite(pts[static_cast<size_t>(i)].X, 0) * Rb;
            return;
        }
        std::vector<const Models::DrawnCrossSection*> layers;
        for (const auto& l : model.DrawnLayers) layers.push_back(&l);
        // Sorting pointers leaves the model's own order untouched, and the stable sort keeps
        // layers of equal height in design order.
        std::stable_sort(layers.begin(), layers.end(),
                         [](const auto* a, const auto* b) { return a->HeightRatio < b->HeightRatio; });
        for (const auto* l : layers) {
            heights_.push_back(Finite(l->HeightRatio, 0) * H);
            auto outline = LayerResampling::ResampleLayer(*l, OutlinePoints);
            // Forces every outline to the same point count, so Sample can pair index i of one
            // layer with index i of the next.
            outline.resize(OutlinePoints, {0.0, 0.0});
            outlines_.push_back(std::move(outline));
        }
    }

    // (r0, ux, uz) at height y and angle theta.
    void Sample(double y, double theta, double& r0, double& ux, double& uz) const {
        if (!loft_) {
            double t = std::clamp(y / H_, 0.0, 1.0);
            // At half height u is 255.5, so the radius is the mean of entries 255 and 256. At the
            // top i0 and i1 are both 511 and the last entry is used as it is.
            double u = t * (TableSize - 1);
            int i0 = std::clamp(static_cast<int>(std::floor(u)), 0, TableSize - 1);
            int i1 = std::min(i0 + 1, TableSize - 1);
            r0 = table_[static_cast<size_t>(i0)] +
                 (table_[static_cast<size_t>(i1)] - table_[static_cast<size_t>(i0)]) * (u - i0);
            ux = std::cos(theta);
            uz = std::sin(theta);
            return;
        }
        // Outline index 0 lies at angle -pi: angle 0 gives 64, and pi gives 128, which wraps back
        // to 0.
        double p = std::fmod((theta + Pi) / TwoPi * OutlinePoints, static_cast<double>(OutlinePoints));
        // fmod keeps the sign of its first argument, so an angle under -pi needs one more turn of
        // points.
        if (p < 0) p += OutlinePoints;
        double fl = std::floor(p);
        int i0 = static_cast<int>(fl) % OutlinePoints;
        int i1 = (i0 + 1) % OutlinePoints;
        double f = p - fl;
        // Layer a is the last one at or below y and b the one after it. Below the first layer m
        // clamps to 0, and above the last a equals b, so the end outlines are held.
        size_t a = 0;
        for (size_t k = 0; k < heights_.size(); ++k)
            if (heights_[k] <= y) a = k;
        size_t b = std::min(a + 1, heights_.size() - 1);
        double m = heights_[b] > heights_[a] + 1e-9 ? std::clamp((y - heights_[a]) / (heights_[b] - heights_[a]), 0.0, 1.0)
                                                     : 0.0;
        auto at = [&](size_t layer, int i) { return outlines_[layer][static_cast<size_t>(i)]; };
        double pax = at(a, i0).first + (at(a, i1).first - at(a, i0).first) * f;
        double paz = at(a, i0).second + (at(a, i1).second - at(a, i0).second) * f;
        double pbx = at(b, i0).first + (at(b, i1).first - at(b, i0).first) * f;
        double pbz = at(b, i0).second + (at(b, i1).second - at(b, i0).second) * f;
        double px = pax + (pbx - pax) * m, pz = paz + (pbz - paz) * m;
        double len = std::sqrt(px * px + pz * pz);
        // Written as a negation so that a NaN length also lands here. An outline point on the axis
        // has no direction, so an arbitrary unit vector is returned with radius 0.
        if (!(len >= 1e-9)) {
            r0 = 0;
            ux = 1;
            uz = 0;
            return;
        }
        r0 = len * Rb_;
        ux = px / len;
        uz = pz / len;
    }

private:
    bool loft_;
    double H_, Rb_;
    std::vector<double> table_;
    std::vector<double> heights_;
    std::vector<std::vector<std::pair<double, double>>> outlines_;
};

// Asks for four samples per relief cell so the pattern is not stepped over: 30.2 cells need
// ceil(120.8) = 121 steps. The count is only ever raised, up to MaxStepsPerRevolution.
int RaisedSteps(int steps, double cellsAround) {
    if (!std::isfinite(cellsAround)) return steps;
    double n = std::ceil(cellsAround * 4);
    if (n > steps) steps = static_cast<int>(std::min(n, static_cast<double>(PathSimulationService::MaxStepsPerRevolution)));
    return steps;
}

}  // namespace

// Hashes index and seed in unsigned arithmetic, where overflow wraps by definition. The low 24
// bits divided by 2^24 give a value from 0 up to, but not including, 1.
double PathSimulationService::SegmentJitter01(int i, int seed) {
    uint32_t h = (static_cast<uint32_t>(i) * 73856093u) ^ (static_cast<uint32_t>(seed) * 19349663u);
    h ^= h >> 16;
    h *= 0x45D9F3Bu;
    h ^= h >> 16;
    h *= 0x45D9F3Bu;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFFu) / 16777216.0;
}

// A design with too few profile points returns an empty result without touching error; only a path
// that is too long sets the message.
PathSimulationResult PathSimulationService::Simulate(const Models::CeramicModel& model, std::string* error) const {
    PathSimulationResult result;
    const PrintSimulationSettings& S = model.PrintSimulation;

    const bool loft = model.Mode == Models::ModelingMode::Loft && model.DrawnLayers.size() > 1;
    if (!loft && model.RevolutionProfile.size() < 2) return result;

    const double H = std::max(1.0, Finite(model.Height * model.ScaleY * model.ScaleUniform, 1.0));
    const double Rb = (Finite(model.Diameter, 0) > 0 ? model.Diameter : 80) * 0.5;
    const double sx = Finite(model.ScaleX * model.ScaleUniform, 1.0);
    const double sz = Finite(model.ScaleZ * model.ScaleUniform, 1.0);
    const double LH = std::max(0.05, Finite(S.LayerHeight, 1.0));
    const double CD = std::max(0.3, Finite(S.ClayDiameter, 1.5));
    const double rho = std::max(0.1, Finite(S.ClayDensity, 1.0));
    int steps = std::clamp(S.StepsPerRevolution, 8, MaxStepsPerRevolution);
    const double G = std::max(0.0, Finite(S.DroopCoefficient, 0)) * std::max(0.0, Finite(S.GravityScale, 0));
    // Denser clay sags less here: density 0.5 gives 1.0, and density 1 or more gives 0.4.
    const double k = std::clamp(1.6 - 1.2 * rho, 0.4, 1.6);
    const double edgeDrop = std::max(0.0, Finite(S.EdgeDropFactor, 0));
    const double jitter = Finite(S.PerCellJitter, 0);
    const double settle = Finite(S.SettleBiasFactor, 0);
    const double pullback = Finite(S.EdgePullbackFactor, 0);

    std::unique_ptr<TextureSampler> texture =
        model.Texture ? textures_.CreateSampler(&*model.Texture, model) : nullptr;
    std::unique_ptr<SurfaceEffectSampler> effect =
        model.SurfaceEffect ? effects_.CreateSampler(&*model.SurfaceEffect, model) : nullptr;
    // Must happen before N is computed, because steps is also the index distance to the sample one
    // turn below.
    if (texture && texture->HasTexture()) steps = RaisedSteps(steps, texture->CellsAround());
    if (effect && effect->HasEffect()) steps = RaisedSteps(steps, effect->CellsAround());

    const ShapeSource shape(model, loft, H, Rb);

    const double revs = H / LH;
    result.TotalRevolutions = revs;
    const double wanted = RoundHalfEven(revs * steps);
    // Checked before the cast to an integer, and negated so that a NaN count is refused too. 100
    // mm at 1 mm layers and 360 steps makes 36,000 samples.
    if (!(wanted <= static_cast<double>(MaxSamples))) {
        if (error) *error = "The print path of this design is too long to simulate (more than 4,000,000 samples).";
        result.TotalRevolutions = 0;
        return result;
    }
    const int64_t N = std::max<int64_t>(steps, static_cast<int64_t>(wanted));

    // Holes are found after the walk, once the smallest surface radius is known.
    const bool anyPunch = std::any_of(model.PotteryMarks.begin(), model.PotteryMarks.end(), [](const auto& m) {
        return m.Type == Models::PotteryMarkType::Punched;
    });
    std::vector<double> surfaceRadius(anyPunch ? static_cast<size_t>(N) : 0);

    std::vector<double> radius(static_cast<size_t>(N)), actual(static_cast<size_t>(N));
    result.Segments.resize(static_cast<size_t>(N));
    bool previousRisky = false;
    double px = 0, py = 0, pz = 0;
    for (int64_t i = 0; i < N; ++i) {
        const double yi = static_cast<double>(i) / static_cast<double>(std::max<int64_t>(1, N - 1)) * H;
        // The angle comes from the height, completing one turn for each LH climbed. The hole pass
        // repeats both formulas, so a change here must be made there as well.
        const double theta = NormalizeAngle(yi / LH * TwoPi);
        double r0 = 0, ux = 1, uz = 0;
        shape.Sample(yi, theta, r0, ux, uz);
        const double hr = yi / H;
        double r = r0;
        // Texture is sampled on the bare radius, the effect on the already textured one, so their
        // order matters. A non-finite displacement counts as none.
        if (texture) r = r0 + Finite(texture->SampleMm(theta, hr, r0), 0);
        if (effect) r = r + Finite(effect->SampleMm(theta, hr, r), 0);
        r = std::max(Finite(r, 0.5), 0.5);
        radius[static_cast<size_t>(i)] = r;

        double y = yi, overhang = 0, droop = 0, yB = 0;
        // The first turn has nothing beneath it, so it keeps its ideal height, with no overhang
        // and no risk.
        const bool below = i >= steps && S.SimulateDrooping;
        if (below) {
            const double rB = radius[static_cast<size_t>(i - steps)];
            yB = actual[static_cast<size_t>(i - steps)];
            overhang = std::max(0.0, r - rB);
            // With G 1, overhang 2, k 0.4 and clay 2 mm thick the sag is 0.8 / 4 = 0.2 mm. The
            // 0.25 floor limits the sag of very thin clay.
            double sag = G * overhang * k / std::max(0.25, CD * CD);
            const double out = std::max(0.0, r - r0);
            double edge = G * out * k * edgeDrop * 2;
            // A jitter of 0.3 scales the edge sag by a factor from 0.7 to just under 1.
            if (jitter > 0.001 && out > 0.001)
                edge *= (1 - jitter) + jitter * SegmentJitter01(static_cast<int>(i), JitterSeed);
            edge = std::min(edge, out);
            sag += edge;
            // The bracket is the number of turns still above this sample: at 25 mm of 100 with 2
            // mm layers it is 37.5, so lower turns settle more.
            if (settle > 0.001)
                sag += settle * G * k * 0.001 *
                       (std::clamp(1 - yi / std::max(H, 0.1), 0.0, 1.0) * H / std::max(LH, 0.1));
            // Leaves at least a hundredth of a layer between a sample and the turn it rests on, so
            // turns cannot cross.
            sag = std::min(sag, 0.99 * LH);
            // Droop includes what the turn below already lost: with yi 4, LH 2, yB 1.9 and sag
            // 0.2, y is 3.7 and droop 0.3, of which 0.1 is inherited.
            y = yB + LH - sag;
            droop = std::max(0.0, yi - y);
        }
        actual[static_cast<size_t>(i)] = y;

        int risk = 0;
        if (below) {
            // The gap is the inherited drop alone, without this sample's own sag. For 2 mm clay,
            // overhang above 3 mm is risk 1; overhang above 8 mm or a gap above 1.2 mm is risk 2.
            const double gap = std::max(0.0, yi - (yB + LH));
            if (overhang > 1.5 * CD) risk = 1;
            if (overhang > 4 * CD || gap > 0.6 * CD) risk = 2;
        }
        // Counts runs of consecutive risky samples, whereas the severe count below goes up for
        // each sample.
        if (risk > 0 && !previousRisky) ++result.OverhangRegionCount;
        if (risk == 2) ++result.SevereOverhangCount;
        previousRisky = risk > 0;
        result.MaxSagMm = std::max(result.MaxSagMm, droop);

        if (anyPunch) surfaceRadius[static_cast<size_t>(i)] = r0;

        double pull = 0;
        // Draws sagging relief back towards the wall. Capping at out keeps the point from going
        // inside r0, and the stored radius stays unpulled, so the next turn's overhang ignores
        // this.
        if (pullback > 0.001) {
            const double out = std::max(0.0, r - r0);
            pull = std::min(out, std::min(out, G * out * k * edgeDrop * 2) * pullback);
        }
        const double x = (r - pull) * ux * sx;
        const double z = (r - pull) * uz * sz;
        if (i > 0) {
            const double dx = x - px, dy = y - py, dz = z - pz;
            result.TotalPathLengthMm += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        px = x;
        py = y;
        pz = z;
        result.Segments[static_cast<size_t>(i)] = PathSegment{x, y, z, yi, overhang, droop, false, risk};
    }

    if (anyPunch) {
        double smallest = std::numeric_limits<double>::infinity();
        for (double r0 : surfaceRadius) smallest = std::min(smallest, r0);  // NaN never counts
        const PunchIndex holes(model.PotteryMarks, H, smallest);
        for (int64_t i = 0; i < N && !holes.Empty(); ++i) {
            const double yi = static_cast<double>(i) / static_cast<double>(std::max<int64_t>(1, N - 1)) * H;
            const double theta = NormalizeAngle(yi / LH * TwoPi);
            result.Segments[static_cast<size_t>(i)].InPierce =
                holes.Pierces(theta, yi / H, surfaceRadius[static_cast<size_t>(i)]);
        }
    }

    // Droop smoothing: a centred mean over the window, by prefix sums so any window is linear.
    const int64_t count = static_cast<int64_t>(result.Segments.size());
    const int64_t w = std::max<int64_t>(0, S.DroopSmoothingWindow);
    if (w > 0 && w < count) {
        // The sum of samples lo to hi is prefix[hi + 1] - prefix[lo]. A window of 5 reaches 2
        // samples each way; near the ends the mean divides by the samples really present.
        std::vector<double> prefix(static_cast<size_t>(count) + 1, 0.0);
        for (int64_t i = 0; i < count; ++i)
            prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + result.Segments[static_cast<size_t>(i)].DroopMm;
        const int64_t half = w / 2;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t lo = std::max<int64_t>(0, i - half), hi = std::min(count - 1, i + half);
            result.Segments[static_cast<size_t>(i)].DroopMm =
                (prefix[static_cast<size_t>(hi) + 1] - prefix[static_cast<size_t>(lo)]) / static_cast<double>(hi - lo + 1);
        }
    }

    // Runs last because it moves the points: droop is then measured afresh from the ideal height,
    // replacing the smoothed values and the earlier maximum.
    if (S.UsePhysicsSim && Finite(S.GravityScale, 0) > 0.001) {
        SimulatePhysicsInternal(result, S, steps, rho);
        result.MaxSagMm = 0;
        for (auto& s : result.Segments) {
            s.DroopMm = std::max(0.0, s.IdealY - s.Y);
            result.MaxSagMm = std::max(result.MaxSagMm, s.DroopMm);
        }
    }
    return result;
}

// Treats samples as unit masses joined to their neighbour along the path and to the sample one
// turn below. The first s samples are never moved and act as the foundation.
void PathSimulationService::SimulatePhysicsInternal(PathSimulationResult& result,
                                                    const PrintSimulationSettings& settings, int s, double density) {
    const size_t n = result.Segments.size();
    if (s < 1 || n < static_cast<size_t>(s) + 2) return;
    const size_t st = static_cast<size_t>(s);

    const double kS = std::max(0.05, Finite(settings.SpringStiffness, 1.0));
    const double f = 0.5 + 1.5 * std::clamp(Finite(density, 1.0), 0.0, 1.0);
    const double kA = 800 * kS * f;
    const double kV = 4000 * kS * f;
    const double g = std::max(0.0, Finite(settings.GravityScale, 0));
    // Critical damping for a unit mass is twice the root of the stiffness; the fourth root of the
    // product applies this to the geometric mean of both stiffnesses.
    const double c = 2 * std::max(0.05, Finite(settings.ViscousDamping, 1.0)) * std::pow(kA * kV, 0.25);
    // The explicit step never exceeds the stable bound; the duration is capped
    // instead of stretching the step (a longer step would blow the path up).
    const double dt = 0.25 / std::max(1.0, std::sqrt(kV));
    const double T = std::clamp(Finite(settings.SimulationDurationSec, 0.1), 0.1, MaxRelaxationSeconds);
    // With stiffness 1 and density 1, kV is 8000 and dt about 0.0028 s, so 0.1 s takes 36 steps.
    // The two limits that follow cap the steps and then steps times samples.
    int64_t iterations = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(T / dt)));
    iterations = std::min<int64_t>(iterations, MaxRelaxationSteps);
    iterations = std::min<int64_t>(iterations, std::max<int64_t>(1, MaxRelaxationWork / static_cast<int64_t>(n)));

    std::vector<double> p(3 * n), rest(3 * n), v(3 * n, 0.0), F(3 * n), along(n, 0.0), below(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const auto& seg = result.Segments[i];
        p[3 * i] = rest[3 * i] = seg.X;
        p[3 * i + 1] = rest[3 * i + 1] = seg.Y;
        p[3 * i + 2] = rest[3 * i + 2] = seg.Z;
    }
    auto dist = [&](const std::vector<double>& a, size_t i, size_t j) {
        const double dx = a[3 * i] - a[3 * j], dy = a[3 * i + 1] - a[3 * j + 1], dz = a[3 * i + 2] - a[3 * j + 2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    // Rest lengths come from the walked path, so the springs start without force and gravity alone
    // sets the net moving.
    for (size_t i = 1; i < n; ++i) along[i] = dist(rest, i, i - 1);
    for (size_t i = st; i < n; ++i) below[i] = dist(rest, i, i - st);

    auto spring = [&](size_t i, size_t j, double stiffness, double restLength) {
        const double dx = p[3 * i] - p[3 * j], dy = p[3 * i + 1] - p[3 * j + 1], dz = p[3 * i + 2] - p[3 * j + 2];
        const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Coincident points give no direction to push in, and dividing by L would fail.
        if (L < 1e-9) return;
        // Positive when stretched, which pulls i and j together. Dividing by L here lets the plain
        // differences serve as direction: stiffness 1600, L 2 and rest 1.5 give m = 400, a force
        // of 800.
        const double m = stiffness * (L - restLength) / L;
        F[3 * i] -= m * dx;
        F[3 * i + 1] -= m * dy;
        F[3 * i + 2] -= m * dz;
        F[3 * j] += m * dx;
        F[3 * j + 1] += m * dy;
        F[3 * j + 2] += m * dz;
    };

    for (int64_t it = 0; it < iterations; ++it) {
        std::fill(F.begin(), F.end(), 0.0);
        // Gravity in mm/s², matching coordinates in mm.
        for (size_t i = st; i < n; ++i) F[3 * i + 1] += -9810 * g;
        for (size_t i = 1; i < n; ++i) spring(i, i - 1, kA, along[i]);
        for (size_t i = st; i < n; ++i) spring(i, i - st, kV, below[i]);
        for (size_t i = st; i < n; ++i)
            for (int d = 0; d < 3; ++d) F[3 * i + d] -= c * v[3 * i + d];
        // Velocity is updated before position, and the position uses the new velocity; this
        // semi-implicit order is steadier for springs than the reverse.
        for (size_t i = st; i < n; ++i) {
            for (int d = 0; d < 3; ++d) {
                v[3 * i + d] += F[3 * i + d] * dt;
                p[3 * i + d] += v[3 * i + d] * dt;
            }
            // The plate is at height 0. Only downward speed is cancelled, so a spring can still
            // lift the point again.
            if (p[3 * i + 1] < 0) {
                p[3 * i + 1] = 0;
                if (v[3 * i + 1] < 0) v[3 * i + 1] = 0;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        auto& seg = result.Segments[i];
        // A non-finite position (never expected with the stable step) keeps the unrelaxed one.
        if (std::isfinite(p[3 * i]) && std::isfinite(p[3 * i + 1]) && std::isfinite(p[3 * i + 2])) {
            seg.X = p[3 * i];
            seg.Y = p[3 * i + 1];
            seg.Z = p[3 * i + 2];
        }
    }
}

}  // namespace Kelmora::Services
