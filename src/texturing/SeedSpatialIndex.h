#pragma once
// A grid of buckets over the pattern space that answers the nearest-two-seeds
// question with exactly the numbers of a plain scan over every seed (same
// distances, same index, ties included), in a small fraction of the time.
#include <cstdint>
#include <span>
#include <vector>

namespace Kelmora::Services {

class SeedSpatialIndex {
public:
    // seeds: (u, v) pairs as laid out by the effect (u in turns); periodU, borderNoise
    // and seed as given to the nearest-two search.
    SeedSpatialIndex(std::span<const double> seeds, double periodU, double borderNoise, int32_t seed);

    void FindNearestTwo(double u, double v, double& nearest, double& second, int& nearestIndex) const;

    // The plain scan over every seed, for points the grid cannot help with.
    void FindNearestTwoLinear(double u, double v, double& nearest, double& second, int& nearestIndex) const;

    size_t SeedCount() const { return su_.size(); }
    bool UsesGrid() const { return gridOk_; }

private:
    double periodU_ = 1;
    std::vector<double> su_, sv_;  // positions by seed index, border noise applied

    bool gridOk_ = false;
    int32_t gu_ = 1, gv_ = 1;       // columns (around, periodic) and rows
    double cw_ = 1, ch_ = 1, vlo_ = 0;
    std::vector<uint32_t> start_;   // bucket b holds entries start_[b] .. start_[b + 1]
    std::vector<double> bsu_, bsv_; // positions in bucket order
    std::vector<int32_t> bidx_;     // seed index of each entry
};

}  // namespace Kelmora::Services
