#include "texturing/OnDemandHeightmap.h"

#include <algorithm>

#include "model/Numeric.h"
#include "model/Parallel.h"
#include "texturing/HeightmapRows.h"
#include "texturing/TextureMapCoding.h"

namespace Kelmora::Services {

OnDemandHeightmap::OnDemandHeightmap(const Models::TextureSettings& texture, const Models::CeramicModel& model,
                                     int width, int height)
    : texture_(texture), width_(width), height_(height),
      rows_(std::make_unique<HeightmapRows>(texture_, model, width, height)) {
    if (rows_->Empty()) return;
    texels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    rendered_.assign(static_cast<size_t>(height), 0);
}

OnDemandHeightmap::~OnDemandHeightmap() = default;

bool OnDemandHeightmap::Empty() const { return rows_->Empty(); }

void OnDemandHeightmap::PrepareFor(const std::vector<double>& vertices, int outerVertexCount, unsigned threads) {
    if (Empty() || rowsRendered_ == height_) return;
    const size_t total = vertices.size() / 3;
    const size_t count = MapVertexCount(total, outerVertexCount);
    if (count == 0) return;
    double ymin, yrange;
    if (!MapHeightRange(vertices, count, ymin, yrange)) return;
    // The displacement reads rows r0 and r0 + 1 of each vertex; rows are marked, then rendered once.
    wanted_.clear();
    const double lastRow = height_ - 1;
    auto want = [&](int r) {
        if (rendered_[static_cast<size_t>(r)] == 0) {
            rendered_[static_cast<size_t>(r)] = 2;  // wanted now
            wanted_.push_back(r);
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const int r0 = MapRowBelow(vertices[3 * i + 1], ymin, yrange, lastRow, height_);
        want(r0);
        want(std::min(r0 + 1, height_ - 1));
    }
    RenderRows(wanted_, threads);
}

void OnDemandHeightmap::RenderAll(unsigned threads) {
    if (Empty() || rowsRendered_ == height_) return;
    wanted_.clear();
    for (int r = 0; r < height_; ++r)
        if (rendered_[static_cast<size_t>(r)] == 0) wanted_.push_back(r);
    RenderRows(wanted_, threads);
}

void OnDemandHeightmap::RenderRows(const std::vector<int>& rows, unsigned threads) {
    if (rows.empty()) return;
    if (rows_->CheapRows()) threads = 1;
    if (threads == 0) threads = DefaultThreadCount();
    const size_t workers = std::min<size_t>(threads, rows.size());
    const size_t width = static_cast<size_t>(width_);
    // Each worker takes every n-th wanted row, so rows of costly and of empty height ranges spread evenly.
    ParallelFor(workers, [&](size_t k) {
        for (size_t j = k; j < rows.size(); j += workers)
            rows_->Render(rows[j], texels_.data() + static_cast<size_t>(rows[j]) * width);
    }, static_cast<unsigned>(workers));
    for (int r : rows) rendered_[static_cast<size_t>(r)] = 1;
    rowsRendered_ += static_cast<int>(rows.size());
}

}  // namespace Kelmora::Services
