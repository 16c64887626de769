#include <gtest/gtest.h>

#include "TextureTestSupport.h"

#include <cmath>
#include <vector>

#include "model/Numeric.h"
#include "texturing/TextureSampler.h"
#include "texturing/TextureService.h"

using namespace Kelmora;
using namespace Kelmora::Testing;
using Kelmora::Services::TextureSampler;
using Kelmora::Services::TextureService;

namespace {

std::vector<double> Column(double r, int count, double height, double angle) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
        v.insert(v.end(), {r * std::cos(angle), height * i / (count - 1), r * std::sin(angle)});
    return v;
}

double RadiusOf(const std::vector<double>& v, size_t i) { return std::hypot(v[3 * i], v[3 * i + 2]); }

}  // namespace

TEST(TextureSampler, CreatedOnlyForAnActiveTexture) {
    TextureService service;
    Models::CeramicModel model;
    EXPECT_EQ(service.CreateSampler(nullptr, model), nullptr);
    Models::TextureSettings none;
    EXPECT_EQ(service.CreateSampler(&none, model), nullptr);
    auto wrongDimension = TwoD(0);
    wrongDimension.Type1D = static_cast<Models::Texture1DType>(3);
    EXPECT_EQ(service.CreateSampler(&wrongDimension, model), nullptr);
    auto t = OneD(3);
    auto sampler = service.CreateSampler(&t, model);
    ASSERT_NE(sampler, nullptr);
    EXPECT_TRUE(sampler->HasTexture());
}

TEST(TextureSampler, CellsAroundAreNotRounded) {
    Models::CeramicModel model;
    model.Diameter = 0;  // counts as 80: Re = 40 x 0.55 = 22
    auto t = TwoD(4);
    TextureSampler sampler(t, model);
    EXPECT_NEAR(sampler.CellsAround(), TwoPi * 22 / 22, 1e-12);
    t.SpacingMmX = 10;
    TextureSampler spaced(t, model);
    EXPECT_NEAR(spaced.CellsAround(), TwoPi * 22 / 10, 1e-12);
}

TEST(TextureSampler, ScopeIsTakenAsStored) {
    Models::CeramicModel model;
    auto t = OneD(7);  // +-1 everywhere
    t.TextureScopeStart = 0.2;
    t.TextureScopeEnd = 0.6;
    TextureSampler sampler(t, model);
    EXPECT_EQ(sampler.SampleMm(0.3, 0.1, 50), 0.0);  // exactly 0 outside, not amplitude / 255
    EXPECT_EQ(std::fabs(sampler.SampleMm(0.3, 0.4, 50)), 2.5);
    // A reversed scope holds no point; a band still does.
    t.TextureScopeStart = 0.8;
    t.TextureScopeEnd = 0.2;
    for (double v : {0.1, 0.5, 0.9}) EXPECT_EQ(sampler.SampleMm(0.3, v, 50), 0.0);
    t.ExtraBands.push_back({0.95, 0.85, false, false, 0});
    EXPECT_EQ(std::fabs(sampler.SampleMm(0.3, 0.9, 50)), 2.5);  // the sampler sees later changes
    // Ends outside 0..1 are not clamped either: v beyond 1 is textured.
    t.ExtraBands.clear();
    t.TextureScopeStart = 0;
    t.TextureScopeEnd = 2;
    EXPECT_EQ(std::fabs(sampler.SampleMm(0.3, 1.5, 50)), 2.5);
}

TEST(TextureSampler, GapAndStripes) {
    Models::CeramicModel model;  // 200 mm high
    auto t = OneD(7);
    t.ContourGap = 10;
    t.SpacingLayer = 10;
    t.TextureLayer = 30;
    TextureSampler sampler(t, model);
    EXPECT_EQ(sampler.SampleMm(0.3, 0.03, 50), 0.0);   // inside the gap
    EXPECT_EQ(sampler.SampleMm(0.3, 0.97, 50), 0.0);
    EXPECT_EQ(sampler.SampleMm(0.3, 0.45, 50), 0.0);   // 45 mod 40 < 10: a spacing stripe
    EXPECT_NE(sampler.SampleMm(0.3, 0.55, 50), 0.0);
}

TEST(TextureSampler, TwistAddsTheTurn) {
    Models::CeramicModel model;
    auto twisted = TwoD(4);
    twisted.RotateEffect = 25;  // a quarter turn bottom to top
    auto plain = TwoD(4);
    TextureSampler a(twisted, model), b(plain, model);
    for (double r : {10.0, 60.0}) EXPECT_NEAR(a.SampleMm(0, 1, r), b.SampleMm(Pi / 2, 1, r), 1e-12);
    // One-dimensional textures twist as well, by RotateAngle in degrees plus RotateEffect.
    auto oneD = OneD(3);
    oneD.RotateAngle = 45;
    oneD.RotateEffect = 25;
    auto untwisted = OneD(3);
    TextureSampler c(oneD, model), d(untwisted, model);
    EXPECT_NEAR(c.SampleMm(0.1, 0.5, 50), d.SampleMm(0.1 + 0.5 * (Pi / 4 + Pi / 2), 0.5, 50), 1e-12);
}

