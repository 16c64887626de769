/*
 * Turns punched marks and a cut-through effect into scalar fields over angle and height that tell
 * where a revolution body's wall opens. Marks become shapes, and PunchField gives each one a reach
 * and a range of height buckets, so that Eval and Inside run PunchShapeValue only on shapes near
 * the point. A piecewise curve supplies the profile radius with which Eval turns angles into arc
 * lengths. CutField maps a point to twisted, stretched pattern coordinates and measures how far it
 * lies from a cell border, through seed indexes for Voronoi and a classifier for the other types.
 */
#include "meshing/OpeningFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "meshing/PotteryMarks.h"
#include "model/Numeric.h"
#include "texturing/EffectMath.h"

namespace Kelmora::Services {

using Models::PunchPattern;
using Models::SurfaceEffectSettings;
using Models::SurfaceEffectType;

namespace {

// Smallest half-axis in mm, so that dividing by it stays defined. The reach in PunchField must use
// the same floor as PunchShapeValue, or tiny shapes would be skipped where they still count.
constexpr double MinHalfAxis = 0.01;
// Inside the reach a shape's value may exceed -1: |nu| < 2.34 and |nv| < 2 for
// every outline; 2.5 keeps a margin for rounding.
constexpr double ReachFactor = 2.5;
constexpr int MaxPunchBuckets = 4096;

// Tests the enum by number, so the result depends on the order of the enumerators: moving one into
// or out of 4 to 12 changes which effects can cut.
bool IsCutType(SurfaceEffectType type) {
    int t = static_cast<int>(type);
    return t == static_cast<int>(SurfaceEffectType::Voronoi) || (t >= 4 && t <= 12);
}

}  // namespace

// ---------------------------------------------------------------------------
// Punch shapes.

std::vector<PunchShape> BuildPunchShapes(const Models::CeramicModel& model) {
    std::vector<PunchShape> shapes;
    // Only the newest marks count, as for the pressed ones: the field's buckets
    // hold up to one entry per shape and bucket, so the count must stay bounded.
    const auto& marks = model.PotteryMarks;
    // The window is taken over marks of every type before the filter below, so newer marks that
    // are not punched also push old punches out.
    const size_t first = marks.size() > PotteryMarks::MaxMarks ? marks.size() - PotteryMarks::MaxMarks : 0;
    for (size_t k = first; k < marks.size(); ++k) {
        const Models::PotteryMark& m = marks[k];
        // Written as a negated comparison so that a NaN radius is skipped along with zero and
        // negative ones.
        if (m.Type != Models::PotteryMarkType::Punched || !(m.Radius > 0)) continue;
        PunchShape s;
        s.Theta = m.Theta;
        s.HeightRatio = m.HeightRatio;
        const bool oval = m.Punch == PunchPattern::Oval;
        // A radius of 10 gives an oval of half-axes 14 and 7.
        s.HalfWidth = oval ? 1.4 * m.Radius : m.Radius;
        s.HalfHeight = oval ? 0.7 * m.Radius : m.Radius;
        s.Pattern = m.Punch;
        s.CosRotation = std::cos(m.RotationDeg * Pi / 180.0);
        s.SinRotation = std::sin(m.RotationDeg * Pi / 180.0);
        shapes.push_back(s);
    }
    return shapes;
}

// Measures the offset from the shape's centre in mm along the arc and the height, turns it into
// the shape's own axes and divides by the half-axes, so every outline is tested at unit size. For
// a circle of radius 10, a point 5 mm away gives 0.5 and one 20 mm away gives -1.
double PunchShapeValue(const PunchShape& s, double theta, double y, double rho, double H) {
    const double dy = y - s.HeightRatio * H;
    const double dt = NormalizeAngle(theta - s.Theta);
    const double arc = dt * std::max(rho, 0.001);
    const double lu = arc * s.CosRotation + dy * s.SinRotation;
    const double lv = -arc * s.SinRotation + dy * s.CosRotation;
    const double nu = lu / std::max(MinHalfAxis, s.HalfWidth);
    const double nv = lv / std::max(MinHalfAxis, s.HalfHeight);
    switch (s.Pattern) {
        case PunchPattern::Diamond: return 1.0 - (std::fabs(nu) + std::fabs(nv));
        case PunchPattern::Square: return 1.0 - std::max(std::fabs(nu), std::fabs(nv));
        // Base at nv = -0.5 with corners at nu = -1 and 1, apex at nv = 1. The largest value is
        // 0.75, at nv = 0.25, not 1 as for the other outlines.
        case PunchPattern::Triangle: return std::min(nv + 0.5, 1.0 - 1.5 * std::fabs(nu) - nv);
        default: return 1.0 - std::sqrt(std::max(0.0, nu * nu + nv * nv));
    }
}

// ---------------------------------------------------------------------------
// Piecewise curve.

PiecewiseCurve::PiecewiseCurve(std::vector<double> keys, std::vector<double> values, double empty, double noInterval)
    : keys_(std::move(keys)), values_(std::move(values)), empty_(empty), noInterval_(noInterval) {
    // Cut to the shorter list, so each key has a value.
    const size_t n = std::min(keys_.size(), values_.size());
    keys_.resize(n);
    values_.resize(n);
    sorted_ = true;
    for (size_t j = 0; j < n && sorted_; ++j) {
        // Bisection needs ordered, comparable keys; one NaN or infinite key sends all lookups to
        // the linear scan.
        if (!std::isfinite(keys_[j])) sorted_ = false;
        else if (j > 0 && keys_[j] < keys_[j - 1]) sorted_ = false;
    }
}

double PiecewiseCurve::operator()(double q) const {
    const size_t n = keys_.size();
    if (n == 0) return empty_;
    // The ends are the first and last points in list order, not the smallest and largest key. On a
    // curve that folds back, these two tests win over an inner interval that also holds q.
    if (q <= keys_[0]) return values_[0];
    if (q >= keys_[n - 1]) return values_[n - 1];
    // n stands for "no interval found" until a search sets j.
    size_t j = n;
    if (sorted_) {
        // First j with keys[j + 1] >= q; keys[j] < q holds then.
        auto it = std::lower_bound(keys_.begin() + 1, keys_.end(), q);
        if (it != keys_.end()) j = static_cast<size_t>(it - keys_.begin()) - 1;
    } else {
        // Takes only intervals whose keys do not fall. With keys 0, 10, 5, 20 and q = 7 the first
        // interval, 0 to 10, is used.
        for (size_t k = 0; k + 1 < n; ++k) {
            if (keys_[k] <= q && q <= keys_[k + 1]) {
                j = k;
                break;
            }
        }
    }
    if (j >= n - 1) return noInterval_;
    const double k0 = keys_[j], k1 = keys_[j + 1];
    const double f = k1 > k0 ? (q - k0) / (k1 - k0) : 0.0;
    return values_[j] + (values_[j + 1] - values_[j]) * f;
}

// ---------------------------------------------------------------------------
// Punch field.

PunchField::PunchField(std::vector<PunchShape> shapes, const RevolutionLayout& layout)
    : shapes_(std::move(shapes)), H_(layout.Height) {
    const size_t n = layout.Profile.size();
    std::vector<double> ys(n), rs(n);
    for (size_t j = 0; j < n; ++j) {
        ys[j] = layout.Profile[j].Y * layout.Height;
        rs[j] = layout.Profile[j].X * layout.Radius;
    }
    // Without profile points the radius is 0, which Eval then raises to 0.001.
    radius_ = PiecewiseCurve(std::move(ys), std::move(rs), 0.0, 0.0);

    reach_.resize(shapes_.size());
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    bool bucketable = std::isfinite(H_);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const PunchShape& s = shapes_[i];
        const double hw = std::max(MinHalfAxis, s.HalfWidth), hh = std::max(MinHalfAxis, s.HalfHeight);
        reach_[i] = ReachFactor * std::sqrt(hw * hw + hh * hh) * (1.0 + 1e-9);
        const double yc = s.HeightRatio * H_;
        // A rotation that is not a plain number defeats the bound: such a shape is always a candidate.
        if (!std::isfinite(reach_[i]) || !std::isfinite(yc) || !std::isfinite(s.CosRotation) ||
            !std::isfinite(s.SinRotation)) {
            // An infinite reach switches off the distance tests in Eval and Inside. Such a shape
            // would belong in every bucket, so the whole field goes without buckets.
            reach_[i] = std::numeric_limits<double>::infinity();
            bucketable = false;
        } else {
            lo = std::min(lo, yc - reach_[i]);
            hi = std::max(hi, yc + reach_[i]);
        }
        all_.push_back(static_cast<uint32_t>(i));
    }
    // With buckets_ still 0, Candidates hands out the full list, which is enough for fewer than 8
    // shapes.
    if (!bucketable || shapes_.size() < 8 || !(hi > lo)) return;

