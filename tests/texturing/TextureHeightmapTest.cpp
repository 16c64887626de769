#include <gtest/gtest.h>

#include "TextureTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/Numeric.h"
#include "texture_graph/EditorGraphBuilder.h"
#include "texturing/TextureMapCoding.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using namespace Kelmora::Testing;
using Kelmora::Services::TextureService;

namespace {

Models::CeramicModel Model(double height = 200) {
    Models::CeramicModel m;
    m.Height = height;
    return m;
}

uint8_t At(const std::vector<uint8_t>& map, int width, int x, int y) {
    return map[static_cast<size_t>(y) * width + x];
}

bool RowIsFlat(const std::vector<uint8_t>& map, int width, int y) {
    for (int x = 0; x < width; ++x)
        if (At(map, width, x, y) != 128) return false;
    return true;
}

bool RowCarriesTexture(const std::vector<uint8_t>& map, int width, int y) {
    // The square profile is +-1 everywhere, so a textured row holds no 128.
    for (int x = 0; x < width; ++x)
        if (At(map, width, x, y) == 128) return false;
    return true;
}

// One ring of `segments` vertices per height in `heights`, all at radius r.
std::vector<double> Rings(int segments, const std::vector<double>& heights, double r = 20) {
    std::vector<double> v;
    for (double y : heights)
        for (int i = 0; i < segments; ++i) {
            double a = TwoPi * i / segments;
            v.insert(v.end(), {r * std::cos(a), y, r * std::sin(a)});
        }
    return v;
}

double RadiusOf(const std::vector<double>& v, size_t i) { return std::hypot(v[3 * i], v[3 * i + 2]); }

}  // namespace

TEST(TextureHeightmap, TexelCoding) {
    EXPECT_EQ(Services::EncodeTexel(0), 128);  // 127.5 rounds to the even 128
    EXPECT_EQ(Services::EncodeTexel(-1), 0);
    EXPECT_EQ(Services::EncodeTexel(1), 255);
    EXPECT_EQ(Services::EncodeTexel(0.5), 191);  // 191.25
    EXPECT_EQ(Services::EncodeTexel(7.25), 255);
    EXPECT_EQ(Services::EncodeTexel(-7.25), 0);
    EXPECT_NEAR(Services::DecodeTexel(128), 1.0 / 255, 1e-15);
    // Every half step of the byte range rounds as the shared half-to-even rule does.
    for (int k = 0; k <= 510; ++k) {
        double t = k / 255.0 - 1;
        EXPECT_EQ(Services::EncodeTexel(t), RoundToInt(((t + 1) * 0.5) * 255)) << k;
        double nudged = std::nextafter(t, 2.0);
        EXPECT_EQ(Services::EncodeTexel(nudged), RoundToInt(std::min((nudged + 1) * 0.5, 1.0) * 255)) << k;
    }
    EXPECT_EQ(Services::EncodeTexel(std::nan("")), 128);

    // The same coding in a rendered map: a sine along the height.
    TextureService service;
    auto map = service.GenerateHeightmap(OneD(3, 1), Model(), 8, 121);
    ASSERT_EQ(map.size(), 8u * 121u);
    EXPECT_EQ(At(map, 8, 3, 0), 128);  // sin(0)
    EXPECT_EQ(At(map, 8, 3, 1), 191);  // sin(pi/6) = 0.5
    EXPECT_EQ(At(map, 8, 3, 3), 255);  // sin(pi/2)
    EXPECT_EQ(At(map, 8, 3, 9), 0);    // sin(3pi/2)
}

