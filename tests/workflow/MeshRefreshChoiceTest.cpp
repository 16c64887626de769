// The quality and mesher rules of a refresh, the resolved cell counts and the height-map key.
#include "meshing/ModelingService.h"
#include "workflow/HeightmapKey.h"
#include "workflow/MeshRefresh.h"
#include "meshing/SdfLoftService.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"

#include <gtest/gtest.h>

#include <functional>

namespace Kelmora::Services {
namespace {

using Components::PotteryTool;
using Models::CeramicModel;
using Models::MeshQuality;

CeramicModel Default() { return ModelingService().CreateNewModel("Test"); }

// A profile drag or a mobile device gives Low before anything else is looked at. Pottery mode
// comes next, with High for surface tools and Medium for the rest, even on a design with surface
// detail. Otherwise detail gives High and a plain design Medium. A draft then takes one step down,
// and Low stays Low.
TEST(RefreshQuality, FollowsTheSituationThenTheDraftStep) {
    struct Case {
        const char* name;
        bool drag, mobile, pottery;
        PotteryTool tool;
        bool detail, draft;
        MeshQuality expected;
    } cases[] = {
        {"plain", false, false, false, PotteryTool::Push, false, false, MeshQuality::Medium},
        {"plain draft", false, false, false, PotteryTool::Push, false, true, MeshQuality::Low},
        {"textured", false, false, false, PotteryTool::Push, true, false, MeshQuality::High},
        {"textured draft", false, false, false, PotteryTool::Push, true, true, MeshQuality::Medium},
        {"drag beats detail", true, false, false, PotteryTool::Push, true, false, MeshQuality::Low},
        {"drag draft stays 0", true, false, false, PotteryTool::Push, false, true, MeshQuality::Low},
        {"mobile", false, true, true, PotteryTool::Stamp, true, false, MeshQuality::Low},
        {"pottery surface tool", false, false, true, PotteryTool::Press, false, false, MeshQuality::High},
        {"pottery last surface tool", false, false, true, PotteryTool::Roller, false, false, MeshQuality::High},
        {"pottery profile tool beats detail", false, false, true, PotteryTool::Smooth, true, false, MeshQuality::Medium},
        {"pottery surface tool draft", false, false, true, PotteryTool::Punch, false, true, MeshQuality::Medium},
    };
    for (const auto& c : cases) {
        CeramicModel m = Default();
        if (c.detail) {
            m.SurfaceEffect.emplace();
            m.SurfaceEffect->Type = Models::SurfaceEffectType::Strip;
        }
        // A fresh situation for each row, so no flag carries over from the row before.
        RefreshSituation s;
        s.ProfileDragActive = c.drag;
        s.Mobile = c.mobile;
        s.PotteryModeOn = c.pottery;
        s.PotteryTool = c.tool;
        EXPECT_EQ(ChooseQuality(m, s, c.draft), c.expected) << c.name;
    }
}

// The dimension is 2D but only the 1D type is set. HasSurfaceDetail counts that type all the same,
// while HeightmapTextureActive looks at the type of the current dimension. The design is thus
// meshed at High without a height map.
TEST(RefreshQuality, ATextureTypeOfTheOtherDimensionRaisesQualityButMakesNoMap) {
    CeramicModel m = Default();
    m.Texture.emplace();
    m.Texture->Dimension = Models::TextureDimension::TwoDimensional;
    m.Texture->Type1D = static_cast<Models::Texture1DType>(1);
    EXPECT_TRUE(HasSurfaceDetail(m));
    EXPECT_EQ(ChooseQuality(m, {}, false), MeshQuality::High);
    EXPECT_FALSE(HeightmapTextureActive(m));
}

// Any mode but Loft, or fewer than two layers, means Revolution whatever the other inputs say. The
// distance field then needs three things at once: primitive lofting, a primitive in some layer and
// a passed self-test. Each OutlineLoft row lacks at least one of them, so a missing condition
// falls back to the outlines and not to Revolution.
TEST(RefreshMesher, LoftNeedsTwoLayersAndTheDistanceFieldItsConditions) {
    struct Case {
        const char* name;
        Models::ModelingMode mode;
        int layers;
        bool primitives, primitiveMode, sdf;
        Mesher expected;
    } cases[] = {
        {"revolution", Models::ModelingMode::Revolution, 3, true, true, true, Mesher::Revolution},
        {"one layer", Models::ModelingMode::Loft, 1, true, true, true, Mesher::Revolution},
        {"outline loft", Models::ModelingMode::Loft, 2, false, false, true, Mesher::OutlineLoft},
        {"no primitive anywhere", Models::ModelingMode::Loft, 2, false, true, true, Mesher::OutlineLoft},
        {"self-test not passed", Models::ModelingMode::Loft, 2, true, true, false, Mesher::OutlineLoft},
        {"cross-section lofting", Models::ModelingMode::Loft, 2, true, false, true, Mesher::OutlineLoft},
        {"distance field", Models::ModelingMode::Loft, 2, true, true, true, Mesher::DistanceFieldLoft},
        {"image mode", Models::ModelingMode::ImageBased, 2, true, true, true, Mesher::Revolution},
    };
    for (const auto& c : cases) {
        CeramicModel m = Default();
        m.Mode = c.mode;
        m.DrawnLayers.resize(static_cast<size_t>(c.layers));
        // One primitive in the last layer is enough. back() needs a layer to exist, so every row
        // that asks for primitives has at least one.
        if (c.primitives) m.DrawnLayers.back().Primitives.emplace_back();
        m.LoftingMode = c.primitiveMode ? Models::LoftingMode::Primitives : Models::LoftingMode::CrossSections;
        EXPECT_EQ(ChooseMesher(m, c.sdf), c.expected) << c.name;
    }
}

TEST(ResolvedCells, FloorsAndSpacingRules) {
    CeramicModel m = Default();
    m.Texture.reset();
    // Without a texture there are no cells at all, so the floor of 2 applies only once a texture
    // record exists.
    EXPECT_EQ(ResolvedCellsAround(m), 0);
    EXPECT_EQ(ResolvedCellsTall(m), 0);
    m.Texture.emplace();
    m.Height = 10;
    m.Texture->SpacingMmY = 20;
    // 10 / 20 is half a cell, which the floor raises to 2.
    EXPECT_DOUBLE_EQ(ResolvedCellsTall(m), 2);  // 10 / 20 rises to the floor
    m.Diameter = 0.5;
    m.Texture->SpacingMmX = 30;
    // The circumference is about 1.6 mm, far less than one spacing of 30, so the floor decides
    // here as well.
    EXPECT_DOUBLE_EQ(ResolvedCellsAround(m), 2);  // a radius below 1 mm still gives 2
    // A spacing of exactly 0.05 uses the pattern-size rule; a sparseness of 0.01 counts as 0.05.
    m = Default();
    m.Texture.emplace();
    m.Texture->SpacingMmY = 0.05;
    m.Texture->PatternSparse = 0.01;
    // The cell is 22 / 0.05 = 440 mm tall, where an unlimited sparseness of 0.01 would make it
    // 2200. Had the 0.05 been taken as a spacing, a 200 mm design would get 4000 cells, so a count
    // near the floor shows which rule ran.
    const double bySize = m.Height / (22 * 1.0 / 0.05);
    EXPECT_DOUBLE_EQ(ResolvedCellsTall(m), std::max(bySize, 2.0));
}

// Which edits rebuild the height map: the key changes exactly for the inputs that shape it.
TEST(HeightmapKey, ChangesForMapInputsOnly) {
    using Edit = std::function<void(CeramicModel&)>;
    struct Case {
        const char* name;
        Edit edit;
        bool rebuilds;
    };
    // Rows marked false keep the map and rows marked true need a new one. Three of the latter pin
    // down how the key is made. Negative zero equals zero in a comparison, so the key must look at
    // the stored bits. An added default band must count although its fields are defaults. Swapping
    // the spacings from 1 and 2 to 2 and 1 must matter, so the key depends on the order of its
    // inputs and is no plain sum.
    const Case cases[] = {
        {"amplitude", [](CeramicModel& m) { m.Texture->TextureAmplitude = 4; }, false},
        {"mask switch", [](CeramicModel& m) { m.Texture->MaskEnabled = true; }, false},
        {"scope fade", [](CeramicModel& m) { m.Texture->ScopeFadeMm = 9; }, false},
        {"band fade", [](CeramicModel& m) { m.Texture->ExtraBands[0].FadeMm = 3; }, false},
        {"rotate angle", [](CeramicModel& m) { m.Texture->RotateAngle = 12; }, false},
        {"effect", [](CeramicModel& m) { m.SurfaceEffect.emplace().Type = Models::SurfaceEffectType::Strip; }, false},
        {"wall", [](CeramicModel& m) { m.WallThickness = 4; }, false},
        {"height", [](CeramicModel& m) { m.Height = 201; }, true},
        {"diameter", [](CeramicModel& m) { m.Diameter = 151; }, true},
        {"scale uniform", [](CeramicModel& m) { m.ScaleUniform = 1.1; }, true},
        {"scale z", [](CeramicModel& m) { m.ScaleZ = 0.9; }, true},
        {"type", [](CeramicModel& m) { m.Texture->Type2D = static_cast<Models::Texture2DType>(3); }, true},
        {"negative zero", [](CeramicModel& m) { m.Texture->UvOffsetU = -0.0; }, true},
        {"texture layer", [](CeramicModel& m) { m.Texture->TextureLayer = 1; }, true},
        {"band end", [](CeramicModel& m) { m.Texture->ExtraBands[0].End = 0.5; }, true},
        {"zero band added", [](CeramicModel& m) { m.Texture->ExtraBands.emplace_back(); }, true},
        {"graph", [](CeramicModel& m) { m.Texture->UserGraphJson = "{\"n\":\"é\"}"; }, true},
        {"spacing swapped", [](CeramicModel& m) { m.Texture->SpacingMmX = 2; m.Texture->SpacingMmY = 1; }, true},
    };
    // The edits rely on this setup: several write to ExtraBands[0], so a band must exist, and the
    // swap needs two different spacings.
    auto base = [] {
        CeramicModel m = Default();
        m.Texture.emplace();
        m.Texture->SpacingMmX = 1;
        m.Texture->SpacingMmY = 2;
        m.Texture->ExtraBands.push_back({0.2, 0.4, false, false, 0});
        return m;
    };
    // Computed once from its own base() design. Rows marked false pass only if separately built
    // designs with equal inputs share one key.
    const int64_t key = ComputeHeightmapKey(base());
    for (const auto& c : cases) {
        CeramicModel m = base();
        c.edit(m);
        EXPECT_EQ(ComputeHeightmapKey(m) != key, c.rebuilds) << c.name;
    }
}

TEST(HeightmapKey, NoTextureIsZeroAndAnEmptyGraphEqualsNone) {
    CeramicModel m = Default();
    m.Texture.reset();
    EXPECT_EQ(ComputeHeightmapKey(m), 0);
    m.Texture.emplace();
    const int64_t none = ComputeHeightmapKey(m);
    m.Texture->UserGraphJson = "";
    EXPECT_EQ(ComputeHeightmapKey(m), none);
    // The graph text folds in UTF-16 code units: a character outside the basic plane is two.
    m.Texture->UserGraphJson = "\xF0\x9F\x8F\xBA";  // U+1F3FA
    const int64_t pair = ComputeHeightmapKey(m);
    // Unsigned arithmetic, because the multiplications may overflow and only unsigned overflow is
    // defined to wrap. Starting from the key without a graph works because the text is folded in
    // last, one step of h * 31 + unit for each code unit: first 0xD83C, then 0xDFFA.
    uint64_t h = static_cast<uint64_t>(none);
    h = (h * 31u + 0xD83Cu) * 31u + 0xDFFAu;
    EXPECT_EQ(pair, static_cast<int64_t>(h));
}

}  // namespace
}  // namespace Kelmora::Services

