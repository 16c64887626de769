#pragma once
// The viewport's texture height map, rendered row by row as meshes come to read it: a coarse draft mesh
// reads a fraction of the rows, so choosing a texture shows the draft without rendering the whole map,
// and the finer refresh that follows renders only the rows still missing. Every rendered row holds
// exactly the texels GenerateHeightmap gives; rows no mesh has read are never looked at.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/CeramicModel.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

class HeightmapRows;

class OnDemandHeightmap {
public:
    // A map of the texture (copied) on the model at this size; no row rendered yet.
    OnDemandHeightmap(const Models::TextureSettings& texture, const Models::CeramicModel& model, int width, int height);
    ~OnDemandHeightmap();
    OnDemandHeightmap(const OnDemandHeightmap&) = delete;
    OnDemandHeightmap& operator=(const OnDemandHeightmap&) = delete;

    // GenerateHeightmap would give an empty map: there is nothing to apply.
    bool Empty() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Renders the rows that ApplyTextureFromHeightmap reads for these vertices (the first
    // `outerVertexCount` of them, as it takes them) and that are not rendered yet. threads: 0 every core.
    void PrepareFor(const std::vector<double>& vertices, int outerVertexCount, unsigned threads = 0);
    // Renders every row still missing: the map is then GenerateHeightmap's.
    void RenderAll(unsigned threads = 0);

    // The texels, width x height; rows not rendered hold 0.
    const std::vector<uint8_t>& Texels() const { return texels_; }
    int RowsRendered() const { return rowsRendered_; }

private:
    void RenderRows(const std::vector<int>& rows, unsigned threads);

    Models::TextureSettings texture_;  // the rows renderer reads this copy
    int width_, height_;
    std::unique_ptr<HeightmapRows> rows_;
    std::vector<uint8_t> texels_;
    std::vector<uint8_t> rendered_;  // per row
    std::vector<int> wanted_;        // scratch: rows to render now
    int rowsRendered_ = 0;
};

}  // namespace Kelmora::Services