TEST(TextureHeightmap, RowsRunUpAndColumnsRunAround) {
    TextureService service;
    // Column x stands for the angle (x / (width - 1) - 0.5) * 2pi: sin(20 pi t) with t = angle / 2pi.
    auto map = service.GenerateHeightmap(OneD(3), Model(), 41, 3);
    EXPECT_NEAR(At(map, 41, 0, 1), 128, 1);   // t = -0.5: the seam (sin(-10 pi) is not exactly 0)
    EXPECT_EQ(At(map, 41, 21, 1), 255);  // t = +0.025
    EXPECT_EQ(At(map, 41, 19, 1), 0);    // t = -0.025
    EXPECT_NEAR(At(map, 41, 40, 1), 128, 1);  // t = +0.5: the seam again

    // Row 0 is the bottom: a scope over the lower half leaves the top rows flat.
    auto lower = OneD(7);
    lower.TextureScopeEnd = 0.5;
    map = service.GenerateHeightmap(lower, Model(), 16, 11);
    EXPECT_TRUE(RowCarriesTexture(map, 16, 0));
    EXPECT_TRUE(RowCarriesTexture(map, 16, 4));
    EXPECT_TRUE(RowIsFlat(map, 16, 6));
    EXPECT_TRUE(RowIsFlat(map, 16, 10));
}

TEST(TextureHeightmap, ScopeBandsGapAndStripes) {
    TextureService service;
    const int W = 16;
    {  // Scope 0.25..0.75 on 5 rows; reversed ends behave the same.
        for (auto [s, e] : {std::pair{0.25, 0.75}, std::pair{0.75, 0.25}}) {
            auto t = OneD(7);
            t.TextureScopeStart = s;
            t.TextureScopeEnd = e;
            auto map = service.GenerateHeightmap(t, Model(), W, 5);
            EXPECT_TRUE(RowIsFlat(map, W, 0));
            for (int y = 1; y <= 3; ++y) EXPECT_TRUE(RowCarriesTexture(map, W, y)) << y;
            EXPECT_TRUE(RowIsFlat(map, W, 4));
        }
    }
    {  // Ends outside 0..1 are clamped.
        auto t = OneD(7);
        t.TextureScopeStart = -3;
        t.TextureScopeEnd = 9;
        auto map = service.GenerateHeightmap(t, Model(), W, 5);
        for (int y = 0; y < 5; ++y) EXPECT_TRUE(RowCarriesTexture(map, W, y)) << y;
    }
    {  // ContourGap 10 mm on a 200 mm vessel: below 0.05 and above 0.95 stay flat.
        auto t = OneD(7);
        t.ContourGap = 10;
        auto map = service.GenerateHeightmap(t, Model(200), W, 101);
        for (int y : {0, 4, 96, 100}) EXPECT_TRUE(RowIsFlat(map, W, y)) << y;
        for (int y : {5, 6, 50, 94}) EXPECT_TRUE(RowCarriesTexture(map, W, y)) << y;
    }
    {  // A band carries texture outside the scope; its ends may come in either order.
        auto t = OneD(7);
        t.TextureScopeEnd = 0.2;
        t.ExtraBands.push_back({0.8, 0.6, false, false, 0});
        auto map = service.GenerateHeightmap(t, Model(), W, 11);
        for (int y : {0, 2, 6, 7, 8}) EXPECT_TRUE(RowCarriesTexture(map, W, y)) << y;
        for (int y : {3, 4, 5, 9, 10}) EXPECT_TRUE(RowIsFlat(map, W, y)) << y;
        // With a gap a band narrower than twice the gap carries nothing.
        t.ContourGap = 30;  // 0.15 of the height
        map = service.GenerateHeightmap(t, Model(200), W, 11);
        for (int y = 0; y < 11; ++y) EXPECT_TRUE(RowIsFlat(map, W, y)) << y;
    }
    {  // Stripes of 10 + 10 percent: flat, textured, flat, ...
        auto t = OneD(7);
        t.SpacingLayer = 10;
        t.TextureLayer = 10;
        auto map = service.GenerateHeightmap(t, Model(), W, 101);
        for (int y : {0, 5, 9, 20, 25, 29, 80, 89, 100}) EXPECT_TRUE(RowIsFlat(map, W, y)) << y;
        for (int y : {10, 15, 19, 30, 35, 39, 90, 99}) EXPECT_TRUE(RowCarriesTexture(map, W, y)) << y;
        t.TextureLayer = 0;  // stripes off
        map = service.GenerateHeightmap(t, Model(), W, 101);
        for (int y = 0; y < 101; ++y) ASSERT_TRUE(RowCarriesTexture(map, W, y)) << y;
    }
}

