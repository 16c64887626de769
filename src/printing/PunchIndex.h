#pragma once
// Which samples of the print path fall inside a punched hole. Holes are kept in
// a grid of height bands by angle columns, so a sample tests only the holes
// near it; the answer is the same as testing every hole.
#include <cstdint>
#include <vector>

#include "model/CeramicModel.h"

namespace Kelmora::Services {

class PunchIndex {
public:
    // The punched marks among the newest marks the mesher uses (see
    // PotteryMarks::MaxMarks). heightMm is the scaled height of the design;
    // minRadiusMm the smallest surface radius any query will pass.
    PunchIndex(const std::vector<Models::PotteryMark>& marks, double heightMm, double minRadiusMm);

    bool Empty() const { return holes_.empty(); }
    size_t HoleCount() const { return holes_.size(); }

    // True when the point at angle theta, height ratio hr (0..1, the path's
    // range) on a surface of radius r0 lies in a hole: its height offset and its
    // arc along the surface to the hole's centre are within the hole's radius.
    bool Pierces(double theta, double hr, double r0) const;

    static constexpr int Bands = 256;
    static constexpr int Columns = 256;
    // A hole spanning more cells than this is tested for every sample instead.
    static constexpr int64_t MaxCellsPerHole = 1024;

private:
    struct Hole {
        double Theta = 0;
        double HeightRatio = 0;
        double Radius = 0;
    };
    bool Hits(const Hole& h, double theta, double hr, double r0) const;

    double height_ = 1;
    bool usableHeight_ = true;
    std::vector<Hole> holes_;
    std::vector<uint32_t> wide_;     // holes tested everywhere
    std::vector<uint32_t> offsets_;  // Bands * Columns + 1 starts into cells_
    std::vector<uint32_t> cells_;
};

}  // namespace Kelmora::Services