TEST(TextureSampler, DifferencesFromTheMeshPath) {
    Models::CeramicModel model;
    // No UV transform.
    auto t = OneD(3);
    TextureSampler plain(t, model);
    auto uv = OneD(3);
    uv.UvScale = 3;
    uv.UvOffsetU = 0.2;
    uv.UvOffsetV = 0.1;
    uv.UvRotationDeg = 30;
    TextureSampler transformed(uv, model);
    for (double a : {-2.0, 0.4, 1.3}) EXPECT_EQ(transformed.SampleMm(a, 0.5, 50), plain.SampleMm(a, 0.5, 50));
    // No clamping: the brick joint (-7.25) reaches -7.25 times the amplitude.
    auto brick = TwoD(9);
    brick.SpacingMmY = 25;  // 8 rows on 200 mm: v = 0 lies on a joint line
    TextureSampler bricks(brick, model);
    EXPECT_NEAR(bricks.SampleMm(0.01, 0, 50), -7.25 * 2.5, 1e-9);
    // No outward-only rule and no inward limit.
    auto inward = OneD(7);
    inward.SymmetricDisplacement = false;
    inward.TextureAmplitude = 10;
    TextureSampler deep(inward, model);
    EXPECT_EQ(deep.SampleMm(-0.02 * TwoPi, 0.5, 50), -10.0);  // the square profile at -1
    // Inverted negates; a negative amplitude counts as 0.
    auto inv = OneD(7);
    inv.Inverted = true;
    TextureSampler inverted(inv, model);
    auto squareTexture = OneD(7);
    TextureSampler square(squareTexture, model);
    EXPECT_EQ(inverted.SampleMm(0.01, 0.5, 50), -2.5);
    EXPECT_EQ(square.SampleMm(0.01, 0.5, 50), 2.5);
    auto none = OneD(7);
    none.TextureAmplitude = -1;
    TextureSampler flat(none, model);
    for (double a : {-2.0, 0.01, 1.3}) EXPECT_EQ(flat.SampleMm(a, 0.5, 50), 0.0);
}

TEST(TextureSampler, GraphTypes) {
    Models::CeramicModel model;
    // A preset graph is resolved once and evaluated; a blank or broken user graph gives 0.
    auto preset = TwoD(34);
    TextureSampler graph(preset, model);
    ASSERT_NE(graph.Graph, nullptr);
    bool moved = false;
    for (int i = 0; i < 64; ++i) moved |= graph.SampleMm(i * 0.1, 0.5, 50) != 0.0;
    EXPECT_TRUE(moved);
    for (std::optional<std::string> json : {std::optional<std::string>{}, std::optional<std::string>{" "},
                                            std::optional<std::string>{"[1,2"}}) {
        auto user = TwoD(37);
        user.UserGraphJson = json;
        TextureSampler sampler(user, model);
        EXPECT_EQ(sampler.Graph, nullptr);
        for (double a : {0.0, 1.0, 2.0}) EXPECT_EQ(sampler.SampleMm(a, 0.5, 50), 0.0);
    }
}

TEST(TextureDirect, BumpHeight) {
    EXPECT_EQ(TextureService::BumpHeightMmFor(-3), 0.0);
    EXPECT_EQ(TextureService::BumpHeightMmFor(2.5), 2.5);
}

TEST(TextureDirect, InactiveTextureReturnsTheInputItself) {
    TextureService service;
    Models::CeramicModel model;
    auto mesh = Column(30, 5, 200, 0.3);
    const double* data = mesh.data();
    auto out = service.ApplyTexture(std::move(mesh), Models::TextureSettings{}, model, 0);
    EXPECT_EQ(out.data(), data);
}

TEST(TextureDirect, DisplacesByTheTextureValue) {
    TextureService service;
    Models::CeramicModel model;  // 200 mm high, wall 2.5, closed
    auto t = OneD(7);           // +-1
    t.TextureAmplitude = 5;
    const double up = 0.02, down = -0.02;  // sin(16 pi t) > 0 and < 0
    auto out = service.ApplyTexture(Column(30, 5, 200, up), t, model, 0);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(RadiusOf(out, i), 35, 1e-9);
    out = service.ApplyTexture(Column(30, 5, 200, down), t, model, 0);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(RadiusOf(out, i), 28, 1e-9);  // inward limit 2 mm
    model.ClosedSolid = false;
    out = service.ApplyTexture(Column(30, 5, 200, down), t, model, 0);
    EXPECT_NEAR(RadiusOf(out, 2), 25, 1e-9);
    // Scope against the model height (not the mesh's y range), taken as stored.
    t.TextureScopeEnd = 0.5;
    out = service.ApplyTexture(Column(30, 5, 100, up), t, model, 0);  // mesh only 100 mm high
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(RadiusOf(out, i), 35, 1e-9) << i;
    out = service.ApplyTexture(Column(30, 5, 200, up), t, model, 0);
    EXPECT_NEAR(RadiusOf(out, 4), 30, 1e-9);
}

TEST(TextureDirect, Mask) {
    TextureService service;
    Models::CeramicModel model;
    auto t = OneD(7);
    auto baseline = service.ApplyTexture(Column(30, 5, 200, 0.02), t, model, 0);
    t.MaskEnabled = true;
    // A mask whose data length is wrong is ignored; so is one whose size overflows 32 bits.
    for (auto [w, h, n] : {std::tuple{4, 4, 15}, std::tuple{65536, 65536, 0}}) {
        Models::TextureMask mask;
        mask.Width = w;
        mask.Height = h;
        mask.Data.assign(static_cast<size_t>(n), 0);
        t.Mask = mask;
        EXPECT_EQ(service.ApplyTexture(Column(30, 5, 200, 0.02), t, model, 0), baseline) << w;
    }
    // A usable all-black mask moves nothing; white lets everything through.
    Models::TextureMask black;
    black.Width = 4;
    black.Height = 4;
    black.Data.assign(16, 0);
    t.Mask = black;
    auto mesh = Column(30, 5, 200, 0.02);
    EXPECT_EQ(service.ApplyTexture(mesh, t, model, 0), mesh);
    t.Mask->Data.assign(16, 255);
    EXPECT_EQ(service.ApplyTexture(mesh, t, model, 0), baseline);
}