TEST(TextureHeightmap, SeamBlend) {
    // The documented row: first two texels 100, last two 104, on a 1024-texel map.
    std::vector<uint8_t> row(1024, 120);
    row[0] = row[1] = 100;
    row[1022] = row[1023] = 104;
    Services::BlendHeightmapSeam(row.data(), 1024);
    EXPECT_EQ(row[0], 102);
    EXPECT_EQ(row[1], 102);
    EXPECT_EQ(row[1022], 102);
    EXPECT_EQ(row[1023], 102);
    EXPECT_EQ(row[64], 120);  // the blend zone is 64 texels wide
    EXPECT_EQ(row[959], 120);

    // Equal ends leave the row alone; narrow rows never reach past their middle.
    std::vector<uint8_t> same{7, 9, 11, 7};
    Services::BlendHeightmapSeam(same.data(), 4);
    EXPECT_EQ(same, (std::vector<uint8_t>{7, 9, 11, 7}));
    std::vector<uint8_t> narrow{0, 50, 200, 255};
    Services::BlendHeightmapSeam(narrow.data(), 4);
    EXPECT_EQ(narrow[0], narrow[3]);
    std::vector<uint8_t> two{0, 255};
    Services::BlendHeightmapSeam(two.data(), 2);
    EXPECT_EQ(two[0], 128);  // round(127.5) = 128
    EXPECT_EQ(two[1], 128);

    // In a rendered two-dimensional map the edges meet; a one-dimensional map keeps its sampled edges.
    TextureService service;
    auto cells = TwoD(17);
    cells.UvScale = 1.3;  // a fractional number of cells around leaves a step at the seam
    auto map = service.GenerateHeightmap(cells, Model(), 256, 64);
    int stepped = 0;
    for (int y = 0; y < 64; ++y) EXPECT_NEAR(At(map, 256, 0, y), At(map, 256, 255, y), 1) << y;
    auto ramp = OneD(6);
    ramp.UvScale = 1.05;  // 12.6 ramps around: the ends differ
    map = service.GenerateHeightmap(ramp, Model(), 256, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(At(map, 256, 0, y), Services::EncodeTexel(TextureService::Sample1D(ramp, -0.5 * TwoPi * 1.05, 0, 1)));
        stepped += At(map, 256, 0, y) != At(map, 256, 255, y);
    }
    EXPECT_EQ(stepped, 4);
}

TEST(TextureHeightmap, ParallelRowsMatchTheSingleThreadedMap) {
    TextureService service;
    auto m = Model(180);
    m.Diameter = 120;
    std::vector<Models::TextureSettings> textures;
    auto a = OneD(11);
    a.RotateEffect = 30;
    a.UvRotationDeg = 17;
    a.TextureScopeStart = 0.1;
    a.ExtraBands.push_back({0.02, 0.05, true, false, 0});
    textures.push_back(a);
    auto b = TwoD(22);
    b.Jitter = 0.6;
    b.SpacingLayer = 5;
    b.TextureLayer = 15;
    textures.push_back(b);
    auto c = TwoD(8);
    c.CrossArrangement = true;
    c.UvScale = 1.7;
    textures.push_back(c);
    for (int type = 30; type <= 36; ++type) textures.push_back(TwoD(type));
    for (const auto& t : textures) {
        auto serial = service.GenerateHeightmap(t, m, 200, 150, 1);
        for (unsigned threads : {0u, 3u, 7u}) EXPECT_EQ(service.GenerateHeightmap(t, m, 200, 150, threads), serial);
    }
}

TEST(TextureHeightmap, EmptyMapCases) {
    TextureService service;
    EXPECT_TRUE(service.GenerateHeightmap(Models::TextureSettings{}, Model(), 64, 64).empty());
    auto none2D = TwoD(0);
    none2D.Type1D = static_cast<Models::Texture1DType>(3);
    EXPECT_TRUE(service.GenerateHeightmap(none2D, Model(), 64, 64).empty());
    for (auto [w, h] : {std::pair{1, 64}, std::pair{64, 1}, std::pair{0, 0}, std::pair{-5, 64}, std::pair{64, -1}})
        EXPECT_TRUE(service.GenerateHeightmap(OneD(3), Model(), w, h).empty()) << w << "x" << h;
    // Sizes beyond the cap give no map rather than a huge allocation.
    EXPECT_TRUE(service.GenerateHeightmap(OneD(3), Model(), 1 << 20, 1 << 20).empty());
}

