/*
 * Drives the surface-effect commands against a real design record and reads the outcome from two
 * places: the record itself and the refresh counters. The fixture's command object, the model and
 * the counters share state, so each expected count is a running total within one test. Choosing a
 * type goes through the debounced refresh, while the cut-through toggle is a coroutine that Run
 * carries to its end and that adds to the awaited count.
 */
#include "PanelCommandsFixture.h"

#include <limits>

namespace Kelmora::Services::Testing {
namespace {

using Models::SurfaceEffectType;
using EffectCommandsTest = PanelCommandsFixture;

TEST_F(EffectCommandsTest, TypeChoiceCreatesTheRecordKeepsOptionsAndIsDebounced) {
    EXPECT_EQ(effect.EffectType(), SurfaceEffectType::None);
    effect.SelectEffectType(SurfaceEffectType::Voronoi);
    ASSERT_TRUE(model.SurfaceEffect);
    model.SurfaceEffect->Density = 333;
    // None is stored as a type and does not drop the record, so the Density of 333 outlives
    // switching the effect off.
    effect.SelectEffectType(SurfaceEffectType::None);
    EXPECT_TRUE(model.SurfaceEffect);
    EXPECT_EQ(model.SurfaceEffect->Density, 333);
    EXPECT_EQ(debounced, 2);
    EXPECT_EQ(awaited + started, 0);
}

TEST_F(EffectCommandsTest, ChangeTextsParseAsMemberNameOrNumber) {
    struct Case {
        const char* text;
        std::optional<int> type;
    };
    for (const Case& c : {Case{"Truchet", 6}, Case{"3", 3}, Case{"13", 13}, Case{"truchet", std::nullopt},
                          Case{"x", std::nullopt}, Case{"", std::nullopt}}) {
        // Without a record beforehand, a refused text can be shown to create none; a record left
        // by the previous row would hide that.
        model.SurfaceEffect.reset();
        const std::string text = c.text;
        EXPECT_EQ(effect.OnEffectTypeChanged(&text), c.type.has_value()) << c.text;
        if (c.type) EXPECT_EQ(static_cast<int>(effect.EffectType()), *c.type) << c.text;
        else EXPECT_FALSE(model.SurfaceEffect) << c.text;
    }
    EXPECT_FALSE(effect.OnEffectTypeChanged(nullptr));
}

TEST_F(EffectCommandsTest, TessellationFamily) {
    for (int v = 0; v <= 13; ++v) EXPECT_EQ(IsTessellationEffect(static_cast<SurfaceEffectType>(v)), v >= 4 && v <= 12) << v;
}

// The preset sets density, unhollow area and pattern, and leaves type, seed, edge rounding and
// strip width as the user had them.
TEST_F(EffectCommandsTest, CutThroughPresetArrivesOnEachOffToOnTransition) {
    auto& e = effect.EnsureEffect();
    e.Type = SurfaceEffectType::Truchet;
    e.Density = 500;
    e.UnhollowArea = Models::VoronoiUnhollowArea::None;
    e.RandomSeed = 77;
    e.CutEdgeRounding = 0.3;
    e.StripWidth = 9;

    // The box's new value is written first and the command called afterwards, so the command has
    // to work out by itself whether this is a change from off to on.
    e.CutThrough = true;
    EXPECT_TRUE(Run([&] { return effect.OnCutThroughToggled(); }));
    EXPECT_EQ(e.Density, 120);
    EXPECT_EQ(e.UnhollowArea, Models::VoronoiUnhollowArea::Both);
    EXPECT_EQ(e.Pattern, Models::VoronoiSeedPattern::Hex);
    EXPECT_EQ(e.Type, SurfaceEffectType::Truchet);
    EXPECT_EQ(e.RandomSeed, 77);
    EXPECT_EQ(e.CutEdgeRounding, 0.3);
    EXPECT_EQ(e.StripWidth, 9);

    // Switching off changes no option; on again brings the preset again.
    e.Density = 400;
    e.CutThrough = false;
    Run([&] { return effect.OnCutThroughToggled(); });
    EXPECT_EQ(e.Density, 400);
    e.CutThrough = true;
    Run([&] { return effect.OnCutThroughToggled(); });
    EXPECT_EQ(e.Density, 120);
    // Switching off counts too: three toggles, three awaited refreshes, though only two brought
    // the preset.
    EXPECT_EQ(awaited, 3);

    // Still on (a second event with the box on): no preset.
    e.Density = 300;
    Run([&] { return effect.OnCutThroughToggled(); });
    EXPECT_EQ(e.Density, 300);
}

TEST_F(EffectCommandsTest, TheToggleActsOnTheCurrentDesignsRecord) {
    effect.EnsureEffect().CutThrough = false;
    model.SurfaceEffect.emplace();  // a new design's record replaces the old one
    model.SurfaceEffect->CutThrough = true;
    Run([&] { return effect.OnCutThroughToggled(); });
    EXPECT_EQ(model.SurfaceEffect->Density, 120);
}

TEST_F(EffectCommandsTest, CellCountsRoundHalvesToEven) {
    struct Case {
        double in;
        int out;
    };
    // 22.5 and 24.5 go down but 23.5 and 25.5 go up, each to the even neighbour. NaN gives 0 and
    // 1e12 stops at the largest int, since converting either straight to int is undefined.
    for (const Case& c : {Case{22.5, 22}, Case{23.5, 24}, Case{24.5, 24}, Case{25.5, 26}, Case{30.2, 30},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{1e12, std::numeric_limits<int>::max()}})
        EXPECT_EQ(RoundCellCount(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Kelmora::Services::Testing
