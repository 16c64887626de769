/*
 * Finds the two seeds nearest to a point, in a space periodic in u, without measuring every seed.
 * The constructor computes the seed positions and, when they suit it, sorts them into a grid of
 * buckets; a query searches outward from the point's bucket until no farther bucket can matter.
 * Otherwise queries scan the full list. Both ways feed the same NearestTwo with the same distance
 * function, so they give the same answer. Queries only read the index.
 */
#include "texturing/SeedSpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Numeric.h"
#include "texturing/EffectMath.h"

namespace Kelmora::Services {

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();
// Rounding slack of the bucket bounds; far above the few ulps they can be off by.
constexpr double BoundSlack = 1e-9;
// Below this many seeds the scan is as fast as the grid.
constexpr size_t MinSeedsForGrid = 24;
// Keeps bucket numbers well inside 32 bits: 4096 x 4096 is 16777216.
constexpr int32_t MaxBucketsPerAxis = 4096;
}  // namespace

// Any early return leaves gridOk_ unset, so queries use the linear scan over su_ and sv_, which
// are filled by then.
SeedSpatialIndex::SeedSpatialIndex(std::span<const double> seeds, double periodU, double borderNoise, int32_t seed)
    : periodU_(periodU) {
    size_t n = std::min<size_t>(seeds.size() / 2, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    su_.resize(n);
    sv_.resize(n);
    bool finite = std::isfinite(periodU) && periodU > 0;
    double vlo = Inf, vhi = -Inf;
    for (size_t i = 0; i < n; ++i) {
        EffectMath::SeedPosition(seeds.data(), static_cast<int32_t>(i), periodU, borderNoise, seed, su_[i], sv_[i]);
        if (!std::isfinite(su_[i]) || !std::isfinite(sv_[i])) finite = false;
        vlo = std::min(vlo, sv_[i]);
        vhi = std::max(vhi, sv_[i]);
    }
    if (!finite || n < MinSeedsForGrid) return;

    // About two seeds per bucket, buckets roughly square.
    double buckets = static_cast<double>(n) / 2.0;
    // For 200 seeds, period 4 and height 1: 100 buckets, cell sqrt(4 * 1 / 100) = 0.2, hence 20
    // columns by 5 rows. Seeds at nearly one height get a single row, as the cell size would
    // shrink towards zero.
    double hv = vhi - vlo;
    int32_t gu, gv;
    if (hv < 1e-9) {
        gu = static_cast<int32_t>(std::min<double>(buckets, MaxBucketsPerAxis));
        gv = 1;
    } else {
        double cell = std::sqrt(periodU * hv / buckets);
        gu = static_cast<int32_t>(EffectMath::Clamp(RoundHalfEven(periodU / cell), 1, MaxBucketsPerAxis));
        gv = static_cast<int32_t>(EffectMath::Clamp(std::ceil(hv / cell), 1, MaxBucketsPerAxis));
    }
    gu_ = std::max(gu, 1);
    gv_ = std::max(gv, 1);
    cw_ = periodU / gu_;
    ch_ = hv < 1e-9 ? 1.0 : hv / gv_;
    vlo_ = vlo;

    size_t bucketCount = static_cast<size_t>(gu_) * static_cast<size_t>(gv_);
    std::vector<uint32_t> bucketOf(n);
    start_.assign(bucketCount + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // Wrapped only to choose the column; the stored position stays unwrapped, so distances
        // match the scan's bit for bit.
        double w = su_[i] - std::floor(su_[i] / periodU) * periodU;
        int32_t col = std::clamp(EffectMath::FloorToInt(w / cw_), 0, gu_ - 1);
        // The clamp matters for the highest seed: with 5 rows of 0.2 from 0, v = 1 gives row 5 and
        // goes into row 4.
        int32_t row = std::clamp(EffectMath::FloorToInt((sv_[i] - vlo_) / ch_), 0, gv_ - 1);
        bucketOf[i] = static_cast<uint32_t>(row) * static_cast<uint32_t>(gu_) + static_cast<uint32_t>(col);
        ++start_[bucketOf[i] + 1];
    }
    // Running sums turn counts into offsets: buckets of 2, 0 and 3 seeds give 0, 2, 2, 5, so
    // bucket b occupies start_[b] up to start_[b + 1].
    for (size_t b = 0; b < bucketCount; ++b) start_[b + 1] += start_[b];
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    bsu_.resize(n);
    bsv_.resize(n);
    bidx_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t k = fill[bucketOf[i]]++;
        bsu_[k] = su_[i];
        bsv_[k] = sv_[i];
        bidx_[k] = static_cast<int32_t>(i);
    }
    gridOk_ = true;
}