TEST(TextureHeightmap, UserGraphWithoutUsableJsonIsFlat) {
    TextureService service;
    for (std::optional<std::string> json : {std::optional<std::string>{}, std::optional<std::string>{"  \t"},
                                            std::optional<std::string>{"{not json"}}) {
        auto t = TwoD(37);
        t.UserGraphJson = json;
        t.TextureScopeEnd = 0.5;
        auto map = service.GenerateHeightmap(t, Model(), 32, 9);
        ASSERT_EQ(map.size(), 32u * 9u);
        for (uint8_t texel : map) ASSERT_EQ(texel, 128);
    }
}

TEST(TextureDisplacement, NothingToDoReturnsTheInputItself) {
    TextureService service;
    auto tex = OneD(3);
    const std::vector<uint8_t> map(16, 255);
    auto check = [&](const std::vector<uint8_t>& m, int w, int h, double amplitude) {
        auto v = Rings(8, {0, 10});
        const double* data = v.data();
        auto out = service.ApplyTextureFromHeightmap(std::move(v), m, w, h, amplitude, 0, &tex, 10, 2.5, true);
        EXPECT_EQ(out.data(), data) << w << "x" << h << " amplitude " << amplitude;
        EXPECT_NEAR(RadiusOf(out, 3), 20, 1e-12);
    };
    check({}, 4, 4, 2.5);                 // empty map
    check({}, 0, 0, 2.5);                 // empty map whose size "matches"
    check(map, 0, 16, 2.5);               // width below 1
    check(map, 16, 0, 2.5);
    check(map, -4, -4, 2.5);              // negative sizes whose product matches
    check(map, 4, 5, 2.5);                // length differs from width x height
    check(map, 65536, 65536, 2.5);        // the product needs 64 bits
    check(map, 4, 4, 0);                  // no amplitude
    check(map, 4, 4, -1);
    check(map, 4, 4, std::nan(""));
    // An empty map from an inactive texture leaves the mesh alone as well.
    auto inactive = service.GenerateHeightmap(TwoD(0), Model(), 64, 64);
    check(inactive, 64, 64, 2.5);
    // Broken vertices neither crash nor disturb the others.
    auto broken = Rings(8, {0, 10});
    broken[4] = std::nan("");      // a y
    broken[3 * 9] = std::nan("");  // an x
    auto moved = service.ApplyTextureFromHeightmap(broken, map, 4, 4, 2.5, 0, &tex, 10, 2.5, true);
    EXPECT_NEAR(RadiusOf(moved, 12), 22.5, 1e-9);
    // A flat outer wall is returned unchanged.
    auto flat = Rings(8, {5});
    auto out = service.ApplyTextureFromHeightmap(flat, map, 4, 4, 2.5, 0, &tex, 10, 2.5, true);
    EXPECT_EQ(out, flat);
}

TEST(TextureDisplacement, OutwardOnlyInwardLimitAndAxis) {
    TextureService service;
    const std::vector<uint8_t> low(16, 0), high(16, 255);
    auto tex = OneD(3);
    auto mesh = Rings(8, {0, 50, 100});
    mesh.insert(mesh.end(), {0.0, 50.0, 0.0005});  // on the axis
    auto radius = [&](const std::vector<uint8_t>& map, double amplitude, const Models::TextureSettings* t,
                      double wall, bool closed) {
        auto out = service.ApplyTextureFromHeightmap(mesh, map, 4, 4, amplitude, 0, t, 100, wall, closed);
        EXPECT_EQ(out[3 * 24], 0.0);
        EXPECT_EQ(out[3 * 24 + 2], 0.0005);
        EXPECT_EQ(out[3 * 9 + 1], 50.0);  // y never changes
        return RadiusOf(out, 9);
    };
    tex.SymmetricDisplacement = false;
    EXPECT_NEAR(radius(low, 2.5, &tex, 2.5, true), 20, 1e-12);   // texel 0: stays
    EXPECT_NEAR(radius(high, 2.5, &tex, 2.5, true), 22.5, 1e-12); // texel 255: 2.5 mm out
    tex.SymmetricDisplacement = true;
    EXPECT_NEAR(radius(low, 5, &tex, 2.5, true), 18, 1e-12);     // at most 0.8 x wall inwards
    EXPECT_NEAR(radius(low, 5, &tex, 0.3, true), 19.6, 1e-12);   // at least 0.4 mm allowed
    EXPECT_NEAR(radius(low, 5, &tex, 2.5, false), 15, 1e-12);    // open body: no limit
    EXPECT_NEAR(radius(low, 50, &tex, 2.5, false), 0, 1e-12);    // but never below the axis
    EXPECT_NEAR(radius(low, 5, nullptr, 2.5, true), 18, 1e-12);  // no settings: symmetric
}

