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

}  // namespace

TEST(OnDemandHeightmap, RendersOnlyWhatAMeshReadsAndDisplacesAsTheWholeMap) {
    TextureService service;
    Models::CeramicModel model;
    model.Height = 160;
    const int W = 512, H = 400;
    for (auto t : Textures()) {
        SCOPED_TRACE(static_cast<int>(t.Dimension) == 0 ? static_cast<int>(t.Type1D) : static_cast<int>(t.Type2D));
        const auto whole = service.GenerateHeightmap(t, model, W, H);
        OnDemandHeightmap map(t, model, W, H);
        ASSERT_FALSE(map.Empty());
        EXPECT_EQ(map.TexelsRendered(), 0);
        // A coarse mesh, then finer ones, the last after a turn of the texture (not part of the map, it
        // moves the columns read): each displaces exactly as with the whole map, the coarse one reading
        // a small part of it.
        int64_t rendered = 0;
        struct Mesh { int segments, rings; double turn; };
        for (const Mesh mesh : {Mesh{24, 23, 0}, Mesh{96, 140, 0}, Mesh{96, 140, 35}}) {
            t.RotateEffect = mesh.turn;
            t.RotateAngle = mesh.turn / 2;
            int outer = 0;
            const auto wall = Wall(mesh.segments, mesh.rings, model.Height, outer);
            map.PrepareFor(wall, outer, &t, model.Height, 3);
            EXPECT_GT(map.TexelsRendered(), rendered);
            EXPECT_LE(map.TexelsRendered(), rendered + 4 * outer + 2 * H);
            rendered = map.TexelsRendered();
            const auto expected = service.ApplyTextureFromHeightmap(wall, whole, W, H, 2.5, outer, &t, model.Height,
                                                                    3, false);
            const auto got = service.ApplyTextureFromHeightmap(wall, map.Texels(), W, H, 2.5, outer, &t,
                                                               model.Height, 3, false);
            EXPECT_EQ(got, expected) << mesh.segments << " x " << mesh.rings << ", turn " << mesh.turn;
            EXPECT_EQ(map.Apply(wall, 2.5, outer, &t, model.Height, 3, false, 2), expected);
            // A closed solid's inward limit, deep relief.
            EXPECT_EQ(map.Apply(wall, 9, outer, &t, model.Height, 2, true),
                      service.ApplyTextureFromHeightmap(wall, whole, W, H, 9, outer, &t, model.Height, 2, true));
        }
        EXPECT_LT(map.TexelsRendered(), int64_t{W} * H);
        // The same mesh again renders nothing more.
        int outer = 0;
        const auto again = Wall(96, 140, model.Height, outer);
        map.PrepareFor(again, outer, &t, model.Height);
        EXPECT_EQ(map.TexelsRendered(), rendered);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (map.Rendered(x, y)) ASSERT_EQ(map.Texels()[size_t(y) * W + x], whole[size_t(y) * W + x]) << x << ", " << y;
        map.RenderAll(1);
        EXPECT_EQ(map.TexelsRendered(), int64_t{W} * H);
        EXPECT_EQ(map.Texels(), whole);
        // Started over for another texture and size, it keeps nothing of the old map.
        const auto other = TwoD(21);
        map.Reset(other, model, 300, 100);
        EXPECT_EQ(map.TexelsRendered(), 0);
        const auto wall = Wall(24, 23, model.Height, outer);
        EXPECT_EQ(map.Apply(wall, 2.5, outer, &other, model.Height, 3, false),
                  service.ApplyTextureFromHeightmap(wall, service.GenerateHeightmap(other, model, 300, 100), 300, 100,
                                                    2.5, outer, &other, model.Height, 3, false));
        map.RenderAll();
        EXPECT_EQ(map.Texels(), service.GenerateHeightmap(other, model, 300, 100));
    }
}

TEST(OnDemandHeightmap, EmptyAndDegenerateInputs) {
    Models::CeramicModel model;
    EXPECT_TRUE(OnDemandHeightmap(Models::TextureSettings{}, model, 64, 64).Empty());  // no texture type
    EXPECT_TRUE(OnDemandHeightmap(TwoD(4), model, 1, 64).Empty());
    EXPECT_TRUE(OnDemandHeightmap(TwoD(4), model, 1 << 14, 1 << 14).Empty());  // past the texel limit
    const auto t = TwoD(4);
    OnDemandHeightmap map(t, model, 32, 32);
    map.PrepareFor({}, 0, &t, 200);
    map.PrepareFor({1, 5, 0, 2, 5, 0}, 2, &t, 200);  // a flat wall reads nothing
    map.PrepareFor({0, 0, 0, 0, 9, 0}, 2, &t, 200);  // on the axis: not moved, reads nothing
    const std::vector<double> wall{30, 0, 0, 0, 30, 30, -30, 60, 0};
    EXPECT_EQ(map.Apply(wall, 0, 3, &t, 200, 3, false), wall);  // no relief: nothing moves, nothing rendered
    EXPECT_EQ(map.TexelsRendered(), 0);
    // A broken height, an outer count past the end, a missing texture (no turn): no crash, texels read.
    map.PrepareFor({1, 0, 0, 1, std::nan(""), 0, 2, 9, 0}, 99, nullptr, 200);
    EXPECT_GT(map.TexelsRendered(), 0);
}
