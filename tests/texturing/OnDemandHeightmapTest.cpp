#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/Numeric.h"
#include "texturing/OnDemandHeightmap.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using Kelmora::Services::OnDemandHeightmap;
using Kelmora::Services::TextureService;

namespace {

Models::TextureSettings OneD(int type, int direction = 0) {
    Models::TextureSettings t;
    t.Type1D = static_cast<Models::Texture1DType>(type);
    t.Direction = static_cast<Models::PatternDirection>(direction);
    return t;
}

Models::TextureSettings TwoD(int type) {
    Models::TextureSettings t;
    t.Dimension = Models::TextureDimension::TwoDimensional;
    t.Type2D = static_cast<Models::Texture2DType>(type);
    return t;
}

// A wall of `rings` rings of `segments` vertices, radius swelling with height, then an inner wall
// (never textured) below it in the array.
std::vector<double> Wall(int segments, int rings, double height, int& outer) {
    std::vector<double> v;
    for (int j = 0; j < rings; ++j) {
        const double y = height * j / (rings - 1);
        const double r = 30 + 8 * std::sin(y / 40);
        for (int i = 0; i <= segments; ++i) {
            const double a = TwoPi * i / segments;
            v.insert(v.end(), {r * std::cos(a), y, r * std::sin(a)});
        }
    }
    outer = static_cast<int>(v.size() / 3);
    for (int i = 0; i < segments; ++i) v.insert(v.end(), {25.0, 100.0 * i / segments, 0.0});
    return v;
}

std::vector<Models::TextureSettings> Textures() {
    std::vector<Models::TextureSettings> list;
    list.push_back(OneD(3));      // one row copied up
    list.push_back(OneD(6, 1));   // one value per row
    list.push_back(OneD(11));     // reads both coordinates
    auto studs = TwoD(4);
    studs.TextureScopeStart = 0.2;
    studs.ExtraBands.push_back({0.05, 0.1, false, false, 0});
    studs.RotateEffect = 15;      // the twist moves the columns read, not the rows
    list.push_back(studs);
    auto rotated = TwoD(1);
    rotated.UvRotationDeg = 20;
    list.push_back(rotated);
    list.push_back(TwoD(30));     // a preset graph
    return list;
}

bool RowEquals(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int row) {
    return std::memcmp(a.data() + size_t(row) * width, b.data() + size_t(row) * width, size_t(width)) == 0;
}

}  // namespace

TEST(OnDemandHeightmap, RendersOnlyTheRowsAMeshReadsAndDisplacesAsTheWholeMap) {
    TextureService service;
    Models::CeramicModel model;
    model.Height = 160;
    const int W = 256, H = 200;
    for (const auto& t : Textures()) {
        SCOPED_TRACE(static_cast<int>(t.Dimension) == 0 ? static_cast<int>(t.Type1D) : static_cast<int>(t.Type2D));
        const auto whole = service.GenerateHeightmap(t, model, W, H);
        OnDemandHeightmap map(t, model, W, H);
        ASSERT_FALSE(map.Empty());
        EXPECT_EQ(map.RowsRendered(), 0);
        // A coarse mesh, then a finer one: each displaces exactly as with the whole map, and the
        // coarse one leaves most rows unrendered.
        int rendered = 0;
        for (int rings : {23, 140}) {
            int outer = 0;
            const auto wall = Wall(48, rings, model.Height, outer);
            map.PrepareFor(wall, outer, 3);
            EXPECT_GT(map.RowsRendered(), rendered);
            EXPECT_LE(map.RowsRendered(), 2 * rings);
            rendered = map.RowsRendered();
            const auto expected = service.ApplyTextureFromHeightmap(wall, whole, W, H, 2.5, outer, &t, model.Height,
                                                                    3, false);
            const auto got = service.ApplyTextureFromHeightmap(wall, map.Texels(), W, H, 2.5, outer, &t,
                                                               model.Height, 3, false);
            EXPECT_EQ(got, expected) << rings << " rings";
        }
        // The same mesh again renders nothing more.
        int outer = 0;
        map.PrepareFor(Wall(48, 140, model.Height, outer), outer);
        EXPECT_EQ(map.RowsRendered(), rendered);
        for (int r = 0; r < H; ++r)
            if (!RowEquals(map.Texels(), std::vector<uint8_t>(size_t(W) * H, 0), W, r))
                EXPECT_TRUE(RowEquals(map.Texels(), whole, W, r)) << "row " << r;
        map.RenderAll(1);
        EXPECT_EQ(map.RowsRendered(), H);
        EXPECT_EQ(map.Texels(), whole);
    }
}

TEST(OnDemandHeightmap, EmptyAndDegenerateInputs) {
    Models::CeramicModel model;
    EXPECT_TRUE(OnDemandHeightmap(Models::TextureSettings{}, model, 64, 64).Empty());  // no texture type
    EXPECT_TRUE(OnDemandHeightmap(TwoD(4), model, 1, 64).Empty());
    EXPECT_TRUE(OnDemandHeightmap(TwoD(4), model, 1 << 14, 1 << 14).Empty());  // past the texel limit
    OnDemandHeightmap map(TwoD(4), model, 32, 32);
    map.PrepareFor({}, 0);
    map.PrepareFor({1, 5, 0, 2, 5, 0}, 2);  // a flat wall reads no row
    EXPECT_EQ(map.RowsRendered(), 0);
    map.PrepareFor({1, 0, 0, 1, std::nan(""), 0, 2, 9, 0}, 99);  // a broken height, an outer count past the end
    EXPECT_GT(map.RowsRendered(), 0);
}