TEST(TextureDisplacement, OnlyTheOuterWallMoves) {
    TextureService service;
    const std::vector<uint8_t> high(16, 255);
    auto tex = OneD(3);
    auto mesh = Rings(8, {0, 100});  // 16 outer vertices
    auto inner = Rings(8, {3, 100}, 17.5);
    mesh.insert(mesh.end(), inner.begin(), inner.end());
    auto out = service.ApplyTextureFromHeightmap(mesh, high, 4, 4, 2, 16, &tex, 100, 2.5, true);
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(RadiusOf(out, i), 22, 1e-12) << i;
    for (size_t i = 16; i < 32; ++i) EXPECT_EQ(RadiusOf(out, i), RadiusOf(mesh, i)) << i;
    // An outer count beyond the array treats every vertex.
    out = service.ApplyTextureFromHeightmap(mesh, high, 4, 4, 2, 1000, &tex, 100, 2.5, true);
    for (size_t i = 16; i < 32; ++i) EXPECT_NEAR(RadiusOf(out, i), 19.5, 1e-12) << i;
}

TEST(TextureDisplacement, BilinearLookupWrapsAcrossTheSeam) {
    TextureService service;
    // 4 columns, 2 rows; in the bottom row column 3 is 255 and column 0 is 0.
    const std::vector<uint8_t> map{0, 0, 0, 255,  // bottom row
                                   255, 255, 255, 255};
    auto tex = OneD(3);
    // Map position f = angle / 2pi + 0.5 (times 4 columns): 0.75 pi is halfway from column 3 to column 0.
    auto at = [&](double angle, double y) {
        std::vector<double> mesh{20 * std::cos(angle), y, 20 * std::sin(angle), 20, 0, 0, 20, 100, 0};
        return RadiusOf(service.ApplyTextureFromHeightmap(mesh, map, 4, 2, 1, 0, &tex, 100, 2.5, false), 0);
    };
    EXPECT_NEAR(at(0.75 * Pi, 0), 20, 1e-9);                      // (255 + 0) / 2 decodes to 0
    EXPECT_NEAR(at(0.5 * Pi, 0), 21, 1e-9);                       // column 3
    EXPECT_NEAR(at(-Pi, 0), 19, 1e-9);                            // column 0
    EXPECT_NEAR(at(0.5 * Pi, 100), 21, 1e-9);                     // the top row
    EXPECT_NEAR(at(-Pi, 50), 20, 1e-9);                           // halfway up: 127.5
    EXPECT_NEAR(at(-Pi, 25), 20 + (63.75 / 255 * 2 - 1), 1e-9);   // a quarter up
}