    buckets_ = static_cast<int>(std::clamp<size_t>(shapes_.size(), 1, MaxPunchBuckets));
    y0_ = lo;
    bucketHeight_ = (hi - lo) / buckets_;
    if (!(bucketHeight_ > 0) || !std::isfinite(bucketHeight_)) {
        buckets_ = 0;
        return;
    }
    // The clamp keeps the top end in range: with 10 buckets over 0 to 100 mm, y = 100 floors to 10
    // and goes into bucket 9.
    auto bucketOf = [&](double y) {
        return std::clamp(static_cast<int>(std::floor((y - y0_) / bucketHeight_)), 0, buckets_ - 1);
    };
    // Counting pass: bucket b is counted at b + 1, so the running sum turns counts 2, 0, 3 into
    // starts 0, 2, 2, 5.
    start_.assign(static_cast<size_t>(buckets_) + 1, 0);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const double yc = shapes_[i].HeightRatio * H_;
        for (int b = bucketOf(yc - reach_[i]); b <= bucketOf(yc + reach_[i]); ++b) ++start_[b + 1];
    }
    for (int b = 0; b < buckets_; ++b) start_[b + 1] += start_[b];
    entries_.resize(start_.back());
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const double yc = shapes_[i].HeightRatio * H_;
        // Must walk exactly the buckets counted above, or entries would spill into the next
        // bucket's range.
        for (int b = bucketOf(yc - reach_[i]); b <= bucketOf(yc + reach_[i]); ++b)
            entries_[fill[b]++] = static_cast<uint32_t>(i);
    }
}