namespace Kelmora::Services {
namespace {

// The draft renders the texels its coarse mesh reads; the finer refresh with the same key adds the
// rest it needs and builds exactly the mesh a fresh workspace (a map made for it alone) builds.
TEST(RefreshHeightmap, ADraftThenAFullBuildShareOneMapAndMatchAFreshBuild) {
    const ModelingService modeling;
    const TextureService textures;
    const SurfaceEffectService effects;
    const SdfLoftService sdf;
    // Holds only pointers, so the four services must stay alive for as long as builds use it.
    const MeshBuildServices sv{&modeling, &textures, &effects, &sdf};
    CeramicModel m = Default();
    m.Texture.emplace();
    m.Texture->Dimension = Models::TextureDimension::TwoDimensional;
    m.Texture->Type2D = static_cast<Models::Texture2DType>(5);
    m.Texture->RotateEffect = 10;
    // With a texture on, the draft comes out at Medium and the full build at High, so the two
    // builds read the map at different densities. The distance field is off for both.
    auto choice = [&](bool draft) {
        MeshBuildChoice c;
        c.Quality = ChooseQuality(m, {}, draft);
        c.Draft = draft;
        c.Mesher = ChooseMesher(m, false);
        c.HeightmapSize = 1024;
        return c;
    };
    // The reference: a workspace whose map is whole before the build.
    auto reference = [&](bool draft) {
        MeshWorkspace ws;
        ws.Heightmap = std::make_unique<OnDemandHeightmap>(*m.Texture, m, 1024, 1024);
        ws.Heightmap->RenderAll();
        ws.HeightmapKey = ComputeHeightmapKey(m);
        EXPECT_TRUE(BuildViewportMesh(m, choice(draft), sv, ws).Ok);
        EXPECT_EQ(ws.HeightmapBuilds, 0);
        return ws.Mesh.Vertices;
    };
    MeshWorkspace shared;
    ASSERT_TRUE(BuildViewportMesh(m, choice(true), sv, shared).Ok);
    EXPECT_EQ(shared.Mesh.Vertices, reference(true));
    // Read before the second build, which goes on filling the same map and raises the number.
    const int64_t draftTexels = shared.Heightmap->TexelsRendered();
    // Under a quarter of the 1,048,576 texels, that is, fewer than 262,144, so the draft did not
    // render the map as a whole.
    EXPECT_LT(draftTexels, 1024 * 1024 / 4);
    ASSERT_TRUE(BuildViewportMesh(m, choice(false), sv, shared).Ok);
    // Still 1 after both builds: the draft made the map, and the full build found the same key and
    // kept it.
    EXPECT_EQ(shared.HeightmapBuilds, 1);
    EXPECT_GT(shared.Heightmap->TexelsRendered(), draftTexels);
    // The vertices must match exactly, without a tolerance, so a texel's value may not depend on
    // when it was rendered or on which texels were there before it.
    EXPECT_EQ(shared.Mesh.Vertices, reference(false));
}

}  // namespace
}  // namespace Kelmora::Services