TEST(TextureDisplacement, TurnsOfTheTexture) {
    TextureService service;
    // A map whose value depends on the angle only: column c holds 60 c.
    std::vector<uint8_t> map;
    for (int y = 0; y < 2; ++y)
        for (int c = 0; c < 4; ++c) map.push_back(static_cast<uint8_t>(60 * c));
    auto shift = [&](const Models::TextureSettings& t, double angle, double y) {
        std::vector<double> mesh{20 * std::cos(angle), y, 20 * std::sin(angle), 20, 0, 0, 20, 100, 0};
        return RadiusOf(service.ApplyTextureFromHeightmap(mesh, map, 4, 2, 1, 0, &t, 100, 2.5, false), 0) - 20;
    };
    auto column = [](int c) { return 60.0 * c / 255 * 2 - 1; };
    // Column c is read at angle (c / 4 - 0.5) 2pi; a turn gamma reads the angle minus gamma.
    auto stepped = OneD(3);
    stepped.RotateGroup = 10;
    stepped.RotateAngle = 90;  // 25 mm up: 2 steps, half a turn
    EXPECT_NEAR(shift(stepped, 0, 25), column(0), 1e-9);
    EXPECT_NEAR(shift(stepped, 0, 9), column(2), 1e-9);   // no step yet
    EXPECT_NEAR(shift(stepped, 0, 19), column(1), 1e-9);  // one quarter turn
    auto steady = OneD(3);
    steady.RotateAngle = 18;  // per 20 mm: 90 degrees over 100 mm
    EXPECT_NEAR(shift(steady, 0, 100), column(1), 1e-9);
    auto twist = TwoD(3);
    twist.RotateEffect = 50;  // half a turn over the height, two-dimensional only
    EXPECT_NEAR(shift(twist, 0, 100), column(0), 1e-9);
    auto ignored = OneD(3);
    ignored.RotateEffect = 50;  // one-dimensional textures do not twist on the mesh
    EXPECT_NEAR(shift(ignored, 0, 100), column(2), 1e-9);
}

TEST(TextureFades, ScopeFades) {
    auto t = OneD(3);
    EXPECT_FALSE(TextureService::AnyFadeEnabled(t));
    t.ScopeFadeEnd = true;
    t.ScopeFadeMm = 10;
    EXPECT_TRUE(TextureService::AnyFadeEnabled(t));
    EXPECT_NEAR(TextureService::ComputeScopeFade(0.95, t, 100), 0.5, 1e-12);  // smoothstep(0.05 / 0.1)
    EXPECT_EQ(TextureService::ComputeScopeFade(0.5, t, 100), 1.0);
    EXPECT_EQ(TextureService::ComputeScopeFade(1.0, t, 100), 0.0);
    t.TextureScopeEnd = 0.8;
    EXPECT_EQ(TextureService::ComputeScopeFade(0.9, t, 100), 0.0);            // outside every range
    // A fade never takes more than half of its range.
    t.ScopeFadeStart = true;
    t.ScopeFadeMm = 1000;
    EXPECT_EQ(TextureService::ComputeScopeFade(0.4, t, 100), 1.0);
    EXPECT_NEAR(TextureService::ComputeScopeFade(0.2, t, 100), 0.5, 1e-12);
    // Negative fade lengths count as 0: no fade.
    t.ScopeFadeMm = -3;
    EXPECT_EQ(TextureService::ComputeScopeFade(0.01, t, 100), 1.0);
}

TEST(TextureFades, BandFades) {
    auto t = OneD(3);
    t.TextureScopeEnd = 0.5;
    t.ScopeFadeMm = 4;
    t.ExtraBands.push_back({0.9, 0.7, true, false, 0});  // FadeMm 0: uses ScopeFadeMm
    EXPECT_TRUE(TextureService::AnyFadeEnabled(t));
    EXPECT_NEAR(TextureService::ComputeScopeFade(0.72, t, 100), 0.5, 1e-12);  // smoothstep(0.02 / 0.04)
    EXPECT_EQ(TextureService::ComputeScopeFade(0.3, t, 100), 1.0);            // the scope counts still
    EXPECT_EQ(TextureService::ComputeScopeFade(0.89, t, 100), 1.0);           // only the low end fades
    t.ExtraBands[0].FadeMm = 20;  // its own length, at most half the band (0.1)
    EXPECT_NEAR(TextureService::ComputeScopeFade(0.75, t, 100), 0.5, 1e-12);
    EXPECT_NEAR(TextureService::ComputeScopeFade(0.72, t, 100), 0.104, 1e-12);
    // A band of zero height with a fade contributes 0; the scope and the other bands still count.
    t.ExtraBands.push_back({0.6, 0.6, false, true, 5});
    t.ExtraBands.push_back({0.55, 0.65, false, false, 0});
    EXPECT_EQ(TextureService::ComputeScopeFade(0.6, t, 100), 1.0);
    t.ExtraBands.pop_back();
    EXPECT_EQ(TextureService::ComputeScopeFade(0.6, t, 100), 0.0);
    EXPECT_EQ(TextureService::ComputeScopeFade(0.25, t, 100), 1.0);
}

