#pragma once
// The viewport's texture height map, rendered texel by texel as meshes come to read it: a coarse draft
// mesh reads a small part of the map, so choosing a texture shows the draft without rendering the whole
// map, and the finer refresh that follows renders only what is still missing. Every rendered texel is
// exactly the texel GenerateHeightmap gives; texels no mesh has read are never looked at.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/CeramicModel.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

class HeightmapRows;
struct MapSpot;

class OnDemandHeightmap {
public:
    // A map of the texture (copied) on the model at this size; nothing rendered yet.
    OnDemandHeightmap(const Models::TextureSettings& texture, const Models::CeramicModel& model, int width, int height);
    // Starts over as a map of another texture, model or size, keeping the buffers (no new pages to fault in).
    void Reset(const Models::TextureSettings& texture, const Models::CeramicModel& model, int width, int height);
    ~OnDemandHeightmap();
    OnDemandHeightmap(const OnDemandHeightmap&) = delete;
    OnDemandHeightmap& operator=(const OnDemandHeightmap&) = delete;

    // GenerateHeightmap would give an empty map: there is nothing to apply.
    bool Empty() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Renders the texels ApplyTextureFromHeightmap reads for these vertices (with the same outer count,
    // texture and height) that are not rendered yet. threads: 0 every core.
    void PrepareFor(const std::vector<double>& vertices, int outerVertexCount, const Models::TextureSettings* texture,
                    double heightMm, unsigned threads = 0);
    // ApplyTextureFromHeightmap(vertices, Texels(), ...) with the texels it reads rendered first; each
    // vertex is located once for both. Same result as that call with GenerateHeightmap's map.
    std::vector<double> Apply(std::vector<double> vertices, double amplitude, int outerVertexCount,
                              const Models::TextureSettings* texture, double heightMm, double wallThickness,
                              bool closedSolid, unsigned threads = 0);
    // Renders everything still missing: the map is then GenerateHeightmap's.
    void RenderAll(unsigned threads = 0);

    // The texels, width x height; a texel not rendered holds any value.
    const std::vector<uint8_t>& Texels() const { return texels_; }
    bool Rendered(int x, int y) const { return state_[Index(x, y)] == Done; }
    int64_t TexelsRendered() const { return texelsRendered_; }

private:
    enum : uint8_t { Missing = 0, Done = 1, Wanted = 2 };
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }
    // Locates the first `count` vertices into spots_ and renders what they read; false: nothing to read.
    bool Locate(const std::vector<double>& vertices, int outerVertexCount, const Models::TextureSettings* texture,
                double heightMm, unsigned threads, size_t& count, double& ymin, double& yrange);
    void Want(int x, int y);
    void RenderWanted(unsigned threads);

    Models::TextureSettings texture_;  // the renderer reads this copy
    int width_ = 0, height_ = 0;
    std::unique_ptr<HeightmapRows> rows_;
    std::vector<uint8_t> texels_;
    std::vector<uint8_t> state_;       // per texel: Missing, Done or Wanted
    std::vector<int> missingInRow_;    // per row: texels not Done
    std::vector<uint8_t> rowWanted_;   // per row: holds Wanted texels
    std::vector<int> wantedRows_;      // scratch: rows holding Wanted texels
    std::vector<MapSpot> spots_;       // scratch: per vertex where it reads (R0 < 0: on the axis)
    int64_t texelsRendered_ = 0;
};

}  // namespace Kelmora::Services