// With no seeds the index is -1 and both distances are the largest double; with one seed, only the
// second is.
void SeedSpatialIndex::FindNearestTwoLinear(double u, double v, double& nearest, double& second,
                                            int& nearestIndex) const {
    EffectMath::NearestTwo acc;
    for (size_t i = 0; i < su_.size(); ++i)
        acc.Offer(EffectMath::SeedDistance(u, v, su_[i], sv_[i], periodU_), static_cast<int32_t>(i));
    nearest = acc.Nearest;
    second = acc.Second;
    nearestIndex = acc.Index;
}

void SeedSpatialIndex::FindNearestTwo(double u, double v, double& nearest, double& second, int& nearestIndex) const {
    // Very large coordinates go to the scan because the rounding error of the box bounds grows
    // with them and could exceed BoundSlack.
    if (!gridOk_ || !std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1e4 * periodU_ ||
        std::fabs(v) > 1e4) {
        FindNearestTwoLinear(u, v, nearest, second, nearestIndex);
        return;
    }
    EffectMath::NearestTwo acc;
    auto visit = [&](int64_t c, int64_t r) {
        // Columns run on past the period and are wrapped here: with 20 columns, -1 reads column
        // 19. Rows don't wrap, so r must lie in the grid.
        int64_t w = c % gu_;
        if (w < 0) w += gu_;
        size_t b = static_cast<size_t>(r) * static_cast<size_t>(gu_) + static_cast<size_t>(w);
        for (uint32_t k = start_[b]; k < start_[b + 1]; ++k)
            acc.Offer(EffectMath::SeedDistance(u, v, bsu_[k], bsv_[k], periodU_), bidx_[k]);
    };

    // Grow a box of buckets around the point, always on the side nearest to it, until
    // nothing outside the box can come closer than the second distance found. The
    // wrapped distance a seed gets is never below its periodic distance, which the box
    // bounds, so the answer is that of the full scan.
    int64_t cL = static_cast<int64_t>(std::floor(u / cw_)), cR = cL;
    // A point above or below the seeds starts from the nearest edge row.
    int64_t r0 = static_cast<int64_t>(std::floor((v - vlo_) / ch_));
    int64_t rB = std::clamp<int64_t>(r0, 0, gv_ - 1), rT = rB;
    visit(cL, rB);
    for (;;) {
        // Once the box spans the period, growing sideways must stop: a bucket visited again would
        // offer its nearest seed twice, and that seed would also become the second.
        bool allColumns = cR - cL + 1 >= gu_;
        double left = allColumns ? Inf : u - static_cast<double>(cL) * cw_;
        double right = allColumns ? Inf : static_cast<double>(cR + 1) * cw_ - u;
        double below = rB > 0 ? v - (vlo_ + static_cast<double>(rB) * ch_) : Inf;
        double above = rT < gv_ - 1 ? (vlo_ + static_cast<double>(rT + 1) * ch_) - v : Inf;
        double m = std::min(std::min(left, right), std::min(below, above));
        // Second stays huge until two seeds are seen, so the box keeps growing over empty buckets.
        // With a second distance of 0.3, a side 0.25 away is still opened and one 0.35 away ends
        // the search. Ties keep it going, so a lower index at equal distance is still found.
        if (m == Inf || m - BoundSlack > acc.Second) break;
        if (m == left) {
            --cL;
            for (int64_t r = rB; r <= rT; ++r) visit(cL, r);
        } else if (m == right) {
            ++cR;
            for (int64_t r = rB; r <= rT; ++r) visit(cR, r);
        } else if (m == below) {
            --rB;
            for (int64_t c = cL; c <= cR; ++c) visit(c, rB);
        } else {
            ++rT;
            for (int64_t c = cL; c <= cR; ++c) visit(c, rT);
        }
    }
    nearest = acc.Nearest;
    second = acc.Second;
    nearestIndex = acc.Index;
}

}  // namespace Kelmora::Services