TEST(TextureFades, FadesOnTheMesh) {
    TextureService service;
    const std::vector<uint8_t> high(16, 255), flat(16, 128);
    auto mesh = Rings(8, {0, 50, 95, 100});
    auto t = OneD(3);
    t.ScopeFadeEnd = true;
    t.ScopeFadeMm = 10;
    auto out = service.ApplyTextureFromHeightmap(mesh, high, 4, 4, 2, 0, &t, 100, 2.5, true);
    EXPECT_NEAR(RadiusOf(out, 8), 22, 1e-9);    // mid-height: full
    EXPECT_NEAR(RadiusOf(out, 16), 21, 1e-9);   // v = 0.95: half
    EXPECT_NEAR(RadiusOf(out, 24), 20, 1e-9);   // the scope end: none
    // Without fades a vertex outside the scope still moves by amplitude / 255 (texel 128).
    auto scoped = OneD(3);
    scoped.TextureScopeEnd = 0.3;
    out = service.ApplyTextureFromHeightmap(mesh, flat, 4, 4, 2.55, 0, &scoped, 100, 2.5, true);
    EXPECT_NEAR(RadiusOf(out, 24), 20.01, 1e-9);
    // With a fade on, outside every range there is no movement at all.
    scoped.ScopeFadeStart = true;
    out = service.ApplyTextureFromHeightmap(mesh, flat, 4, 4, 2.55, 0, &scoped, 100, 2.5, true);
    EXPECT_NEAR(RadiusOf(out, 24), 20, 1e-12);
}

TEST(TextureHeightmap, PresetGraphsRenderRelief) {
    TextureService service;
    for (int type = 30; type <= 36; ++type) {
        auto map = service.GenerateHeightmap(TwoD(type), Model(), 64, 32);
        ASSERT_EQ(map.size(), 64u * 32u);
        int relief = 0;
        for (uint8_t texel : map) relief += texel != 128;
        EXPECT_GT(relief, 0) << type;
        // The seam pass joins the two ends of every row.
        for (int y = 0; y < 32; ++y) EXPECT_NEAR(At(map, 64, 0, y), At(map, 64, 63, y), 1) << type;
    }
}

TEST(TextureDisplacement, ParallelVerticesMatchTheSingleThreadedResult) {
    TextureService service;
    auto t = TwoD(21);
    t.RotateEffect = 40;
    t.ScopeFadeStart = true;
    t.ExtraBands.push_back({0.7, 0.95, false, true, 6});
    auto map = service.GenerateHeightmap(t, Model(), 128, 96);
    std::vector<double> heights;
    for (int j = 0; j < 300; ++j) heights.push_back(j * 0.5);
    auto mesh = Rings(200, heights, 33);  // 60000 vertices
    auto serial = service.ApplyTextureFromHeightmap(mesh, map, 128, 96, 3, 0, &t, 150, 2.5, true, 1);
    EXPECT_NE(serial, mesh);
    for (unsigned threads : {0u, 4u})
        EXPECT_EQ(service.ApplyTextureFromHeightmap(mesh, map, 128, 96, 3, 0, &t, 150, 2.5, true, threads), serial);
}

TEST(TextureHeightmap, UserGraphFromJson) {
    TextureService service;
    auto t = TwoD(37);
    t.UserGraphJson = Services::EditorGraphBuilder::FromPreset("SoftFlutes").ToJson();
    auto map = service.GenerateHeightmap(t, Model(), 64, 32);
    int relief = 0;
    for (uint8_t texel : map) relief += texel != 128;
    EXPECT_GT(relief, 0);
}