// The pointers refer to the field's own arrays and hold only as long as it lives unchanged.
void PunchField::Candidates(double y, const uint32_t*& begin, const uint32_t*& end) const {
    if (buckets_ == 0 || !std::isfinite(y)) {
        begin = all_.data();
        end = all_.data() + all_.size();
        return;
    }
    // Compared as a double before the cast, since a height far outside could overflow an int.
    const double f = std::floor((y - y0_) / bucketHeight_);
    if (f < 0 || f >= buckets_) {
        // Beyond every shape's reach: no shape can rise above -1 here.
        begin = end = nullptr;
        return;
    }
    const int b = static_cast<int>(f);
    begin = entries_.data() + start_[b];
    end = entries_.data() + start_[b + 1];
}

double PunchField::Eval(double theta, double v) const {
    const double y = v * H_;
    const double rho = radius_(y);
    const double arcScale = std::max(rho, 0.001);
    const uint32_t* begin;
    const uint32_t* end;
    Candidates(y, begin, end);
    // Starting at -1 gives the field its lower bound, also where there are no candidates.
    double best = -1.0;
    for (const uint32_t* p = begin; p != end; ++p) {
        const PunchShape& s = shapes_[*p];
        const double reach = reach_[*p];
        if (std::isfinite(reach)) {
            // Outside the reach the value is at most -1 and cannot replace the best.
            if (std::fabs(y - s.HeightRatio * H_) > reach) continue;
            if (std::fabs(NormalizeAngle(theta - s.Theta)) * arcScale > reach) continue;
        }
        const double value = PunchShapeValue(s, theta, y, rho, H_);
        if (value > best) best = value;
    }
    return best;
}

