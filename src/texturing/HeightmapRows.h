#pragma once
// The rows of a texture height map, each rendered on its own: the whole map (GenerateHeightmap) and the
// viewport's on-demand map render the same rows through this. Internal to the texture code.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/CeramicModel.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

class TextureGraph;

class HeightmapRows {
public:
    // Keeps a reference to `texture`: it must outlive this object and stay unchanged.
    HeightmapRows(const Models::TextureSettings& texture, const Models::CeramicModel& model, int width, int height);
    HeightmapRows(Models::TextureSettings&&, const Models::CeramicModel&, int, int) = delete;  // would dangle

    // No texture, or a size GenerateHeightmap refuses: the map is empty.
    bool Empty() const { return empty_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows that cost a copy or a fill (one-dimensional profiles of one coordinate): not worth threads.
    bool CheapRows() const { return aroundOnly_ || heightOnly_; }

    // Writes row y (Width() texels, seam blend included). Only reads this object: any thread, any order.
    void Render(int y, uint8_t* row) const;
    // Writes only the columns xs[0..n) of row y, each as Render writes it. The scratch buffers are the
    // caller's (one pair per thread), so no sample allocates.
    void RenderColumns(int y, const int* xs, int n, uint8_t* row, std::vector<double>& scratchU,
                       std::vector<uint8_t>& scratchTexels) const;

private:
    uint8_t Texel(int x, double dv) const;

    const Models::TextureSettings& texture_;
    bool empty_ = true;
    int width_ = 0, height_ = 0;
    bool is1D_ = false, is2D_ = false;
    double s_ = 1, Re_ = 1, H_ = 1, R0_ = 1, N_ = 2, M_ = 2, rho_ = 0, sigma_ = 1;
    double cosB_ = 1, sinB_ = 0, offU_ = 0, offV_ = 0;
    bool inverted_ = false;
    double lastCol_ = 1, lastRow_ = 1;
    // Scope of the map: ends clamped and ordered, gap as a height fraction, stripes.
    double a0_ = 0, a1_ = 1, gap_ = 0, period_ = 0, spacing_ = 0;
    bool stripes_ = false;
    std::shared_ptr<const TextureGraph> graph_;
    bool aroundOnly_ = false, heightOnly_ = false, cellRows_ = false;
    std::vector<uint8_t> aroundRow_;
    std::vector<double> cellU_;

    bool InScope(double v) const;
};

}  // namespace Kelmora::Services