TEST(TextureHeightmap, EveryTexelIsItsSample) {
    // Each texel is the encoded sample at its own coordinates, whatever shortcut the renderer takes.
    TextureService service;
    std::vector<Models::TextureSettings> textures;
    for (int type : {3, 6, 10, 2, 11}) {
        for (int direction : {0, 1}) {
            auto t = OneD(type, direction);
            t.UvScale = 1.4;
            t.UvOffsetU = 0.13;
            t.UvOffsetV = -0.2;
            t.Inverted = type == 6;
            textures.push_back(t);
        }
    }
    auto rotated = OneD(3, 1);
    rotated.UvRotationDeg = 30;
    textures.push_back(rotated);
    const int W = 37, H = 23;
    for (const auto& t : textures) {
        auto map = service.GenerateHeightmap(t, Model(), W, H);
        const double beta = t.UvRotationDeg * Pi / 180;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double du = x / double(W - 1) - 0.5, dv = y / double(H - 1) - 0.5;
                double ru = du * std::cos(beta) - dv * std::sin(beta);
                double rv = du * std::sin(beta) + dv * std::cos(beta);
                double w = std::clamp(rv + t.UvOffsetV + 0.5, 0.0, 1.0);
                double value = TextureService::Sample1D(t, (ru + t.UvOffsetU) * TwoPi * t.UvScale, w, 1);
                if (t.Inverted) value = -value;
                ASSERT_EQ(At(map, W, x, y), Services::EncodeTexel(value))
                    << "type " << static_cast<int>(t.Type1D) << " direction " << static_cast<int>(t.Direction)
                    << " at " << x << ", " << y;
            }
    }
}

TEST(TextureHeightmap, EveryCellTexelIsItsSample) {
    // The cell rows render each texel as the encoded two-dimensional sample at its coordinates, before the seam
    // blend, for every cell type, crossed or not, offset, inverted, rotated (the per-texel path) or not.
    TextureService service;
    auto m = Model(170);
    m.Diameter = 130;
    std::vector<Models::TextureSettings> textures;
    for (int type = 1; type <= 29; ++type) {
        auto t = TwoD(type);
        t.Jitter = 0.4;
        t.CellRotationDeg = type % 3 == 0 ? 20 : 0;
        t.CrossArrangement = type % 4 == 1;
        t.Inverted = type % 5 == 2;
        t.UvOffsetU = 0.11;
        t.UvOffsetV = -0.07;
        t.UvScale = type % 2 == 0 ? 1.3 : 1.0;
        textures.push_back(t);
    }
    auto rotated = TwoD(4);
    rotated.UvRotationDeg = 25;
    textures.push_back(rotated);
    const int W = 41, H = 29;
    for (const auto& t : textures) {
        auto map = service.GenerateHeightmap(t, m, W, H);
        ASSERT_EQ(map.size(), size_t{W} * H);
        // The map's cells around and up, as the renderer derives them from the model.
        const double s = std::max(t.PatternSparse, 0.05);
        const double Re = std::max(m.Diameter / 2 * 0.55 * (m.ScaleX + m.ScaleZ) / 2 * m.ScaleUniform, 1.0);
        const double Hm = std::max(m.Height * m.ScaleY * m.ScaleUniform, 1.0);
        const double N = std::max(RoundHalfEven(std::max(TwoPi * Re / (22 * t.RowPatternSize / s), 2.0)), 2.0);
        const double M = std::max(Hm / (22 * t.ColumnPatternSize / s), 2.0);
        const double beta = t.UvRotationDeg * Pi / 180;
        for (int y = 0; y < H; ++y) {
            std::vector<uint8_t> row(W);
            for (int x = 0; x < W; ++x) {
                double du = x / double(W - 1) - 0.5, dv = y / double(H - 1) - 0.5;
                double ru = du * std::cos(beta) - dv * std::sin(beta);
                double rv = du * std::sin(beta) + dv * std::cos(beta);
                double w = std::clamp(rv + t.UvOffsetV + 0.5, 0.0, 1.0);
                double value = TextureService::Sample2D(t, (ru + t.UvOffsetU) * TwoPi, w, N * t.UvScale,
                                                        M * t.UvScale, t.CellRotationDeg * Pi / 180);
                row[x] = Services::EncodeTexel(t.Inverted ? -value : value);
            }
            Services::BlendHeightmapSeam(row.data(), W);
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(At(map, W, x, y), row[x]) << "type " << static_cast<int>(t.Type2D) << " at " << x << ", " << y;
        }
    }
}