// Takes the radius from the caller instead of the profile curve, and stops at the first shape that
// holds the point.
bool PunchField::Inside(double theta, double y, double rho) const {
    const uint32_t* begin;
    const uint32_t* end;
    Candidates(y, begin, end);
    const double arcScale = std::max(rho, 0.001);
    for (const uint32_t* p = begin; p != end; ++p) {
        const PunchShape& s = shapes_[*p];
        // Inside needs |nu| <= 1 and |nv| <= 1, so (arc, dy) within the half-axes' diagonal.
        const double reach = reach_[*p] / ReachFactor;
        if (std::isfinite(reach)) {
            if (std::fabs(y - s.HeightRatio * H_) > reach) continue;
            if (std::fabs(NormalizeAngle(theta - s.Theta)) * arcScale > reach) continue;
        }
        // The outline itself, value 0, counts as inside.
        if (PunchShapeValue(s, theta, y, rho, H_) >= 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Cut field.

bool CutField::Applies(const SurfaceEffectSettings* effect, bool closedSolid, int innerStart) {
    return effect != nullptr && effect->CutThrough && innerStart >= 0 && closedSolid && effect->CutAmount > 0.001 &&
           IsCutType(effect->Type);
}

// Keeps a pointer to the settings, which must outlive the field and are read again on each
// evaluation.
CutField::CutField(const SurfaceEffectSettings& effect) : effect_(&effect) {
    twist_ = effect.Twist * Pi / 180.0;
    // The two stretches multiply to 1, so areas in the pattern are kept: an anisotropy of 4 gives
    // 2 and 0.5. The floor of 0.05 keeps the division below defined.
    stretchU_ = std::sqrt(std::max(0.05, effect.Anisotropy));
    stretchV_ = 1.0 / stretchU_;
    width_ = std::max(0.001, effect.Width / 100.0);
    // A larger cut amount lowers the threshold: 0.3 gives 0.7.
    threshold_ = 1.0 - EffectMath::Clamp(effect.CutAmount, 0.0, 1.0);
    isVoronoi_ = effect.Type == SurfaceEffectType::Voronoi;
    isTruchetTube_ = effect.Type == SurfaceEffectType::Truchet && effect.TruchetCut == Models::TruchetCutShape::Tube;
    isDiagonalLattice_ = effect.Type == SurfaceEffectType::DiagonalLattice;
    if (isVoronoi_) {
        seeds_ = SurfaceEffectService::GenerateSeedsPublic(effect);
        const double noise = EffectMath::Clamp(effect.BorderNoise, 0.0, 1.0);
        index_ = std::make_unique<SeedSpatialIndex>(seeds_, stretchU_, noise, effect.RandomSeed);
        // The second index is built only when clamping changed the noise; otherwise EvalRefined
        // falls back to index_.
        if (!(noise == effect.BorderNoise))
            refinedIndex_ = std::make_unique<SeedSpatialIndex>(seeds_, stretchU_, effect.BorderNoise,
                                                               effect.RandomSeed);
    } else {
        classifier_ = SurfaceEffectService::GetCellClassifier(effect.Type);
    }
}

// For Voronoi, half the gap between the two nearest seed distances: 0 on a border, and 0.05 for
// distances 0.2 and 0.3. The index is used only there; other types ignore it and may pass null.
double CutField::EdgeMeasure(double u, double w, const SeedSpatialIndex* index) const {
    if (isVoronoi_) {
        double nearest, second;
        int nearestIndex;
        index->FindNearestTwo(u, w, nearest, second, nearestIndex);
        return std::max(0.0, (second - nearest) / 2.0);
    }
    return classifier_(u, w, *effect_).EdgeDistance;
}

double CutField::EvalT(double theta, double v) const {
    // The angle is counted in turns and the twist grows with height: 90 degrees at v = 0.5 shifts
    // u by 0.125 before the stretch.
    const double u = (theta / TwoPi + v * twist_ / TwoPi) * stretchU_;
    const double w = v * stretchV_;
    // Rises from 0 on a border to 1 at the border width and stays there: a width of 0.1 and a
    // measure of 0.05 give 0.5.
    double t = EffectMath::Clamp(EdgeMeasure(u, w, index_.get()) / width_, 0.0, 1.0);
    if (effect_->Invert) t = 1.0 - t;
    return t;
}

double CutField::EvalRefined(double theta, double v) const {
    const double u = (theta / TwoPi + v * twist_ / TwoPi) * stretchU_;
    const double w = v * stretchV_;
    // Both signed distances return before the width scaling and the inversion here, so their
    // values are on another scale than t; IsSignedDistance tells the two apart.
    if (isTruchetTube_) return SurfaceEffectService::EvalTruchetTubeSignedDist(u, w, *effect_);
    if (isDiagonalLattice_) return SurfaceEffectService::EvalDiagonalLatticeSignedDist(u, w, *effect_);
    const SeedSpatialIndex* index = refinedIndex_ ? refinedIndex_.get() : index_.get();
    double t = EffectMath::Clamp(EdgeMeasure(u, w, index) / width_, 0.0, 1.0);
    if (effect_->Invert) t = 1.0 - t;
    return t;
}

}  // namespace Kelmora::Services
